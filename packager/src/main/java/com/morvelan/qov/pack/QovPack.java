package com.morvelan.qov.pack;

import java.io.BufferedOutputStream;
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.PrintStream;
import java.io.UnsupportedEncodingException;

/**
 * qov-pack: makes a packaged executable from a launcher image and the jars of
 * a Java application, or lists what a package holds.
 */
public final class QovPack {
  private QovPack() {}

  public static void main(String[] args) throws UnsupportedEncodingException {
    // Texts go out byte for byte, as they came in (see ByteText). Warnings
    // gather too: a large package may give a thousand, each a write of its own.
    final PrintStream out = new PrintStream(new FileOutputStream(FileDescriptor.out), false, "ISO-8859-1");
    final PrintStream err = new PrintStream(
        new BufferedOutputStream(new FileOutputStream(FileDescriptor.err), 1 << 16), false, "ISO-8859-1");
    final int status = run(args, out, err);
    err.flush();
    System.exit(status);
  }

  // Runs the command on args; the exit status: 0 done, 1 failed, 2 a bad command line.
  private static int run(String[] args, PrintStream out, PrintStream err) {
    final String[] texts = new String[args.length];
    for (int i = 0; i < args.length; ++i) texts[i] = ByteText.ofName(args[i]);
    try {
      final PackOptions options = PackOptions.parseCommandLine(texts);
      switch (options.action) {
        case HELP:
          out.print(PackOptions.packUsage());
          break;
        case VERSION:
          // The version of qov the packager belongs to, which its jar's manifest holds.
          out.print("qov-pack " + QovPack.class.getPackage().getImplementationVersion() + "\n");
          break;
        case LIST:
          PackageListing.listPackage(options.listPath, out);
          break;
        case PACK:
          final PackResult result = Packager.pack(options.request);
          for (PackMessage warning : result.warnings()) err.print("qov-pack: warning: " + warning.byteText + "\n");
          final PackMessage error = result.error();
          if (error != null) return failed(err, error.kind() == PackMessage.Kind.BAD_REQUEST, error.byteText);
          break;
      }
      out.flush();
      return out.checkError() ? 1 : 0;
    } catch (UsageError error) {
      return failed(err, true, error.getMessage());
    } catch (RuntimeException error) {
      return failed(err, false, error.getMessage());
    }
  }

  // Says why nothing was done; the exit status for it.
  private static int failed(PrintStream err, boolean badCommandLine, String text) {
    err.print("qov-pack: " + (badCommandLine ? "" : "error: ") + text + "\n");
    return badCommandLine ? 2 : 1;
  }
}
