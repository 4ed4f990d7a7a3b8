package dup;

/** Packaged in libs/z.jar; the archive's top level holds a class of the same name. */
public class Top {
  public static String origin() {
    return "libs/z.jar";
  }
}
