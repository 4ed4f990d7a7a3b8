package com.morvelan.qov.pack;

import java.io.File;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;

/**
 * Texts as the packager handles them: a String with one char per byte
 * (ISO-8859-1), so that entry names, manifests, paths and messages pass
 * through byte for byte, whatever encoding they are in. The file system and
 * the command line see them in the platform's encoding of file names.
 */
final class ByteText {
  private static final Charset FILE_NAMES =
      Charset.forName(System.getProperty("sun.jnu.encoding", Charset.defaultCharset().name()));

  private ByteText() {}

  static String of(byte[] bytes) {
    return new String(bytes, StandardCharsets.ISO_8859_1);
  }

  static String of(byte[] bytes, int offset, int length) {
    return new String(bytes, offset, length, StandardCharsets.ISO_8859_1);
  }

  static byte[] bytes(String text) {
    return text.getBytes(StandardCharsets.ISO_8859_1);
  }

  /** A text the command line or the file system gave, as its bytes. */
  static String ofName(String name) {
    return of(name.getBytes(FILE_NAMES));
  }

  /** A text the command line or the file system gave, as the characters it stands for. */
  static String characters(String name) {
    return new String(bytes(name), FILE_NAMES);
  }

  /** The file a path names. */
  static File file(String path) {
    return new File(characters(path));
  }

  /** Text in UTF-8, such as a manifest's value, as the runtime decodes it. */
  static String decodeUtf8(String text) {
    return new String(bytes(text), StandardCharsets.UTF_8);
  }

  /** Whether text ends in suffix (given in lower case), its ASCII letters in any case. */
  static boolean endsWithIgnoringCase(String text, String suffix) {
    final int start = text.length() - suffix.length();
    if (start < 0) return false;
    for (int i = 0; i < suffix.length(); ++i) {
      final char c = text.charAt(start + i);
      if ((c >= 'A' && c <= 'Z' ? (char) (c + 'a' - 'A') : c) != suffix.charAt(i)) return false;
    }
    return true;
  }

  /** The ASCII letters in lower case, every other byte as it is. */
  static String lowerCase(String text) {
    final char[] chars = text.toCharArray();
    for (int i = 0; i < chars.length; ++i) {
      if (chars[i] >= 'A' && chars[i] <= 'Z') chars[i] += 'a' - 'A';
    }
    return new String(chars);
  }
}
