package com.morvelan.qov.pack;

import java.io.BufferedOutputStream;
import java.io.Closeable;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.PosixFileAttributeView;
import java.nio.file.attribute.PosixFilePermissions;

/**
 * A file that appears under its name only once it is complete. It is written
 * under a temporary name in the destination's directory and renamed at
 * commit, so a failed run leaves no partial file behind and an older file of
 * that name untouched.
 */
final class OutputFile implements Closeable {
  private final String destination;
  private String temporary;
  private OutputStream stream;
  private long size;

  /** Throws PackError when the temporary file cannot be created. */
  OutputFile(String destination) {
    this.destination = destination;
    // Created exclusively, so a stale temporary of an earlier run, or one of
    // a run in progress, is never reused.
    for (int attempt = 0; attempt < 100 && stream == null; ++attempt) {
      temporary = destination + ".part" + (attempt != 0 ? Integer.toString(attempt) : "");
      final Path path = ByteText.file(temporary).toPath();
      try {
        stream = new BufferedOutputStream(
            Files.newOutputStream(path, StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE), 1 << 16);
      } catch (FileAlreadyExistsException e) {
        continue;
      } catch (IOException e) {
        break;
      }
    }
    if (stream == null) {
      temporary = null;
      throw new PackError("cannot create a temporary file beside " + destination);
    }
  }

  /** Throws PackError on a write error. */
  void write(byte[] data, int offset, int length) {
    try {
      stream.write(data, offset, length);
    } catch (IOException e) {
      throw new PackError("cannot write " + temporary);
    }
    size += length;
  }

  void write(byte[] data) {
    write(data, 0, data.length);
  }

  /** Bytes written so far. */
  long size() {
    return size;
  }

  /** Completes the file, makes it executable and gives it its name. */
  void commit() {
    try {
      stream.close();
    } catch (IOException e) {
      throw new PackError("cannot write " + temporary);
    } finally {
      stream = null;
    }
    final Path path = ByteText.file(temporary).toPath();
    try {
      if (Files.getFileAttributeView(path, PosixFileAttributeView.class) != null) {
        Files.setPosixFilePermissions(path, PosixFilePermissions.fromString("rwxr-xr-x"));
      }
      Files.move(path, ByteText.file(destination).toPath(), StandardCopyOption.REPLACE_EXISTING,
                 StandardCopyOption.ATOMIC_MOVE);
    } catch (IOException e) {
      throw new PackError("cannot create " + destination + ": " + e.getMessage());
    }
    temporary = null;
  }

  /** Discards the temporary file unless committed. */
  @Override
  public void close() {
    if (stream != null) {
      try {
        stream.close();
      } catch (IOException ignored) {
        // the file goes anyway
      }
      stream = null;
    }
    if (temporary != null) {
      ByteText.file(temporary).delete();
      temporary = null;
    }
  }
}
