package util;

public class UtilPlugin implements app.Plugin {
  public String name() {
    return "util plugin";
  }
}
