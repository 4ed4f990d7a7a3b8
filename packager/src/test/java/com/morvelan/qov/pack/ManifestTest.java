package com.morvelan.qov.pack;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.List;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.api.Test;

class ManifestTest {
  // The same cases as the launcher's reader: what java.util.jar makes of a
  // main section, "-" where it refuses the manifest.
  @ParameterizedTest
  @CsvSource(delimiter = '|', nullValues = "-", value = {
      "found, any case               | Manifest-Version: 1.0\\r\\nmain-class: a.B\\r\\n            | a.B",
      "continued                     | Main-Class: a.\\r\\n B\\n C\\r\\n                            | a.BC",
      "the later of two              | Main-Class: a.First\\nX: y\\nMain-Class: a.Second\\n       | a.Second",
      "an empty value                | 'Main-Class: \\n'                                       | ''",
      "absent                        | Manifest-Version: 1.0\\n                                | ''",
      "only the main section         | X: y\\n\\nMain-Class: a.B\\n                              | ''",
      "no space after the colon      | Main-Class:a.B\\n                                       | -",
      "a malformed line elsewhere    | Main-Class: a.B\\nno colon here\\n                       | -",
      "an empty name                 | Main-Class: a.B\\n: value\\n                             | -",
      "a header ending in its colon  | Main-Class: a.B\\nX:\\n                                  | -",
      "a continuation of nothing     | ' a.B\\nMain-Class: a.C\\n'                              | -",
      "the name up to the first colon | Main-Class: a:B\\nMain: Class: x\\n                     | a:B",
  })
  void mainSectionReadAsJavaUtilJarReadsIt(String what, String text, String mainClass) {
    final JarManifest manifest = new JarManifest(text.replace("\\r", "\r").replace("\\n", "\n"));
    assertEquals(mainClass == null ? "" : mainClass, manifest.value("Main-Class"), what);
    assertEquals(mainClass == null, manifest.malformedLine != 0, what);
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
