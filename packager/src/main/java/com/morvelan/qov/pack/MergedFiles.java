package com.morvelan.qov.pack;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Enumeration;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Properties;
import java.util.Set;
import java.util.TreeMap;

/**
 * Files that a library reads from every jar of the class path
 * (getResources) and makes one of: a flat package, which has one entry of a
 * name, holds them merged as the reader merges them, the jars taken in the
 * order given.
 */
final class MergedFiles {
  /** How the files of one name are merged. */
  enum Kind {
    // A line each, '#' beginning a comment: every line once, in order. Service
    // files, Spring Boot's META-INF/spring/*.imports.
    LINES,
    // Properties whose values are comma-separated lists (Spring's
    // spring.factories): one key's lists joined, each item once.
    JOINED_PROPERTIES,
    // Properties loaded one file after another into one table (Spring's
    // handler and schema maps, Spring Boot's auto-configuration metadata,
    // Netty's versions): of a key the last jar's value counts.
    LATER_PROPERTIES,
    // Log4j 2's plugin cache: its categories' plugins, of a key the first
    // jar's, as Log4j's own cache reads all the files.
    LOG4J2_PLUGINS,
  }

  private static final String LOG4J2_PLUGINS =
      "meta-inf/org/apache/logging/log4j/core/config/plugins/log4j2plugins.dat";

  /** How files of the name are merged (any case); null for a name of no such file. */
  static Kind kindOf(String entryName) {
    final String name = ByteText.lowerCase(entryName);
    if (name.startsWith("meta-inf/services/") && name.indexOf('/', 18) < 0 && name.length() > 18) return Kind.LINES;
    if (name.startsWith("meta-inf/spring/") && name.endsWith(".imports") && name.indexOf('/', 16) < 0) {
      return Kind.LINES;
    }
    switch (name) {
      case "meta-inf/spring.factories":
        return Kind.JOINED_PROPERTIES;
      case "meta-inf/spring.handlers":
      case "meta-inf/spring.schemas":
      case "meta-inf/spring-autoconfigure-metadata.properties":
      case "meta-inf/io.netty.versions.properties":
        return Kind.LATER_PROPERTIES;
      case LOG4J2_PLUGINS:
        return Kind.LOG4J2_PLUGINS;
      default:
        return null;
    }
  }

  // What is merged so far, by entry name in the order first met.
  private final Map<String, List<String>> lines = new LinkedHashMap<>();
  private final Map<String, Map<String, List<String>>> joined = new LinkedHashMap<>();
  private final Map<String, Map<String, String>> later = new LinkedHashMap<>();
  private final Map<String, Map<String, Map<String, byte[]>>> plugins = new LinkedHashMap<>();

  /** Adds the file name of jarName, whose kind kindOf gives. Throws PackError for a file that cannot be read. */
  void add(String name, byte[] bytes, String jarName) {
    switch (kindOf(name)) {
      case LINES:
        addLines(bytes, lines.computeIfAbsent(name, k -> new ArrayList<>()));
        break;
      case JOINED_PROPERTIES: {
        final Map<String, List<String>> values = joined.computeIfAbsent(name, k -> new TreeMap<>());
        for (Map.Entry<String, String> property : properties(bytes, name, jarName).entrySet()) {
          final List<String> items = values.computeIfAbsent(property.getKey(), k -> new ArrayList<>());
          for (String item : property.getValue().split(",")) {
            final String trimmed = item.trim();
            if (!trimmed.isEmpty() && !items.contains(trimmed)) items.add(trimmed);
          }
        }
        break;
      }
      case LATER_PROPERTIES:
        later.computeIfAbsent(name, k -> new TreeMap<>()).putAll(properties(bytes, name, jarName));
        break;
      case LOG4J2_PLUGINS:
        addPlugins(bytes, plugins.computeIfAbsent(name, k -> new TreeMap<>()), name, jarName);
        break;
      default:
        throw new IllegalArgumentException(name);
    }
  }

  /** Writes each merged file into zip, unless its name is in written; adds the names to written. */
  void writeTo(ZipWriter zip, Set<String> written) {
    final Map<String, byte[]> files = new LinkedHashMap<>();
    for (Map.Entry<String, List<String>> file : lines.entrySet()) {
      final StringBuilder text = new StringBuilder();
      for (String line : file.getValue()) text.append(line).append('\n');
      files.put(file.getKey(), ByteText.bytes(text.toString()));
    }
    for (Map.Entry<String, Map<String, List<String>>> file : joined.entrySet()) {
      final Map<String, String> values = new TreeMap<>();
      for (Map.Entry<String, List<String>> e : file.getValue().entrySet()) {
        values.put(e.getKey(), String.join(",", e.getValue()));
      }
      files.put(file.getKey(), propertiesText(values));
    }
    for (Map.Entry<String, Map<String, String>> file : later.entrySet()) {
      files.put(file.getKey(), propertiesText(file.getValue()));
    }
    for (Map.Entry<String, Map<String, Map<String, byte[]>>> file : plugins.entrySet()) {
      files.put(file.getKey(), pluginCache(file.getValue()));
    }
    for (Map.Entry<String, byte[]> file : files.entrySet()) {
      if (written.add(file.getKey())) zip.add(file.getKey(), file.getValue(), ZipFormat.METHOD_DEFLATED);
    }
  }

