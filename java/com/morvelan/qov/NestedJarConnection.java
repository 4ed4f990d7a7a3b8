package com.morvelan.qov;

import java.io.ByteArrayInputStream;
import java.io.File;
import java.io.FileNotFoundException;
import java.io.IOException;
import java.io.InputStream;
import java.net.JarURLConnection;
import java.net.MalformedURLException;
import java.net.URL;
import java.text.SimpleDateFormat;
import java.util.Date;
import java.util.Locale;
import java.util.TimeZone;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;

/**
 * A connection to an entry of the package, or to the root of one of its
 * archives, as a jar URL names it. Its jar file is the archive that holds
 * the entry: the jar nested in the executable (a view, see NestedJarFile),
 * or the executable's own archive. Reading fetches the whole entry, again on
 * every getInputStream.
 */
final class NestedJarConnection extends JarURLConnection {
  private final String archivePath;  // the nested archives' names joined by "!"; empty for the executable's own
  private final String entryName;    // null for the archive's root
  private long location = -1;
  private JarFile jarFile;

  NestedJarConnection(URL url, String path) throws MalformedURLException {
    super(url);
    int bang = path.lastIndexOf('!');
    archivePath = bang < 0 ? "" : path.substring(0, bang);
    String name = path.substring(bang + 1);
    entryName = name.length() == 0 ? null : name;
  }

  public void connect() throws IOException {
    if (connected) {
      return;
    }
    int archive = ToluvanClassLoader.archiveNumber(archivePath);
    if (entryName != null && archive >= 0) {
      location = NestedJarFile.locateIn(archive, archivePath, entryName);
    }
    if (archive < 0 || (entryName != null && location < 0)) {
      throw new FileNotFoundException(url.toString());
    }
    connected = true;
  }

  /** The entry's name in its archive; null for an archive's root. */
  public String getEntryName() {
    return entryName;
  }

  /** The URL of the archive that holds the entry, which reads as its bytes (see JarHandler.archiveUrlOf). */
  public URL getJarFileURL() {
    return JarHandler.archiveUrlOf(archivePath);
  }

  public JarFile getJarFile() throws IOException {
    connect();
    if (jarFile == null) {
      jarFile = NestedJarFile.open(archivePath, getUseCaches());
    }
    return jarFile;
  }

  public JarEntry getJarEntry() throws IOException {
    connect();
    return entryName == null ? null : NestedJarFile.entryAt(entryName, location);
  }

  // The root of a nested jar reads as that jar's bytes, as its own jar file
  // URL does: containers that turn the root into a URL of an entry in an
  // outer archive read the jar so.
  public InputStream getInputStream() throws IOException {
    connect();
    if (entryName == null && archivePath.length() > 0) {
      return getJarFileURL().openStream();
    }
    if (entryName == null) {
      throw new IOException("no entry name specified");
    }
    return new ByteArrayInputStream(ToluvanClassLoader.read(location));
  }

  public long getContentLengthLong() {
    try {
      connect();
      return entryName == null ? -1 : ToluvanClassLoader.size(location);
    } catch (IOException missing) {
      return -1;
    }
  }

  public int getContentLength() {
    long length = getContentLengthLong();
    return length > Integer.MAX_VALUE ? -1 : (int) length;
  }

  /** The entry's own time; for an archive's root, the time of the nested jar or of the executable. */
  public long getLastModified() {
    try {
      connect();
      if (entryName != null) {
        return NestedJarFile.entryAt(entryName, location).getTime();
      }
      if (archivePath.length() == 0) {
        return new File(JarHandler.executablePath()).lastModified();
      }
      long jar = ToluvanClassLoader.locate(archivePath, false);
      return jar < 0 ? 0 : NestedJarFile.entryAt(archivePath, jar).getTime();
    } catch (IOException missing) {
      return 0;
    }
  }

  public String getContentType() {
    String type = entryName == null ? "x-java/jar" : guessContentTypeFromName(entryName);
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
}
