package com.morvelan.qov.pack;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Deque;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.function.Consumer;

/**
 * The jars a package holds: the application's jar, the libraries given with
 * --lib and, unless switched off, the jars that their manifests' Class-Path
 * attributes name, followed as `java` follows them: each named jar's own
 * Class-Path next, each jar once.
 */
final class PackageJars {
  private static final class Reference {
    final String namedBy;  // the path of the jar whose Class-Path names it
    final ManifestClassPath.ClassPathUrl url;

    Reference(String namedBy, ManifestClassPath.ClassPathUrl url) {
      this.namedBy = namedBy;
      this.url = url;
    }
  }

  private final Consumer<String> warn;
  private final PackageInput mainJar;
  private final List<PackageInput> libraries = new ArrayList<>();
  private final int explicitLibraries;
  private final Set<String> seenFiles = new HashSet<>();  // canonical paths of the jars met so far, packaged or not

  /**
   * Opens the jars; throws PackError when one given cannot be read, when two
   * libraries share a file name, or when two Class-Path jars do without
   * the file name of a --lib jar, which takes its place.
   */
  PackageJars(PackRequest request, Consumer<String> warn) {
    this.warn = warn;
    mainJar = PackageInput.openJar(request.mainJar);
    seenFiles.add(canonicalPath(mainJar.path));
    for (String path : request.libraries) {
      final PackageInput library = PackageInput.openJar(path);
      for (PackageInput other : libraries) {
        if (other.fileName.equals(library.fileName)) {
          throw new PackError("two libraries are named " + library.fileName + ": " + other.path + " and " + path);
        }
      }
      seenFiles.add(canonicalPath(path));
      libraries.add(library);
    }
    explicitLibraries = libraries.size();
    if (!request.manifestClassPath) return;

    // As `java -cp APP.jar:LIB.jar...` reaches them.
    followClassPath(mainJar, parentFolder(canonicalPath(mainJar.path)));
    for (int i = 0; i < explicitLibraries; ++i) {
      followClassPath(libraries.get(i), parentFolder(canonicalPath(libraries.get(i).path)));
    }
  }

  PackageInput mainJar() {
    return mainJar;
  }

  /**
   * The --lib jars in their order, then the Class-Path jars in the order
   * `java` reaches them; each goes into the package as libs/ + file name.
   */
  List<PackageInput> libraries() {
    return libraries;
  }

  // `java` makes the jars of its command line canonical before their
  // Class-Path URLs are resolved against them, but not the jars those name.
  private static String canonicalPath(String path) {
    final Path file = ByteText.file(path).toPath();
    try {
      return ByteText.ofName(file.toRealPath().toString());
    } catch (IOException e) {
      return ByteText.ofName(file.toAbsolutePath().normalize().toString());
    }
  }

  private static String parentFolder(String path) {
    final int slash = path.lastIndexOf('/');
    return slash < 0 ? "" : slash == 0 ? "/" : path.substring(0, slash);
  }

  // Packages the jars that jar's Class-Path names, each followed by those its
  // own Class-Path names: depth first, the URLs a jar names come right after
  // it, in their order.
  private void followClassPath(PackageInput jar, String folder) {
    final Deque<Reference> pending = new ArrayDeque<>();
    push(pending, jar, folder);
    while (!pending.isEmpty()) {
      final PackageInput added = addReferencedJar(pending.pop());
      if (added != null) push(pending, added, parentFolder(added.path));
    }
  }

  private void push(Deque<Reference> pending, PackageInput naming, String namingFolder) {
    final String classPath;
    try {
      classPath = JarManifest.read(naming.directory, naming.path).value("Class-Path");
    } catch (PackError error) {
      warn.accept(error.getMessage() + "; the jars its Class-Path may name are not packaged");
      return;
    }
    final List<ManifestClassPath.ClassPathUrl> urls = ManifestClassPath.resolveClassPath(classPath, namingFolder);
    for (int i = urls.size() - 1; i >= 0; --i) pending.push(new Reference(naming.path, urls.get(i)));
  }

  // Adds the jar of one reference; returns it, or null when it is left out.
  private PackageInput addReferencedJar(Reference reference) {
    final String named = "the Class-Path of " + reference.namedBy + " names " + reference.url.url;
    final String path = reference.url.path;
    if (!reference.url.problem.isEmpty()) {
      warn.accept(named + ", which is left out: " + reference.url.problem);
      return null;
    }
    if (!seenFiles.add(canonicalPath(path))) return null;
    final File file = ByteText.file(path);
    if (!Files.exists(file.toPath())) {
      warn.accept(named + ", which is left out: " + path + " does not exist");
      return null;
    }
    if (Files.isDirectory(file.toPath())) {
      warn.accept(named + ", which is left out: " + path + " is a folder, and only jars are packaged");
      return null;
    }

    final String fileName = path.substring(path.lastIndexOf('/') + 1);
    for (int i = 0; i < libraries.size(); ++i) {
      final PackageInput library = libraries.get(i);
      if (!library.fileName.equals(fileName)) continue;
      if (i < explicitLibraries) {
        warn.accept(named + ", which is left out: --lib " + library.path + " has its file name and takes its place");
        return null;
      }
      throw new PackError("two jars of the Class-Path attributes are named " + fileName + ": " + library.path + " and "
                          + path + " (named by " + reference.namedBy + "); give the one to package with --lib");
    }
    try {
      libraries.add(PackageInput.openJar(path));
    } catch (PackError problem) {
      warn.accept(named + ", which is left out: " + problem.getMessage());
      return null;
    }
    return libraries.get(libraries.size() - 1);
  }
}
