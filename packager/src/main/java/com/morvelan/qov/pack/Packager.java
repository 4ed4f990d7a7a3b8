package com.morvelan.qov.pack;

import java.io.IOException;
import java.io.InputStream;
import java.net.URISyntaxException;
import java.net.URL;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.function.Consumer;

/**
 * Makes a package: the launcher image, then a ZIP archive of the
 * application's jar, the Java support classes and the libraries, with the
 * launch configuration as the archive's comment.
 */
public final class Packager {
  // Windows starts no executable of 4 GiB or more.
  private static final long WINDOWS_SIZE_LIMIT = 1L << 32;

  private Packager() {}

  /**
   * Where the launcher image a package for target starts with is looked for
   * when none is given and the packager's jar carries none, in order:
   * installed beside the packager's jar, then built in the same build tree.
   * windowed picks the Windows GUI variant.
   */
  static List<String> defaultLaunchers(String target, boolean windowed) {
    final Path tools = jarLocation().getParent();
    // Installed: PREFIX/bin/qov-pack beside PREFIX/share/qov/launchers/<target>/.
    // Built: build/<preset>/packager/qov-pack beside build/<target>/launcher/.
    return Arrays.asList(
        ByteText.ofName(tools.getParent().resolve("share").resolve("qov").resolve("launchers").resolve(target)
                            .resolve(launcherFile(target, windowed)).toString()),
        ByteText.ofName(tools.getParent().getParent().resolve(target).resolve("launcher")
                            .resolve(launcherFile(target, windowed)).toString()));
  }

  private static String launcherFile(String target, boolean windowed) {
    return !target.startsWith("windows") ? "qov" : windowed ? "qovw.exe" : "qov.exe";
  }

  private static Path jarLocation() {
    try {
      return Paths.get(Packager.class.getProtectionDomain().getCodeSource().getLocation().toURI()).toAbsolutePath();
    } catch (URISyntaxException e) {
      throw new PackError("cannot tell where the packager lies: " + e.getMessage());
    }
  }

  // The launcher image the packager's jar carries for target, or null.
  private static PackageInput bundledLauncher(String target, boolean windowed) {
    final String name = "/launchers/" + target + "/" + launcherFile(target, windowed);
    final URL url = Packager.class.getResource(name);
    if (url == null) return null;
    try (InputStream in = url.openStream()) {
      final java.io.ByteArrayOutputStream bytes = new java.io.ByteArrayOutputStream();
      final byte[] buffer = new byte[1 << 16];
      for (int n; (n = in.read(buffer)) > 0;) bytes.write(buffer, 0, n);
      return new PackageInput(ByteText.ofName(url.toString()), ByteBuffer.wrap(bytes.toByteArray()));
    } catch (IOException e) {
      throw new PackError("cannot read " + url);
    }
  }

  // True when the jar has an entry of name.
  private static boolean holds(ZipReader jar, String name) {
    for (int i = 0; i < jar.entryCount(); ++i) {
      if (EntryIndex.compareNames(jar.entryName(i), name) == 0) return true;
    }
    return false;
  }

  // The main class as the configuration names it: given, or the Main-Class
  // of the main jar's manifest, which may also be written with '/'.
  private static String mainClassOf(PackRequest request, PackageInput mainJar) {
    if (!request.mainClass.isEmpty()) return request.mainClass;
    final JarManifest manifest = JarManifest.read(mainJar.directory, mainJar.path);
    if (manifest.malformedLine != 0) {
      throw new UsageError("--main-class is required: the manifest of " + mainJar.path + " is malformed at line "
                           + manifest.malformedLine + ", and the runtime reads nothing from it");
    }
    String name = manifest.value("Main-Class");
    int from = 0;
    int to = name.length();
    while (from < to && (name.charAt(from) == ' ' || name.charAt(from) == '\t')) ++from;
    while (to > from && (name.charAt(to - 1) == ' ' || name.charAt(to - 1) == '\t')) --to;
    name = name.substring(from, to);
    if (name.isEmpty()) {
      throw new UsageError("--main-class is required: the manifest of " + mainJar.path + " names no Main-Class");
    }
    return name.replace('/', '.');
  }

  // The entry of the --splash image: in the package's own folder, beside the
  // support classes, so that it hides no resource of the application's jars
  // (the launcher searches the package's own entries first).
  private static String splashEntryName(PackageInput image) {
    final String format = ImageFormat.imageFormat(image.bytes());
    if (format == null) throw new PackError(image.path + " is not a PNG, GIF or JPEG image");
    return "com/morvelan/qov/splash." + format;
  }

