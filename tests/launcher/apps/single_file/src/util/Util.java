package util;

/** Lives in libs/util.jar and needs a class from libs/more.jar. */
public class Util {
  public static String chain() {
    return "util>" + more.More.name();
  }
}
