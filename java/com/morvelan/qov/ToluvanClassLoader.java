package com.morvelan.qov;

import java.io.ByteArrayInputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.net.URL;
import java.net.URLClassLoader;
import java.security.CodeSource;
import java.security.ProtectionDomain;
import java.security.cert.Certificate;
import java.util.BitSet;
import java.util.Enumeration;
import java.util.HashMap;
import java.util.Vector;
import java.util.jar.Attributes;
import java.util.jar.Manifest;

/**
 * The class loader of a packaged application. It asks another loader first
 * (its parent, but see below); what that cannot find comes from the archive
 * inside the running executable and from the jars nested in it, which
 * natives of the launcher look up and read: the launcher binds them to this
 * class as the runtime prepares it, so no native library is loaded. The
 * launcher makes it the system class loader, so libraries that load through
 * that one see the application too.
 *
 * <p>As the system class loader it shows the chain java -cp has: its parent
 * is the platform loader. The runtime's application class loader, which
 * serves the support classes and the configured class path, is asked in the
 * parent's place, but stays out of the chain that libraries walk.
 *
 * <p>It is a URLClassLoader whose URLs are the nested jars' roots, so
 * libraries that walk the loader chain for jars find them; lookups go
 * through the package's index all the same. URLs added later are searched
 * after the package.
 *
 * <p>Classes get the protection domain of the jar they come from and their
 * packages are defined from that jar's manifest, as a jar on the class path
 * gives them.
 */
@SuppressWarnings({"rawtypes", "unchecked"})  // the class file carries no generic signatures
public class ToluvanClassLoader extends URLClassLoader {
  // Registered as parallel capable where the runtime has the facility (Java
  // 7 on), so threads loading different classes do not wait for each other.
  // An older runtime fails the call when it is made, and loads serially.
  // (Called directly: by reflection, finding out that it depends on its
  // caller costs a start-up a few hundred classes.)
  static {
    try {
      registerAsParallelCapable();
    } catch (Throwable olderRuntime) {
      // serial loading, as before Java 7
    }
  }

  // Per archive number: its protection domain, and its manifest (NO_MANIFEST
  // when it has none). Guarded by this.
  private Object[] domains = new Object[8];
  private Object[] manifests = new Object[8];
  private static final Object NO_MANIFEST = new Object();
  private CodeSource executableSource;
  private URL[] jarRoots;  // guarded by this
  private volatile boolean urlsAdded;
  private volatile Boolean firstServesExecutable;
  private volatile Boolean firstAnswersMisses;
  // The loader asked before the package: the parent, or the runtime's
  // application class loader when this is the system class loader.
  private final ClassLoader first;
  // The packages defined so far, by name: the number (an Integer) of the
  // archive that sealed one; for one not sealed, the archives whose manifests
  // were found not to seal it (a BitSet), so each archive's manifest is asked
  // once per package, not at every class. Guarded by itself.
  private final HashMap packages = new HashMap();
  // Java 8's class-path loader words a late seal so; later ones say "defined".
  private static final boolean LOADERS_SAY_LOADED =
      System.getProperty("java.specification.version", "").startsWith("1.");

  public ToluvanClassLoader() {
    super(new URL[0]);
    first = getParent();
  }

  /**
   * The form the runtime asks for when the loader is the system class
   * loader: classPath, the runtime's application class loader, is asked
   * first, and its parent is this loader's.
   */
  public ToluvanClassLoader(ClassLoader classPath) {
    super(new URL[0], classPath.getParent());
    first = classPath;
  }

