import java.io.InputStream;
import java.net.URL;
import java.net.URLConnection;
import java.net.URLStreamHandler;

/**
 * Loads the support classes from the class path (a class directory or a
 * package) into a current JVM, which verifies them, and exercises what works
 * without the launcher: nothing binds the natives, so each native call ends
 * in a link error.
 * Run as: java -cp CLASS-PATH SupportClassesRun.java
 */
public class SupportClassesRun {
  interface Action {
    void run() throws Exception;
  }

  static void check(boolean condition, String what) {
    if (!condition) {
      throw new AssertionError(what);
    }
  }

  static void expectUnboundNative(Action action, String what) throws Exception {
    try {
      action.run();
    } catch (UnsatisfiedLinkError expected) {
      return;
    }
    throw new AssertionError(what + " reached no native method");
  }

  static int classFileMajorVersion(String name) throws Exception {
    InputStream in = ClassLoader.getSystemResourceAsStream(name);
    check(in != null, name + " is on the class path");
    byte[] header = in.readNBytes(8);
    in.close();
    return (header[6] & 0xff) << 8 | (header[7] & 0xff);
  }

  public static void main(String[] args) throws Exception {
    for (String name : new String[] {"ToluvanClassLoader", "Handler", "Handler$1"}) {
      check(classFileMajorVersion("com/morvelan/qov/" + name + ".class") == 46, name + " has format 46");
    }

    ClassLoader loader = (ClassLoader) Class.forName("com.morvelan.qov.ToluvanClassLoader")
        .getConstructor().newInstance();
    check(loader.getParent() == ClassLoader.getSystemClassLoader(), "the system class loader is the parent");
    check(loader.loadClass("java.lang.String") == String.class, "the parent is asked first");
    expectUnboundNative(() -> loader.loadClass("com.example.Missing"), "findClass");
    expectUnboundNative(() -> loader.getResource("missing.txt"), "findResource");
    expectUnboundNative(() -> loader.getResources("missing.txt"), "findResources");

    URLStreamHandler handler = (URLStreamHandler) Class.forName("com.morvelan.qov.Handler")
        .getConstructor().newInstance();
    URL url = new URL(null, "qov:/libs/greeting.jar!/com/example/greeting/greeting.txt", handler);
    check(url.toURI().toString().equals(url.toString()), "the URL is a URI");
    check(new URL(url, "other.txt").toString().equals("qov:/libs/greeting.jar!/com/example/greeting/other.txt"),
        "a relative URL stays in the folder");
    check(new URL(url, "/top.txt").toString().equals("qov:/libs/greeting.jar!/top.txt"),
        "an absolute path stays in the jar");
    URLConnection connection = url.openConnection();
    check(connection.getClass().getName().equals("com.morvelan.qov.Handler$1"), "the connection class");
    check(connection.getURL() == url, "the connection keeps its URL");
    expectUnboundNative(connection::connect, "connect");
    expectUnboundNative(connection::getInputStream, "getInputStream");
    System.out.println("support classes load, verify and reach their natives");
  }
}
