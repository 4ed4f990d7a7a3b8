package com.morvelan.qov.pack;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.List;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.api.Test;

class ManifestTest {
  @Test
  void mainSectionReadAsTheRuntimeReadsIt() {
    final JarManifest manifest = new JarManifest(
        "Manifest-Version: 1.0\r\nmain-class: a.\r\n B\rClass-Path:x.jar\nbroken line\n  lost\n"
        + "Class-Path: y.jar\n\nMain-Class: other.Main\n");
    assertEquals("a.B", manifest.value("Main-Class"));
    assertEquals("y.jar", manifest.value("CLASS-PATH"));  // the later one counts
    assertEquals("", manifest.value("Name"));
    assertTrue(new JarManifest("Multi-Release: TRUE\n").declaresMultiRelease());
  }

  @ParameterizedTest
  @CsvSource(delimiter = '|', value = {
      "lib/a.jar        | /app/lib/a.jar  | ''",
      "../x/./b%20c.jar | /x/b c.jar      | ''",
      "/abs/a.jar#frag  | /abs/a.jar      | ''",
      "file:/a.jar      | ''              | it is not a relative URL",
      "//host/a.jar     | ''              | it names another host",
      "lib/             | ''              | it names a folder, and only jars are packaged",
      "a%2.jar          | ''              | it holds a broken %-escape or an escaped zero byte",
      "a%00.jar         | ''              | it holds a broken %-escape or an escaped zero byte",
  })
  void classPathUrlsResolveAgainstTheNamingJarsFolder(String url, String path, String problem) {
    final List<ManifestClassPath.ClassPathUrl> urls = ManifestClassPath.resolveClassPath(" \t" + url + "\n", "/app");
    assertEquals(1, urls.size());
    assertEquals(path, urls.get(0).path);
    assertEquals(problem, urls.get(0).problem);
  }
}
