package com.morvelan.qov.pack;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * The Java support classes that every package carries, resources of the
 * packager's own jar (support-classes/NAME.class, in the order of
 * support-classes/support_classes.txt) so that it needs no files besides its
 * inputs.
 */
final class SupportClasses {
  /** One class: the name under which a package holds it, and its bytes. */
  static final class SupportClass {
    final String entryName;
    final byte[] data;

    SupportClass(String entryName, byte[] data) {
      this.entryName = entryName;
      this.data = data;
    }
  }

  private static List<SupportClass> classes;

  // The services the support classes provide: the nested: file system provider.
  private static final String[] SERVICES = {"META-INF/services/java.nio.file.spi.FileSystemProvider"};

  private SupportClasses() {}

  /** The classes, in the order a package holds them. */
  static synchronized List<SupportClass> supportClasses() {
    if (classes == null) {
      final List<SupportClass> loaded = new ArrayList<>();
      // java/support_classes.txt, the one list of them, which the jar carries too.
      for (String line : ByteText.of(resource("support_classes.txt")).split("\n")) {
        final String name = line.trim();
        if (!name.isEmpty() && !name.startsWith("#")) loaded.add(new SupportClass(name + ".class", resource(name + ".class")));
      }
      classes = Collections.unmodifiableList(loaded);
    }
    return classes;
  }

  /** The files that list the services the support classes provide, which a package holds beside them. */
  static List<SupportClass> services() {
    final List<SupportClass> files = new ArrayList<>();
    for (String service : SERVICES) files.add(new SupportClass(service, resource(service)));
    return files;
  }

  private static byte[] resource(String name) {
    try (InputStream in = SupportClasses.class.getResourceAsStream("/support-classes/" + name)) {
      if (in == null) throw new PackError("the packager lacks its support class " + name);
      final ByteArrayOutputStream bytes = new ByteArrayOutputStream();
      final byte[] buffer = new byte[8192];
      for (int n; (n = in.read(buffer)) > 0;) bytes.write(buffer, 0, n);
      return bytes.toByteArray();
    } catch (IOException e) {
      throw new PackError("cannot read the packager's support class " + name + ": " + e.getMessage());
    }
  }
}
