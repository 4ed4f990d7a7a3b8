package com.morvelan.qov.pack;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.util.List;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.api.Test;

class ManifestTest {
  // What java.util.jar makes of a main section, as the launcher's reader is
  // held to it too (tests/data/manifest_main_class.txt).
  @Test
  void mainSectionReadAsJavaUtilJarReadsIt() throws IOException {
    final List<String> cases = ListFile.names("tests/data/manifest_main_class.txt");
    for (String line : cases) {
      final String[] parts = line.split("\\|", -1);
      final String what = parts[0];
      final String answer = parts[2];
      final JarManifest manifest = new JarManifest(parts[1].replace("\\r", "\r").replace("\\n", "\n"));
      assertEquals(answer.startsWith("(") ? "" : answer, manifest.value("Main-Class"), what);
      assertEquals(answer.equals("(refused)"), manifest.malformedLine != 0, what);
    }
    assertTrue(cases.size() > 10, "the table's cases");
  }

  @Test
  void multiReleaseInAnyCase() {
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
