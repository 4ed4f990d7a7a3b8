package com.morvelan.qov;

import java.io.File;
import java.net.URI;
import java.nio.file.FileSystem;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.ProviderMismatchException;
import java.nio.file.WatchEvent;
import java.nio.file.WatchKey;
import java.nio.file.WatchService;
import java.util.Collections;
import java.util.Iterator;

/**
 * A path of the nested: file system: a jar nested in the executable, named
 * by its archives' names ("libs/util.jar", "a.jar!b.jar"), written as the
 * executable's path, "/!" and those names (/opt/app/app/!libs/util.jar).
 * A nested jar is a file with no folders around it, so such a path has one
 * name and no parent; its file name is a relative path of that one name.
 */
@SuppressWarnings({"rawtypes", "unchecked"})  // the class file carries no generic signatures
final class NestedPath implements Path {
  private final NestedFileSystem fileSystem;
  private final String archives;  // for a relative path, its one name
  private final boolean absolute;

  NestedPath(NestedFileSystem fileSystem, String archives, boolean absolute) {
    this.fileSystem = fileSystem;
    this.archives = archives;
    this.absolute = absolute;
  }

  /** The nested archives' names; null for a relative path, which names no archive. */
  String archives() {
    return absolute ? archives : null;
  }

  public FileSystem getFileSystem() {
    return fileSystem;
  }

  public boolean isAbsolute() {
    return absolute;
  }

  public Path getRoot() {
    return null;
  }

  public Path getFileName() {
    if (!absolute) {
      return this;
    }
    int slash = Math.max(archives.lastIndexOf('/'), archives.lastIndexOf('!'));
    return new NestedPath(fileSystem, archives.substring(slash + 1), false);
  }

  public Path getParent() {
    return null;
  }

  public int getNameCount() {
    return 1;
  }

  public Path getName(int index) {
    if (index != 0) {
      throw new IllegalArgumentException("no name " + index);
    }
    return getFileName();
  }

  public Path subpath(int beginIndex, int endIndex) {
    if (beginIndex != 0 || endIndex != 1) {
      throw new IllegalArgumentException("no names " + beginIndex + " to " + endIndex);
    }
    return getFileName();
  }

  public boolean startsWith(Path other) {
    return equals(other);
  }

  public boolean startsWith(String other) {
    return toString().equals(other);
  }

  public boolean endsWith(Path other) {
    return equals(other) || (other instanceof NestedPath && !other.isAbsolute() && getFileName().equals(other));
  }

  public boolean endsWith(String other) {
    return toString().equals(other) || getFileName().toString().equals(other);
  }

  public Path normalize() {
    return this;
  }

  public Path resolve(Path other) {
    if (other.isAbsolute()) {
      return other;
    }
    if (other.toString().length() == 0) {
      return this;
    }
    throw new UnsupportedOperationException("a nested jar holds no files as a folder does: " + this);
  }

  public Path resolve(String other) {
    return resolve(fileSystem.getPath(other, new String[0]));
  }

  public Path resolveSibling(Path other) {
    if (other.isAbsolute()) {
      return other;
    }
    throw new UnsupportedOperationException("a nested jar has no folder: " + this);
  }

  public Path resolveSibling(String other) {
    return resolveSibling(fileSystem.getPath(other, new String[0]));
  }

  public Path relativize(Path other) {
    if (equals(other)) {
      return new NestedPath(fileSystem, "", false);
    }
    throw new IllegalArgumentException(other + " is not below " + this);
  }

  public URI toUri() {
    if (!absolute) {
      throw new UnsupportedOperationException("a relative path has no URI: " + this);
    }
    return URI.create(JarHandler.nestedUrlText(archives));
  }

  public Path toAbsolutePath() {
    if (!absolute) {
      throw new UnsupportedOperationException("a relative path of a nested jar has no folder to be in: " + this);
    }
    return this;
  }

  public Path toRealPath(LinkOption[] options) {
    return toAbsolutePath();
  }

  public File toFile() {
    throw new UnsupportedOperationException("a nested jar is no file of its own: " + this);
  }

  public WatchKey register(WatchService watcher, WatchEvent.Kind[] events, WatchEvent.Modifier[] modifiers) {
    throw new UnsupportedOperationException("nested jars do not change");
  }

  public WatchKey register(WatchService watcher, WatchEvent.Kind[] events) {
    return register(watcher, events, new WatchEvent.Modifier[0]);
  }

  public Iterator iterator() {
    return Collections.singletonList(getFileName()).iterator();
  }

  public int compareTo(Path other) {
    if (!(other instanceof NestedPath)) {
      throw new ProviderMismatchException();
    }
    return toString().compareTo(other.toString());
  }

  public boolean equals(Object other) {
    return other instanceof NestedPath && ((NestedPath) other).absolute == absolute
        && ((NestedPath) other).archives.equals(archives);
  }

  public int hashCode() {
    return archives.hashCode();
  }

  public String toString() {
    return absolute ? JarHandler.executablePath() + "/!" + archives : archives;
  }
}
