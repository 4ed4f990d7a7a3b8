package com.morvelan.qov.maven;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;
import org.apache.maven.artifact.Artifact;
import org.apache.maven.plugin.MojoFailureException;
import org.apache.maven.plugin.logging.Log;

/**
 * The dependencies' jars under the names the package gives them. The launcher searches the shorter entry
 * name first and names of equal length in byte order, so each jar is named by its position in Maven's
 * class path alone, zero-padded to one width: libs/001.jar, libs/002.jar, ... The width also makes these
 * names longer than the project's jar's, which Maven puts first. The launcher then searches the jars in
 * Maven's order, and whatever several jars hold is served as java -cp serves it; jars of one file name
 * from different groups are simply two positions.
 */
final class LibraryFolder {
  private static final int LIBS_AND_JAR = "libs/".length() + ".jar".length();

  private LibraryFolder() {}

  /** Copies the artifacts' jars into folder, which holds no other jar afterwards; their copies in order. */
  static List<File> stage(File folder, File mainJar, List<Artifact> artifacts, Log log)
      throws IOException, MojoFailureException {
    Files.createDirectories(folder.toPath());
    final File[] stale = folder.listFiles((dir, name) -> name.endsWith(".jar"));
    if (stale != null) for (File jar : stale) Files.delete(jar.toPath());

    final int mainNameLength = mainJar.getName().getBytes(StandardCharsets.UTF_8).length;
    final int width = Math.max(String.valueOf(artifacts.size()).length(), mainNameLength + 1 - LIBS_AND_JAR);
    final List<File> copies = new ArrayList<>();
    for (Artifact artifact : artifacts) {
      final File jar = artifact.getFile();
      if (jar == null || !jar.isFile()) {
        throw new MojoFailureException("the dependency " + artifact.getId() + " has no jar to package"
                                       + (jar == null ? "" : ": " + jar + " is not a file"));
      }
      final String name = String.format("%0" + width + "d.jar", copies.size() + 1);
      final File copy = new File(folder, name);
      Files.copy(jar.toPath(), copy.toPath(), StandardCopyOption.REPLACE_EXISTING);
      log.info("libs/" + name + ": " + artifact.getId());
      copies.add(copy);
    }
    return copies;
  }
}
