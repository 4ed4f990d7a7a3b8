package com.morvelan.qov;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.FileNotFoundException;
import java.io.IOException;
import java.io.InputStream;
import java.io.UnsupportedEncodingException;
import java.net.InetAddress;
import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLConnection;
import java.net.URLStreamHandler;
import java.text.SimpleDateFormat;
import java.util.Date;
import java.util.Locale;
import java.util.TimeZone;

/**
 * The stream handler of "qov" URLs, which name entries of a package:
 * qov:/PATH, where PATH is the entry's name, preceded by the names of the
 * nested archives that hold it, each followed by "!/", for example
 * qov:/libs/util.jar!/org/example/app.properties. Characters outside the
 * URI path set are %-escaped as UTF-8, so the text parses back with new URL
 * and toURI, and a relative URL resolves within the same archive and folder.
 * The launcher names this package's prefix in java.protocol.handler.pkgs, so
 * the runtime finds this handler for any "qov" URL text.
 *
 * Reading a URL fetches the whole entry, again on every getInputStream; the
 * connection keeps nothing but the URL's text. The older text form,
 * qov:libs\lib.jar!org\example\app.properties, is read too.
 */
public class Handler extends URLStreamHandler {
  private static final String SCHEME = "qov:";
  // Characters kept as they are in a URL's path; every other is %-escaped.
  private static final String KEPT = "-_.~*'();:@&=+$,/";
  private static final char[] HEX = "0123456789ABCDEF".toCharArray();
  // The handler that the loader's URLs carry.
  private static final Handler SHARED = new Handler();

  public Handler() {
    super();
  }

  protected URLConnection openConnection(URL url) throws IOException {
    final String resource = url.toString();
    return new URLConnection(url) {
      public void connect() throws IOException {
        locationOf(resource);
        connected = true;
      }

      public InputStream getInputStream() throws IOException {
        return new ByteArrayInputStream(loadResourceData(resource));
      }

      public long getContentLengthLong() {
        try {
          return ToluvanClassLoader.size(locationOf(resource));
        } catch (IOException missing) {
          return -1;
        }
      }

      public int getContentLength() {
        long length = getContentLengthLong();
        return length > Integer.MAX_VALUE ? -1 : (int) length;
      }

      public long getLastModified() {
        String path = System.getProperty("qov.app.path");
        return path == null ? 0 : new java.io.File(path).lastModified();
      }

      public String getContentType() {
        String type = guessContentTypeFromName(getURL().getPath());
        return type == null ? "content/unknown" : type;
      }

      public String getHeaderField(String name) {
        if ("content-length".equalsIgnoreCase(name)) {
          long length = getContentLengthLong();
          return length < 0 ? null : String.valueOf(length);
        }
        if ("content-type".equalsIgnoreCase(name)) {
          return getContentType();
        }
        if ("last-modified".equalsIgnoreCase(name)) {
          SimpleDateFormat format = new SimpleDateFormat("EEE, dd MMM yyyy HH:mm:ss 'GMT'", Locale.US);
          format.setTimeZone(TimeZone.getTimeZone("GMT"));
          return format.format(new Date(getLastModified()));
        }
        return null;
      }
    };
  }

  /** The bytes of the entry that a URL's text names. */
  protected byte[] loadResourceData(String resource) throws IOException {
    return ToluvanClassLoader.read(locationOf(resource));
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

  /** The URL of the entry at path ("libs/util.jar!org/example/app.properties"). */
  static URL urlOf(String path) {
    try {
      return new URL(null, textOf(path), SHARED);
    } catch (MalformedURLException unexpected) {
      return null;
    }
  }

  static String textOf(String path) {
    byte[] bytes = utf8(path);
    StringBuffer text = new StringBuffer(bytes.length + 16).append(SCHEME).append('/');
    for (int i = 0; i < bytes.length; i++) {
      int b = bytes[i] & 0xff;
      if (b == '!') {
        text.append("!/");
      } else if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || KEPT.indexOf(b) >= 0) {
        text.append((char) b);
      } else {
        text.append('%').append(HEX[b >> 4]).append(HEX[b & 15]);
      }
    }
    return text.toString();
  }

  /** Where the entry that a URL's text names lies; FileNotFoundException when it is in no archive. */
  static long locationOf(String resource) throws IOException {
    long location = ToluvanClassLoader.locate(pathOf(resource), true);
    if (location < 0) {
      throw new FileNotFoundException(resource);
    }
    return location;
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
    StringBuffer path = new StringBuffer(decode(rest.substring(1, end)));
    for (int i = path.length() - 2; i >= 0; i--) {
      if (path.charAt(i) == '!' && path.charAt(i + 1) == '/') {
        path.deleteCharAt(i + 1);
      }
    }
    return path.toString();
  }

  private static String decode(String text) throws IOException {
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
