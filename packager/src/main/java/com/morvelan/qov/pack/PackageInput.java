package com.morvelan.qov.pack;

import java.io.File;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.file.Files;
import java.nio.file.StandardOpenOption;

/**
 * A file that goes into a package: the launcher image or a jar, whole for as
 * long as the package is being written.
 */
final class PackageInput {
  // Windows keeps a mapped file from being replaced or deleted until the
  // mapping is collected, which a long-lived process (a build tool's) may not
  // do for a long time: there files are read instead.
  private static final boolean MAPS_FILES = File.separatorChar == '/';

  final String path;
  final String fileName;
  final ByteBuffer contents;  // absolute reads only, from 0 to its limit
  ZipReader directory;  // for jars only

  PackageInput(String path, ByteBuffer contents) {
    this.path = path;
    this.fileName = path.substring(Math.max(path.lastIndexOf('/'), path.lastIndexOf(File.separatorChar)) + 1);
    this.contents = contents;
  }

  /** A copy of the contents. */
  byte[] bytes() {
    final byte[] bytes = new byte[contents.limit()];
    contents.duplicate().get(bytes);
    return bytes;
  }

  /**
   * The file at path, whole: mapped where that leaves the file free, else
   * read. Throws PackError when the file cannot be read.
   */
  static ByteBuffer mapFile(String path) {
    try (FileChannel file = FileChannel.open(ByteText.file(path).toPath(), StandardOpenOption.READ)) {
      // One buffer holds no more than 2^31 - 1 bytes.
      if (file.size() > Integer.MAX_VALUE) throw new PackError(path + ": the packager reads no file of 2 GiB or more");
      if (!MAPS_FILES) return ByteBuffer.wrap(Files.readAllBytes(ByteText.file(path).toPath()));
      return file.map(FileChannel.MapMode.READ_ONLY, 0, file.size());
    } catch (IOException | IllegalArgumentException | OutOfMemoryError e) {
      throw new PackError("cannot read " + path);
    }
  }

  /** Throws PackError when the file cannot be read. */
  static PackageInput openInput(String path) {
    return new PackageInput(path, mapFile(path));
  }

  /**
   * Also throws when the file is not a ZIP archive or its name does not end
   * in ".jar": the launcher opens nested archives by their names.
   */
  static PackageInput openJar(String path) {
    final PackageInput jar = openInput(path);
    final String name = jar.fileName;
    if (name.length() <= 4 || !ByteText.endsWithIgnoringCase(name, ".jar")) {
      throw new PackError(path + ": the file name of a jar must end in .jar");
    }
    try {
      jar.directory = new ZipReader(jar.contents);
    } catch (ZipReadError error) {
      throw new PackError(path + " is not a ZIP archive: " + error.getMessage());
    }
    return jar;
  }
}
