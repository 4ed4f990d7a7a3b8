package com.morvelan.qov.pack;

import java.util.List;

/**
 * The launch configuration a package carries as its archive comment: one
 * "key value" line per setting, each ending in CR LF, in the order of
 * SettingKey.
 */
final class ConfigurationText {
  private ConfigurationText() {}

  /**
   * The text for request. --runtime-dir gives the jvmdll line of a runtime
   * beside the package; runtimeDigest, when not empty, the bundledruntime line
   * of the runtime image inside it; splashEntry, when not empty, is the entry
   * of the --splash image; unpackedLibraries the unpacklib lines of the
   * --unpack-lib jars ("DIGEST ENTRY"); jarsInGivenOrder, the jarorder line
   * that has the launcher search the jars in the order given rather than by
   * name. Throws PackError for a value the launcher would misread and for a
   * text longer than the launcher reads.
   */
  static String configurationText(PackRequest request, String splashEntry, String runtimeDigest,
                                  List<String> unpackedLibraries, boolean jarsInGivenOrder) {
    checkVersion("--minjre", request.minJre);
    checkVersion("--min-java", request.minJava);
    final StringBuilder text = new StringBuilder();
    addLine(text, SettingKey.MAINCLASS, "--main-class", request.mainClass);
    addLine(text, SettingKey.MINJRE, "--minjre", request.minJre);
    addLine(text, SettingKey.MINJAVA, "--min-java", request.minJava);
    for (String v : request.jvmOptions) addLine(text, SettingKey.OPTION, "--option", v);
    for (String v : request.properties) addLine(text, SettingKey.PROPERTY, "--property", v);
    for (String v : request.classPaths) addLine(text, SettingKey.CLASSPATH, "--classpath", v);
    addLine(text, SettingKey.JVMDLL, "--jvmdll", request.jvmDll);
    if (!request.runtimeDir.isEmpty()) {
      addLine(text, SettingKey.JVMDLL, "--runtime-dir", runtimeBesideLibrary(request.runtimeDir, request.target));
    }
    addLine(text, SettingKey.BUNDLEDRUNTIME, "--bundle-runtime", runtimeDigest);
    addLine(text, SettingKey.JRE_ORDER, "--jre-order", request.jreOrder);
    addLine(text, SettingKey.SPLASH, "--splash", splashEntry);
    if (request.flat) addLine(text, SettingKey.LAYOUT, "--flat", "flat");
    addLine(text, SettingKey.CLASSDATACACHE, "--class-data-cache", request.classDataCache ? "on" : "");
    for (String v : unpackedLibraries) addLine(text, SettingKey.UNPACKLIB, "--unpack-lib", v);
    addLine(text, SettingKey.JARORDER, "--lib", jarsInGivenOrder ? "given" : "");
    if (text.length() > ZipFormat.MAX_CONFIGURATION_SIZE) {
      throw new PackError("the configuration takes " + text.length() + " bytes; the launcher reads at most "
                          + ZipFormat.MAX_CONFIGURATION_SIZE);
    }
    return text.toString();
  }

  // A line break would end the value early and start a line of its own; other
  // control bytes could form the end record's signature, at which the
  // launcher would cut the text.
  private static void checkValue(String option, String value) {
    for (int i = 0; i < value.length(); ++i) {
      final char c = value.charAt(i);
      if (c == '\r' || c == '\n') throw new PackError("the value of " + option + " contains a line break");
      if ((c < 0x20 || c == 0x7F) && c != '\t') {
        throw new PackError("the value of " + option + " contains a control character");
      }
    }
  }

  // The launcher reads the version as a major number, optionally a point and a
  // minor number (0 when absent), and ignores what follows; without a major
  // number its comparison means nothing.
  private static void checkVersion(String option, String value) {
    if (value.isEmpty()) return;
    final int major = digitsFrom(value, 0);
    final boolean valid = major > 0
        && (major == value.length() || (value.charAt(major) == '.' && digitsFrom(value, major + 1) > major + 1));
    if (!valid) {
      throw new PackError(option + " needs a version of the form MAJOR[.MINOR], such as 17 or 1.6, not '" + value
                          + "'");
    }
  }

  // Where the digits that start at start end.
  private static int digitsFrom(String text, int start) {
    int i = start;
    while (i < text.length() && text.charAt(i) >= '0' && text.charAt(i) <= '9') ++i;
    return i;
  }

  // The library of a runtime shipped in directory, relative to the package,
  // where the target's runtimes keep it (as a jlink image lays them out).
  private static String runtimeBesideLibrary(String directory, String target) {
    final boolean windows = target.startsWith("windows");
    final boolean absolute = !directory.isEmpty() && (directory.charAt(0) == '/' || directory.charAt(0) == '\\'
                                                      || (directory.length() > 1 && directory.charAt(1) == ':'));
    if (absolute) {
      throw new PackError("--runtime-dir needs a directory relative to the executable's folder, not '" + directory
                          + "'");
    }
    final char separator = windows ? '\\' : '/';
    String library = windows ? directory.replace('/', '\\') : directory;
    while (!library.isEmpty() && library.charAt(library.length() - 1) == separator) {
      library = library.substring(0, library.length() - 1);
    }
    return library + separator + (windows ? "bin\\server\\jvm.dll" : "lib/server/libjvm.so");
  }

  private static void addLine(StringBuilder text, SettingKey key, String option, String value) {
    if (value.isEmpty()) return;
    checkValue(option, value);
    text.append(key.text()).append(' ').append(value).append("\r\n");
  }
}
