package com.morvelan.qov.pack;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.PosixFileAttributeView;
import java.nio.file.attribute.PosixFilePermission;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * A Java runtime image (a jlink output folder) that a package carries in its
 * archive: each regular file stored as qov-runtime/ + its path in the image,
 * and a manifest that names each with its SHA-256, size and mode, one line
 * a file ("<digest> <size> <644|755> <path>\n"), in byte order of the paths.
 * The configuration names the manifest by its own digest, which lets the
 * launcher check what it unpacks and name the folder it unpacks it into.
 */
final class RuntimeImage {
  static final String RUNTIME_ENTRY_PREFIX = "qov-runtime/";
  static final String RUNTIME_MANIFEST_ENTRY = "qov-runtime.manifest";

  private static final int ELF_X86 = 3;
  private static final int ELF_X86_64 = 62;
  private static final int ELF_AARCH64 = 183;
  private static final int PE_I386 = 0x14C;
  private static final int PE_AMD64 = 0x8664;

  // Where a target's runtime keeps its library, and the machine it must be
  // built for. Any one of the libraries will do; each present must suit.
  private static final class RuntimeLibraries {
    final String target;
    final String[] libraries;
    final boolean pe;
    final int machine;

    RuntimeLibraries(String target, boolean pe, int machine, String... libraries) {
      this.target = target;
      this.libraries = libraries;
      this.pe = pe;
      this.machine = machine;
    }
  }

  private static final RuntimeLibraries[] RUNTIME_LIBRARIES = {
      new RuntimeLibraries("linux-x86_64", false, ELF_X86_64, "lib/server/libjvm.so"),
      new RuntimeLibraries("linux-aarch64", false, ELF_AARCH64, "lib/server/libjvm.so"),
      new RuntimeLibraries("windows-x86", true, PE_I386, "bin/client/jvm.dll", "bin/server/jvm.dll"),
      new RuntimeLibraries("windows-x64", true, PE_AMD64, "bin/server/jvm.dll"),
  };

  /** One file of the image. */
  static final class File {
    final String path;  // in the image, '/' between its parts (UTF-8)
    final Path source;  // where it is read from
    long size;  // as digested
    final boolean executable;  // by its owner

    File(String path, Path source, boolean executable) {
      this.path = path;
      this.source = source;
      this.executable = executable;
    }
  }

  private final String folder;
  private final List<File> files = new ArrayList<>();
  private final StringBuilder manifest = new StringBuilder();

  /**
   * Reads the image in folder and digests its files. Throws PackError for
   * what the launcher could not unpack as it is on every system (a symbolic
   * link, a special file, a name that is not portable UTF-8), and for an
   * image that holds no runtime library of the target's architecture.
   */
  RuntimeImage(String folder, String target) {
    this.folder = folder;
    final Path root = ByteText.file(folder).toPath();
    if (!Files.isDirectory(root)) fail(folder + " is not a folder");
    try {
      collect(root, "");
    } catch (IOException e) {
      fail("cannot read " + folder + ": " + e.getMessage());
    }
    Collections.sort(files, (a, b) -> a.path.compareTo(b.path));
    checkLibrary(target);

    for (File file : files) {
      final byte[] bytes = read(file);
      file.size = bytes.length;
      manifest.append(Sha256.hex(ByteBuffer.wrap(bytes))).append(' ').append(file.size).append(file.executable ? " 755 " : " 644 ")
          .append(file.path).append('\n');
    }
  }

  List<File> files() {
    return files;
  }

  /** The SHA-256 of the manifest, as the configuration's bundledruntime. */
  String digest() {
    return Sha256.hex(ByteBuffer.wrap(ByteText.bytes(manifest.toString())));
  }

  /** The names of the entries write adds. */
  List<String> entryNames() {
    final List<String> names = new ArrayList<>();
    names.add(RUNTIME_MANIFEST_ENTRY);
    for (File file : files) names.add(RUNTIME_ENTRY_PREFIX + file.path);
    return names;
  }

  /**
   * Adds the manifest and the files to zip, stored, so that they are
   * unpacked as plain copies with nothing to inflate.
   */
  void write(ZipWriter zip) {
    zip.add(RUNTIME_MANIFEST_ENTRY, ByteText.bytes(manifest.toString()), ZipFormat.METHOD_STORED);
    for (File file : files) {
      final byte[] bytes = read(file);
      // The manifest gives the size it had when it was digested.
      if (bytes.length != file.size) fail(shown(file.path) + " changed while it was being packaged");
      zip.add(RUNTIME_ENTRY_PREFIX + file.path, bytes, ZipFormat.METHOD_STORED);
    }
  }

