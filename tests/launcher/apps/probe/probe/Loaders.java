package probe;

/** Prints which loader defined the support loader's class, and which class the system class loader is. */
public class Loaders {
  public static void main(String[] args) throws Exception {
    ClassLoader definer = Class.forName("com.morvelan.qov.ToluvanClassLoader").getClassLoader();
    System.out.println("support classes: " + (definer == null ? "boot loader" : "class path"));
    System.out.println("system class loader: " + ClassLoader.getSystemClassLoader().getClass().getName());
  }
}
