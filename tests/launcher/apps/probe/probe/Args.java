package probe;

/**
 * Prints how many arguments arrived and each one as its code points, so that
 * no console encoding stands between the launcher and the check.
 */
public class Args {
  public static void main(String[] args) {
    System.out.println("count " + args.length);
    for (String arg : args) {
      StringBuilder line = new StringBuilder("arg");
      arg.codePoints().forEach(c -> line.append(' ').append(Integer.toHexString(c)));
      System.out.println(line);
    }
  }
}
