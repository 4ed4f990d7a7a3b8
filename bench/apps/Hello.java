/** The smallest application: the time to its first line is the start-up time. */
public final class Hello {
  public static void main(String[] args) {
    System.out.println("hello");
  }
}
