package com.morvelan.qov.pack;

import java.nio.ByteBuffer;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.function.Consumer;

/**
 * Classes and resources that more than one packaged jar holds. The launcher
 * serves each name from the first archive of its search order that holds
 * it: the package's own entries, then the jars in the order given (the
 * application's jar first), each followed by the archives nested in it; a
 * flat package keeps the entry of the jar given first. The other copies are
 * never read, which is worth a warning.
 */
final class SharedEntries {
  /** A jar as the package holds it. */
  static final class PackagedJar {
    final String entryName;  // in the package: APP.jar, libs/NAME.jar
    final ZipReader directory;

    PackagedJar(String entryName, ZipReader directory) {
      this.entryName = entryName;
      this.directory = directory;
    }
  }

  /**
   * How a package holds its jars: whole, as entries of its archive, searched
   * by the launcher with the archives nested in them; or flat, their entries
   * at the top of the archive, searched by the runtime's own loader, which
   * looks into no nested archive.
   */
  enum PackageLayout { NESTED_JARS, FLAT }

  /** What an entry's name makes of it where several jars hold it. */
  enum EntryKind {
    ORDINARY,
    DIRECTORY,
    MANIFEST,     // META-INF/MANIFEST.MF
    JAR_INDEX,    // META-INF/INDEX.LIST, the runtime's index of a jar's Class-Path jars
    SIGNATURE,    // META-INF/*.SF, .RSA, .DSA, .EC, SIG-*
    LICENCE,      // any file whose name begins with LICENSE, LICENCE or NOTICE
    MERGED,       // read from every jar and merged (MergedFiles): service files, Spring's and Log4j's lists
    MODULE_INFO,
  }

  // One archive of the search order.
  private static final class Archive {
    final String name;  // the nested archives' names joined by "!"
    final ZipReader reader;
    final int number;  // in the search order

    Archive(String name, ZipReader reader, int number) {
      this.name = name;
      this.reader = reader;
      this.number = number;
    }
  }

  // An archive's entry of a name.
  private static final class Holder {
    final Archive archive;
    final int entry;

    Holder(Archive archive, int entry) {
      this.archive = archive;
      this.entry = entry;
    }

    boolean sameContent(Holder other) {
      return archive.reader.crc(entry) == other.archive.reader.crc(other.entry)
          && archive.reader.uncompressedSize(entry) == other.archive.reader.uncompressedSize(other.entry);
    }
  }

  private static final class Shared {
    int count;
    String example;

    void record(String name) {
      if (count++ == 0) example = name;
    }
  }

  private SharedEntries() {}

  /** The kind of an entry by its name ('/' between its parts), in any case. */
  static EntryKind entryKind(String entryName) {
    final String name = ByteText.lowerCase(entryName);
    if (name.isEmpty() || name.endsWith("/")) return EntryKind.DIRECTORY;
    final String file = name.substring(name.lastIndexOf('/') + 1);
    final boolean inMetaInf = name.startsWith("meta-inf/") && name.indexOf('/', 9) < 0;
    if (name.equals("meta-inf/manifest.mf")) return EntryKind.MANIFEST;
    if (name.equals("meta-inf/index.list")) return EntryKind.JAR_INDEX;
    if (inMetaInf && (file.endsWith(".sf") || file.endsWith(".rsa") || file.endsWith(".dsa") || file.endsWith(".ec")
                      || file.startsWith("sig-"))) {
      return EntryKind.SIGNATURE;
    }
    if (MergedFiles.kindOf(name) != null) return EntryKind.MERGED;
    if (file.startsWith("license") || file.startsWith("licence") || file.startsWith("notice")) {
      return EntryKind.LICENCE;
    }
    if (file.equals("module-info.class")) return EntryKind.MODULE_INFO;
    return EntryKind.ORDINARY;
  }

  /**
   * Whether the jars are in the order the launcher searches them by name,
   * shorter names first, equal lengths in byte order: then the order given
   * needs no word in the configuration (jarorder), and earlier launchers,
   * which search by name alone, find the jars in that order too.
   */
  static boolean inNameOrder(List<PackagedJar> jars) {
    for (int i = 1; i < jars.size(); ++i) {
      if (EntryIndex.compareNames(jars.get(i - 1).entryName, jars.get(i).entryName) >= 0) return false;
    }
    return true;
  }

  // Names that jars share without harm where the layout puts them: those the
  // runtime reads from every jar, and those the package keeps one of or none.
  private static boolean isLeftOut(String name, PackageLayout layout) {
    switch (entryKind(name)) {
      case ORDINARY:
        return false;
      case JAR_INDEX:
        return layout == PackageLayout.FLAT;  // a flat package has none
      case LICENCE:
        return true;  // where jars are nested each keeps its own; flat, one is as good as another
      default:
        return true;
    }
  }


