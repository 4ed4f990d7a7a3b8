package com.morvelan.qov;

import java.nio.file.Path;
import java.nio.file.PathMatcher;
import java.nio.file.WatchService;
import java.nio.file.attribute.UserPrincipalLookupService;
import java.nio.file.spi.FileSystemProvider;
import java.util.Collections;
import java.util.Set;

/**
 * The jars nested in the executable as files, read-only: what the runtime's
 * zip file system mounts for the jar: URL of a nested jar. Its paths are
 * written as NestedPath writes them; it is open for the life of the process.
 */
@SuppressWarnings({"rawtypes", "unchecked"})  // the class file carries no generic signatures
final class NestedFileSystem extends java.nio.file.FileSystem {
  private final NestedFileSystemProvider provider;

  NestedFileSystem(NestedFileSystemProvider provider) {
    this.provider = provider;
  }

  public FileSystemProvider provider() {
    return provider;
  }

  public void close() {
    throw new UnsupportedOperationException("the nested jars are open as long as the package runs");
  }

  public boolean isOpen() {
    return true;
  }

  public boolean isReadOnly() {
    return true;
  }

  public String getSeparator() {
    return "/";
  }

  public Iterable getRootDirectories() {
    return Collections.EMPTY_LIST;
  }

  public Iterable getFileStores() {
    return Collections.EMPTY_LIST;
  }

  public Set supportedFileAttributeViews() {
    return Collections.singleton("basic");
  }

  /** A path in the form toString gives (/opt/app/app/!libs/util.jar), or a relative one of one name. */
  public Path getPath(String first, String[] more) {
    StringBuffer text = new StringBuffer(first);
    for (int i = 0; i < more.length; i++) {
      text.append(text.length() == 0 || more[i].length() == 0 ? "" : "/").append(more[i]);
    }
    String path = text.toString();
    String executable = JarHandler.executablePath() + "/!";
    if (path.startsWith(executable)) {
      return new NestedPath(this, path.substring(executable.length()), true);
    }
    if (path.indexOf('/') >= 0 || path.indexOf('!') >= 0) {
      throw new java.nio.file.InvalidPathException(path, "names no jar nested in " + JarHandler.executablePath());
    }
    return new NestedPath(this, path, false);
  }

  public PathMatcher getPathMatcher(String syntaxAndPattern) {
    throw new UnsupportedOperationException("no matching in nested jars");
  }

  public UserPrincipalLookupService getUserPrincipalLookupService() {
    throw new UnsupportedOperationException("nested jars have no owners");
  }

  public WatchService newWatchService() {
    throw new UnsupportedOperationException("nested jars do not change");
  }
}
