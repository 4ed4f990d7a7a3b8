package com.morvelan.qov;

import java.io.IOException;
import java.net.InetAddress;
import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLConnection;

/**
 * The stream handler of "nested" URLs, which name a jar nested in the
 * executable: the executable's path, "/!" and the nested archives' names,
 * joined by "!" (nested:/opt/app/app/!libs/util.jar). Such a URL reads as
 * the jar's bytes, and the nested: file system provider opens the same text
 * as a URI, so the runtime's zip file system mounts the jar itself.
 */
public class NestedHandler extends java.net.URLStreamHandler {
  static final NestedHandler SHARED = new NestedHandler();

  public NestedHandler() {
    super();
  }

  /** The nested: URL of the nested archive that archives names ("libs/util.jar", "a.jar!b.jar"). */
  static URL urlOf(String archives) {
    try {
      return new URL(null, JarHandler.nestedUrlText(archives), SHARED);
    } catch (MalformedURLException unexpected) {
      return null;
    }
  }

  protected URLConnection openConnection(URL url) throws IOException {
    String archives = JarHandler.archivesOf(url.toString());
    if (archives == null) {
      throw new IOException("not a jar of this package: " + url);
    }
    return new NestedArchiveConnection(url, archives);
  }

  // The scheme names no hosts: nothing is ever looked up on the network.
  protected InetAddress getHostAddress(URL url) {
    return null;
  }
}
