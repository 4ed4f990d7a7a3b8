import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.lang.reflect.InvocationTargetException;
import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLConnection;
import java.net.URLStreamHandler;
import java.util.jar.JarOutputStream;
import java.util.zip.ZipEntry;

/**
 * Loads the support classes from the class path (a class directory or a
 * package) into a current JVM, which verifies them, and exercises what works
 * without the launcher: nothing binds the natives, so each native call ends
 * in a link error. The jar handler must parse, compare and hash as the
 * runtime's own, and hand jars on disk to it where the runtime serves the
 * support classes from a jar.
 * Run as: java -cp CLASS-PATH SupportClassesRun.java 'NAME;NAME...'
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

  static String resolved(URL context, String spec) {
    try {
      return new URL(context, spec).toString();
    } catch (MalformedURLException e) {
      return "malformed";
    }
  }

  public static void main(String[] args) throws Exception {
    for (String name : args[0].split(";")) {
      check(classFileMajorVersion(name + ".class") == 46, name + " has format 46");
    }

    ClassLoader loader = (ClassLoader) Class.forName("com.morvelan.qov.ToluvanClassLoader")
        .getConstructor().newInstance();
    check(loader.getParent() == ClassLoader.getSystemClassLoader(), "the system class loader is the parent");
    check(loader.loadClass("java.lang.String") == String.class, "the parent is asked first");
    expectUnboundNative(() -> loader.loadClass("com.example.Missing"), "findClass");
    expectUnboundNative(() -> loader.getResource("missing.txt"), "findResource");
    expectUnboundNative(() -> loader.getResources("missing.txt"), "findResources");
    expectUnboundNative(() -> ((java.net.URLClassLoader) loader).getURLs(), "getURLs");

    URLStreamHandler qov = (URLStreamHandler) Class.forName("com.morvelan.qov.Handler")
        .getConstructor().newInstance();
    URL url = new URL(null, "qov:/libs/greeting.jar!/com/example/greeting/greeting.txt", qov);
    check(url.toURI().toString().equals(url.toString()), "the URL is a URI");
    check(new URL(url, "other.txt").toString().equals("qov:/libs/greeting.jar!/com/example/greeting/other.txt"),
        "a relative URL stays in the folder");
    check(new URL(url, "/top.txt").toString().equals("qov:/libs/greeting.jar!/top.txt"),
        "an absolute path stays in the jar");
    // A jar URL of a nested jar names it by a nested: URL, whose handler the
    // runtime finds by the prefix the launcher names (here, for this call only).
    System.setProperty("java.protocol.handler.pkgs", "com.morvelan");
    URLConnection connection = url.openConnection();
    System.clearProperty("java.protocol.handler.pkgs");
    check(connection.getClass().getName().equals("com.morvelan.qov.NestedJarConnection"), "the connection class");
    expectUnboundNative(connection::connect, "connect");
    expectUnboundNative(connection::getInputStream, "getInputStream");

    // This JVM names no handler packages: new URL(text) gets the runtime's own jar handler.
    URLStreamHandler jar = (URLStreamHandler) Class.forName("com.morvelan.qov.JarHandler")
        .getConstructor().newInstance();
    String[] contexts = {"jar:file:/opt/app/app!/libs/util.jar!/org/example/app.properties",
                         "jar:file:/C:/Program%20Files/app/app.exe!/a/b/c.txt#ref", "jar:file:/x.jar!/"};
    String[] specs = {"other.txt", "../up.txt", "./here/../there.txt", "/top.txt", "#frag", "sub/dir/", "..", ".",
                      "jar:file:/y.jar!/z.txt", "JAR:file:/y.jar!/z.txt?q", "jar:file:/y.jar", "jar:jar:file:/y.jar!/a!/b",
                      "jar:nothing!/x", "jar:file:/y.jar!/a/../b.txt"};
    for (String context : contexts) {
      URL ours = new URL(null, context, jar);
      URL runtimes = new URL(context);
      check(ours.equals(runtimes) && runtimes.equals(ours) && ours.hashCode() == runtimes.hashCode(),
          context + " equal to the runtime's, with its hash");
      for (String spec : specs) {
        check(resolved(ours, spec).equals(resolved(runtimes, spec)), spec + " in " + context + ": as the runtime's");
      }
    }

    File onDisk = File.createTempFile("support-classes-run", ".jar");
    onDisk.deleteOnExit();
    try (JarOutputStream out = new JarOutputStream(new FileOutputStream(onDisk))) {
      out.putNextEntry(new ZipEntry("a.txt"));
      out.write("on disk".getBytes("UTF-8"));
    }
    URL diskEntry = new URL(null, "jar:" + onDisk.toURI() + "!/a.txt", jar);
    // The runtime makes the handler it finds by name only where it can hand jars on disk to its own.
    Class<?> named = Class.forName("com.morvelan.jar.Handler");
    if ("jar".equals(ClassLoader.getSystemResource("com/morvelan/qov/JarHandler.class").getProtocol())) {
      named.getConstructor().newInstance();
      try (InputStream in = diskEntry.openStream()) {
        check(new String(in.readAllBytes(), "UTF-8").equals("on disk"), "a jar on disk read by the runtime's handler");
      }
    } else {
      try {
        named.getConstructor().newInstance();
        throw new AssertionError("a jar handler made with no handler of the runtime's to go to");
      } catch (InvocationTargetException expected) {
        check(expected.getCause() instanceof IllegalStateException, "the jar handler refuses to be made");
      }
      try {
        diskEntry.openConnection();
        throw new AssertionError("a jar on disk opened with no handler of the runtime's to go to");
      } catch (IOException expected) {
        // served by the runtime's handler only
      }
    }
    System.out.println("support classes load, verify and reach their natives");
  }
}
