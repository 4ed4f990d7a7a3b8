package dup;

/** Packaged in libs/util.jar; libs/z.jar holds a class of the same name. */
public class Which {
  public static String origin() {
    return "libs/util.jar";
  }
}
