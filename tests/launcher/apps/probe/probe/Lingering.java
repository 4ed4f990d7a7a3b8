package probe;

/** Returns from main while a thread of its own still has work to do. */
public class Lingering {
  public static void main(String[] args) {
    Thread worker = new Thread(() -> {
      try {
        Thread.sleep(500);
      } catch (InterruptedException e) {
        return;
      }
      System.out.println("worker done");
    });
    worker.setDaemon(false);
    worker.start();
    System.out.println("main done");
  }
}
