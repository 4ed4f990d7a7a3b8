package com.morvelan.qov.pack;

/** An archive that cannot be read as the launcher reads it. */
final class ZipReadError extends RuntimeException {
  ZipReadError(String message) {
    super(message);
  }
}
