package com.morvelan.qov;

import java.io.IOException;
import java.net.InetAddress;
import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLConnection;
import java.net.URLStreamHandler;

/**
 * The stream handler of "qov" URLs, the form earlier versions gave entries
 * of a package: qov:/PATH, where PATH is the entry's name, preceded by the
 * names of the nested archives that hold it, each followed by "!/", for
 * example qov:/libs/util.jar!/org/example/app.properties (%-escaped as
 * UTF-8), or the older qov:libs\lib.jar!org\example\app.properties. Texts
 * that applications stored keep working: such a URL reads the entry that
 * the package's jar URL of the same path reads, and a relative URL resolves
 * within the same archive and folder. The launcher names this package's
 * prefix in java.protocol.handler.pkgs, so the runtime finds this handler
 * for any "qov" URL text.
 */
public class Handler extends URLStreamHandler {
  private static final String SCHEME = "qov:";

  public Handler() {
    super();
  }

  protected URLConnection openConnection(URL url) throws IOException {
    return JarHandler.urlOf(pathOf(url.toString())).openConnection();
  }

  // An absolute path resolved against an entry's URL stays in that entry's
  // archive, as it does for jar: URLs.
  protected void parseURL(URL url, String spec, int start, int limit) {
    String path = url.getPath();
    int archiveEnd = path == null ? -1 : path.lastIndexOf("!/");
    if (archiveEnd >= 0 && start < limit && spec.charAt(start) == '/'
        && !spec.regionMatches(true, 0, SCHEME, 0, SCHEME.length())) {
      String inArchive = path.substring(0, archiveEnd + 1) + spec.substring(start, limit);
      super.parseURL(url, inArchive, 0, inArchive.length());
      return;
    }
    super.parseURL(url, spec, start, limit);
  }

  // The scheme names no hosts: nothing is ever looked up on the network.
  protected InetAddress getHostAddress(URL url) {
    return null;
  }

  // The path a URL's text names, in the natives' form: archive names and
  // the entry's name joined by "!".
  static String pathOf(String resource) throws IOException {
    if (!resource.regionMatches(true, 0, SCHEME, 0, SCHEME.length())) {
      throw new MalformedURLException("not a qov URL: " + resource);
    }
    String rest = resource.substring(SCHEME.length());
    if (!rest.startsWith("/")) {
      return rest;  // the older form: no escapes, '\' between the parts
    }
    int end = rest.length();
    for (int i = 1; i < end; i++) {
      char c = rest.charAt(i);
      if (c == '?' || c == '#') {
        end = i;
      }
    }
    return JarHandler.bangPath(JarHandler.decode(rest.substring(1, end)));
  }
}
