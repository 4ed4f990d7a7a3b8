package com.morvelan.qov.pack;

import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.util.HashSet;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Set;
import java.util.function.Consumer;
import java.util.jar.Attributes;
import java.util.jar.Manifest;

/**
 * The one manifest of a flat package. The runtime defines a package from the
 * manifest of the jar its first class comes from: the package's own section
 * (Name: a/b/), else the main section, attribute by attribute. A flat package
 * has one manifest for every jar, so its main section carries none of those
 * attributes, and each package gets a section with what its own jar's
 * manifest gives it: the application's version stays the application's, a
 * library's the library's.
 */
final class FlatManifest {
  private static final String MULTI_RELEASE_LINE = "Multi-Release: true\r\n";
  // What a package takes from its jar's manifest, in the order written.
  private static final String[] PACKAGE_ATTRIBUTES = {
      "Specification-Title", "Specification-Version", "Specification-Vendor", "Implementation-Title",
      "Implementation-Version", "Implementation-Vendor", "Sealed"};
  // Manifests wrap their lines at 72 bytes.
  private static final int LINE_BYTES = 72;

  private FlatManifest() {}

  /**
   * The manifest of a flat package of jars (the application's first, the
   * others in the order given): the application's main section without
   * Class-Path (its jars are in the package; the runtime would look for them
   * beside the executable) and without the attributes a package takes,
   * saying Multi-Release: true when multiRelease; its other sections as they
   * are but for those attributes; then a section for each package whose jar
   * gives it attributes, the first jar's of a package several hold. Null
   * when there is nothing to say. warn receives the jars whose manifest the
   * runtime could not read.
   */
  static String text(List<SharedEntries.PackagedJar> jars, boolean multiRelease, Consumer<String> warn) {
    final String sections = packageSections(jars, warn);
    final String own = JarManifest.readText(jars.get(0).directory, jars.get(0).entryName);
    if (own == null && !multiRelease && sections.isEmpty()) return null;
    final StringBuilder manifest = new StringBuilder(
        own == null ? "Manifest-Version: 1.0\r\n" + (multiRelease ? MULTI_RELEASE_LINE : "") + "\r\n"
                    : withoutPackageAttributes(own, multiRelease));
    if (!sections.isEmpty()) {
      if (!endsWithEmptyLine(manifest)) manifest.append(endsWithLineBreak(manifest) ? "\r\n" : "\r\n\r\n");
      manifest.append(sections);
    }
    return manifest.toString();
  }

  // The manifest's text without what the flat package says otherwise. A
  // named section left with its name alone goes too.
  private static String withoutPackageAttributes(String text, boolean multiRelease) {
    final StringBuilder manifest = new StringBuilder();
    final StringBuilder section = new StringBuilder();  // the named section being read
    boolean inMainSection = true;
    boolean dropping = false;  // the lines of a dropped attribute, continuations too
    boolean sectionKept = false;  // it has a line besides its name
    for (int start = 0; start < text.length();) {
      int end = JarManifest.indexOfLineBreak(text, start);
      if (end < 0) end = text.length();
      int next = end == text.length() ? end : end + 1;
      if (text.startsWith("\r\n", end)) ++next;
      final String line = text.substring(start, end);
      final String withEnd = text.substring(start, next);
      start = next;
      if (line.isEmpty()) {
        if (inMainSection && multiRelease) manifest.append(MULTI_RELEASE_LINE);
        if (sectionKept || inMainSection) manifest.append(section).append(withEnd);
        section.setLength(0);
        inMainSection = false;
        dropping = false;
        sectionKept = false;
        continue;
      }
      if (line.charAt(0) != ' ') {
        dropping = isPackageAttribute(line) || (inMainSection && (beginsAttribute(line, "Class-Path")
                                                || (multiRelease && beginsAttribute(line, "Multi-Release"))));
        sectionKept |= !dropping && !inMainSection && !beginsAttribute(line, "Name");
      }
      if (!dropping) (inMainSection ? manifest : section).append(withEnd);
    }
    if (inMainSection) {
      if (!endsWithLineBreak(manifest) && manifest.length() > 0) manifest.append("\r\n");
      if (multiRelease) manifest.append(MULTI_RELEASE_LINE);
    } else if (sectionKept) {
      manifest.append(section);
    }
    return manifest.toString();
  }

