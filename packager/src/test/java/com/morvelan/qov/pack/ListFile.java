package com.morvelan.qov.pack;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;

/** A list file of the source tree that the launcher's build reads too: one name a line, "#" lines comments. */
final class ListFile {
  private ListFile() {}

  /** The names of the list at path ("config/setting_keys.txt"), from the top of the source tree. */
  static List<String> names(String path) throws IOException {
    final List<String> names = new ArrayList<>();
    for (String line : Files.readAllLines(Paths.get("..", path), StandardCharsets.UTF_8)) {
      if (!line.startsWith("#")) names.add(line);
    }
    return names;
  }
}
