package com.morvelan.qov.pack;

/** Telling the image formats a package carries apart by the signature their files begin with. */
public final class ImageFormat {
  private static final String[][] SIGNATURES = {
    {"png", "\u0089PNG\r\n\u001A\n"},
    {"gif", "GIF87a"},
    {"gif", "GIF89a"},
    {"jpg", "\u00FF\u00D8\u00FF"},
  };

  private ImageFormat() {}

  /** The file extension of the format that data begins as: "png", "gif" or "jpg"; null for anything else. */
  public static String imageFormat(byte[] data) {
    for (String[] signature : SIGNATURES) {
      if (beginsWith(data, signature[1])) return signature[0];
    }
    return null;
  }

  // The signature's characters are its bytes (all below 256).
  private static boolean beginsWith(byte[] data, String signature) {
    if (data.length < signature.length()) return false;
    for (int i = 0; i < signature.length(); i++) {
      if ((data[i] & 0xFF) != signature.charAt(i)) return false;
    }
    return true;
  }
}
