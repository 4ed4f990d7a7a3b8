package com.morvelan.qov;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.ClosedChannelException;
import java.nio.channels.NonWritableChannelException;
import java.nio.channels.SeekableByteChannel;

/**
 * The bytes of a jar nested in the executable, read-only, at any position:
 * read where they lie in the executable when the jar is stored, as qov-pack
 * stores jars; a jar that was compressed is inflated into memory once.
 */
final class NestedArchiveChannel implements SeekableByteChannel {
  private final long location;
  private final long size;
  private long position;
  private boolean open = true;
  private byte[] buffer;
  private byte[] inflated;  // the whole jar, where it cannot be read in place

  NestedArchiveChannel(long location) {
    this.location = location;
    this.size = ToluvanClassLoader.size(location);
  }

  /** Where the nested archive that archives names ("libs/util.jar", "a.jar!b.jar") lies; -1 for nowhere. */
  static long locate(String archives) {
    return ToluvanClassLoader.archiveNumber(archives) <= 0 ? -1 : ToluvanClassLoader.locate(archives, false);
  }

  public synchronized int read(ByteBuffer into) throws IOException {
    ensureOpen();
    if (position >= size) {
      return -1;
    }
    int wanted = (int) Math.min(into.remaining(), size - position);
    if (inflated == null) {
      if (buffer == null || buffer.length < Math.min(wanted, 65536)) {
        buffer = new byte[Math.min(Math.max(wanted, 8192), 65536)];
      }
      int count = ToluvanClassLoader.readAt(location, position, buffer, 0, Math.min(wanted, buffer.length));
      if (count >= 0) {
        into.put(buffer, 0, count);
        position += count;
        return count;
      }
      if (count != -2) {
        return -1;
      }
      inflated = ToluvanClassLoader.read(location);
    }
    into.put(inflated, (int) position, wanted);
    position += wanted;
    return wanted;
  }

  public int write(ByteBuffer from) {
    throw new NonWritableChannelException();
  }

  public synchronized long position() throws IOException {
    ensureOpen();
    return position;
  }

  public synchronized SeekableByteChannel position(long newPosition) throws IOException {
    ensureOpen();
    if (newPosition < 0) {
      throw new IllegalArgumentException("negative position " + newPosition);
    }
    position = newPosition;
    return this;
  }

  public long size() throws IOException {
    ensureOpen();
    return size;
  }

  public SeekableByteChannel truncate(long newSize) {
    throw new NonWritableChannelException();
  }

  public synchronized boolean isOpen() {
    return open;
  }

  public synchronized void close() {
    open = false;
    buffer = null;
    inflated = null;
  }

  private void ensureOpen() throws IOException {
    if (!open) {
      throw new ClosedChannelException();
    }
  }
}