  // Whether two paths name the same existing file.
  private static boolean sameFile(String a, String b) {
    final Path first = ByteText.file(a).toPath();
    final Path second = ByteText.file(b).toPath();
    try {
      return Files.exists(first) && Files.exists(second) && Files.isSameFile(first, second);
    } catch (IOException e) {
      return false;
    }
  }

  // The unpacklib values of the --unpack-lib jars, "DIGEST libs/NAME", in the
  // order given.
  private static List<String> unpackedLibraries(PackRequest request, PackageJars jars) {
    final List<String> values = new ArrayList<>();
    for (String name : request.unpackedLibraries) {
      PackageInput found = null;
      for (PackageInput library : jars.libraries()) {
        if (library.fileName.equals(name)) found = library;
      }
      if (found == null) {
        throw new PackError("--unpack-lib " + name + ": the package holds no library of that file name");
      }
      values.add(Sha256.hex(found.contents) + " libs/" + name);
    }
    return values;
  }

  /** Carries out request: writes its output, or nothing at all when the result has an error. */
  public static PackResult pack(PackRequest request) {
    final List<PackMessage> warnings = new ArrayList<>();
    PackMessage error = null;
    try {
      writePackage(request.checked(), warnings::add);
    } catch (UsageError e) {
      error = new PackMessage(PackMessage.Kind.BAD_REQUEST, e.getMessage());
    } catch (RuntimeException e) {
      error = new PackMessage(PackMessage.Kind.FAILED, e.getMessage());
    }
    return new PackResult(warnings, error);
  }

