package com.morvelan.qov;

import java.io.ByteArrayInputStream;
import java.io.File;
import java.io.FileNotFoundException;
import java.io.IOException;
import java.io.InputStream;
import java.util.ArrayList;
import java.util.Collections;
import java.util.Date;
import java.util.Enumeration;
import java.util.HashMap;
import java.util.List;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;
import java.util.jar.Manifest;
import java.util.stream.Stream;
import java.util.zip.ZipEntry;

/**
 * One archive of the package seen as a JarFile: a jar nested in the
 * executable, or the executable's own archive. A JarFile opens only a real
 * file, so this one is opened on the executable and answers for the archive:
 * its entries, with their own sizes, CRC-32s, times and extra fields, their
 * bytes and its manifest, all read in place through the package's index;
 * nothing is written anywhere. Its name is the executable's path, followed
 * for a nested jar by "!/" and the nested archives' names, each separated
 * by "!/" (/opt/app/app!/libs/util.jar), which opens as no file.
 *
 * <p>The runtime gives connections that use caches one shared JarFile per
 * jar; so does the package, one view per archive, until it is closed.
 */
@SuppressWarnings({"rawtypes", "unchecked"})  // the class file carries no generic signatures
final class NestedJarFile extends JarFile {
  private static final HashMap SHARED = new HashMap();  // archive path to view, guarded by itself

  private final String archivePath;
  private final int archive;
  private final String name;
  private volatile boolean closed;
  private List entries;        // guarded by this
  private Manifest manifest;  // guarded by this
  private boolean manifestRead;

  /** A view of the archive at archivePath: the shared one, or one of the caller's own. */
  static JarFile open(String archivePath, boolean shared) throws IOException {
    if (!shared) {
      return new NestedJarFile(archivePath);
    }
    synchronized (SHARED) {
      NestedJarFile view = (NestedJarFile) SHARED.get(archivePath);
      if (view == null) {
        view = new NestedJarFile(archivePath);
        SHARED.put(archivePath, view);
      }
      return view;
    }
  }

  private NestedJarFile(String archivePath) throws IOException {
    super(new File(JarHandler.executablePath()), false);
    this.archivePath = archivePath;
    this.archive = ToluvanClassLoader.archiveNumber(archivePath);
    this.name = archivePath.length() == 0 ? super.getName() : super.getName() + "!/" + archivePath.replace("!", "!/");
    if (archive < 0) {
      super.close();
      throw new FileNotFoundException(name);
    }
  }

  /** Where name lies in archive itself (not in an archive nested in it); -1 for nowhere. */
  static long locateIn(int archive, String archivePath, String name) {
    long location = ToluvanClassLoader.locate(archivePath.length() == 0 ? name : archivePath + "!" + name, true);
    return location >= 0 && ToluvanClassLoader.archiveOf(location) == archive ? location : -1;
  }

  /** The entry at location, under name, with what the archive records of it. */
  static JarEntry entryAt(String name, long location) {
    JarEntry entry = new JarEntry(name);
    long[] facts = ToluvanClassLoader.factsOf(location);  // size, compressed size, CRC-32, method, DOS date and time
    if (facts == null) {
      return entry;
    }
    if (facts[3] == ZipEntry.STORED || facts[3] == ZipEntry.DEFLATED) {
      entry.setMethod((int) facts[3]);
    }
    entry.setSize(facts[0]);
    entry.setCompressedSize(facts[1]);
    entry.setCrc(facts[2]);
    entry.setTime(javaTime(facts[4]));
    byte[] extra = ToluvanClassLoader.extraOf(location);
    if (extra != null) {
      try {
        entry.setExtra(extra);  // the runtime reads the extended timestamps from it, as for a jar on disk
      } catch (RuntimeException malformed) {
        // an extra field the runtime cannot read leaves the DOS time
      }
    }
    return entry;
  }

  // A DOS date and time, in the local time zone, as the runtime reads it.
  @SuppressWarnings("deprecation")
  private static long javaTime(long dos) {
    return new Date((int) ((dos >> 25) & 0x7f) + 80, (int) ((dos >> 21) & 0x0f) - 1, (int) ((dos >> 16) & 0x1f),
        (int) ((dos >> 11) & 0x1f), (int) ((dos >> 5) & 0x3f), (int) ((dos << 1) & 0x3e)).getTime();
  }

  public String getName() {
    return name;
  }

  public ZipEntry getEntry(String entryName) {
    return getJarEntry(entryName);
  }

  public JarEntry getJarEntry(String entryName) {
    ensureOpen();
    long location = locateIn(archive, archivePath, entryName);
    if (location < 0) {
      return null;
    }
    // A versioned entry stands in under the name asked for; a directory goes by its own name.
    boolean versioned = ToluvanClassLoader.versionOf(location) != 0;
    return entryAt(versioned ? entryName : nameOf(location), location);
  }

  public Enumeration entries() {
    return Collections.enumeration(list());
  }

  public Stream stream() {
    return list().stream();
  }

  public int size() {
    return list().size();
  }

  public synchronized InputStream getInputStream(ZipEntry entry) throws IOException {
    ensureOpen();
    long location = locateIn(archive, archivePath, entry.getName());
    return location < 0 ? null : new ByteArrayInputStream(ToluvanClassLoader.read(location));
  }

  public synchronized Manifest getManifest() throws IOException {
    ensureOpen();
    if (!manifestRead) {
      byte[] bytes = ToluvanClassLoader.manifestBytes(archive);
      manifest = bytes == null ? null : new Manifest(new ByteArrayInputStream(bytes));
      manifestRead = true;
    }
    return manifest;
  }

  public String getComment() {
    ensureOpen();
    return null;
  }

  public void close() throws IOException {
    closed = true;
    synchronized (SHARED) {
      if (SHARED.get(archivePath) == this) {
        SHARED.remove(archivePath);
      }
    }
    super.close();
  }

  private synchronized List list() {
    ensureOpen();
    if (entries == null) {
      long[] locations = ToluvanClassLoader.entriesOf(archive);
      ArrayList all = new ArrayList(locations.length);
      for (int i = 0; i < locations.length; i++) {
        all.add(entryAt(nameOf(locations[i]), locations[i]));
      }
      entries = Collections.unmodifiableList(all);
    }
    return entries;
  }

  // The entry's name in this archive: its path without the archives' names.
  private String nameOf(long location) {
    String path = ToluvanClassLoader.pathOf(location);
    return archivePath.length() == 0 ? path : path.substring(archivePath.length() + 1);
  }

  private void ensureOpen() {
    if (closed) {
      throw new IllegalStateException("zip file closed");
    }
  }
}
