package com.morvelan.qov.pack;

import java.nio.ByteBuffer;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;

/** SHA-256 digests as the launcher checks them: 64 lowercase hexadecimal digits. */
final class Sha256 {
  private Sha256() {}

  /** The digest of the bytes from the buffer's position to its limit; the buffer itself is not moved. */
  static String hex(ByteBuffer data) {
    try {
      final MessageDigest sha256 = MessageDigest.getInstance("SHA-256");
      sha256.update(data.duplicate());
      final StringBuilder text = new StringBuilder();
      for (byte b : sha256.digest()) {
        text.append(Character.forDigit((b >> 4) & 15, 16)).append(Character.forDigit(b & 15, 16));
      }
      return text.toString();
    } catch (NoSuchAlgorithmException e) {
      throw new IllegalStateException("every Java runtime has SHA-256", e);
    }
  }
}
