package com.morvelan.qov.pack;

import static java.nio.charset.StandardCharsets.ISO_8859_1;
import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.api.Test;

class ImageFormatTest {
  @Test
  void tellsFormatsBySignature() {
    final String[][] cases = {
      // the file's first bytes (each character one byte), the format
      {"\u0089PNG\r\n\u001A\n\0\0\0\rIHDR", "png"},
      {"\u0089PNG\r\n\u001A\n", "png"},
      {"\u0089PNG\r\n\u001A", null},  // cut short
      {"GIF87a", "gif"},
      {"GIF89a...", "gif"},
      {"GIF88a", null},
      {"\u00FF\u00D8\u00FF\u00E0", "jpg"},
      {"\u00FF\u00D8", null},
      {"BM", null},
      {"", null},
    };
    for (String[] c : cases) assertEquals(c[1], ImageFormat.imageFormat(c[0].getBytes(ISO_8859_1)), c[0]);
  }
}
