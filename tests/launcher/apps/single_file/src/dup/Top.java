package dup;

/** Packaged at the archive's top level; libs/z.jar holds a class of the same name. */
public class Top {
  public static String origin() {
    return "top level";
  }
}
