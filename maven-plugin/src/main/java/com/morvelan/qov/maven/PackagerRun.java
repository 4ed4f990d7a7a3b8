package com.morvelan.qov.maven;

import com.morvelan.qov.pack.PackMessage;
import com.morvelan.qov.pack.PackRequest;
import com.morvelan.qov.pack.PackResult;
import com.morvelan.qov.pack.Packager;
import java.util.function.Consumer;
import org.apache.maven.plugin.MojoFailureException;

/** One run of the packager in Maven's process, its messages turned into Maven's warnings and failures. */
final class PackagerRun {
  private PackagerRun() {}

  /**
   * Carries out request. Its warnings go to warn; its error, or a main class that no packaged jar holds when
   * no class path is configured, fails the build with the packager's message.
   */
  static void run(PackRequest request, boolean hasClassPath, Consumer<String> warn) throws MojoFailureException {
    final PackResult result = Packager.pack(request);
    PackMessage failure = result.error();
    for (PackMessage warning : result.warnings()) {
      if (warning.kind() == PackMessage.Kind.MAIN_CLASS_NOT_PACKAGED && !hasClassPath && failure == null) {
        failure = warning;
      } else {
        warn.accept(warning.text());
      }
    }
    if (failure != null) throw new MojoFailureException(failure.text());
  }
}
