import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicLong;

/**
 * Loads every class of the library jars (without initialising it) through
 * one class loader, its own, on the number of threads given: each thread takes
 * the next class from a shared list. Prints the counts and the time main
 * took, so runs on one and on two threads can be set side by side; then, on
 * a line of its own, how long the threads spent blocked on locks, which tells
 * whether the loader lets them load at once even where the machine cannot
 * run them at once.
 */
public final class ParallelLoad {
  public static void main(String[] args) throws Exception {
    long start = System.nanoTime();
    ClassLoader loader = ParallelLoad.class.getClassLoader();
    List<String> classes = new ArrayList<>();
    for (String entry : LoadAll.listedEntries(loader)) {
      String name = LoadAll.className(entry);
      if (name != null) classes.add(name);
    }
    ThreadMXBean threadBean = ManagementFactory.getThreadMXBean();
    threadBean.setThreadContentionMonitoringEnabled(true);
    AtomicInteger next = new AtomicInteger();
    AtomicLong blockedMillis = new AtomicLong();
    AtomicInteger loaded = new AtomicInteger();
    AtomicInteger failed = new AtomicInteger();
    List<Thread> threads = new ArrayList<>();
    for (int t = 0; t < Integer.parseInt(args[0]); t++) {
      Thread thread = new Thread(() -> {
        for (int i; (i = next.getAndIncrement()) < classes.size();) {
          try {
            Class.forName(classes.get(i), false, loader);
            loaded.incrementAndGet();
          } catch (ClassNotFoundException | LinkageError e) {
            failed.incrementAndGet();
          }
        }
        blockedMillis.addAndGet(threadBean.getThreadInfo(Thread.currentThread().getId()).getBlockedTime());
      });
      thread.start();
      threads.add(thread);
    }
    for (Thread thread : threads) thread.join();
    long micros = (System.nanoTime() - start) / 1000;
    System.out.println("classes " + loaded + " failed " + failed + " micros " + micros);
    System.out.println("blocked ms " + blockedMillis);
  }
}
