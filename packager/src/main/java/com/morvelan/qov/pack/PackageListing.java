package com.morvelan.qov.pack;

import java.io.PrintStream;
import java.math.BigDecimal;
import java.math.RoundingMode;

/** What a package holds, read back the way the launcher reads it. */
final class PackageListing {
  private PackageListing() {}

  /**
   * Prints the configuration text (one setting a line) and every entry with
   * its size to out. Throws PackError when path is no package.
   */
  static void listPackage(String path, PrintStream out) {
    final ZipReader reader;
    try {
      reader = ZipReader.open(path);
    } catch (ZipReadError error) {
      throw new PackError(path + " is not a package: " + error.getMessage());
    }

    final ArchiveEnd end = reader.end();
    if (end.certificateTableSize != 0) {
      out.print("signed: a certificate table of " + end.certificateTableSize + " bytes ends the file\n");
    }
    // The lines end in CR LF in the package; here they end as text lines do.
    final String text = reader.comment();
    out.print("configuration (" + text.length() + " bytes):\n");
    final String flatLine = SettingKey.LAYOUT.text() + " flat";
    final String digestPrefix = SettingKey.BUNDLEDRUNTIME.text() + " ";
    boolean flat = false;
    String runtimeDigest = "";
    for (int start = 0; start < text.length();) {
      int lineEnd = text.indexOf("\r\n", start);
      if (lineEnd < 0) lineEnd = text.length();
      final String line = text.substring(start, lineEnd);
      out.print("  " + line + "\n");
      flat = flat || line.equals(flatLine);
      if (line.startsWith(digestPrefix)) runtimeDigest = line.substring(digestPrefix.length());
      start = lineEnd + 2;
    }

    out.print("entries (" + reader.entryCount() + "), "
              + (flat ? "flat: the jars' entries, served by the runtime's own loader" : "the jars nested") + ":\n");
    // A runtime image's hundreds of files say little one by one: they are
    // summed up in one line.
    int runtimeFiles = 0;
    long runtimeSize = 0;
    for (int i = 0; i < reader.entryCount(); ++i) {
      final String name = reader.entryName(i);
      if (name.startsWith(RuntimeImage.RUNTIME_ENTRY_PREFIX)) {
        ++runtimeFiles;
        runtimeSize += reader.uncompressedSize(i);
      } else if (!name.equals(RuntimeImage.RUNTIME_MANIFEST_ENTRY)) {
        out.print(String.format("  %10d  ", reader.uncompressedSize(i)) + name + "\n");
      }
    }
    if (runtimeFiles > 0) {
      // Rounded as C's printf rounds: the double's exact value, ties to even.
      final BigDecimal megabytes = new BigDecimal((double) runtimeSize / 1e6).setScale(1, RoundingMode.HALF_EVEN);
      out.print("  bundled runtime: " + runtimeFiles + " files, " + megabytes.toPlainString() + " MB");
      if (!runtimeDigest.isEmpty()) {
        out.print(" (digest " + runtimeDigest.substring(0, Math.min(16, runtimeDigest.length())) + "...)");
      }
      out.print('\n');
    }
  }
}
