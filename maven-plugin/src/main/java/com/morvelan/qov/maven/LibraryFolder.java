package com.morvelan.qov.maven;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Set;
import org.apache.maven.artifact.Artifact;
import org.apache.maven.plugin.MojoFailureException;
import org.apache.maven.plugin.logging.Log;

/**
 * The dependencies' jars under the names the package gives them: each its own file name, or, where the file
 * names of dependencies from different groups meet (ignoring case, as Windows does), the group's id, a '-' and
 * that name. The packager is given them in Maven's class-path order, and the launcher searches them in the
 * order given, so whatever several jars hold is served as java -cp serves it.
 */
final class LibraryFolder {
  private LibraryFolder() {}

  /** Copies the artifacts' jars into folder, which holds no other jar afterwards; their copies in order. */
  static List<File> stage(File folder, List<Artifact> artifacts, Log log) throws IOException, MojoFailureException {
    Files.createDirectories(folder.toPath());
    final File[] stale = folder.listFiles((dir, name) -> name.endsWith(".jar"));
    if (stale != null) for (File jar : stale) Files.delete(jar.toPath());

    final List<File> jars = new ArrayList<>();
    final Map<String, Integer> namesakes = new HashMap<>();
    for (Artifact artifact : artifacts) {
      jars.add(fileOf(artifact));
      namesakes.merge(fold(jars.get(jars.size() - 1).getName()), 1, Integer::sum);
    }
    final Set<String> taken = new HashSet<>();
    final List<File> copies = new ArrayList<>();
    for (int i = 0; i < artifacts.size(); ++i) {
      final Artifact artifact = artifacts.get(i);
      final File jar = jars.get(i);
      final String name = namesakes.get(fold(jar.getName())) > 1 ? artifact.getGroupId() + "-" + jar.getName()
                                                                 : jar.getName();
      if (!taken.add(fold(name))) {
        throw new MojoFailureException("two dependencies would both be libs/" + name + ": " + artifact.getId());
      }
      final File copy = new File(folder, name);
      Files.copy(jar.toPath(), copy.toPath(), StandardCopyOption.REPLACE_EXISTING);
      log.info("libs/" + name + ": " + artifact.getId());
      copies.add(copy);
    }
    return copies;
  }

  private static File fileOf(Artifact artifact) throws MojoFailureException {
    final File jar = artifact.getFile();
    if (jar == null || !jar.isFile()) {
      throw new MojoFailureException("the dependency " + artifact.getId() + " has no jar to package"
                                     + (jar == null ? "" : ": " + jar + " is not a file"));
    }
    return jar;
  }

  private static String fold(String name) {
    return name.toLowerCase(Locale.ROOT);
  }
}