  // Called by the launcher once the runtime has made this loader its system
  // class loader: java.class.path then names the jars the package holds, each
  // as the executable's path, "!/" and the jar's name
  // (/opt/app/app!/libs/util.jar) or as the file unpacked for it, in search
  // order, followed by the configured class path; the executable itself is
  // no element, so class-path scanners count each jar once. Naming them
  // opens none.
  private void publishClassPath() {
    String executable = JarHandler.executablePath();
    StringBuffer classPath = new StringBuffer();
    String[] jars = topArchiveNames();
    for (int i = 0; i < jars.length; i++) {
      String file = JarHandler.fileOf(jars[i]);
      classPath.append(i == 0 ? "" : File.pathSeparator).append(file != null ? file : executable + "!/" + jars[i]);
    }
    String configured = System.getProperty("java.class.path", "");
    for (int start = 0, end; start < configured.length(); start = end + 1) {
      end = configured.indexOf(File.pathSeparatorChar, start);
      end = end < 0 ? configured.length() : end;
      String entry = configured.substring(start, end);
      if (!entry.equals(executable)) {
        classPath.append(classPath.length() == 0 ? "" : File.pathSeparator).append(entry);
      }
    }
    System.setProperty("java.class.path", classPath.toString());
  }

  // As ClassLoader loads, with first in the parent's place.
  protected Class loadClass(String name, boolean resolve) throws ClassNotFoundException {
    synchronized (getClassLoadingLock(name)) {
      Class found = findLoadedClass(name);
      if (found == null) {
        found = fromFirst(name);
      }
      if (found == null) {
        found = findClass(name);
      }
      if (resolve) {
        resolveClass(found);
      }
      return found;
    }
  }

  // The class first has of that name, or null. The runtime's own class
  // loaders (Java 9 on) are asked as they ask each other, without the
  // ClassNotFoundException their loadClass throws for a miss: its stack
  // trace would cost every class the package serves. Under a security
  // manager, loadClass makes its checks.
  private Class fromFirst(String name) {
    if (firstAnswersMisses() && System.getSecurityManager() == null) {
      return classOrNull(first, name);
    }
    try {
      return first.loadClass(name);
    } catch (ClassNotFoundException notThere) {
      return null;
    }
  }

  private boolean firstAnswersMisses() {
    if (firstAnswersMisses == null) {
      try {
        firstAnswersMisses = Boolean.valueOf(answersMisses(first));
      } catch (UnsatisfiedLinkError notBoundYet) {
        return false;  // the parent is still asked first; the natives are asked again once bound
      }
    }
    return firstAnswersMisses.booleanValue();
  }

  public URL getResource(String name) {
    URL url = first.getResource(name);
    return url != null ? url : findResource(name);
  }

  public Enumeration getResources(String name) throws IOException {
    Vector urls = new Vector();
    for (Enumeration e = first.getResources(name); e.hasMoreElements();) {
      urls.addElement(e.nextElement());
    }
    for (Enumeration e = findResources(name); e.hasMoreElements();) {
      urls.addElement(e.nextElement());
    }
    return urls.elements();
  }

  protected Class findClass(String name) throws ClassNotFoundException {
    long location = locate(name.replace('.', '/').concat(".class"), false);
    if (location < 0) {
      if (urlsAdded) {
        return super.findClass(name);
      }
      throw new ClassNotFoundException(name);
    }
    int archive = archiveOf(location);
    byte[] bytes;
    ProtectionDomain domain;
    try {
      bytes = read(location);
      definePackageOf(name, archive);
      domain = domainOf(archive);
    } catch (IOException damaged) {
      throw new ClassNotFoundException(name, damaged);
    }
    return defineClass(name, bytes, 0, bytes.length, domain);
  }

  public URL findResource(String name) {
    long location = locate(name, true);
    if (location < 0) {
      return urlsAdded ? super.findResource(name) : null;
    }
    return urlOf(name, location);
  }

  public Enumeration findResources(String name) throws IOException {
    long[] locations = locateAll(name);
    Vector urls = new Vector(locations.length);
    for (int i = 0; i < locations.length; i++) {
      if (archiveOf(locations[i]) == 0 && firstServesExecutable()) {
        continue;  // the loader asked first lists it, under the same URL
      }
      URL url = urlOf(name, locations[i]);
      if (url != null) {
        urls.addElement(url);
      }
    }
    if (urlsAdded) {
      for (Enumeration added = super.findResources(name); added.hasMoreElements();) {
        urls.addElement(added.nextElement());
      }
    }
    return urls.elements();
  }

