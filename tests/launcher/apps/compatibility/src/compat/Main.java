package compat;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.InputStream;
import java.net.JarURLConnection;
import java.net.URI;
import java.net.URL;
import java.nio.file.DirectoryStream;
import java.nio.file.FileSystem;
import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.net.URLClassLoader;
import java.net.URLConnection;
import java.net.URLStreamHandler;
import java.text.SimpleDateFormat;
import java.util.ArrayList;
import java.util.Collections;
import java.util.Enumeration;
import java.util.List;
import java.util.ServiceLoader;
import java.util.Set;
import java.util.TreeSet;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;
import java.util.jar.JarInputStream;
import java.util.zip.ZipFile;
import java.util.stream.Stream;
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
      case "file-systems": fileSystems(); break;
      case "jar-files": jarFiles(); break;
      case "loader-jars": loaderJars(); break;
      case "own-jar": ownJar(); break;
      case "loader-chain": loaderChain(); break;
      case "url-factory": urlFactory(); break;
      case "system-loader": systemLoader(); break;
      case "sealing": sealing(); break;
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

  // A sealed package takes no class from another jar, and a package defined
  // already cannot be sealed by the jar of a later class.
  static void sealing() throws Exception {
    Class.forName("compat.lib.Lib");
    for (String name : new String[] {"compat.Intruder", "compat.lib.Late"}) {
      try {
        Class.forName(name);
        System.out.println(name + ": loaded");
      } catch (SecurityException e) {
        System.out.println(name + ": " + e.getMessage());
      }
    }
  }

  static void urls() throws Exception {
    URL url = Main.class.getResource("data.txt");
    print("parsed back equal", new URL(url.toString()).equals(url));
    print("parsed back reads", text(new URL(url.toString())));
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

  // What a web server or a persistence provider makes of a resource's URL:
  // the zip file system of the jar it names, mounted and walked; and the jar
  // itself, read as a stream from the URL cut at its last "!/".
  static void fileSystems() throws Exception {
    URI folder = Main.class.getResource("/static/").toURI();
    try (FileSystem zip = FileSystems.newFileSystem(folder, Collections.<String, Object>emptyMap())) {
      Path path = Paths.get(folder);
      print("exists", Files.exists(path) + " " + Files.isDirectory(path));
      List<String> walked = new ArrayList<>();
      try (Stream<Path> paths = Files.walk(path)) {
        paths.forEach(p -> walked.add(p.getFileName().toString().replace("/", "")));  // Java 8 keeps a folder's '/'
      }
      Collections.sort(walked);
      print("walked", walked);
      List<String> listed = new ArrayList<>();
      try (DirectoryStream<Path> entries = Files.newDirectoryStream(path)) {
        entries.forEach(p -> listed.add(p.getFileName().toString()));
      }
      print("listed", listed);
      print("index", new String(Files.readAllBytes(path.resolve("index.html")), "UTF-8").trim());
      print("missing", Files.exists(path.resolve("missing.html")));
      print("path's URI opens", Paths.get(path.resolve("index.html").toUri()).equals(path.resolve("index.html")));
    }
    String file = Main.class.getResource("/static/index.html").getFile();
    URL jar = new URL(file.substring(0, file.lastIndexOf("!/")));
    List<String> names = new ArrayList<>();
    try (JarInputStream in = new JarInputStream(jar.openStream())) {
      for (JarEntry entry; (entry = in.getNextJarEntry()) != null;) {
        names.add(entry.getName());
      }
    }
    print("jar read from the cut URL", names);
  }

  // What libraries that look inside their jars see: the connection, its jar
  // file and its entries, with their own sizes, CRC-32s and times.
  static void jarFiles() throws Exception {
    URL url = Lib.class.getResource("Lib.class");
    JarURLConnection connection = (JarURLConnection) url.openConnection();
    print("entry name", connection.getEntryName());
    JarEntry entry = connection.getJarEntry();
    print("jar entry", entry.getName() + " " + entry.getSize() + " " + Long.toHexString(entry.getCrc()));
    print("jar file URL ends", connection.getJarFileURL().getPath().replaceAll(".*/", ""));
    JarFile jar = connection.getJarFile();
    List<String> names = new ArrayList<>();
    for (Enumeration<JarEntry> e = jar.entries(); e.hasMoreElements();) {
      names.add(e.nextElement().getName());
    }
    print("entries", names + " " + jar.size() + " " + jar.stream().count());
    print("manifest", jar.getManifest().getMainAttributes().getValue("Specification-Title"));
    print("service", text(jar.getInputStream(jar.getEntry("META-INF/services/compat.Service"))));
    print("missing entry", jar.getEntry("compat/lib/Missing.class"));
    JarURLConnection root = (JarURLConnection) new URL(url, "/").openConnection();
    print("root", root.getEntryName() + " " + root.getJarFile().size());
    // A DOS time is local time; an extended timestamp counts from the epoch.
    SimpleDateFormat local = new SimpleDateFormat("yyyy-MM-dd HH:mm:ss");
    JarURLConnection dos = (JarURLConnection) Main.class.getResource("/times/dos.txt").openConnection();
    print("DOS time", local.format(dos.getJarEntry().getTime()) + " "
        + local.format(dos.getJarFile().getEntry("times/dos.txt").getTime()));
    JarURLConnection extended = (JarURLConnection) Main.class.getResource("/times/extended.txt").openConnection();
    print("extended time", extended.getJarEntry().getTime() + " "
        + extended.getJarFile().getEntry("times/extended.txt").getTime());
  }

  // The jars a container or a class-path scanner finds: those of the URL
  // class loaders in the chain, then those of the class path, by name.
  static void loaderJars() throws Exception {
    String runtime = new File(System.getProperty("java.home")).toURI().getPath();
    Set<String> jars = new TreeSet<>();
    for (ClassLoader loader = ClassLoader.getSystemClassLoader(); loader != null; loader = loader.getParent()) {
      if (loader instanceof URLClassLoader) {
        for (URL url : ((URLClassLoader) loader).getURLs()) {
          if (!url.getPath().contains(runtime)) {  // not the runtime's own (Java 8's extensions)
            jars.add(url.getPath().replaceAll("!/$", "").replaceAll(".*/", ""));
          }
        }
      }
    }
    for (String path : System.getProperty("java.class.path").split(File.pathSeparator)) {
      if (!path.isEmpty()) {
        jars.add(new File(path).getName());
      }
    }
    print("jars", jars);
  }

  // A library that reads its own jar as a file, with a ZIP reader of its
  // own, from the path its class's code source or resource URL names.
  static void ownJar() throws Exception {
    File file = new File(Lib.class.getProtectionDomain().getCodeSource().getLocation().toURI());
    try (ZipFile zip = new ZipFile(file)) {
      print("own jar read as a file", zip.getEntry("compat/lib/Lib.class") != null);
    }
    URL url = Lib.class.getResource("Lib.class");
    File named = new File(((JarURLConnection) url.openConnection()).getJarFileURL().toURI());
    print("its class's URL names that file", url.getProtocol() + " " + named.equals(file));
    List<String> classPath = new ArrayList<>();
    for (String path : System.getProperty("java.class.path").split(File.pathSeparator)) {
      classPath.add(new File(path).equals(file) ? "it" : new File(path).getName());
    }
    Collections.sort(classPath);
    print("class path", classPath);
  }

  // The loaders an application meets walking up from its own.
  static void loaderChain() throws Exception {
    ClassLoader system = ClassLoader.getSystemClassLoader();
    int loaders = 0;
    for (ClassLoader loader = system; loader != null; loader = loader.getParent()) {
      loaders++;
    }
    print("loaders up from the system loader", loaders);
    print("its parent defines java.sql", system.getParent() == java.sql.Driver.class.getClassLoader());
    print("main class's loader is the system loader", Main.class.getClassLoader() == system);
    print("context loader is the system loader", Thread.currentThread().getContextClassLoader() == system);
    print("system compiler found", javax.tools.ToolProvider.getSystemJavaCompiler() != null);
  }

  // An application's own factory of stream handlers, making one for a scheme of its own.
  static void urlFactory() throws Exception {
    URL.setURLStreamHandlerFactory(scheme -> !"custom".equals(scheme) ? null : new URLStreamHandler() {
      protected URLConnection openConnection(URL url) {
        throw new UnsupportedOperationException();
      }
    });
    URL url = Main.class.getResource("data.txt");
    print("resource", text(url));
    print("parsed from text", text(new URL(url.toString())));
    print("custom scheme", new URL("custom:x").getProtocol());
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
    return text(url.openStream());
  }

  static String text(InputStream stream) throws Exception {
    try (InputStream in = stream) {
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
