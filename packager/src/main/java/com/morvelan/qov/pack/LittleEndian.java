package com.morvelan.qov.pack;

import java.nio.ByteBuffer;

/**
 * Fixed-size numbers in the little-endian byte order that the ZIP and PE
 * formats store them in, read and written at any offset; unsigned 32-bit
 * numbers travel as longs, and so do unsigned 64-bit ones, negative from 2^63 on.
 */
final class LittleEndian {
  private LittleEndian() {}

  static int readU16(byte[] bytes, int offset) {
    return (bytes[offset] & 0xFF) | (bytes[offset + 1] & 0xFF) << 8;
  }

  static long readU32(byte[] bytes, int offset) {
    return readU16(bytes, offset) | (long) readU16(bytes, offset + 2) << 16;
  }

  static long readU64(byte[] bytes, int offset) {
    return readU32(bytes, offset) | readU32(bytes, offset + 4) << 32;
  }

  static int readU16(ByteBuffer bytes, int offset) {
    return (bytes.get(offset) & 0xFF) | (bytes.get(offset + 1) & 0xFF) << 8;
  }

  static long readU32(ByteBuffer bytes, int offset) {
    return readU16(bytes, offset) | (long) readU16(bytes, offset + 2) << 16;
  }

  static long readU64(ByteBuffer bytes, int offset) {
    return readU32(bytes, offset) | readU32(bytes, offset + 4) << 32;
  }

  static void writeU16(byte[] bytes, int offset, int value) {
    bytes[offset] = (byte) value;
    bytes[offset + 1] = (byte) (value >>> 8);
  }

  static void writeU32(byte[] bytes, int offset, long value) {
    writeU16(bytes, offset, (int) value);
    writeU16(bytes, offset + 2, (int) (value >>> 16));
  }

  static void writeU64(byte[] bytes, int offset, long value) {
    writeU32(bytes, offset, value);
    writeU32(bytes, offset + 4, value >>> 32);
  }
}
