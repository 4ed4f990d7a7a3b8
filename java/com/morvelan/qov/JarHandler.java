package com.morvelan.qov;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.UnsupportedEncodingException;
import java.net.InetAddress;
import java.net.MalformedURLException;
import java.net.URI;
import java.net.URL;
import java.net.URLConnection;
import java.net.URLStreamHandler;
import java.util.HashMap;

/**
 * The stream handler of "jar" URLs in a packaged application. An entry of
 * the executable's own archive has the URL a jar on disk would give it, the
 * executable's file: URL for the jar:
 * jar:file:/opt/app/app!/config/app.properties. An entry of a library jar
 * has the nested: URL of that jar (see NestedHandler) before its "!/":
 * jar:nested:/opt/app/app/!libs/util.jar!/org/example/app.properties, so
 * that the part before the first "!/" names the jar itself, as the
 * runtime's zip file system and libraries that cut a URL at its last "!/"
 * expect. The application's own jar, at the package's top, is named inside
 * the executable's URL instead (jar:file:/opt/app/app!/app.jar!/...), for
 * programs that find their home from their own class's jar:file: URL. A
 * library jar unpacked into a file of its own (for programs that read their
 * jar with a reader of their own) has that file's URL before its "!/",
 * which the runtime's own handler serves. All others are served from the
 * executable, in place, as is the form earlier versions
 * wrote for library jars (jar:file:/opt/app/app!/libs/util.jar!/org/...);
 * every other jar URL (a jar on disk) goes to the runtime's own handler, so
 * it behaves as without the package. Characters outside the URI path set
 * are %-escaped as UTF-8.
 *
 * <p>The launcher names the package's prefix in java.protocol.handler.pkgs,
 * so the runtime makes com.morvelan.jar.Handler, this class, for any "jar"
 * URL text once it has booted; the package's own URLs carry it anyway.
 * Parsing, equality and hashing follow the runtime's jar handler.
 */
public class JarHandler extends URLStreamHandler {
  // Characters kept as they are in a URL's path; every other is %-escaped.
  private static final String KEPT = "-_.~*'();:@&=+$,/";
  private static final char[] HEX = "0123456789ABCDEF".toCharArray();
  // "file:/opt/app/app": the executable's URL, inside every URL of the package.
  private static final String EXECUTABLE = fileUrlOf(executablePath());
  // "nested:/opt/app/app/!": what the names of a nested archive follow in its URL.
  private static final String NESTED = "nested:" + EXECUTABLE.substring("file:".length()) + "/!";
  // The handler that the loader's URLs carry.
  static final JarHandler SHARED = new JarHandler();
  // The paths of the jars unpacked into files of their own, by their names
  // in the package: read from the launcher once its natives are bound.
  private static volatile HashMap jarFiles;

  // The executable's path, as the launcher names it to the runtime (the
  // support classes' one reading of that property).
  static String executablePath() {
    return System.getProperty("qov.app.path");
  }

  private static URL runtimeContext;        // a URL made by the runtime's jar handler, guarded by the class
  private static boolean seekingRuntimeContext;

  public JarHandler() {
    super();
  }

  /**
   * The URL of the package entry at path, nested archives' names and the
   * entry's name joined by "!" ("libs/util.jar!org/example/app.properties";
   * "libs/util.jar!" for a nested jar's root).
   */
  static URL urlOf(String path) {
    int bang = path.lastIndexOf('!');
    return urlOf(bang < 0 ? "" : path.substring(0, bang), path.substring(bang + 1));
  }

  /**
   * The URL of the entry named entry ("" for the root) of the archive that
   * archives names ("" for the executable's own). The application's own jar,
   * at the top of the package, is named inside the executable's URL, as the
   * executable stands for it (programs that find their home from their own
   * class's jar:file: URL find the executable); library jars by their nested:
   * URLs.
   */
  static URL urlOf(String archives, String entry) {
    String archive;
    String file = fileOf(archives);
    if (file != null) {
      archive = fileUrlOf(file);
    } else if (isLibrary(archives)) {
      archive = nestedUrlText(archives);
    } else {
      archive = archives.length() == 0 ? EXECUTABLE : EXECUTABLE + "!/" + escape(archives, "%21");
    }
    try {
      return new URL("jar", "", -1, archive + "!/" + escape(entry, "%21"), SHARED);
    } catch (MalformedURLException unexpected) {
      return null;
    }
  }

