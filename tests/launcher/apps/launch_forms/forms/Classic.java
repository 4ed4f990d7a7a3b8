package forms;

/** The form every runtime calls; its static initialiser runs first. */
public class Classic {
  static {
    System.out.println("initialised");
  }

  public static void main(String[] args) {
    System.out.println("public static main(String[]): " + String.join(" ", args));
  }
}
