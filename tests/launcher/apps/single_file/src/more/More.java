package more;

public class More {
  public static String name() {
    return "more";
  }
}
