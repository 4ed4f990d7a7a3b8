package com.morvelan.qov.pack;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.function.Consumer;

/**
 * The flat layout: the entries of every packaged jar at the top of the
 * package's archive, where the runtime's own application class loader finds
 * them, the executable being on the class path. Of a name that several jars
 * hold, the jar given first keeps its entry, as `java -cp` over the jars in
 * that order would serve it.
 */
final class FlatLayout {
  private static final String MANIFEST_NAME = "META-INF/MANIFEST.MF";
  private static final String PERSISTENCE_UNIT = "META-INF/persistence.xml";

  private static final class EntryCopy {
    final SharedEntries.PackagedJar jar;
    final int entry;

    EntryCopy(SharedEntries.PackagedJar jar, int entry) {
      this.jar = jar;
      this.entry = entry;
    }
  }

  private FlatLayout() {}

  /**
   * Writes the entries of jars (the application's jar first, then the
   * libraries in the order given) into zip: of each name the entry of the
   * first jar that holds it, directories once; the files that readers merge
   * from every jar (MergedFiles: service files, Spring's and Log4j's lists)
   * merged in that order; the manifest of FlatManifest, saying
   * Multi-Release: true when any jar is multi-release, whose versioned entries
   * stay where the launcher would serve them; no signature files, no jar
   * index, no other manifest. No jar's entry is written under one of
   * ownEntries, the names the package writes itself. warn receives what the
   * runtime's loader will not do as the launcher did: verify signed jars,
   * search the archives nested in a jar, keep a jar's versioned entries
   * unserved when the jar is not multi-release. Throws PackError when a jar's
   * entry cannot be read.
   */
  static void writeFlatEntries(ZipWriter zip, List<SharedEntries.PackagedJar> jars, List<String> ownEntries,
                               Consumer<String> warn) {
    final List<SharedEntries.PackagedJar> order = jars;
    final Map<SharedEntries.PackagedJar, Boolean> multiRelease = new HashMap<>();
    boolean packageMultiRelease = false;
    for (SharedEntries.PackagedJar jar : order) {
      final boolean declares = JarManifest.read(jar.directory, jar.entryName).declaresMultiRelease();
      multiRelease.put(jar, declares);
      packageMultiRelease |= declares;
    }

    final Set<String> written = new HashSet<>(ownEntries);
    // By the name an entry serves: the lowest version at which a jar before
    // the current one serves it (0 for the name itself). A jar's entry is
    // kept below that version only, so each Java release finds the entry of
    // the jar the launcher would serve.
    final Map<String, Integer> servedFrom = new HashMap<>();
    final List<EntryCopy> copies = new ArrayList<>();
    final MergedFiles merged = new MergedFiles();
    for (SharedEntries.PackagedJar jar : order) {
      final ZipReader reader = jar.directory;
      final List<String> signatures = new ArrayList<>();
      final List<String> unservedVersions = new ArrayList<>();
      final Map<String, Integer> held = new HashMap<>();  // served name: the jar's lowest version of it
      for (int i = 0; i < reader.entryCount(); ++i) {
        final String name = reader.entryName(i);
        final SharedEntries.EntryKind kind = SharedEntries.entryKind(name);
        if (kind == SharedEntries.EntryKind.MANIFEST || kind == SharedEntries.EntryKind.JAR_INDEX) continue;
        if (kind == SharedEntries.EntryKind.SIGNATURE) {
          signatures.add(name);
          continue;
        }
        if (kind == SharedEntries.EntryKind.MERGED) {
          merged.add(name, readEntry(jar, i), jar.entryName);
          continue;
        }
        int version = EntryIndex.multiReleaseVersion(name);
        String served = name;
        if (version != 0 && multiRelease.get(jar)) {
          served = EntryIndex.servedName(name, version);
        } else if (version != 0 && packageMultiRelease) {
          unservedVersions.add(name);
          continue;
        } else {
          version = 0;
        }
        held.merge(served, version, Math::min);
        final Integer before = servedFrom.get(served);
        if (before != null && before <= version) continue;
        if (written.add(name)) copies.add(new EntryCopy(jar, i));
      }
      for (Map.Entry<String, Integer> e : held.entrySet()) servedFrom.merge(e.getKey(), e.getValue(), Math::min);

      if (!signatures.isEmpty()) {
        warn.accept(jar.entryName + " is signed (" + listed(signatures)
                    + "): a flat package leaves its signature files out, so its classes are not signed");
      }
      if (!unservedVersions.isEmpty()) {
        final boolean one = unservedVersions.size() == 1;
        warn.accept(jar.entryName + " is not multi-release; " + listed(unservedVersions) + (one ? " is" : ", are")
                    + " left out, since the flat package is multi-release and would serve " + (one ? "it" : "them"));
      }
      for (int i = 0; i < reader.entryCount(); ++i) {
        if (reader.entryName(i).equals(PERSISTENCE_UNIT)) {
          warn.accept(jar.entryName + " holds " + PERSISTENCE_UNIT + ": in a flat package the unit's root is the whole "
                      + "executable, so a scan for its entities sees the classes of every jar");
        }
      }
      final List<String> nested = new ArrayList<>();
      for (int entry : EntryIndex.nestedArchives(reader)) nested.add(reader.entryName(entry));
      if (!nested.isEmpty()) {
        warn.accept(jar.entryName + " holds " + (nested.size() == 1 ? "the archive " : "archives, such as ")
                    + nested.get(0) + ", which a flat package keeps as "
                    + (nested.size() == 1 ? "a resource" : "resources")
                    + ": no class or resource is served from inside it");
      }
    }

    // Readers that take the manifest from the start of a jar find it first.
    final String manifest = FlatManifest.text(jars, packageMultiRelease, warn);
    if (manifest != null) zip.add(MANIFEST_NAME, ByteText.bytes(manifest), ZipFormat.METHOD_DEFLATED);
    for (EntryCopy copy : copies) {
      final byte[] bytes = readEntry(copy.jar, copy.entry);
      zip.add(copy.jar.directory.entryName(copy.entry), bytes, copy.jar.directory.method(copy.entry));
    }
    merged.writeTo(zip, written);
  }

  private static byte[] readEntry(SharedEntries.PackagedJar jar, int entry) {
    try {
      return jar.directory.readEntry(entry);
    } catch (ZipReadError error) {
      throw new PackError("cannot read " + jar.directory.entryName(entry) + " of " + jar.entryName + ": "
                          + error.getMessage());
    }
  }

  private static String listed(List<String> names) {
    return names.size() > 1 ? names.size() + " entries, such as " + names.get(0) : names.get(0);
  }
}
