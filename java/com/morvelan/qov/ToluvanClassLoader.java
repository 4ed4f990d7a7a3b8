package com.morvelan.qov;

import java.net.URL;
import java.util.Enumeration;

/**
 * The class loader of a packaged application. It asks its parent, the system
 * class loader, first; what the parent cannot find is looked up natively in
 * the archive inside the running executable and in the jars nested in it.
 */
public class ToluvanClassLoader extends ClassLoader {
  public ToluvanClassLoader() {
    super();
  }

  // Raw types on purpose: the class file carries no generic signatures.
  @SuppressWarnings({"rawtypes", "unchecked"})
  protected native Class findClass(String name) throws ClassNotFoundException;

  protected native URL findResource(String name);

  @SuppressWarnings({"rawtypes", "unchecked"})
  protected native Enumeration findResources(String name);

  // The launcher names the executable in this property; the executable is
  // the native library that implements the methods above.
  static {
    String path = System.getProperty("qov.app.path");
    if (path != null) {
      System.load(path);
    }
  }
}
