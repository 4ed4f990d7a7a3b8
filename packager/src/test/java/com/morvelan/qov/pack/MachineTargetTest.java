package com.morvelan.qov.pack;

import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class MachineTargetTest {
  @ParameterizedTest
  @CsvSource({
      "Linux, amd64, linux-x86_64",
      "Linux, x86_64, linux-x86_64",
      "Windows 11, amd64, windows-x64",
      "Windows Server 2022, x86, windows-x86",
      "Linux, aarch64, linux-aarch64",
      "Linux, i386, ''",
      "Windows 11, aarch64, ''",
      "Mac OS X, x86_64, ''",
  })
  void eachMachineGetsItsTargetOrNone(String osName, String osArch, String target) {
    assertEquals(target, PackRequest.machineTarget(osName, osArch));
  }
}
