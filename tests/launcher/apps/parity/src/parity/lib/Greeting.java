package parity.lib;

/** A class from a library jar. */
public class Greeting {
  public static String text() {
    return "hello from a library";
  }
}