  // As the runtime's service loader reads a line: '#' begins a comment, and
  // blanks around the name do not count.
  private static void addLines(byte[] bytes, List<String> merged) {
    final String all = ByteText.of(bytes);
    for (int start = 0; start < all.length();) {
      int end = JarManifest.indexOfLineBreak(all, start);
      if (end < 0) end = all.length();
      String line = all.substring(start, end);
      start = end + 1;
      final int comment = line.indexOf('#');
      if (comment >= 0) line = line.substring(0, comment);
      line = line.trim();
      if (!line.isEmpty() && !merged.contains(line)) merged.add(line);
    }
  }

  // A properties file as java.util.Properties reads it (ISO-8859-1 and
  // escapes).
  private static Map<String, String> properties(byte[] bytes, String name, String jarName) {
    final Properties read = new Properties();
    try {
      read.load(new ByteArrayInputStream(bytes));
    } catch (IOException | IllegalArgumentException e) {
      throw new PackError("cannot merge " + name + " of " + jarName + ": " + e.getMessage());
    }
    final Map<String, String> values = new TreeMap<>();
    for (Enumeration<?> keys = read.propertyNames(); keys.hasMoreElements();) {
      final String key = (String) keys.nextElement();
      values.put(key, read.getProperty(key));
    }
    return values;
  }

  // The text Properties.load reads back as values, one "key=value" line each
  // in the order given.
  private static byte[] propertiesText(Map<String, String> values) {
    final StringBuilder text = new StringBuilder();
    for (Map.Entry<String, String> e : values.entrySet()) {
      escape(e.getKey(), true, text);
      text.append('=');
      escape(e.getValue(), false, text);
      text.append('\n');
    }
    return text.toString().getBytes(StandardCharsets.ISO_8859_1);
  }

  private static void escape(String value, boolean key, StringBuilder text) {
    for (int i = 0; i < value.length(); ++i) {
      final char c = value.charAt(i);
      final boolean special = c == '\\' || (key && (c == '=' || c == ':' || c == ' ' || c == '#' || c == '!'))
          || (i == 0 && (c == ' ' || c == '#' || c == '!'));
      if (special) {
        text.append('\\').append(c);
      } else if (c == '\t' || c == '\n' || c == '\r' || c == '\f') {
        text.append('\\').append(c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : 'f');
      } else if (c < 0x20 || c > 0x7E) {
        text.append(String.format(Locale.ROOT, "\\u%04x", (int) c));
      } else {
        text.append(c);
      }
    }
  }

  // Log4j 2's plugin cache: an int count of categories, each its name
  // (writeUTF), an int count of plugins and per plugin its key, class name
  // and name (writeUTF each) and two booleans. Log4j files a category under
  // its name in lower case and keeps of a key the first plugin read.
  private static void addPlugins(byte[] bytes, Map<String, Map<String, byte[]>> merged, String name, String jarName) {
    try (DataInputStream in = new DataInputStream(new ByteArrayInputStream(bytes))) {
      final int categories = in.readInt();
      if (categories < 0) throw new IOException("a negative count of categories");
      for (int i = 0; i < categories; ++i) {
        final Map<String, byte[]> category =
            merged.computeIfAbsent(in.readUTF().toLowerCase(Locale.ROOT), k -> new TreeMap<>());
        final int count = in.readInt();
        if (count < 0) throw new IOException("a negative count of plugins");
        for (int j = 0; j < count; ++j) {
          final ByteArrayOutputStream plugin = new ByteArrayOutputStream();
          final DataOutputStream out = new DataOutputStream(plugin);
          final String key = in.readUTF();
          out.writeUTF(key);
          out.writeUTF(in.readUTF());
          out.writeUTF(in.readUTF());
          out.writeBoolean(in.readBoolean());
          out.writeBoolean(in.readBoolean());
          category.putIfAbsent(key, plugin.toByteArray());
        }
      }
    } catch (IOException e) {
      throw new PackError("cannot merge " + name + " of " + jarName + ": it is not a Log4j 2 plugin cache ("
                          + (e.getMessage() != null ? e.getMessage() : e.getClass().getSimpleName()) + ")");
    }
  }

  private static byte[] pluginCache(Map<String, Map<String, byte[]>> categories) {
    final ByteArrayOutputStream bytes = new ByteArrayOutputStream();
    try (DataOutputStream out = new DataOutputStream(bytes)) {
      out.writeInt(categories.size());
      for (Map.Entry<String, Map<String, byte[]>> category : categories.entrySet()) {
        out.writeUTF(category.getKey());
        out.writeInt(category.getValue().size());
        for (byte[] plugin : category.getValue().values()) out.write(plugin);
      }
    } catch (IOException e) {
      throw new IllegalStateException("writing to memory", e);
    }
    return bytes.toByteArray();
  }
}