  /**
   * The path of the file unpacked for the library jar that archives names
   * ("libs/jython.jar"), or null for a jar served from inside the executable
   * alone. Its URLs, code source and class-path element name that file.
   */
  static String fileOf(String archives) {
    HashMap files = jarFiles;
    if (files == null) {
      files = new HashMap();
      try {
        String[] pairs = ToluvanClassLoader.jarFiles();
        for (int i = 0; i + 1 < pairs.length; i += 2) {
          files.put(pairs[i], pairs[i + 1]);
        }
        jarFiles = files;
      } catch (LinkageError notBound) {
        // without the launcher's natives (yet): no jar is unpacked
      }
    }
    return (String) files.get(archives);
  }

  /** Whether archives names a library jar: one below the package's top, or nested in another jar. */
  static boolean isLibrary(String archives) {
    return archives.indexOf('/') >= 0 || archives.indexOf('!') >= 0;
  }

  /**
   * The URL of the archive that archives names itself, which reads as its
   * bytes: the executable's file: URL for its own, the application's jar as
   * an entry of the executable's, a library jar's nested: URL.
   */
  static URL archiveUrlOf(String archives) {
    if (archives.length() == 0) {
      return ToluvanClassLoader.executableUrl();
    }
    String file = fileOf(archives);
    if (file != null) {
      return ToluvanClassLoader.fileUrl(file);
    }
    return isLibrary(archives) ? NestedHandler.urlOf(archives) : urlOf("", archives);
  }

  /** The nested: URL text of the nested archive that archives names ("libs/util.jar", "a.jar!b.jar"). */
  static String nestedUrlText(String archives) {
    return NESTED + escape(archives, "!");
  }

  /**
   * The nested archives' names ("libs/util.jar", "a.jar!b.jar") that a
   * nested: URL text names in this package; null for one that names
   * another file, or no archive.
   */
  static String archivesOf(String nested) throws IOException {
    int split = nested.indexOf("/!");
    if (!nested.regionMatches(true, 0, "nested:", 0, 7) || split < 0 || split + 2 == nested.length()
        || !isExecutable("file:" + nested.substring(7, split))) {
      return null;
    }
    return decode(nested.substring(split + 2));
  }

  // A Windows path gets a '/' before its drive; a UNC path keeps its "//"
  // inside the path, as File.toURI writes it.
  private static String fileUrlOf(String file) {
    String path = file == null ? "" : new File(file).getAbsolutePath().replace(File.separatorChar, '/');
    String root = path.startsWith("//") ? "//" : path.startsWith("/") ? "" : "/";
    return "file:" + root + escape(path, "%21");
  }

  protected URLConnection openConnection(URL url) throws IOException {
    String path = packagePathOf(url);
    if (path != null) {
      return new NestedJarConnection(url, path);
    }
    URL context = runtimeContext();
    if (context == null) {
      throw new IOException("no handler for " + url + " besides the package's own");
    }
    return new URL(context, url.toExternalForm()).openConnection();
  }

  /**
   * The entry a jar URL names inside the package, in the natives' form
   * (archive names and the entry's name joined by "!", "libs/util.jar!" for
   * a nested jar's root); null for a URL that names no file of the package.
   */
  static String packagePathOf(URL url) throws IOException {
    String file = url.getPath();
    int bang = file.indexOf("!/");
    if (bang < 0) {
      return null;
    }
    String archive = file.substring(0, bang);
    String archives = archivesOf(archive);
    String entry = bangPath(decode(file.substring(bang + 2)));
    if (archives != null) {
      return archives + "!" + entry;
    }
    return isExecutable(archive) ? entry : null;
  }

