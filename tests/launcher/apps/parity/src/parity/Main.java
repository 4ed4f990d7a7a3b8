package parity;

import java.io.BufferedReader;
import java.io.InputStreamReader;
import parity.lib.Greeting;

/**
 * What a packaged application and java -cp must show alike; the first
 * argument picks it. Written for Java 8, so one build runs on every runtime.
 */
public class Main {
  private static int depth;

  public static void main(String[] args) throws Exception {
    if (args[0].equals("greet")) {
      System.out.println(Greeting.text() + " on " + System.getProperty("java.specification.version"));
    } else if (args[0].equals("depth")) {
      // How deep main's own thread recurses: its stack size, as -Xss set it.
      try {
        recurse();
      } catch (StackOverflowError expected) {
        System.out.println("depth " + depth);
      }
    } else if (args[0].equals("heap")) {
      System.out.println("max heap " + Runtime.getRuntime().maxMemory());
    } else if (args[0].equals("wait")) {
      // Stays up for tools that attach, until standard input closes.
      System.out.println("command " + System.getProperty("sun.java.command"));
      System.out.flush();
      new BufferedReader(new InputStreamReader(System.in)).readLine();
      System.out.println("done");
    } else {
      throw new IllegalArgumentException(args[0]);
    }
  }

  private static void recurse() {
    depth++;
    recurse();
  }
}