  // Adds the archive nested in parent as its entry, as the launcher opens it:
  // not when empty or unreadable.
  private static void addNested(List<Archive> archives, Archive parent, int entry) {
    final long size = parent.reader.uncompressedSize(entry);
    if (size == 0 || size > Integer.MAX_VALUE) return;
    final ZipReader reader;
    try {
      final ByteBuffer inPlace = parent.reader.bytesInPlace(entry);
      reader = inPlace != null ? new ZipReader(inPlace) : new ZipReader(parent.reader.readEntry(entry));
    } catch (ZipReadError e) {
      return;
    }
    archives.add(new Archive(parent.name + "!" + parent.reader.entryName(entry), reader, archives.size()));
  }

  private static String counted(int count, String one, String many) {
    return count == 1 ? one : count + " " + many;
  }

  /**
   * Calls warn once for each pair of archives that hold entries of the same
   * names, with their count, one name and the archive that serves them; and,
   * when the package carries the support classes (jars nested), once for each
   * jar that holds a name of theirs. Entries that every jar may have or that
   * the runtime reads from every jar are left out: directories, manifests,
   * signature files, the files merged from every jar (MergedFiles),
   * module-info, licence and notice files; in a flat package, which keeps
   * one entry of a name, copies of the same content too.
   */
  static void warnAboutSharedEntries(List<PackagedJar> jars, PackageLayout layout, Consumer<String> warn) {
    final boolean nested = layout == PackageLayout.NESTED_JARS;
    final List<Archive> archives = new ArrayList<>();
    for (PackagedJar jar : jars) {
      final Archive archive = new Archive(jar.entryName, jar.directory, archives.size());
      archives.add(archive);
      if (!nested) continue;
      for (int entry : EntryIndex.nestedArchives(archive.reader)) addNested(archives, archive, entry);
    }
    // The names held more than once, and those of the support classes where
    // the package carries them, each with its holders in search order:
    // archive by archive, each in the order of its entries. (Names read with
    // '/' for '\\' are equal just when the index finds them equal.)
    final Set<String> supportClassNames = new HashSet<>();
    if (nested) {
      for (SupportClasses.SupportClass c : SupportClasses.supportClasses()) supportClassNames.add(c.entryName);
    }
    final Map<String, Holder> firstHolder = new HashMap<>();
    final Map<String, List<Holder>> holders = new HashMap<>();
    for (Archive archive : archives) {
      for (int i = 0; i < archive.reader.entryCount(); ++i) {
        final String name = archive.reader.entryName(i);
        final Holder holder = new Holder(archive, i);
        final Holder first = firstHolder.putIfAbsent(name, holder);
        if (first == null && !supportClassNames.contains(name)) continue;
        holders.computeIfAbsent(name, k -> {
          final List<Holder> all = new ArrayList<>();
          if (first != null) all.add(first);
          return all;
        }).add(holder);
      }
    }
    // Name by name in index order, which picks the example each warning gives.
    final List<String[]> names = new ArrayList<>();  // sort key, name
    for (String name : holders.keySet()) names.add(new String[] {EntryIndex.sortKey(name), name});
    Collections.sort(names, (a, b) -> EntryIndex.compareSortKeys(a[0], b[0]));

    final Map<Long, Shared> shared = new TreeMap<>();  // by serving and unread archive
    final Map<Integer, Shared> supportClasses = new TreeMap<>();  // by unread archive
    for (String[] key : names) {
      final String name = key[1];
      final List<Holder> same = holders.get(name);
      final Archive served = same.get(0).archive;
      final boolean supportClass = supportClassNames.contains(name);
      if (!supportClass && isLeftOut(name, layout)) continue;
      for (int i = 0; i < same.size(); ++i) {
        final Archive copy = same.get(i).archive;
        if (i > 0 && copy == same.get(i - 1).archive) continue;  // one archive, one count
        if (!nested && same.get(i).sameContent(same.get(0))) continue;  // one entry serves both alike
        if (supportClass) {
          supportClasses.computeIfAbsent(copy.number, k -> new Shared()).record(name);
        } else if (copy != served) {
          shared.computeIfAbsent((long) served.number << 32 | copy.number, k -> new Shared()).record(name);
        }
      }
    }

    for (Map.Entry<Integer, Shared> e : supportClasses.entrySet()) {
      final Shared s = e.getValue();
      warn.accept(archives.get(e.getKey()).name + " holds "
                  + counted(s.count, "the class ", "classes of the launcher's own, such as ") + s.example
                  + ", which the package's own support classes replace");
    }
    for (Map.Entry<Long, Shared> e : shared.entrySet()) {
      final Shared s = e.getValue();
      final String serving = archives.get((int) (e.getKey() >>> 32)).name;
      warn.accept(serving + " and " + archives.get((int) (long) e.getKey()).name + " both hold "
                  + counted(s.count, "", "classes or resources, such as ") + s.example + "; " + serving + " serves "
                  + (s.count == 1 ? "it" : "them"));
    }
  }
}
