package stress;

import java.io.ByteArrayOutputStream;
import java.io.InputStream;
import java.net.URL;
import java.security.MessageDigest;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.CyclicBarrier;

/**
 * Sits at the archive's top level, so the system class loader runs it and the
 * first calls into the natives come from many threads at once. Each thread
 * makes class loaders of its own, loads classes through them and reads
 * resources, until the time given in milliseconds is up. Arguments after the
 * time: resource=sha256 pairs that every read must match.
 */
public class Stress {
  static final int THREADS = 16;
  static final String[] CLASSES = {"app.Main", "util.Util", "more.More", "dup.Which", "util.UtilPlugin"};

  public static void main(String[] args) throws Exception {
    final long nanos = Long.parseLong(args[0]) * 1000000L;
    final Map<String, String> expected = new TreeMap<>();
    for (int i = 1; i < args.length; i++) {
      String[] pair = args[i].split("=", 2);
      expected.put(pair[0], pair[1]);
    }
    final Class<?> loaderClass = Class.forName("com.morvelan.qov.ToluvanClassLoader");
    final ClassLoader parent = ClassLoader.getSystemClassLoader().getParent();
    final CyclicBarrier start = new CyclicBarrier(THREADS);
    final ConcurrentLinkedQueue<String> problems = new ConcurrentLinkedQueue<>();
    final int[] rounds = new int[THREADS];
    List<Thread> threads = new ArrayList<>();
    for (int t = 0; t < THREADS; t++) {
      final int index = t;
      Thread thread = new Thread(() -> {
        try {
          start.await();
          long deadline = System.nanoTime() + nanos;
          do {
            // Below the system class loader, which is a support loader itself.
            ClassLoader loader = (ClassLoader) loaderClass.getConstructor(ClassLoader.class).newInstance(parent);
            for (String name : CLASSES) {
              Class<?> c = loader.loadClass(name);
              if (c.getClassLoader() != loader || !c.getName().equals(name)) {
                problems.add(name + " came from " + c.getClassLoader());
              }
            }
            Object chain = loader.loadClass("util.Util").getMethod("chain").invoke(null);
            if (!"util>more".equals(chain)) {
              problems.add("util.Util.chain() gave " + chain);
            }
            for (Map.Entry<String, String> resource : expected.entrySet()) {
              URL url = loader.getResource(resource.getKey());
              String digest = url == null ? "no URL" : sha256(url);
              if (!digest.equals(resource.getValue())) {
                problems.add(resource.getKey() + " read as " + digest);
              }
            }
            int listed = Collections.list(loader.getResources("shared/list.txt")).size();
            if (listed != 3) {
              problems.add("shared/list.txt listed " + listed + " times");
            }
            rounds[index]++;
          } while (System.nanoTime() < deadline);
        } catch (Throwable e) {
          problems.add(e.toString());
        }
      });
      threads.add(thread);
      thread.start();
    }
    int fewest = Integer.MAX_VALUE;
    int total = 0;
    for (int t = 0; t < THREADS; t++) {
      threads.get(t).join();
      fewest = Math.min(fewest, rounds[t]);
      total += rounds[t];
    }
    System.err.println("rounds: " + total + ", fewest in one thread: " + fewest);
    int shown = 0;
    for (String problem : problems) {
      if (shown++ < 10) {
        System.out.println("problem: " + problem);
      }
    }
    System.out.println("threads: " + THREADS);
    System.out.println("every thread finished a round: " + (fewest > 0));
    System.out.println("problems: " + problems.size());
  }

  static String sha256(URL url) throws Exception {
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    try (InputStream in = url.openStream()) {
      byte[] chunk = new byte[4096];
      for (int n; (n = in.read(chunk)) > 0; ) {
        out.write(chunk, 0, n);
      }
    }
    StringBuilder hex = new StringBuilder();
    for (byte b : MessageDigest.getInstance("SHA-256").digest(out.toByteArray())) {
      hex.append(String.format("%02x", b));
    }
    return hex.toString();
  }
}
