package com.morvelan.qov.pack;

/** The image formats a package carries, told apart by their signatures. Stub until the port arrives. */
public final class ImageFormat {
  private static final String[][] SIGNATURES = {
      {"png", "\u0089PNG\r\n\u001A\n"}, {"gif", "GIF87a"}, {"gif", "GIF89a"}, {"jpg", "\u00FF\u00D8\u00FF"}};

  private ImageFormat() {}

  /** The file extension of the format that data begins as: "png", "gif" or "jpg"; null for anything else. */
  public static String imageFormat(byte[] data) {
    for (String[] signature : SIGNATURES) {
      if (ByteText.of(data, 0, Math.min(data.length, signature[1].length())).equals(signature[1])) return signature[0];
    }
    return null;
  }
}
