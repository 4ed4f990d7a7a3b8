package premain;

import java.lang.instrument.Instrumentation;

/** A -javaagent whose premain, which runs as the runtime starts, loads a class of the application. */
public class Premain {
  public static void premain(String args, Instrumentation instrumentation) throws Exception {
    Class<?> loaded = Class.forName(args, false, ClassLoader.getSystemClassLoader());
    System.out.println("premain loaded " + loaded.getName());
  }
}
