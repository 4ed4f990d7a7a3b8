package com.morvelan.qov.pack;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * The order the launcher's index of an archive keeps names in, and the names
 * that index treats apart: versions of a multi-release jar, nested archives.
 */
final class EntryIndex {
  private static final String VERSIONS_FOLDER = "META-INF/versions/";
  private static final int FIRST_VERSION = 9;

  private EntryIndex() {}

  /**
   * The order every index is sorted and searched in: the shorter name first;
   * at equal length the first differing byte decides, taken as signed, with
   * '/' ranked as '\' (the order packages have always been searched in). 0
   * means equal.
   */
  static int compareNames(String a, String b) {
    if (a.length() != b.length()) return a.length() - b.length();
    for (int i = 0; i < a.length(); ++i) {
      final int difference = ranked(a.charAt(i)) - ranked(b.charAt(i));
      if (difference != 0) return difference;
    }
    return 0;
  }

  private static int ranked(char c) {
    return (byte) (c == '/' ? '\\' : c);
  }

  /**
   * The name with each byte moved so that String.compareTo orders names of
   * equal length as compareNames does. Sorting many names, keys made once
   * compare far faster than bytes ranked one by one.
   */
  static String sortKey(String name) {
    final byte[] key = new byte[name.length()];
    for (int i = 0; i < key.length; ++i) key[i] = (byte) (ranked(name.charAt(i)) + 128);
    return ByteText.of(key);
  }

  /** compareNames of the names two keys were made from. */
  static int compareSortKeys(String a, String b) {
    return a.length() != b.length() ? a.length() - b.length() : a.compareTo(b);
  }

  /**
   * K of a name META-INF/versions/K/rest, the version a multi-release jar
   * serves rest for (9 and up, written as Java writes it: no sign, no leading
   * zero); 0 when the name is no such name. Where rest begins is the length
   * of VERSIONS_FOLDER, K's digits and the '/'.
   */
  static int multiReleaseVersion(String name) {
    if (!name.startsWith(VERSIONS_FOLDER)) return 0;
    int i = VERSIONS_FOLDER.length();
    if (i == name.length() || name.charAt(i) < '1' || name.charAt(i) > '9') return 0;
    int version = 0;
    for (; i < name.length() && name.charAt(i) >= '0' && name.charAt(i) <= '9'; ++i) {
      if (version > 9999) return 0;
      version = version * 10 + (name.charAt(i) - '0');
    }
    if (version < FIRST_VERSION || i + 1 >= name.length() || name.charAt(i) != '/') return 0;
    return version;
  }

  /** The name a versioned entry serves, the part behind META-INF/versions/K/. */
  static String servedName(String versionedName, int version) {
    return versionedName.substring(VERSIONS_FOLDER.length() + Integer.toString(version).length() + 1);
  }

  /**
   * The entries named "*.jar" or "*.zip" (any case, at least one byte before
   * the dot) in the order of the archive's index: the nested archives.
   */
  static List<Integer> nestedArchives(ZipReader reader) {
    final List<Integer> entries = new ArrayList<>();
    for (int i = 0; i < reader.entryCount(); ++i) {
      final String name = reader.entryName(i);
      if (name.length() >= 5
          && (ByteText.endsWithIgnoringCase(name, ".jar") || ByteText.endsWithIgnoringCase(name, ".zip"))) {
        entries.add(i);
      }
    }
    // Among equal names the entry that comes first in the archive.
    Collections.sort(entries, (a, b) -> compareNames(reader.entryName(a), reader.entryName(b)));
    return entries;
  }
}