  // A section for each package whose jar's manifest gives it attributes.
  private static String packageSections(List<SharedEntries.PackagedJar> jars, Consumer<String> warn) {
    final Set<String> defined = new HashSet<>();
    final StringBuilder sections = new StringBuilder();
    for (SharedEntries.PackagedJar jar : jars) {
      final Manifest manifest = parsed(jar, warn);
      for (String name : packagesOf(jar.directory)) {
        if (!defined.add(name) || manifest == null) continue;
        final Attributes own = manifest.getAttributes(name);
        final StringBuilder section = new StringBuilder();
        for (String attribute : PACKAGE_ATTRIBUTES) {
          String value = own == null ? null : own.getValue(attribute);
          if (value == null) value = manifest.getMainAttributes().getValue(attribute);
          if (value != null) header(section, attribute, value);
        }
        if (section.length() == 0) continue;
        header(sections, "Name", name);
        sections.append(section).append("\r\n");
      }
    }
    return sections.toString();
  }

  // The jar's manifest as the runtime reads it; null when it has none or
  // one the runtime cannot read.
  private static Manifest parsed(SharedEntries.PackagedJar jar, Consumer<String> warn) {
    final String text = JarManifest.readText(jar.directory, jar.entryName);
    if (text == null) return null;
    try {
      return new Manifest(new ByteArrayInputStream(ByteText.bytes(text)));
    } catch (IOException | RuntimeException e) {
      warn.accept("the manifest of " + jar.entryName + " cannot be read (" + e.getMessage()
                  + "): its packages get none of its attributes");
      return null;
    }
  }

  // The packages of the jar's classes ("a/b/"), versioned ones included, in
  // the order of its entries.
  private static Set<String> packagesOf(ZipReader jar) {
    final Set<String> packages = new LinkedHashSet<>();
    for (int i = 0; i < jar.entryCount(); ++i) {
      String name = jar.entryName(i);
      final int version = EntryIndex.multiReleaseVersion(name);
      if (version != 0) name = EntryIndex.servedName(name, version);
      final int slash = name.lastIndexOf('/');
      if (name.endsWith(".class") && slash > 0 && !name.startsWith("META-INF/")) {
        packages.add(name.substring(0, slash + 1));
      }
    }
    return packages;
  }

  // "Name: value" in UTF-8, continued on lines that begin with a space so
  // that no line passes LINE_BYTES bytes, never inside a character.
  private static void header(StringBuilder text, String name, String value) {
    final String line = ByteText.of((name + ": " + value).getBytes(StandardCharsets.UTF_8));
    int room = LINE_BYTES;
    int start = 0;
    while (line.length() - start > room) {
      int end = start + room;
      while (end > start + 1 && (line.charAt(end) & 0xC0) == 0x80) --end;  // a continuation byte
      text.append(line, start, end).append("\r\n ");
      start = end;
      room = LINE_BYTES - 1;
    }
    text.append(line, start, line.length()).append("\r\n");
  }

  private static boolean isPackageAttribute(String line) {
    for (String attribute : PACKAGE_ATTRIBUTES) {
      if (beginsAttribute(line, attribute)) return true;
    }
    return false;
  }

  // True when a manifest line begins the attribute name, in any case.
  private static boolean beginsAttribute(String line, String name) {
    if (line.length() <= name.length() || line.charAt(name.length()) != ':') return false;
    return ByteText.lowerCase(line.substring(0, name.length())).equals(ByteText.lowerCase(name));
  }

  private static boolean endsWithLineBreak(CharSequence text) {
    final int length = text.length();
    return length > 0 && (text.charAt(length - 1) == '\n' || text.charAt(length - 1) == '\r');
  }

  // Whether the text's last line is empty: a section ends there.
  private static boolean endsWithEmptyLine(CharSequence text) {
    int length = text.length();
    if (!endsWithLineBreak(text)) return false;
    if (text.charAt(length - 1) == '\n' && length > 1 && text.charAt(length - 2) == '\r') --length;
    --length;
    return length == 0 || endsWithLineBreak(text.subSequence(0, length));
  }
}