  /**
   * Writes request.output, or nothing at all: every failure throws PackError
   * before the file appears. report receives the warnings.
   */
  private static void writePackage(PackRequest request, Consumer<PackMessage> report) {
    final Consumer<String> warn = text -> report.accept(new PackMessage(PackMessage.Kind.WARNING, text));
    final RuntimeImage runtime =
        request.bundledRuntime.isEmpty() ? null : new RuntimeImage(request.bundledRuntime, request.target);
    final List<IconFile.IconImage> icon =
        request.icon.isEmpty() ? Collections.<IconFile.IconImage>emptyList() : IconFile.readIconFile(request.icon);
    final PackageInput splash = request.splash.isEmpty() ? null : PackageInput.openInput(request.splash);
    final String splashEntry = splash != null ? splashEntryName(splash) : "";

    PackageInput launcher = request.launcher.isEmpty() ? bundledLauncher(request.target, request.windowed) : null;
    if (launcher == null) {
      String launcherPath = request.launcher;
      if (launcherPath.isEmpty()) {
        final List<String> candidates = defaultLaunchers(request.target, request.windowed);
        for (String candidate : candidates) {
          if (launcherPath.isEmpty() && Files.exists(ByteText.file(candidate).toPath())) launcherPath = candidate;
        }
        if (launcherPath.isEmpty()) {
          throw new PackError("no launcher for " + request.target + " at " + candidates.get(0) + " or "
                              + candidates.get(1) + " (install or build it, or give --launcher)");
        }
      }
      launcher = PackageInput.openInput(launcherPath);
    }
    final String launcherPath = launcher.path;
    final PackageJars jars = new PackageJars(request, warn);
    final PackageInput mainJar = jars.mainJar();
    final PackRequest resolved = request.withMainClass(mainClassOf(request, mainJar));
    // A flat package names the main jar's SplashScreen-Image in its
    // configuration, so the launcher reads no manifest at start.
    final String splashKey = splash != null || !request.flat
        ? splashEntry : JarManifest.read(mainJar.directory, mainJar.path).value("SplashScreen-Image");

    // The launcher tries the bundled runtime first only when no order is configured.
    if (runtime != null && !request.jreOrder.isEmpty() && request.jreOrder.indexOf('b') < 0) {
      warn.accept("--jre-order " + request.jreOrder + " has no b: the bundled runtime is never used");
    }

    // Overwriting an input would destroy it before it was read.
    boolean overwritesInput = sameFile(launcher.path, request.output) || sameFile(mainJar.path, request.output)
        || (splash != null && sameFile(splash.path, request.output))
        || (!request.icon.isEmpty() && sameFile(request.icon, request.output));
    for (PackageInput library : jars.libraries()) overwritesInput |= sameFile(library.path, request.output);
    if (runtime != null) {
      for (RuntimeImage.File file : runtime.files()) {
        overwritesInput |= sameFile(ByteText.ofName(file.source.toString()), request.output);
      }
    }
    if (overwritesInput) throw new PackError("the output " + request.output + " is also an input");

    // The main class may still come from the configured class path.
    final String mainClassEntry = resolved.mainClass.replace('.', '/') + ".class";
    boolean hasMainClass = holds(mainJar.directory, mainClassEntry);
    for (PackageInput library : jars.libraries()) hasMainClass |= holds(library.directory, mainClassEntry);
    if (!hasMainClass) {
      report.accept(new PackMessage(PackMessage.Kind.MAIN_CLASS_NOT_PACKAGED,
                                    "neither " + mainJar.path + " nor a library holds " + mainClassEntry
                                        + "; the main class must come from the class path"));
    }

    final List<SharedEntries.PackagedJar> packaged = new ArrayList<>();
    packaged.add(new SharedEntries.PackagedJar(mainJar.fileName, mainJar.directory));
    for (PackageInput library : jars.libraries()) {
      packaged.add(new SharedEntries.PackagedJar("libs/" + library.fileName, library.directory));
    }
    final SharedEntries.PackageLayout layout =
        request.flat ? SharedEntries.PackageLayout.FLAT : SharedEntries.PackageLayout.NESTED_JARS;
    final String configuration = ConfigurationText.configurationText(
        resolved, splashKey, runtime != null ? runtime.digest() : "", unpackedLibraries(request, jars),
        !request.flat && !SharedEntries.inNameOrder(packaged));
    // What a flat package cannot keep as the jars had it is summed up at the
    // end, where the many lines of packaging do not hide it.
    final List<String> differing = new ArrayList<>();
    final List<String> flatSummary = new ArrayList<>();
    SharedEntries.warnAboutSharedEntries(packaged, layout, request.flat ? differing::add : warn);
    if (request.flatStrict && !differing.isEmpty()) {
      differing.forEach(warn);
      throw new PackError("--flat-strict: jars hold names of different content that one entry would serve (the "
                          + (differing.size() == 1 ? "warning" : differing.size() + " warnings") + " above)");
    }

    // The launcher image as built, or for Windows with the manifest, icon and
    // version details added. A signature of the image would not cover what is
    // written behind it and would hide the archive: it goes, and the package
    // is signed instead.
    byte[] image = launcher.bytes();
    if (request.target.startsWith("windows")) {
      final PeImage pe = new PeImage(image, launcherPath);
      if (pe.removeSignature()) {
        warn.accept(launcherPath + " is signed; its signature is removed: sign the package after packaging");
        image = pe.bytes();
      }
      final String level =
          request.executionLevel.isEmpty() ? ApplicationManifest.EXECUTION_LEVELS.get(0) : request.executionLevel;
      final String manifest = ApplicationManifest.applicationManifest(level, request.windowed, request.utf8CodePage);
      image = ResourceWriter.addResources(image, launcherPath, icon, request.versionTexts(), manifest);
    }

    try (OutputFile out = new OutputFile(request.output)) {
      out.write(image);
      final ZipWriter zip = new ZipWriter(out);
      // Images are compressed already.
      if (layout == SharedEntries.PackageLayout.FLAT) {
        // The runtime's own loader serves everything: no support classes.
        final List<String> ownEntries = runtime != null ? runtime.entryNames() : new ArrayList<String>();
        ownEntries.add(splashEntry);
        FlatLayout.writeFlatEntries(zip, packaged, ownEntries, flatSummary::add);
        if (splash != null) zip.add(splashEntry, splash.contents, ZipFormat.METHOD_STORED);
      } else {
        // Jars are compressed already: deflating them again saves little and
        // costs a whole inflate at every start.
        final int jarMethod = request.deflateJars ? ZipFormat.METHOD_DEFLATED : ZipFormat.METHOD_STORED;
        zip.add(packaged.get(0).entryName, mainJar.contents, jarMethod);
        for (SupportClasses.SupportClass c : SupportClasses.supportClasses()) {
          zip.add(c.entryName, c.data, ZipFormat.METHOD_DEFLATED);
        }
        for (SupportClasses.SupportClass s : SupportClasses.services()) {
          zip.add(s.entryName, s.data, ZipFormat.METHOD_DEFLATED);
        }
        if (splash != null) zip.add(splashEntry, splash.contents, ZipFormat.METHOD_STORED);
        for (int i = 0; i < jars.libraries().size(); ++i) {
          zip.add(packaged.get(i + 1).entryName, jars.libraries().get(i).contents, jarMethod);
        }
      }
      if (runtime != null) runtime.write(zip);
      zip.finish(configuration);
      if (request.target.startsWith("windows") && out.size() >= WINDOWS_SIZE_LIMIT) {
        throw new PackError("a Windows executable must be smaller than 4 GiB; this package would have " + out.size()
                            + " bytes");
      }
      out.commit();
    }
    flatSummary.addAll(differing);
    flatSummary.forEach(warn);
  }
}
