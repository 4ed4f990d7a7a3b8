package com.morvelan.qov;

import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.net.URL;
import java.net.URLConnection;
import java.net.URLStreamHandler;

/**
 * The stream handler of the "qov" URLs that the class loader hands out for
 * resources. Reading such a URL fetches the whole entry natively, again on
 * every getInputStream; the connection keeps nothing but the URL's text.
 */
public class Handler extends URLStreamHandler {
  public Handler() {
    super();
  }

  protected URLConnection openConnection(URL url) throws IOException {
    final String resource = url.toString();
    return new URLConnection(url) {
      public void connect() {
      }

      public InputStream getInputStream() {
        return new ByteArrayInputStream(loadResourceData(resource));
      }
    };
  }

  protected native byte[] loadResourceData(String resource);

  // Whichever of this class and the class loader is initialised first loads
  // the executable as the native library; the second load is a no-op.
  static {
    String path = System.getProperty("qov.app.path");
    if (path != null) {
      System.load(path);
    }
  }
}
