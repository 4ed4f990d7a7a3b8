package probe;

/** The application's main class as someone else would plant it where a class path reaches. */
public class Ending {
  public static void main(String[] args) {
    System.out.println("planted code ran");
  }
}