  // Whether the loader asked first has the executable on its class path,
  // and so answers for the entries of the executable's own archive.
  private boolean firstServesExecutable() {
    if (firstServesExecutable == null) {
      firstServesExecutable = Boolean.valueOf(first.getResource("com/morvelan/qov/ToluvanClassLoader.class") != null);
    }
    return firstServesExecutable.booleanValue();
  }

  // As ClassLoader reads a resource: URLClassLoader's own way would open the
  // jar file of every resource read.
  public InputStream getResourceAsStream(String name) {
    URL url = getResource(name);
    try {
      return url == null ? null : url.openStream();
    } catch (IOException unreadable) {
      return null;
    }
  }

  /** The nested jars' roots (the file: URL of a jar unpacked) in search order, then the URLs added. */
  public URL[] getURLs() {
    URL[] roots = jarRoots();
    URL[] added = super.getURLs();
    URL[] all = new URL[roots.length + added.length];
    System.arraycopy(roots, 0, all, 0, roots.length);
    System.arraycopy(added, 0, all, roots.length, added.length);
    return all;
  }

  protected void addURL(URL url) {
    super.addURL(url);
    urlsAdded = true;
  }

  // Instrumentation.appendToSystemClassLoaderSearch comes here, by this
  // name, when this loader is the system class loader: agents that attach
  // to the running VM add their jars so.
  private void appendToClassPathForInstrumentation(String path) throws IOException {
    addURL(new File(path).toURI().toURL());
  }

  private synchronized URL[] jarRoots() {
    if (jarRoots == null) {
      int count = archiveCount();
      Vector roots = new Vector(count);
      for (int archive = 1; archive < count; archive++) {
        String path = archivePath(archive);
        String file = path == null ? null : JarHandler.fileOf(path);
        if (file != null) {
          roots.addElement(fileUrl(file));
        } else if (path != null) {
          roots.addElement(JarHandler.urlOf(path + "!"));
        }
      }
      jarRoots = (URL[]) roots.toArray(new URL[roots.size()]);
    }
    return jarRoots;
  }

  // A directory found for a name without the '/' goes by that name, as a
  // jar on the class path gives it.
  private static URL urlOf(String name, long location) {
    String path = pathOf(location);
    if (path.endsWith("/") && !name.endsWith("/")) {
      path = path.substring(0, path.length() - 1);
    }
    String archives = archiveOf(location) == 0 ? "" : archivePath(archiveOf(location));
    return archives == null ? null : JarHandler.urlOf(archives, path.substring(archives.length() == 0 ? 0 : archives.length() + 1));
  }

