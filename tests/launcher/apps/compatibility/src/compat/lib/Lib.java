package compat.lib;

/** Lives in the library jar. */
public class Lib implements compat.Service {
  public String name() {
    return "the library's service";
  }
}
