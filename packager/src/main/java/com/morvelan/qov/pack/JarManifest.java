package com.morvelan.qov.pack;

import java.util.HashMap;
import java.util.Map;

/**
 * The main section of a jar's manifest (META-INF/MANIFEST.MF): the
 * attributes that hold for the whole jar, such as Main-Class and Class-Path.
 */
final class JarManifest {
  private static final String MANIFEST_NAME = "META-INF/MANIFEST.MF";
  // Far more than the main section of any real manifest; a larger size is
  // taken as damage rather than read into memory.
  private static final long MAX_MANIFEST_SIZE = 64L << 20;

  private final Map<String, String> attributes = new HashMap<>();  // by lower-case name
  /** The first malformed line, counted from 1; 0 when none is. */
  final int malformedLine;

  /**
   * Reads the main section of a manifest's text as java.util.jar does: lines
   * end in CR LF, LF or CR; a header is "Name: value", the name ending at the
   * first ':', which a space follows; a line that begins with a space
   * continues the header before it; the first empty line ends the section;
   * of two attributes of one name the later counts. A line of any other
   * shape makes java.util.jar refuse the whole manifest: here it then holds
   * nothing, and malformedLine tells which line it was.
   */
  JarManifest(String text) {
    String name = "";
    StringBuilder value = new StringBuilder();
    boolean afterHeader = false;
    int lineNumber = 0;
    int malformed = 0;
    for (int start = 0; start < text.length() && malformed == 0;) {
      int end = indexOfLineBreak(text, start);
      if (end < 0) end = text.length();
      final String line = text.substring(start, end);
      start = end + (text.startsWith("\r\n", end) ? 2 : 1);
      ++lineNumber;
      if (line.isEmpty()) break;
      if (line.charAt(0) == ' ') {
        if (afterHeader) {
          value.append(line, 1, line.length());
        } else {
          malformed = lineNumber;  // it continues nothing
        }
        continue;
      }
      store(name, value);
      final int colon = line.indexOf(':');
      if (colon <= 0 || !line.startsWith(" ", colon + 1)) {
        malformed = lineNumber;
        continue;
      }
      afterHeader = true;
      name = line.substring(0, colon);
      value = new StringBuilder(line.substring(colon + 2));
    }
    if (malformed == 0) {
      store(name, value);
    } else {
      attributes.clear();
    }
    malformedLine = malformed;
  }

  private void store(String name, CharSequence value) {
    if (!name.isEmpty()) attributes.put(ByteText.lowerCase(name), value.toString());
  }

  static int indexOfLineBreak(String text, int from) {
    for (int i = from; i < text.length(); ++i) {
      if (text.charAt(i) == '\r' || text.charAt(i) == '\n') return i;
    }
    return -1;
  }

  /**
   * The manifest of jar, found as the runtime finds it (the name in any
   * case); an empty one when the jar has none. Throws PackError, naming
   * jarPath, when the manifest cannot be read.
   */
  static JarManifest read(ZipReader jar, String jarPath) {
    final String text = readText(jar, jarPath);
    return new JarManifest(text == null ? "" : text);
  }

  /** The manifest's text as the jar holds it; null when it has none. Throws as read does. */
  static String readText(ZipReader jar, String jarPath) {
    int found = -1;
    for (int i = 0; i < jar.entryCount() && found < 0; ++i) {
      if (jar.entryName(i).equals(MANIFEST_NAME)) found = i;
    }
    for (int i = 0; i < jar.entryCount() && found < 0; ++i) {
      if (ByteText.lowerCase(jar.entryName(i)).equals(ByteText.lowerCase(MANIFEST_NAME))) found = i;
    }
    if (found < 0) return null;
    final long size = jar.uncompressedSize(found);
    if (size > MAX_MANIFEST_SIZE) throw new PackError("the manifest of " + jarPath + " claims " + size + " bytes");
    try {
      return ByteText.of(jar.readEntry(found));
    } catch (ZipReadError error) {
      throw new PackError("cannot read the manifest of " + jarPath + ": " + error.getMessage());
    }
  }

  /** The value of the attribute of that name in any case; empty when absent. */
  String value(String name) {
    final String value = attributes.get(ByteText.lowerCase(name));
    return value == null ? "" : value;
  }

  /**
   * Multi-Release: true, as the launcher reads it (in any case): the jar's
   * META-INF/versions/K/ entries serve on Java K and later.
   */
  boolean declaresMultiRelease() {
    return ByteText.lowerCase(value("Multi-Release")).equals("true");
  }
}
