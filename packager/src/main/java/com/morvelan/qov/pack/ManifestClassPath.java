package com.morvelan.qov.pack;

import java.util.ArrayList;
import java.util.List;

/**
 * The Class-Path attribute of a jar's manifest, read as `java` reads it: URLs
 * separated by white space, relative ones resolved against the folder of
 * the jar that names them, percent-escapes decoded.
 */
final class ManifestClassPath {
  /** One URL of the attribute. */
  static final class ClassPathUrl {
    final String url;      // as the manifest writes it
    String path = "";      // the file it names, when it names a file
    String problem = "";   // otherwise, why it names none

    ClassPathUrl(String url) {
      this.url = url;
    }
  }

  // White space as java.util.StringTokenizer takes it.
  private static final String SEPARATORS = " \t\n\r\f";

  private ManifestClassPath() {}

  /** The URLs of value in their order; folder is the naming jar's folder. */
  static List<ClassPathUrl> resolveClassPath(String value, String folder) {
    final List<ClassPathUrl> urls = new ArrayList<>();
    int start = 0;
    while (true) {
      while (start < value.length() && SEPARATORS.indexOf(value.charAt(start)) >= 0) ++start;
      if (start == value.length()) return urls;
      int end = start;
      while (end < value.length() && SEPARATORS.indexOf(value.charAt(end)) < 0) ++end;
      urls.add(resolve(value.substring(start, end), folder));
      start = end;
    }
  }

  private static boolean isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }

  // A scheme is a letter, then letters, digits, '+', '-' or '.', then ':'.
  private static boolean startsWithScheme(String url) {
    final int colon = url.indexOf(':');
    if (colon <= 0 || !isAsciiLetter(url.charAt(0))) return false;
    for (int i = 1; i < colon; ++i) {
      final char c = url.charAt(i);
      if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
  }

  private static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Decodes the %XX escapes of one path segment; null for a broken escape
  // or a zero byte, which no file name holds.
  private static String decodeSegment(String segment) {
    final StringBuilder decoded = new StringBuilder();
    for (int i = 0; i < segment.length(); ++i) {
      if (segment.charAt(i) != '%') {
        decoded.append(segment.charAt(i));
        continue;
      }
      final int high = i + 2 < segment.length() ? hexDigit(segment.charAt(i + 1)) : -1;
      final int low = high < 0 ? -1 : hexDigit(segment.charAt(i + 2));
      if (low < 0 || (high | low) == 0) return null;
      decoded.append((char) (high * 16 + low));
      i += 2;
    }
    return decoded.toString();
  }

  private static List<String> split(String text) {
    final List<String> parts = new ArrayList<>();
    for (int start = 0; start <= text.length();) {
      int end = text.indexOf('/', start);
      if (end < 0) end = text.length();
      parts.add(text.substring(start, end));
      start = end + 1;
    }
    return parts;
  }

  // Resolves url as a relative reference against folder, an absolute path:
  // "." and ".." segments go as URL resolution removes them, before the
  // escapes of the other segments are decoded.
  private static ClassPathUrl resolve(String url, String folder) {
    final ClassPathUrl result = new ClassPathUrl(url);
    final int fragment = url.indexOf('#');
    final String path = fragment < 0 ? url : url.substring(0, fragment);  // a fragment names no part of a file
    if (startsWithScheme(path)) {
      result.problem = "it is not a relative URL";
      return result;
    }
    if (path.startsWith("//")) {
      result.problem = "it names another host";
      return result;
    }
    final List<String> relative = split(path);
    final String last = relative.get(relative.size() - 1);
    if (last.isEmpty() || last.equals(".") || last.equals("..")) {
      result.problem = "it names a folder, and only jars are packaged";
      return result;
    }
    final List<String> segments = path.charAt(0) != '/' ? split(folder) : new ArrayList<String>();
    for (String segment : relative) {
      if (segment.equals("..")) {
        if (!segments.isEmpty()) segments.remove(segments.size() - 1);
      } else if (!segment.isEmpty() && !segment.equals(".")) {
        final String decoded = decodeSegment(segment);
        if (decoded == null) {
          result.problem = "it holds a broken %-escape or an escaped zero byte";
          return result;
        }
        segments.add(decoded);
      }
    }
    final StringBuilder resolved = new StringBuilder();
    for (String segment : segments) {
      if (!segment.isEmpty()) resolved.append('/').append(segment);
    }
    result.path = resolved.toString();
    return result;
  }
}
