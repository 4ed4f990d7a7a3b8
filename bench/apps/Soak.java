import java.io.BufferedReader;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.PrintStream;
import java.net.URL;
import java.security.MessageDigest;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.concurrent.atomic.AtomicLong;

/**
 * Many threads reading every entry of the library jars and loading their
 * classes, for a while, every byte checked.
 *   record FILE                 writes each entry's digest, read through the class loader (under java -cp)
 *   check FILE SECONDS THREADS  reads the entries on that many threads until the time is up and
 *                               compares each read with FILE; every thread also loads batches of
 *                               classes through class loaders of its own below the system class
 *                               loader, when that is the package's support loader
 * Prints the counts; "errors 0" is the result that counts.
 */
public final class Soak {
  public static void main(String[] args) throws Exception {
    ClassLoader loader = Soak.class.getClassLoader();
    List<String> entries = new ArrayList<>();
    List<String> classes = new ArrayList<>();
    for (String entry : LoadAll.listedEntries(loader)) {
      if (entry.startsWith("META-INF/")) continue;
      entries.add(entry);
      String name = LoadAll.className(entry);
      if (name != null) classes.add(name);
    }
    if (args[0].equals("record")) {
      try (PrintStream out = new PrintStream(new FileOutputStream(args[1]), false, "UTF-8")) {
        for (String entry : entries) out.println(digest(loader.getResource(entry)) + " " + entry);
      }
      System.out.println("recorded " + entries.size());
      return;
    }
    Map<String, String> expected = new HashMap<>();
    try (BufferedReader in = new BufferedReader(new InputStreamReader(new FileInputStream(args[1]), "UTF-8"))) {
      for (String line; (line = in.readLine()) != null;) {
        expected.put(line.substring(line.indexOf(' ') + 1), line.substring(0, line.indexOf(' ')));
      }
    }
    long deadline = System.nanoTime() + Long.parseLong(args[2]) * 1_000_000_000L;
    ClassLoader system = ClassLoader.getSystemClassLoader();
    boolean support = system.getClass().getName().equals("com.morvelan.qov.ToluvanClassLoader");
    AtomicLong reads = new AtomicLong();
    AtomicLong loads = new AtomicLong();
    List<String> errors = Collections.synchronizedList(new ArrayList<>());
    List<Thread> threads = new ArrayList<>();
    for (int t = 0; t < Integer.parseInt(args[3]); t++) {
      final Random random = new Random(t);
      Thread thread = new Thread(() -> {
        try {
          while (System.nanoTime() < deadline && errors.isEmpty()) {
            for (int i = 0; i < 100; i++) {
              String entry = entries.get(random.nextInt(entries.size()));
              String digest = digest(loader.getResource(entry));
              if (!digest.equals(expected.get(entry))) errors.add(entry + " read as " + digest);
              reads.incrementAndGet();
            }
            if (support) {
              ClassLoader own = (ClassLoader) system.getClass().getConstructor(ClassLoader.class)
                  .newInstance(system.getParent());
              for (int i = 0; i < 20; i++) {
                try {
                  Class.forName(classes.get(random.nextInt(classes.size())), false, own);
                } catch (ClassNotFoundException | LinkageError optionalDependencyAbsent) {
                }
                loads.incrementAndGet();
              }
            }
          }
        } catch (Throwable e) {
          errors.add(e.toString());
        }
      });
      thread.start();
      threads.add(thread);
    }
    for (Thread thread : threads) thread.join();
    System.out.println("reads " + reads + " loads " + loads + " errors " + errors.size());
    for (String error : errors.subList(0, Math.min(errors.size(), 10))) System.out.println("  " + error);
    System.exit(errors.isEmpty() ? 0 : 1);
  }

  static String digest(URL url) throws Exception {
    if (url == null) return "missing";
    MessageDigest sha = MessageDigest.getInstance("SHA-256");
    try (InputStream in = url.openStream()) {
      byte[] chunk = new byte[8192];
      for (int n; (n = in.read(chunk)) > 0;) sha.update(chunk, 0, n);
    }
    StringBuilder hex = new StringBuilder();
    for (byte b : sha.digest()) hex.append(String.format("%02x", b));
    return hex.toString();
  }
}
