package compat.mr;

public class Which {
  public static String version() {
    return "9";
  }
}
