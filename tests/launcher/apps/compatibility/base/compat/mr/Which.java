package compat.mr;

public class Which {
  public static String version() {
    return "base";
  }
}
