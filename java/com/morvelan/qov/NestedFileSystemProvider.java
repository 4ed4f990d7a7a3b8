package com.morvelan.qov;

import java.io.IOException;
import java.net.URI;
import java.nio.channels.SeekableByteChannel;
import java.nio.file.AccessDeniedException;
import java.nio.file.AccessMode;
import java.nio.file.CopyOption;
import java.nio.file.DirectoryStream;
import java.nio.file.FileStore;
import java.nio.file.FileSystem;
import java.nio.file.FileSystemAlreadyExistsException;
import java.nio.file.FileSystemNotFoundException;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.NotDirectoryException;
import java.nio.file.OpenOption;
import java.nio.file.Path;
import java.nio.file.ProviderMismatchException;
import java.nio.file.ReadOnlyFileSystemException;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.FileAttributeView;
import java.nio.file.spi.FileSystemProvider;
import java.util.Map;
import java.util.Set;

/**
 * The file system provider of "nested" URIs (see NestedHandler), which the
 * package lists as a service in the executable's own archive, so the runtime
 * finds it among its installed providers. The runtime's zip file system
 * mounts what the part of a jar: URI before its first "!/" names: for
 * jar:nested:/opt/app/app/!libs/util.jar!/static/ that is the nested jar,
 * which it reads through this provider, in place.
 */
@SuppressWarnings({"rawtypes", "unchecked"})  // the class file carries no generic signatures
public final class NestedFileSystemProvider extends FileSystemProvider {
  private final NestedFileSystem fileSystem = new NestedFileSystem(this);

  public NestedFileSystemProvider() {
    super();
  }

  public String getScheme() {
    return "nested";
  }

  public FileSystem newFileSystem(URI uri, Map env) {
    throw new FileSystemAlreadyExistsException(uri.toString());
  }

  public FileSystem getFileSystem(URI uri) {
    archivesOf(uri);
    return fileSystem;
  }

  public Path getPath(URI uri) {
    return new NestedPath(fileSystem, archivesOf(uri), true);
  }

  private static String archivesOf(URI uri) {
    String archives = null;
    try {
      archives = JarHandler.archivesOf("nested:" + uri.getRawSchemeSpecificPart());
    } catch (IOException undecodable) {
      // names nothing here
    }
    if (archives == null) {
      throw new FileSystemNotFoundException("not a jar of this package: " + uri);
    }
    return archives;
  }

  // The archive a path names, its location; NoSuchFileException for none.
  private static long locate(Path path) throws IOException {
    String archives = nested(path).archives();
    long location = archives == null ? -1 : NestedArchiveChannel.locate(archives);
    if (location < 0) {
      throw new NoSuchFileException(path.toString());
    }
    return location;
  }

  private static NestedPath nested(Path path) {
    if (!(path instanceof NestedPath)) {
      throw new ProviderMismatchException();
    }
    return (NestedPath) path;
  }

  public SeekableByteChannel newByteChannel(Path path, Set options, FileAttribute[] attributes) throws IOException {
    if (options.contains(StandardOpenOption.WRITE) || options.contains(StandardOpenOption.APPEND)) {
      throw new ReadOnlyFileSystemException();
    }
    return new NestedArchiveChannel(locate(path));
  }

  public DirectoryStream newDirectoryStream(Path dir, DirectoryStream.Filter filter) throws IOException {
    locate(dir);
    throw new NotDirectoryException(dir.toString());
  }

  public void createDirectory(Path dir, FileAttribute[] attributes) {
    throw new ReadOnlyFileSystemException();
  }

  public void delete(Path path) {
    throw new ReadOnlyFileSystemException();
  }

  public void copy(Path source, Path target, CopyOption[] options) {
    throw new ReadOnlyFileSystemException();
  }

  public void move(Path source, Path target, CopyOption[] options) {
    throw new ReadOnlyFileSystemException();
  }

  public boolean isSameFile(Path path, Path other) {
    return path.equals(other);
  }

  public boolean isHidden(Path path) {
    return false;
  }

  public FileStore getFileStore(Path path) {
    throw new UnsupportedOperationException("nested jars lie in no file store of their own");
  }

  public void checkAccess(Path path, AccessMode[] modes) throws IOException {
    locate(path);
    for (int i = 0; i < modes.length; i++) {
      if (modes[i] != AccessMode.READ) {
        throw new AccessDeniedException(path.toString(), null, "a nested jar can only be read");
      }
    }
  }

  // (Asked by the type's name: this class file format has no class literals.)
  public FileAttributeView getFileAttributeView(Path path, Class type, LinkOption[] options) {
    try {
      NestedArchiveAttributes view = attributesOf(path);
      return type.isInstance(view) && type.getName().startsWith("java.nio.file.attribute.Basic") ? view : null;
    } catch (IOException missing) {
      return null;
    }
  }

  public BasicFileAttributes readAttributes(Path path, Class type, LinkOption[] options) throws IOException {
    NestedArchiveAttributes attributes = attributesOf(path);
    if (!type.isInstance(attributes) || !type.getName().startsWith("java.nio.file.attribute.Basic")) {
      throw new UnsupportedOperationException("nested jars have basic attributes only");
    }
    return attributes;
  }

  public Map readAttributes(Path path, String attributes, LinkOption[] options) throws IOException {
    if (attributes.indexOf(':') >= 0 && !attributes.startsWith("basic:")) {
      throw new UnsupportedOperationException("nested jars have basic attributes only");
    }
    return attributesOf(path).asMap(attributes);
  }

  public void setAttribute(Path path, String attribute, Object value, LinkOption[] options) {
    throw new ReadOnlyFileSystemException();
  }

  private static NestedArchiveAttributes attributesOf(Path path) throws IOException {
    return new NestedArchiveAttributes(nested(path).archives(), locate(path));
  }
}
