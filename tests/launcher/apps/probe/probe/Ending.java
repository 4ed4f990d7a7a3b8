package probe;

/** Ends the way its first argument says: return, throw, or exit with the status that follows. */
public class Ending {
  public static void main(String[] args) {
    switch (args[0]) {
      case "return":
        System.out.println("main returns");
        return;
      case "throw":
        throw new IllegalStateException("escaped from main");
      case "exit":
        System.exit(Integer.parseInt(args[1]));
        return;
      default:
        throw new IllegalArgumentException(args[0]);
    }
  }
}