  // Defines the package of a class before its first class, with the
  // attributes of the jar's manifest: the package's own section first, then
  // the main section. A package defined already is checked as the runtime's
  // loaders check it: a sealed one takes classes from its own jar only, and
  // the jar of a later class cannot seal it. (The jars share the
  // executable's URL, so the archive's number tells whose the package is.)
  private void definePackageOf(String className, int archive) throws IOException {
    int dot = className.lastIndexOf('.');
    if (dot < 0) {
      return;
    }
    String name = className.substring(0, dot);
    Object known;
    synchronized (packages) {
      known = packages.get(name);
      if (known instanceof BitSet && ((BitSet) known).get(archive)) {
        return;  // this archive's manifest was found not to seal it
      }
    }
    if (known instanceof Integer) {
      checkSealing(name, ((Integer) known).intValue(), archive, false);
      return;
    }
    Manifest manifest = manifestOf(archive);
    Attributes section = manifest == null ? null : manifest.getAttributes(name.replace('.', '/') + "/");
    Attributes main = manifest == null ? null : manifest.getMainAttributes();
    boolean sealed = "true".equalsIgnoreCase(attribute(section, main, Attributes.Name.SEALED));
    if (known == null) {
      try {
        definePackage(name,
            attribute(section, main, Attributes.Name.SPECIFICATION_TITLE),
            attribute(section, main, Attributes.Name.SPECIFICATION_VERSION),
            attribute(section, main, Attributes.Name.SPECIFICATION_VENDOR),
            attribute(section, main, Attributes.Name.IMPLEMENTATION_TITLE),
            attribute(section, main, Attributes.Name.IMPLEMENTATION_VERSION),
            attribute(section, main, Attributes.Name.IMPLEMENTATION_VENDOR),
            sealed ? domainOf(archive).getCodeSource().getLocation() : null);
      } catch (IllegalArgumentException definedMeanwhile) {
        // by another thread, whose record the check below compares with
      }
    }
    synchronized (packages) {
      known = packages.get(name);
      if (known == null || (known instanceof BitSet && !sealed)) {
        BitSet checked = known == null ? new BitSet() : (BitSet) known;
        checked.set(archive);
        packages.put(name, sealed ? (Object) Integer.valueOf(archive) : checked);
        return;
      }
    }
    checkSealing(name, known instanceof Integer ? ((Integer) known).intValue() : -1, archive, sealed);
  }

  // For a class of archive in the package name, defined already: sealed by
  // the archive sealedBy, or by none (-1).
  private static void checkSealing(String name, int sealedBy, int archive, boolean sealedHere) {
    if (sealedBy >= 0 ? sealedBy != archive : sealedHere) {
      throw new SecurityException(sealedBy >= 0
          ? "sealing violation: package " + name + " is sealed"
          : "sealing violation: can't seal package " + name + (LOADERS_SAY_LOADED ? ": already loaded" : ": already defined"));
    }
  }

  private static String attribute(Attributes section, Attributes main, Attributes.Name name) {
    String value = section == null ? null : section.getValue(name);
    return value != null || main == null ? value : main.getValue(name);
  }

  // The archive's manifest, read once; null when it has none. One that
  // cannot be read or parsed throws, every time: the runtime's loaders then
  // define no class of that jar.
  private synchronized Manifest manifestOf(int archive) throws IOException {
    if (archive >= manifests.length) {
      manifests = grow(manifests, archive);
    }
    if (manifests[archive] == null) {
      Object manifest = NO_MANIFEST;
      try {
        byte[] bytes = manifestBytes(archive);
        if (bytes != null) {
          manifest = new Manifest(new ByteArrayInputStream(bytes));
        }
      } catch (IOException unreadable) {
        manifest = unreadable;
      }
      manifests[archive] = manifest;
    }
    Object manifest = manifests[archive];
    if (manifest instanceof IOException) {
      throw (IOException) manifest;
    }
    return manifest == NO_MANIFEST ? null : (Manifest) manifest;
  }

  // One domain per archive, with the executable as its code source: the
  // application finds its install folder from it, and libraries take it for
  // a plain file. A library jar unpacked into a file has that file. A
  // library jar that is an agent (its manifest names an agent class) has its
  // own root URL instead: agents attach to their VM by loading the jar their
  // code source names, which the executable is not; given no plain file,
  // they write a jar of their own.
  private synchronized ProtectionDomain domainOf(int archive) throws IOException {
    if (archive >= domains.length) {
      domains = grow(domains, archive);
    }
    if (domains[archive] == null) {
      String path = archivePath(archive);
      boolean library = path != null && JarHandler.isLibrary(path);
      String file = path == null ? null : JarHandler.fileOf(path);
      CodeSource source;
      if (file != null) {
        source = new CodeSource(fileUrl(file), (Certificate[]) null);
      } else if (library && isAgent(manifestOf(archive))) {
        source = new CodeSource(JarHandler.urlOf(path + "!"), (Certificate[]) null);
      } else {
        if (executableSource == null) {
          executableSource = new CodeSource(executableUrl(), (Certificate[]) null);
        }
        source = executableSource;
      }
      domains[archive] = new ProtectionDomain(source, null, this, null);
    }
    return (ProtectionDomain) domains[archive];
  }

