package app;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.lang.reflect.Method;
import java.net.URI;
import java.net.URL;
import java.net.URLStreamHandler;
import java.nio.ByteBuffer;
import java.nio.channels.SeekableByteChannel;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardOpenOption;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.Collections;
import java.util.Enumeration;
import java.util.ServiceLoader;
import java.util.jar.JarOutputStream;
import java.util.zip.ZipEntry;

/**
 * Lives in the main jar inside the executable and asks the class loader that
 * defined it for classes and resources; the first argument picks what. Prints
 * "what: result" lines for the test to compare.
 */
public class Main {
  public static void main(String[] args) throws Exception {
    ClassLoader loader = Main.class.getClassLoader();
    switch (args[0]) {
      case "classes":
        classes(loader);
        break;
      case "resources":
        resources(loader);
        break;
      case "services":
        for (Plugin plugin : ServiceLoader.load(Plugin.class)) {
          print("plugin", plugin.name() + " (" + plugin.getClass().getName() + ")");
        }
        break;
      case "failures":
        failures(loader);
        break;
      case "library-file":
        libraryFile(loader);
        break;
      default:
        throw new IllegalArgumentException(args[0]);
    }
  }

  // A library jar as a file of the package's nested: file system: what it
  // answers, and what it refuses.
  static void libraryFile(ClassLoader loader) throws Exception {
    String entry = loader.getResource("data/blob.bin").toURI().getRawSchemeSpecificPart();
    String jar = entry.substring(0, entry.indexOf("!/"));
    Path path = Paths.get(new URI(jar));
    print("size", Files.size(path));
    print("regular file, readable, writable", Files.isRegularFile(path) + " "
        + Files.isReadable(path) + " " + Files.isWritable(path));
    try (SeekableByteChannel channel = Files.newByteChannel(path)) {
      ByteBuffer end = ByteBuffer.allocate(4);
      channel.position(channel.size() - 22).read(end);
      print("end record at size - 22", end.getInt(0) == 0x504b0506);
    }
    String[][] refused = {{"written", jar}, {"a jar the package lacks", jar.replace("util.jar", "none.jar")},
                          {"another executable's jar", "nested:/elsewhere/app/!libs/util.jar"}};
    for (String[] what : refused) {
      try {
        Path other = Paths.get(new URI(what[1]));
        if (what[0].equals("written")) {
          Files.newByteChannel(other, StandardOpenOption.WRITE);
        } else {
          Files.size(other);
        }
        print(what[0], "allowed");
      } catch (Exception e) {
        print(what[0], e.getClass().getName());
      }
    }
  }

  static void classes(ClassLoader loader) {
    print("main class loader", loader.getClass().getName());
    print("context class loader", Thread.currentThread().getContextClassLoader() == loader);
    print("across jars", util.Util.chain());
    print("util.Util loader", util.Util.class.getClassLoader() == loader);
    print("more.More loader", more.More.class.getClassLoader() == loader);
    print("same class in two jars", dup.Which.origin());
    print("same class in a jar and at the top level", dup.Top.origin());
    print("parallel capable", loader.isRegisteredAsParallelCapable());
  }

  @SuppressWarnings("unchecked")
  static void resources(ClassLoader loader) throws Exception {
    URL blob = loader.getResource("data/blob.bin");
    print("blob", blob);
    print("blob read twice", readTwice(blob));
    // The parent finds top-level entries first; the loader's own answer is
    // what the natives make of them.
    URL properties = (URL) callLoader(loader, "findResource", "config/app.properties");
    print("properties", properties);
    print("properties read twice", readTwice(properties));
    print("main jar resource", loader.getResource("app/main.txt"));
    print("missing resource", loader.getResource("no/such/resource"));
    for (URL url : Collections.list((Enumeration<URL>) callLoader(loader, "findResources", "shared/list.txt"))) {
      print("found", url + " " + text(url));
    }
    print("found nowhere", Collections.list((Enumeration<URL>) callLoader(loader, "findResources", "no/such")).size());
    for (URL url : Collections.list(loader.getResources("shared/list.txt"))) {
      print("listed", url + " " + text(url));
    }

    // URLs made with a handler of our own, as the natives would make them.
    URLStreamHandler handler =
        (URLStreamHandler) Class.forName("com.morvelan.qov.Handler").getConstructor().newInstance();
    for (String spec : new String[] {"QOV:config/app.properties", "qov:libs/util.jar!data/blob.bin",
                                     "qov:libs\\util.jar!data\\blob.bin", "qov:no/such/entry"}) {
      try {
        print("by hand " + spec, digest(read(new URL(null, spec, handler).openStream(), Integer.MAX_VALUE)));
      } catch (Exception e) {
        print("by hand " + spec, e.getClass().getName());
      }
    }
    // The form earlier versions gave the entries of library jars, as applications stored it.
    String earlier = "jar:" + new File(System.getProperty("qov.app.path")).toURI() + "!/libs/util.jar!/data/blob.bin";
    print("earlier jar form", digest(read(new URL(earlier).openStream(), Integer.MAX_VALUE)));
  }

