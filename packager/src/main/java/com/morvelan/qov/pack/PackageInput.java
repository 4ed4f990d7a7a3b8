package com.morvelan.qov.pack;

import java.io.IOException;
import java.nio.file.Files;

/**
 * A file that goes into a package: the launcher image or a jar, read whole
 * for as long as the package is being written.
 */
final class PackageInput {
  final String path;
  final String fileName;
  final byte[] bytes;
  ZipReader directory;  // for jars only

  PackageInput(String path, byte[] bytes) {
    this.path = path;
    this.fileName = path.substring(Math.max(path.lastIndexOf('/'), path.lastIndexOf(java.io.File.separatorChar)) + 1);
    this.bytes = bytes;
  }

  /** Throws PackError when the file cannot be read. */
  static PackageInput openInput(String path) {
    try {
      return new PackageInput(path, Files.readAllBytes(ByteText.file(path).toPath()));
    } catch (IOException | OutOfMemoryError e) {
      throw new PackError("cannot read " + path);
    }
  }

  /**
   * Also throws when the file is not a ZIP archive or its name does not end
   * in ".jar": the launcher opens nested archives by their names.
   */
  static PackageInput openJar(String path) {
    final PackageInput jar = openInput(path);
    final String name = jar.fileName;
    if (name.length() <= 4 || !ByteText.lowerCase(name).endsWith(".jar")) {
      throw new PackError(path + ": the file name of a jar must end in .jar");
    }
    try {
      jar.directory = new ZipReader(jar.bytes);
    } catch (ZipReadError error) {
      throw new PackError(path + " is not a ZIP archive: " + error.getMessage());
    }
    return jar;
  }
}