  private void collect(Path directory, String prefix) throws IOException {
    try (DirectoryStream<Path> entries = Files.newDirectoryStream(directory)) {
      for (Path entry : entries) {
        final String javaName = entry.getFileName().toString();
        final String name = ByteText.ofName(javaName);
        final String path = prefix + name;
        // The name itself could garble the message.
        final String problem = javaName.indexOf('\uFFFD') >= 0 ? "is not valid UTF-8" : nameProblem(name);
        if (problem != null) fail("a name in " + shown(prefix) + " " + problem);
        final BasicFileAttributes status =
            Files.readAttributes(entry, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
        if (status.isSymbolicLink()) fail(shown(path) + " is a symbolic link; copy what it points to instead");
        if (status.isDirectory()) {
          collect(entry, path + "/");
        } else if (status.isRegularFile()) {
          files.add(new File(path, entry, isExecutable(entry)));
        } else {
          fail(shown(path) + " is neither a file nor a folder");
        }
      }
    }
  }

  private static boolean isExecutable(Path file) throws IOException {
    if (Files.getFileAttributeView(file, PosixFileAttributeView.class) == null) return Files.isExecutable(file);
    return Files.getPosixFilePermissions(file, LinkOption.NOFOLLOW_LINKS).contains(PosixFilePermission.OWNER_EXECUTE);
  }

  private void checkLibrary(String target) {
    RuntimeLibraries wanted = RUNTIME_LIBRARIES[0];
    for (RuntimeLibraries l : RUNTIME_LIBRARIES) {
      if (l.target.equals(target)) wanted = l;
    }
    boolean found = false;
    for (String library : wanted.libraries) {
      File file = null;
      for (File f : files) {
        if (f.path.equals(library)) file = f;
      }
      if (file == null) continue;
      found = true;
      final byte[] bytes = read(file);
      String builtFor = "";
      if (wanted.pe) {
        try {
          final int machine = new PeImage(bytes, shown(file.path)).machine();
          if (machine != wanted.machine) builtFor = machineName(true, machine);
        } catch (PackError e) {
          fail(e.getMessage());
        }
      } else {
        // The class (2: 64 bits), the byte order (2: big-endian) and the machine lead the header.
        if (bytes.length < 20 || bytes[0] != 0x7F || bytes[1] != 'E' || bytes[2] != 'L' || bytes[3] != 'F') {
          fail(shown(file.path) + " is not an ELF file");
        }
        final int machine = bytes[5] == 2 ? (bytes[18] & 0xFF) << 8 | (bytes[19] & 0xFF)
                                          : (bytes[18] & 0xFF) | (bytes[19] & 0xFF) << 8;
        if (machine != wanted.machine) {
          builtFor = machineName(false, machine);
        } else if (bytes[4] != 2) {
          builtFor = "32-bit " + machineName(false, machine);
        }
      }
      if (!builtFor.isEmpty()) {
        fail(shown(file.path) + " is built for " + builtFor + ", not " + machineName(wanted.pe, wanted.machine));
      }
    }
    if (!found) {
      fail(folder + " has no " + String.join(" or ", wanted.libraries) + ": not a runtime image for " + target);
    }
  }

  private static String machineName(boolean pe, int machine) {
    final Object[][] known = {
        {false, ELF_X86, "i386"}, {false, ELF_X86_64, "x86-64"}, {false, 40, "ARM"}, {false, ELF_AARCH64, "AArch64"},
        {true, PE_I386, "i386"}, {true, PE_AMD64, "x86-64"}, {true, 0x1C4, "ARM"}, {true, 0xAA64, "ARM64"}};
    for (Object[] k : known) {
      if (k[0].equals(pe) && k[1].equals(machine)) return (String) k[2];
    }
    return pe ? String.format("machine 0x%04X", machine) : "machine " + machine;
  }

  private static boolean isUtf8(String text) {
    final long[] lowest = {0, 0, 0x80, 0x800, 0x10000};  // by sequence length: no overlong forms
    for (int i = 0; i < text.length();) {
      final int lead = text.charAt(i);
      final int length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : lead >> 3 == 30 ? 4 : 0;
      if (length == 0 || i + length > text.length()) return false;
      long code = length == 1 ? lead : lead & (0x7F >> length);
      for (int k = 1; k < length; ++k) {
        final int next = text.charAt(i + k);
        if ((next & 0xC0) != 0x80) return false;
        code = code << 6 | (next & 0x3F);
      }
      if (code < lowest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
      i += length;
    }
    return true;
  }

  // Why the launcher could not unpack a file or folder of this name on every
  // system it runs on, or null when it can.
  private static String nameProblem(String name) {
    if (name.isEmpty() || name.equals(".") || name.equals("..")) return "is not a name a file can have";
    if (name.indexOf('\\') >= 0) return "contains a backslash";
    for (int i = 0; i < name.length(); ++i) {
      if (name.charAt(i) < 0x20 || name.charAt(i) == 0x7F) return "contains a control character";
    }
    return isUtf8(name) ? null : "is not valid UTF-8";
  }

  private static void fail(String why) {
    throw new PackError("--bundle-runtime: " + why);
  }

  private byte[] read(File file) {
    try {
      return Files.readAllBytes(file.source);
    } catch (IOException | OutOfMemoryError e) {
      throw new PackError("--bundle-runtime: cannot read " + shown(file.path));
    }
  }

  // The file as the user named it, for messages.
  private String shown(String path) {
    final char last = folder.charAt(folder.length() - 1);
    return folder + (last == '/' || last == '\\' ? "" : "/") + path;
  }
}
