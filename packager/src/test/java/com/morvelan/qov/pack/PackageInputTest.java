package com.morvelan.qov.pack;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.io.IOException;
import java.io.RandomAccessFile;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class PackageInputTest {
  @TempDir Path folder;

  @Test
  void aFileOf2GiBIsRefusedByName() throws IOException {
    final String path = folder.resolve("big.jar").toString();
    try (RandomAccessFile file = new RandomAccessFile(path, "rw")) {
      file.setLength(1L << 31);  // sparse where the file system can: nothing is written
    }
    assertEquals(path + ": the packager reads no file of 2 GiB or more",
                 assertThrows(PackError.class, () -> PackageInput.openJar(path)).getMessage());
  }
}
