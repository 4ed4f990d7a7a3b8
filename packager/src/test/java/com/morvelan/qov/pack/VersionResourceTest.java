package com.morvelan.qov.pack;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.AbstractMap.SimpleImmutableEntry;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;

class VersionResourceTest {
  @Test
  void readsNumericVersions() {
    final Object[][] cases = {
      {"1.2.3", new int[] {1, 2, 3, 0}},
      {"10.0.19041.1", new int[] {10, 0, 19041, 1}},
      {"65535", new int[] {65535, 0, 0, 0}},
      {"65536", null},
      {"1.2.3.4.5", null},
      {"1..2", null},
      {"1.2.", null},
      {"", null},
      {"1.2-beta", null},
      {"v1", null},
      {"000001", null},
      {"\uFF11.2", null},  // a digit, but not an ASCII one
    };
    for (Object[] c : cases) {
      assertArrayEquals((int[]) c[1], VersionResource.readNumericVersion((String) c[0]), (String) c[0]);
    }
  }

  // As the C++ packager lays it out: the texts in the order of the keys, not
  // as given, in UTF-16 (the euro sign is one unit); the numeric file version
  // 1.2.0.0 and product version 0.
  @Test
  void laysOutTheTextsAndNumericVersions() {
    final String expected = ""
        + "300134000000560053005f00560045005200530049004f004e005f0049004e0046004f0000000000bd04effe00000100"
        + "020001000000000000000000000000003f00000000000000040004000100000000000000000000000000000090000000"
        + "010053007400720069006e006700460069006c00650049006e0066006f0000006c000000010030003400300039003000"
        + "34004200300000002c0006000100500072006f0064007500630074004e0061006d0065000000000051006f0076002000"
        + "ac200000280004000100460069006c006500560065007200730069006f006e000000000031002e003200000044000000"
        + "0100560061007200460069006c00650049006e0066006f00000000002400040000005400720061006e0073006c006100"
        + "740069006f006e00000000000904b004";
    final byte[] resource = VersionResource.versionResource(
        Arrays.asList(text("FileVersion", "1.2"), text("ProductName", "Qov \u20AC")));
    assertEquals(expected, hex(resource));
  }

  @Test
  void refusesTextsTooLongForTheResource() {
    final char[] long32k = new char[32 * 1024];
    Arrays.fill(long32k, 'x');
    final List<Map.Entry<String, String>> texts = Collections.singletonList(text("CompanyName", new String(long32k)));
    final PackError error = assertThrows(PackError.class, () -> VersionResource.versionResource(texts));
    assertEquals("the version texts are too long for a version resource", error.getMessage());
  }

  private static Map.Entry<String, String> text(String key, String value) {
    return new SimpleImmutableEntry<>(key, value);
  }

  private static String hex(byte[] bytes) {
    final StringBuilder text = new StringBuilder();
    for (byte b : bytes) text.append(String.format("%02x", b & 0xFF));
    return text.toString();
  }
}