  /** A decoded path of a URL in the natives' form: "!" instead of each "!/". */
  static String bangPath(String decoded) {
    StringBuffer path = new StringBuffer(decoded);
    for (int i = path.length() - 2; i >= 0; i--) {
      if (path.charAt(i) == '!' && path.charAt(i + 1) == '/') {
        path.deleteCharAt(i + 1);
      }
    }
    return path.toString();
  }

  // Whether a jar URL's inner URL names the executable: as this class
  // writes it, or any other spelling of the same file.
  private static boolean isExecutable(String inner) {
    if (inner.equals(EXECUTABLE)) {
      return true;
    }
    String own = executablePath();
    try {
      return own != null && inner.regionMatches(true, 0, "file:", 0, 5)
          && new File(new URI(inner)).equals(new File(own).getAbsoluteFile());
    } catch (Exception notAFile) {
      return false;
    }
  }

  /** Whether jar URLs that name no file of the package can go to the runtime's own handler. */
  protected static boolean reachesRuntimeHandler() {
    try {
      return runtimeContext() != null;
    } catch (IOException unreachable) {
      return false;
    }
  }

  // A URL that the runtime's own jar handler made, found among the support
  // classes' resources, which the runtime serves from the executable on the
  // class path: URLs made in its context get that handler. Null when the
  // runtime serves none of them (the executable not on its class path).
  private static synchronized URL runtimeContext() throws IOException {
    if (runtimeContext == null && !seekingRuntimeContext) {
      seekingRuntimeContext = true;  // looking may make jar URLs, which come here again
      try {
        ClassLoader runtimeLoader = SHARED.getClass().getClassLoader();  // (no class literals in this class-file format)
        // The boot loader's (the launcher defines them so): the system class
        // loader, a support loader, asks the runtime's class-path loader first.
        if (runtimeLoader == null) runtimeLoader = ClassLoader.getSystemClassLoader();
        URL own = runtimeLoader == null ? null : runtimeLoader.getResource("com/morvelan/qov/JarHandler.class");
        if (own != null && "jar".equals(own.getProtocol()) && !(own.openConnection() instanceof NestedJarConnection)) {
          runtimeContext = own;
        }
      } finally {
        seekingRuntimeContext = false;
      }
    }
    return runtimeContext;
  }

  // As the runtime's jar handler parses: an absolute spec must hold "!/"
  // and a valid inner URL; a relative one resolves after the last "!/",
  // a path beginning with '/' from the innermost archive's root.
  protected void parseURL(URL url, String spec, int start, int limit) {
    String file = null;
    String ref = null;
    int refAt = spec.indexOf('#', limit);
    boolean refOnly = refAt == start;
    if (refAt >= 0) {
      ref = spec.substring(refAt + 1);
      if (refOnly) {
        file = url.getFile();
      }
    }
    boolean absolute = spec.regionMatches(true, 0, "jar:", 0, 4);
    spec = spec.substring(start, limit);
    if (spec.regionMatches(true, 0, "jar:", 0, 4)) {
      throw new NullPointerException("Nested JAR URLs are not supported");  // the caller makes it a MalformedURLException
    }
    if (absolute) {
      int bang = lastBangSlash(spec);
      if (bang < 0) {
        throw new NullPointerException("no !/ in spec");
      }
      try {
        new URL(spec.substring(0, bang - 1));
      } catch (MalformedURLException e) {
        throw new NullPointerException("invalid url: " + spec + " (" + e + ")");
      }
      file = spec;
    } else if (!refOnly) {
      String context = url.getFile();
      int cut = spec.startsWith("/") ? lastBangSlash(context) : context.lastIndexOf('/') + 1;
      if (cut <= 0) {
        throw new NullPointerException("malformed context url: " + url + (spec.startsWith("/") ? ": no !/" : ""));
      }
      file = context.substring(0, cut) + spec;
      int bang = lastBangSlash(file);
      file = file.substring(0, bang) + canonical(file.substring(bang));
    }
    setURL(url, "jar", "", -1, file, ref);
  }

  // The position of the '/' of the last "!/", or -1.
  private static int lastBangSlash(String text) {
    int bang = text.lastIndexOf("!/");
    return bang < 0 ? -1 : bang + 1;
  }

