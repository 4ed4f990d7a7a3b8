package probe;

import java.lang.management.ManagementFactory;

/** Prints the options the virtual machine was created with, and the properties the launcher sets. */
public class Options {
  public static void main(String[] args) {
    for (String option : ManagementFactory.getRuntimeMXBean().getInputArguments()) {
      System.out.println("input " + option);
    }
    for (String name : new String[] {"java.class.path", "qov.app.path", "application.home", "java.vm.version"}) {
      System.out.println(name + " " + System.getProperty(name));
    }
  }
}