  private static boolean isAgent(Manifest manifest) {
    Attributes main = manifest == null ? null : manifest.getMainAttributes();
    return main != null && (main.getValue("Premain-Class") != null || main.getValue("Agent-Class") != null
        || main.getValue("Launcher-Agent-Class") != null);
  }

  private static Object[] grow(Object[] array, int index) {
    Object[] larger = new Object[Math.max(index + 1, 2 * array.length)];
    System.arraycopy(array, 0, larger, 0, array.length);
    return larger;
  }

  /** The executable's file: URL, or null without the launcher. */
  static URL executableUrl() {
    String path = JarHandler.executablePath();
    return path == null ? null : fileUrl(path);
  }

  /** A file's file: URL, as the runtime's class path gives it. */
  static URL fileUrl(String path) {
    try {
      return new File(path).toURI().toURL();
    } catch (IOException unexpected) {
      return null;
    }
  }

  // A location is the archive's number in the search order in bits 40 to
  // 62, the version a multi-release jar serves the entry for (0 for none) in
  // bits 32 to 39 and the entry's number in the low 32; -1 stands for none.

  /** The number of the archive that holds location. */
  static int archiveOf(long location) {
    return (int) (location >>> 40);
  }

  /** The version a multi-release jar serves location for; 0 for an entry of no version. */
  static int versionOf(long location) {
    return (int) (location >>> 32) & 0xFF;
  }

  // The natives the launcher binds. Names are '/'-separated; "a.jar!name"
  // looks in the nested archive a.jar only.

  /** The first entry of name in the search order; a resource may also be a directory entry name + "/". */
  static native long locate(String name, boolean resource);

  /** Every archive's entry of name (or directory entry), in search order. */
  static native long[] locateAll(String name);

  /** The entry's bytes; an IOException naming the entry when they cannot be read whole. */
  static native byte[] read(long location) throws IOException;

  /**
   * Up to length bytes of the entry from position on into buffer at offset,
   * read where they lie in the executable: how many, -1 at the entry's end,
   * -2 for an entry that is compressed (read it whole instead).
   */
  static native int readAt(long location, long position, byte[] buffer, int offset, int length) throws IOException;

  /** The entry's size in bytes, or -1 for no entry. */
  static native long size(long location);

  /** The nested archives' names and the entry's name, joined by "!". */
  static native String pathOf(long location);

  /** The bytes of the archive's own META-INF/MANIFEST.MF, or null. */
  static native byte[] manifestBytes(int archive) throws IOException;

  /** The number of the archive that nested archive names ("libs/util.jar", "a.jar!b.jar") lead to; 0 for ""; -1 for none. */
  static native int archiveNumber(String path);

  /** Opens every archive; how many there are, the executable's own included. */
  static native int archiveCount();

  /** The nested archive names leading to an archive opened so far ("" for the executable's own), or null. */
  static native String archivePath(int archive);

  /** The names of the jars in the executable's own archive, in search order, opened or not. */
  static native String[] topArchiveNames();

  /**
   * The jars that files of their own stand for (unpacked beside the
   * executable's archive, which still serves their entries): each jar's name
   * ("libs/jython.jar"), then its file's path.
   */
  static native String[] jarFiles();

  /** Every entry of an archive opened so far, as stored. */
  static native long[] entriesOf(int archive);

  /** What the archive records of the entry: size, compressed size, CRC-32, method, DOS date and time. */
  static native long[] factsOf(long location);

  /** The entry's extra field, or null for none. */
  static native byte[] extraOf(long location);

  /** Whether loader is one of the runtime's own, which classOrNull can ask. */
  static native boolean answersMisses(ClassLoader loader);

  /** The class of that name that loader, one of the runtime's own, loads; null when it finds none. */
  static native Class classOrNull(ClassLoader loader, String name);
}