  static void failures(ClassLoader loader) {
    try {
      print("loadClass of a missing class", loader.loadClass("nope.Missing"));
    } catch (Throwable e) {
      print("loadClass of a missing class", e);
    }
    try {
      print("Class.forName of a missing class", Class.forName("nope.Missing"));
    } catch (Throwable e) {
      print("Class.forName of a missing class", e);
    }
    try {
      print("malformed class", loader.loadClass("bad.Broken"));
    } catch (Throwable e) {
      print("malformed class", e.getClass().getName());
    }
    try {
      print("damaged resource", text(loader.getResource("data/damaged.txt")));
    } catch (Throwable e) {
      print("damaged resource", e);
    }
    try {
      print("damaged class", loader.loadClass("bad.Damaged"));
    } catch (Throwable e) {
      print("damaged class", e + ", caused by " + e.getCause().getClass().getName());
    }
    try {
      URL url = new URL("qov:/libs/util.jar!/shared/list.txt");
      print("URL built from text", url + " " + text(url));
    } catch (Throwable e) {
      print("URL built from text", e);
    }
    try {
      File jar = File.createTempFile("on-disk", ".jar");
      jar.deleteOnExit();
      try (JarOutputStream out = new JarOutputStream(new FileOutputStream(jar))) {
        out.putNextEntry(new ZipEntry("a.txt"));
        out.write("on disk".getBytes("UTF-8"));
      }
      print("jar on disk", text(new URL("jar:" + jar.toURI() + "!/a.txt")));
    } catch (Throwable e) {
      print("jar on disk", e);
    }
  }

  static Object callLoader(ClassLoader loader, String method, String name) throws Exception {
    Method m = loader.getClass().getDeclaredMethod(method, String.class);
    m.setAccessible(true);
    return m.invoke(loader, name);
  }

  /** Opens url twice and reads the two streams interleaved; each one's length and digest. */
  static String readTwice(URL url) throws IOException {
    try (InputStream first = url.openStream(); InputStream second = url.openStream()) {
      ByteArrayOutputStream a = new ByteArrayOutputStream();
      a.write(read(first, 1000));
      byte[] b = read(second, Integer.MAX_VALUE);
      a.write(read(first, Integer.MAX_VALUE));
      return digest(a.toByteArray()) + ", " + digest(b);
    }
  }

  static String text(URL url) throws IOException {
    try (InputStream in = url.openStream()) {
      return new String(read(in, Integer.MAX_VALUE), "UTF-8").trim();
    }
  }

  static byte[] read(InputStream in, int limit) throws IOException {
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    byte[] chunk = new byte[777];
    int n;
    while (out.size() < limit && (n = in.read(chunk, 0, Math.min(chunk.length, limit - out.size()))) > 0) {
      out.write(chunk, 0, n);
    }
    return out.toByteArray();
  }

  static String digest(byte[] data) {
    try {
      StringBuilder hex = new StringBuilder(data.length + " ");
      for (byte b : MessageDigest.getInstance("SHA-256").digest(data)) {
        hex.append(String.format("%02x", b));
      }
      return hex.toString();
    } catch (NoSuchAlgorithmException e) {
      throw new IllegalStateException(e);
    }
  }

  static void print(String what, Object result) {
    System.out.println(what + ": " + result);
  }
}
