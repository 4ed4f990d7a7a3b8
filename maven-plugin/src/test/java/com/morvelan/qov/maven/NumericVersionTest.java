package com.morvelan.qov.maven;

import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class NumericVersionTest {
  @ParameterizedTest
  @CsvSource({
    "1.0, 1.0",
    "1.2.3-SNAPSHOT, 1.2.3",
    "2.0.0.Final, 2.0.0",
    "1.2.3.4.5, 1.2.3.4",
    "10.20-rc.3, 10.20",
    "RELEASE, RELEASE",
    "v1.2, v1.2",
  })
  void fileVersionIsTheLeadingNumbers(String version, String fileVersion) {
    assertEquals(fileVersion, PackageMojo.numericVersion(version));
  }
}