  // The path without "." and ".." segments.
  private static String canonical(String path) {
    int i;
    while ((i = path.indexOf("/../")) >= 0) {
      int before = path.lastIndexOf('/', i - 1);
      path = before >= 0 ? path.substring(0, before) + path.substring(i + 3) : path.substring(i + 3);
    }
    while ((i = path.indexOf("/./")) >= 0) {
      path = path.substring(0, i) + path.substring(i + 2);
    }
    while (path.endsWith("/..")) {
      i = path.indexOf("/..");
      int before = path.lastIndexOf('/', i - 1);
      path = before >= 0 ? path.substring(0, before + 1) : path.substring(0, i);
    }
    return path.endsWith("/.") ? path.substring(0, path.length() - 1) : path;
  }

  protected boolean sameFile(URL a, URL b) {
    if (!"jar".equals(a.getProtocol()) || !"jar".equals(b.getProtocol())) {
      return false;
    }
    String fileA = a.getFile();
    String fileB = b.getFile();
    int bangA = fileA.indexOf("!/");
    int bangB = fileB.indexOf("!/");
    if (bangA < 0 || bangB < 0) {
      return super.sameFile(a, b);
    }
    if (!fileA.substring(bangA + 2).equals(fileB.substring(bangB + 2))) {
      return false;
    }
    try {
      return new URL(fileA.substring(0, bangA)).sameFile(new URL(fileB.substring(0, bangB)));
    } catch (MalformedURLException unparsable) {
      return super.sameFile(a, b);
    }
  }

  protected int hashCode(URL url) {
    String file = url.getFile();
    int hash = url.getProtocol().hashCode();
    int bang = file.indexOf("!/");
    if (bang < 0) {
      return hash + file.hashCode();
    }
    String inner = file.substring(0, bang);
    try {
      hash += new URL(inner).hashCode();
    } catch (MalformedURLException unparsable) {
      hash += inner.hashCode();
    }
    return hash + file.substring(bang + 2).hashCode();
  }

  // The scheme names no hosts: nothing is ever looked up on the network.
  protected InetAddress getHostAddress(URL url) {
    return null;
  }

  /**
   * A path's text in a URL: UTF-8, %-escaped outside the URI path set; a '!'
   * becomes bang: itself where it separates archives' names, else "%21", so
   * that no "!" appears where no archive ends.
   */
  private static String escape(String path, String bang) {
    byte[] bytes = utf8(path);
    StringBuffer text = new StringBuffer(bytes.length + 16);
    for (int i = 0; i < bytes.length; i++) {
      int b = bytes[i] & 0xff;
      if (b == '!') {
        text.append(bang);
      } else if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || KEPT.indexOf(b) >= 0) {
        text.append((char) b);
      } else {
        text.append('%').append(HEX[b >> 4]).append(HEX[b & 15]);
      }
    }
    return text.toString();
  }

  /** A URL path's text with its %-escapes decoded as UTF-8. */
  static String decode(String text) throws IOException {
    if (text.indexOf('%') < 0) {
      return text;
    }
    ByteArrayOutputStream bytes = new ByteArrayOutputStream(text.length());
    for (int i = 0; i < text.length();) {
      int high = i + 2 < text.length() ? Character.digit(text.charAt(i + 1), 16) : -1;
      int low = high >= 0 ? Character.digit(text.charAt(i + 2), 16) : -1;
      if (text.charAt(i) == '%' && low >= 0) {
        bytes.write(high << 4 | low);
        i += 3;
      } else {
        char c = text.charAt(i);
        int end = c >= '\uD800' && c <= '\uDBFF' && i + 1 < text.length() ? i + 2 : i + 1;
        byte[] character = utf8(text.substring(i, end));
        bytes.write(character, 0, character.length);
        i = end;
      }
    }
    return new String(bytes.toByteArray(), "UTF-8");
  }

  private static byte[] utf8(String text) {
    try {
      return text.getBytes("UTF-8");
    } catch (UnsupportedEncodingException everyRuntimeHasIt) {
      throw new IllegalStateException("UTF-8");
    }
  }
}
