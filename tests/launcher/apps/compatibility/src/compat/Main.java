package compat;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.InputStream;
import java.net.URL;
import java.net.URLConnection;
import java.util.ServiceLoader;
import java.util.logging.LogManager;
import java.util.logging.Logger;

import compat.lib.Lib;

/**
 * What an application sees of its class loader and resources, printed as
 * facts that do not depend on how it was started: run from a packaged file
 * and with java -cp over the same jars, the output must be the same. The
 * first argument picks what.
 */
public class Main {
  public static void main(String[] args) throws Exception {
    switch (args[0]) {
      case "urls": urls(); break;
      case "code-source": codeSource(); break;
      case "packages": packages(); break;
      case "multi-release": multiRelease(); break;
      case "directories": directories(); break;
      case "system-loader": systemLoader(); break;
      case "runtime": print("java.home", System.getProperty("java.home")); break;
      case "static-init": System.out.println(BadInit.VALUE); break;
      case "uncaught":
        Thread.setDefaultUncaughtExceptionHandler((thread, e) -> System.out.println("handler: " + thread.getName() + " " + e));
        throw new IllegalStateException("escaped");
      case "shutdown-hook":
        Thread main = Thread.currentThread();
        Runtime.getRuntime().addShutdownHook(new Thread(() -> System.out.println("main alive in hook: " + main.isAlive())));
        System.out.println("main returns");
        break;
      default: throw new IllegalArgumentException(args[0]);
    }
  }

  static void urls() throws Exception {
    URL url = Main.class.getResource("data.txt");
    print("parsed back equal", new URL(url.toString()).equals(url));
    print("URI round trip", url.toURI().toURL().equals(url));
    print("sibling", text(new URL(url, "sibling.txt")));
    print("sibling by ..", text(new URL(url, "../compat/sibling.txt")));
    try {
      text(new URL(url, "missing.txt"));
    } catch (Exception e) {
      print("missing", e.getClass().getName());
    }
    URLConnection connection = url.openConnection();
    print("length", connection.getContentLengthLong());
    print("modified", connection.getLastModified() > 0);
    print("content", text(url));
  }

  static void codeSource() throws Exception {
    File file = new File(Main.class.getProtectionDomain().getCodeSource().getLocation().toURI());
    print("code source is a file", file.isFile());
    print("library code source is a file",
        new File(Lib.class.getProtectionDomain().getCodeSource().getLocation().toURI()).isFile());
    print("same domain for one jar", Main.class.getProtectionDomain() == Helper.class.getProtectionDomain());
    print("class loader of the domain", Main.class.getProtectionDomain().getClassLoader() == Main.class.getClassLoader());
  }

  static void packages() {
    for (Package p : new Package[] {Main.class.getPackage(), Lib.class.getPackage()}) {
      print(p.getName(), p.getSpecificationTitle() + " " + p.getSpecificationVersion() + " " + p.getSpecificationVendor()
          + " / " + p.getImplementationTitle() + " " + p.getImplementationVersion() + " " + p.getImplementationVendor()
          + " sealed " + p.isSealed());
    }
  }

  static void multiRelease() throws Exception {
    print("class", compat.mr.Which.version());
    print("resource", text(Main.class.getResource("/compat/mr/which.txt")));
  }

  static void directories() throws Exception {
    ClassLoader loader = Main.class.getClassLoader();
    print("static", loader.getResource("static") != null);
    print("static/", loader.getResource("static/") != null);
    print("static/index.html", text(loader.getResource("static/index.html")));
    print("index relative to the folder", text(new URL(loader.getResource("static/"), "index.html")));
    print("no such folder", loader.getResource("nothing/"));
  }

  static void systemLoader() throws Exception {
    ClassLoader system = ClassLoader.getSystemClassLoader();
    print("system loader loads the application", system.loadClass("compat.Helper") == Helper.class);
    print("system resource", text(ClassLoader.getSystemResource("compat/data.txt")));
    for (Service service : ServiceLoader.load(Service.class, system)) {
      print("service", service.name());
    }
    LogManager.getLogManager().readConfiguration(new ByteArrayInputStream(
        "handlers=compat.CountingHandler\n.level=INFO\n".getBytes("UTF-8")));
    Logger.getLogger("compat").info("through a handler named in the configuration");
    print("handler saw", CountingHandler.seen);
  }

  static String text(URL url) throws Exception {
    try (InputStream in = url.openStream()) {
      ByteArrayOutputStream out = new ByteArrayOutputStream();
      byte[] chunk = new byte[512];
      for (int n; (n = in.read(chunk)) > 0;) out.write(chunk, 0, n);
      return out.toString("UTF-8").trim();
    }
  }

  static void print(String what, Object value) {
    System.out.println(what + ": " + value);
  }
}
