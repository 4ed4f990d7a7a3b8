package com.morvelan.qov.pack;

import static org.junit.jupiter.api.Assertions.assertDoesNotThrow;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class RuntimeImageTest {
  @TempDir
  Path dir;

  /** An image whose lib/server/libjvm.so is the header of a 64-bit little-endian ELF file for machine. */
  private String imageFor(int machine) throws IOException {
    final byte[] header = new byte[64];
    header[0] = 0x7F;
    header[1] = 'E';
    header[2] = 'L';
    header[3] = 'F';
    header[4] = 2;
    header[5] = 1;
    header[18] = (byte) machine;
    header[19] = (byte) (machine >> 8);
    final Path library = dir.resolve("lib/server/libjvm.so");
    Files.createDirectories(library.getParent());
    Files.write(library, header);
    return dir.toString();
  }

  // The two Linux targets take each their own machine's runtime and refuse the other's.
  @ParameterizedTest
  @CsvSource({
      "linux-x86_64, 62, ''",
      "linux-aarch64, 183, ''",
      "linux-x86_64, 183, 'lib/server/libjvm.so is built for AArch64, not x86-64'",
      "linux-aarch64, 62, 'lib/server/libjvm.so is built for x86-64, not AArch64'",
  })
  void aLinuxRuntimeMustSuitTheTargetsMachine(String target, int machine, String refusal) throws IOException {
    final String image = imageFor(machine);
    if (refusal.isEmpty()) {
      assertDoesNotThrow(() -> new RuntimeImage(image, target));
    } else {
      final PackError error = assertThrows(PackError.class, () -> new RuntimeImage(image, target));
      assertEquals(true, error.getMessage().endsWith(refusal), error.getMessage());
    }
  }
}
