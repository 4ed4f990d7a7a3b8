package com.morvelan.qov.maven;

import com.morvelan.qov.pack.QovPack;
import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.io.UnsupportedEncodingException;
import java.nio.charset.Charset;
import java.util.List;
import java.util.function.Consumer;
import org.apache.maven.plugin.MojoFailureException;

/** One run of the packager in Maven's process. */
final class PackagerRun {
  private static final String PREFIX = "qov-pack: ";
  private static final String WARNING = "warning: ";
  private static final String ERROR = "error: ";
  // The packager's warning for a main class it did not package: only the configured class path could hold it.
  private static final String MAIN_CLASS_OUTSIDE = "the main class must come from the class path";
  // The packager writes its texts byte for byte, as the file system names them.
  private static final Charset FILE_NAMES =
      Charset.forName(System.getProperty("sun.jnu.encoding", Charset.defaultCharset().name()));

  private PackagerRun() {}

  /**
   * Runs the packager on args. Its warnings go to warn; its error, or a main class that no packaged jar
   * holds when no class path is configured, fails the build with the packager's message.
   */
  static void run(List<String> args, boolean hasClassPath, Consumer<String> warn) throws MojoFailureException {
    final ByteArrayOutputStream out = new ByteArrayOutputStream();
    final ByteArrayOutputStream err = new ByteArrayOutputStream();
    final int status;
    try {
      status = QovPack.run(args.toArray(new String[0]), new PrintStream(out, true, "ISO-8859-1"),
                           new PrintStream(err, true, "ISO-8859-1"));
    } catch (UnsupportedEncodingException e) {
      throw new IllegalStateException(e);
    }
    String failure = null;
    for (String line : new String(err.toByteArray(), FILE_NAMES).split("\n")) {
      if (line.isEmpty()) continue;
      final String message = line.startsWith(PREFIX) ? line.substring(PREFIX.length()) : line;
      if (message.startsWith(WARNING)) {
        final String warning = message.substring(WARNING.length());
        if (!hasClassPath && warning.endsWith(MAIN_CLASS_OUTSIDE)) failure = warning;
        else warn.accept(warning);
      } else {
        failure = message.startsWith(ERROR) ? message.substring(ERROR.length()) : message;
      }
    }
    if (status != 0 || failure != null) {
      throw new MojoFailureException(failure != null ? failure : "qov-pack failed with status " + status);
    }
  }
}
