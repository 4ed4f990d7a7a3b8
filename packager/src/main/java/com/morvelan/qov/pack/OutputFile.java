package com.morvelan.qov.pack;

import java.io.Closeable;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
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
  private FileChannel stream;
  // Small writes gather here; large ones (a jar) go to the file as they are.
  private final ByteBuffer buffer = ByteBuffer.allocate(1 << 16);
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
        stream = FileChannel.open(path, StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE);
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
    write(ByteBuffer.wrap(data, offset, length));
  }

  void write(byte[] data) {
    write(data, 0, data.length);
  }

  /** Writes the bytes from data's position to its limit, and moves the position there. */
  void write(ByteBuffer data) {
    size += data.remaining();
    if (data.remaining() <= buffer.remaining()) {
      buffer.put(data);
      return;
    }
    flush();
    drain(data);
  }

  private void flush() {
    buffer.flip();
    drain(buffer);
    buffer.clear();
  }

  private void drain(ByteBuffer data) {
    try {
      while (data.hasRemaining()) stream.write(data);
    } catch (IOException e) {
      throw new PackError("cannot write " + temporary);
    }
  }

  /** Bytes written so far. */
  long size() {
    return size;
  }

  /** Completes the file, makes it executable and gives it its name. */
  void commit() {
    try {
      flush();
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
