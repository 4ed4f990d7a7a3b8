package com.morvelan.qov.pack;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * What a package is made of: the request {@link Packager#pack} carries out, as qov-pack's command line
 * or a build tool gives it. Each setter answers the request, so that calls chain; a null or empty value
 * leaves the setting as it is. Texts are taken as characters and paths as the file system names them.
 */
public final class PackRequest implements Cloneable {
  /** The targets a package can be made for. */
  static final String[] PACK_TARGETS = {"linux-x86_64", "linux-aarch64", "windows-x86", "windows-x64"};

  // Every text below is byte text (see ByteText), as the command line gives it.
  String mainJar = "";
  String mainClass = "";
  final List<String> libraries = new ArrayList<>();
  final List<String> unpackedLibraries = new ArrayList<>();  // file names of libraries served from files of their own
  String minJre = "";
  String minJava = "";
  final List<String> jvmOptions = new ArrayList<>();
  final List<String> properties = new ArrayList<>();
  final List<String> classPaths = new ArrayList<>();
  String jvmDll = "";
  String runtimeDir = "";  // a runtime shipped beside the package, relative to it
  String bundledRuntime = "";  // a runtime image (jlink's output) that the package carries in its archive
  String jreOrder = "";
  String target = "";  // empty: the machine's own
  String launcher = "";  // empty: the launcher built for the target beside this tool
  String output = "";
  boolean deflateJars;              // jars are stored unless deflated
  boolean manifestClassPath = true;  // follow the jars' Class-Path attributes
  boolean flat;                     // the jars' entries at the top of the archive, not the jars
  boolean flatStrict;               // flat, and names of different content in several jars are an error
  boolean classDataCache;           // the launcher keeps a class-data archive in the user's cache
  // Windows targets only: the icon file, the version texts (KEY=VALUE), and
  // the windowed launcher instead of the console one.
  String icon = "";
  final List<String> versionInfo = new ArrayList<>();
  boolean windowed;
  // Windows targets only: the manifest's execution level (empty: asInvoker)
  // and UTF-8 as the process code page.
  String executionLevel = "";
  boolean utf8CodePage;
  String splash = "";  // the image shown while the application starts

  /** The application's jar (--main-jar). */
  public PackRequest mainJar(Path jar) {
    mainJar = name(jar);
    return this;
  }

  /** The class whose main method runs, dotted; by default the Main-Class of the main jar's manifest. */
  public PackRequest mainClass(String name) {
    mainClass = text(name);
    return this;
  }

  /** A library jar, after those given before (--lib). */
  public PackRequest library(Path jar) {
    return add(libraries, name(jar));
  }

  /** The library of this file name is also unpacked into the user's cache and served as that file (--unpack-lib). */
  public PackRequest unpackedLibrary(String fileName) {
    return add(unpackedLibraries, text(fileName));
  }

  /** The lowest java.vm.version the application accepts (--minjre). */
  public PackRequest minJre(String version) {
    minJre = text(version);
    return this;
  }

  /** The lowest Java version the application accepts: 8, 11, 17 (--min-java). */
  public PackRequest minJava(String version) {
    minJava = text(version);
    return this;
  }

  /** A JVM option, after those given before (--option). */
  public PackRequest jvmOption(String option) {
    return add(jvmOptions, text(option));
  }

  /** A system property (--property NAME=VALUE); a null value is empty. */
  public PackRequest property(String name, String value) {
    return add(properties, text(name).isEmpty() ? "" : text(name) + "=" + text(value));
  }

  /** Class-path entries outside the package, ';'-separated (--classpath). */
  public PackRequest classPath(String paths) {
    return add(classPaths, text(paths));
  }

  /** The Java runtime library to try first (--jvmdll). */
  public PackRequest jvmDll(String path) {
    jvmDll = text(path);
    return this;
  }

  /** A runtime shipped beside the executable, relative to its folder (--runtime-dir). */
  public PackRequest runtimeDir(String folder) {
    runtimeDir = text(folder);
    return this;
  }

  /** A runtime image made by jlink for the target, carried inside the executable (--bundle-runtime). */
  public PackRequest bundledRuntime(Path image) {
    bundledRuntime = name(image);
    return this;
  }

  /** The order of the runtime search methods (--jre-order). */
  public PackRequest jreOrder(String letters) {
    jreOrder = text(letters);
    return this;
  }

  /** linux-x86_64, linux-aarch64, windows-x86 or windows-x64; by default the machine's own (--target). */
  public PackRequest target(String name) {
    target = text(name);
    return this;
  }

  /** The launcher image to put first instead of the packager's own for the target (--launcher). */
  public PackRequest launcher(Path image) {
    launcher = name(image);
    return this;
  }

  /** The executable to write; it appears only when complete (--output). */
  public PackRequest output(Path file) {
    output = name(file);
    return this;
  }

  /** Deflate the packaged jars instead of storing them (--deflate-jars). */
  public PackRequest deflateJars(boolean deflate) {
    deflateJars = deflate;
    return this;
  }

  /** Also package the jars the manifests' Class-Path attributes name; true by default. */
  public PackRequest manifestClassPath(boolean follow) {
    manifestClassPath = follow;
    return this;
  }

  /** The jars' entries at the top level of the archive instead of the jars (--flat). */
  public PackRequest flat(boolean entries) {
    flat = entries;
    return this;
  }

  /** Flat, and a name that several jars hold with different content is an error (--flat-strict). */
  public PackRequest flatStrict(boolean strict) {
    flatStrict = strict;
    flat |= strict;
    return this;
  }

  /** With flat: the launcher keeps a class-data archive in the user's cache (--class-data-cache). */
  public PackRequest classDataCache(boolean keep) {
    classDataCache = keep;
    return this;
  }

  /** The image shown while the application starts (--splash). */
  public PackRequest splash(Path image) {
    splash = name(image);
    return this;
  }

  /** (Windows) the icon file the executable shows (--icon). */
  public PackRequest icon(Path file) {
    icon = name(file);
    return this;
  }

  /** (Windows) a version detail such as FileDescription (--version-info KEY=TEXT). */
  public PackRequest versionInfo(String key, String value) {
    return add(versionInfo, text(key).isEmpty() ? "" : text(key) + "=" + text(value));
  }

  /** (Windows) the windowed launcher, without a console (--gui). */
  public PackRequest windowed(boolean gui) {
    windowed = gui;
    return this;
  }

  /** (Windows) asInvoker, highestAvailable or requireAdministrator (--execution-level). */
  public PackRequest executionLevel(String level) {
    executionLevel = text(level);
    return this;
  }

  /** (Windows) UTF-8 as the process's ANSI code page (--utf8-code-page). */
  public PackRequest utf8CodePage(boolean utf8) {
    utf8CodePage = utf8;
    return this;
  }

  private static String text(String characters) {
    return characters == null ? "" : ByteText.ofName(characters);
  }

  private static String name(Path path) {
    return path == null ? "" : ByteText.ofName(path.toString());
  }

  private PackRequest add(List<String> list, String value) {
    if (!value.isEmpty()) list.add(value);
    return this;
  }

  /**
   * A copy with the machine's own target when none is given, once the settings are found to go together;
   * throws UsageError when they do not.
   */
  PackRequest checked() {
    final PackRequest request = copy();
    final String[][] required = {{mainJar, "--main-jar"}, {output, "-o"}};
    for (String[] r : required) {
      if (r[0].isEmpty()) throw new UsageError(r[1] + " is required");
    }
    if (request.target.isEmpty()) {
      final String os = System.getProperty("os.name");
      final String arch = System.getProperty("os.arch");
      request.target = machineTarget(os, arch);
      if (request.target.isEmpty()) {
        throw new UsageError("--target is required: this machine (" + os + ", " + arch + ") is none of the targets");
      }
    }
    if (!Arrays.asList(PACK_TARGETS).contains(request.target)) {
      throw new UsageError("unknown target '" + request.target
                           + "' (linux-x86_64, linux-aarch64, windows-x86 or windows-x64)");
    }
    if (flat && deflateJars) {
      throw new UsageError("--deflate-jars deflates the packaged jars; a --flat package holds their entries instead");
    }
    if (flat && !unpackedLibraries.isEmpty()) {
      throw new UsageError("--unpack-lib unpacks a packaged jar; a --flat package holds their entries instead");
    }
    for (int i = 0; i < unpackedLibraries.size(); ++i) {
      final String name = unpackedLibraries.get(i);
      if (unpackedLibraries.indexOf(name) < i) {
        throw new UsageError("--unpack-lib " + name + " is given more than once");
      }
    }
    final String[][] runtimes = {{jvmDll, "--jvmdll"}, {runtimeDir, "--runtime-dir"}, {bundledRuntime, "--bundle-runtime"}};
    final List<String> runtimesGiven = new ArrayList<>();
    for (String[] r : runtimes) {
      if (!r[0].isEmpty()) runtimesGiven.add(r[1]);
    }
    if (runtimesGiven.size() > 1) {
      throw new UsageError(runtimesGiven.get(0) + " and " + runtimesGiven.get(1)
                           + " both name the runtime library; give one");
    }
    final boolean windowsOnly =
        !icon.isEmpty() || !versionInfo.isEmpty() || windowed || !executionLevel.isEmpty() || utf8CodePage;
    if (windowsOnly && !request.target.startsWith("windows")) {
      throw new UsageError(
          "--icon, --version-info, --gui, --execution-level and --utf8-code-page apply to the Windows targets only");
    }
    // The runtime archives only the classes of its own application class
    // loader, which serves a package's classes in the flat layout alone.
    if (classDataCache && !flat) {
      throw new UsageError(
          "--class-data-cache needs --flat: only the runtime's own class loader's classes are archived");
    }
    if (!executionLevel.isEmpty() && !ApplicationManifest.EXECUTION_LEVELS.contains(executionLevel)) {
      throw new UsageError("unknown --execution-level '" + executionLevel
                           + "' (asInvoker, highestAvailable or requireAdministrator)");
    }
    versionTexts();  // refuses unknown and repeated keys now
    return request;
  }

  /** This request with the main class as given (the lists shared: they do not change once checked). */
  PackRequest withMainClass(String name) {
    final PackRequest resolved = copy();
    resolved.mainClass = name;
    return resolved;
  }

  private PackRequest copy() {
    try {
      return (PackRequest) clone();
    } catch (CloneNotSupportedException e) {
      throw new AssertionError(e);
    }
  }

  /** The version texts as (key, text) pairs, in the order given, as characters: they go into the
   * version resource in UTF-16. */
  List<Map.Entry<String, String>> versionTexts() {
    final Map<String, String> texts = new LinkedHashMap<>();
    for (String item : versionInfo) {
      final int equals = item.indexOf('=');
      final String key = equals < 0 ? item : item.substring(0, equals);
      if (equals < 0 || equals + 1 == item.length()) {
        throw new UsageError("--version-info needs KEY=VALUE, not '" + item + "'");
      }
      if (!VersionResource.VERSION_INFO_KEYS.contains(key)) {
        throw new UsageError("unknown --version-info key '" + key + "' ("
                             + String.join(", ", VersionResource.VERSION_INFO_KEYS) + ")");
      }
      if (texts.containsKey(key)) throw new UsageError("--version-info " + key + " is given more than once");
      texts.put(key, ByteText.characters(item.substring(equals + 1)));
    }
    return new ArrayList<>(texts.entrySet());
  }

  /**
   * The target of the machine the packager runs on, by the os.name and
   * os.arch of the runtime running it (on Windows, a 32-bit runtime makes
   * windows-x86); empty when the machine is none of the targets.
   */
  static String machineTarget(String osName, String osArch) {
    final boolean x64 = osArch.equals("amd64") || osArch.equals("x86_64");
    if (osName.startsWith("Windows")) return x64 ? "windows-x64" : osArch.equals("x86") ? "windows-x86" : "";
    if (!osName.equals("Linux")) return "";
    return x64 ? "linux-x86_64" : osArch.equals("aarch64") ? "linux-aarch64" : "";
  }
}
