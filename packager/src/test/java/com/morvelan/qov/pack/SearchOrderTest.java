package com.morvelan.qov.pack;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.IOException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.Test;

class SearchOrderTest {
  private static boolean inNameOrder(String... entryNames) {
    final List<SharedEntries.PackagedJar> jars = new ArrayList<>();
    for (String name : entryNames) jars.add(new SharedEntries.PackagedJar(name, null));
    return SharedEntries.inNameOrder(jars);
  }

  @Test
  void shorterNamesFirstThenSignedBytesWithSlashRankedAsBackslash() {
    // A byte of 0x80 or more is negative as signed and ranks before ASCII.
    assertEquals(true, inNameOrder("app.jar", "libs/\u00e9.jar", "libs/a.jar", "libs/b.jar", "libs/long.jar"));
    assertEquals(false, inNameOrder("app.jar", "libs/a.jar", "libs/\u00e9.jar"));
    assertEquals(false, inNameOrder("my-application.jar", "libs/a.jar"));
    // '/' ranks as '\' (0x5C), after 'Z' (0x5A) and before 'a'.
    assertEquals(true, inNameOrder("libsZa.jar", "libs/a.jar", "libsaa.jar"));
    assertEquals(false, inNameOrder("libs/a.jar", "libsZa.jar"));
  }

  @Test
  void supportClassesInTheOrderOfTheirList() throws IOException {
    final List<String> listed = new ArrayList<>();
    for (String name : ListFile.names("java/support_classes.txt")) listed.add(name + ".class");
    final List<String> carried = new ArrayList<>();
    for (SupportClasses.SupportClass c : SupportClasses.supportClasses()) {
      carried.add(c.entryName);
      assertEquals(0xCAFEBABE, java.nio.ByteBuffer.wrap(c.data).getInt(), c.entryName);
    }
    assertEquals(listed, carried);
  }
}
