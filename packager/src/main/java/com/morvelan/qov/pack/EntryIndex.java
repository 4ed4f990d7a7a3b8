package com.morvelan.qov.pack;

import java.util.ArrayList;
import java.util.Collections;
import java.util.Comparator;
import java.util.List;

/**
 * The sorted name index of one archive, or of several archives of a tree
 * merged into one, as the launcher builds it.
 */
final class EntryIndex {
  private static final String VERSIONS_FOLDER = "META-INF/versions/";
  private static final int FIRST_VERSION = 9;

  static final class Pair {
    final String name;
    final String sortKey;  // the name as sortKey gives it
    final int entry;    // the reader's number of the entry
    final int version;  // K for META-INF/versions/K/name standing in for name; 0 for every entry as stored
    final int archive;  // the archive's number in the search order of its tree

    Pair(String name, int entry, int version, int archive) {
      this.name = name;
      this.sortKey = sortKey(name);
      this.entry = entry;
      this.version = version;
      this.archive = archive;
    }
  }

  // Among equal names: the earlier archive, then a multi-release jar's
  // highest version, then the entry that comes first in its archive, so a
  // build always gives the same order.
  private static final Comparator<Pair> COMES_BEFORE = (a, b) -> {
    final int byName = compareSortKeys(a.sortKey, b.sortKey);
    if (byName != 0) return byName;
    if (a.archive != b.archive) return Integer.compare(a.archive, b.archive);
    if (a.version != b.version) return Integer.compare(b.version, a.version);
    return Integer.compare(a.entry, b.entry);
  };

  private final List<Pair> pairs = new ArrayList<>();

  /**
   * The order every index is sorted and searched in: the shorter name first;
   * at equal length the first differing byte decides, taken as signed, with
   * '/' ranked as '\' (the order packages have always been searched in). 0
   * means equal.
   */
  static int compareNames(String a, String b) {
    return a.length() != b.length() ? a.length() - b.length() : sortKey(a).compareTo(sortKey(b));
  }

  /**
   * The name with each byte moved so that String.compareTo orders names of
   * equal length as compareNames does: a byte taken as signed, '/' as '\\'.
   * Indexes sort many names; keys compare far faster than bytes one by one.
   */
  static String sortKey(String name) {
    final char[] key = new char[name.length()];
    for (int i = 0; i < key.length; ++i) {
      final char c = name.charAt(i);
      key[i] = (char) ((byte) (c == '/' ? '\\' : c) + 128);
    }
    return new String(key);
  }

  /** compareNames of the names two keys were made from. */
  private static int compareSortKeys(String a, String b) {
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

  /** The index of the reader's entries, marked with archive (versioned entries stand for nothing else). */
  static EntryIndex build(ZipReader reader, int archive) {
    final EntryIndex index = new EntryIndex();
    for (int i = 0; i < reader.entryCount(); ++i) index.pairs.add(new Pair(reader.entryName(i), i, 0, archive));
    Collections.sort(index.pairs, COMES_BEFORE);
    return index;
  }

  /**
   * The index of several archives at once, the parts in search order: among
   * equal names those of earlier archives come first.
   */
  static EntryIndex merge(List<EntryIndex> parts) {
    final EntryIndex index = new EntryIndex();
    for (EntryIndex part : parts) index.pairs.addAll(part.pairs);
    Collections.sort(index.pairs, COMES_BEFORE);
    return index;
  }

  int count() {
    return pairs.size();
  }

  Pair at(int position) {
    return pairs.get(position);
  }

  /**
   * The positions of the entries named "*.jar" or "*.zip" (any case, at
   * least one byte before the dot), ascending: the nested archives.
   */
  List<Integer> nestedArchives() {
    final List<Integer> positions = new ArrayList<>();
    for (int position = 0; position < pairs.size(); ++position) {
      final Pair pair = pairs.get(position);
      final String name = ByteText.lowerCase(pair.name);
      if (pair.version == 0 && name.length() >= 5 && (name.endsWith(".jar") || name.endsWith(".zip"))) {
        positions.add(position);
      }
    }
    return positions;
  }
}
