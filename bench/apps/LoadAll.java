import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.net.URL;
import java.nio.charset.StandardCharsets;
import java.util.Enumeration;
import java.util.LinkedHashSet;
import java.util.Set;

/**
 * Loads every class of the library jars (without initialising it) and reads
 * every other entry through each URL its loader gives for the name. The
 * entry names come from a listing the build puts into this jar, so the work
 * is the same however the application is started. Classes that cannot be
 * loaded (an optional dependency is absent) are counted, so two runs can be
 * checked for doing the same work.
 */
public final class LoadAll {
  public static void main(String[] args) throws Exception {
    long start = System.nanoTime();
    ClassLoader loader = LoadAll.class.getClassLoader();
    Set<String> entries = listedEntries(loader);
    int loaded = 0;
    int failed = 0;
    int resources = 0;
    long bytes = 0;
    for (String entry : entries) {
      if (entry.endsWith(".class")) {
        String name = className(entry);
        if (name == null) continue;
        try {
          Class.forName(name, false, loader);
          ++loaded;
        } catch (ClassNotFoundException | LinkageError e) {
          ++failed;
        }
      } else {
        for (Enumeration<URL> urls = loader.getResources(entry); urls.hasMoreElements();) {
          try (InputStream in = urls.nextElement().openStream()) {
            bytes += in.readAllBytes().length;
          }
          ++resources;
        }
      }
    }
    long micros = (System.nanoTime() - start) / 1000;
    System.out.println("classes " + loaded + " failed " + failed + " resources " + resources + " bytes " + bytes
        + " micros " + micros);
  }

  /** The entries of the library jars, as the build listed them in this jar: files only, in jar order. */
  static Set<String> listedEntries(ClassLoader loader) throws IOException {
    Set<String> entries = new LinkedHashSet<>();
    try (BufferedReader in = new BufferedReader(new InputStreamReader(
        loader.getResourceAsStream("load-all-entries.txt"), StandardCharsets.UTF_8))) {
      for (String line; (line = in.readLine()) != null;) {
        if (!line.isEmpty() && !line.endsWith("/")) entries.add(line);
      }
    }
    return entries;
  }

  /** The name of the class an entry holds, or null for a resource, module-info or a versioned class. */
  static String className(String entry) {
    if (!entry.endsWith(".class") || entry.startsWith("META-INF/") || entry.endsWith("module-info.class")) {
      return null;
    }
    return entry.substring(0, entry.length() - 6).replace('/', '.');
  }
}
