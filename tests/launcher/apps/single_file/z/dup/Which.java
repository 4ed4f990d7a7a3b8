package dup;

/** Packaged in libs/z.jar; libs/util.jar holds a class of the same name. */
public class Which {
  public static String origin() {
    return "libs/z.jar";
  }
}
