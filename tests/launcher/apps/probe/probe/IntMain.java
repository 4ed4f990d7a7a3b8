package probe;

/** A main of the wrong return type: no entry point for the launcher. */
public class IntMain {
  public static int main(String[] args) {
    System.out.println("must not run");
    return 0;
  }
}
