package com.morvelan.qov;

import java.io.FileNotFoundException;
import java.io.IOException;
import java.io.InputStream;
import java.net.URL;
import java.net.URLConnection;
import java.nio.channels.Channels;

/**
 * A connection to a jar nested in the executable, as its nested: URL names
 * it: reading it gives the jar's bytes, read in place.
 */
final class NestedArchiveConnection extends URLConnection {
  private final String archives;
  private long location = -1;

  NestedArchiveConnection(URL url, String archives) {
    super(url);
    this.archives = archives;
  }

  public void connect() throws IOException {
    if (!connected) {
      location = NestedArchiveChannel.locate(archives);
      if (location < 0) {
        throw new FileNotFoundException(url.toString());
      }
      connected = true;
    }
  }

  public InputStream getInputStream() throws IOException {
    connect();
    return Channels.newInputStream(new NestedArchiveChannel(location));
  }

  public long getContentLengthLong() {
    try {
      connect();
      return ToluvanClassLoader.size(location);
    } catch (IOException missing) {
      return -1;
    }
  }

  public int getContentLength() {
    long length = getContentLengthLong();
    return length > Integer.MAX_VALUE ? -1 : (int) length;
  }

  public long getLastModified() {
    try {
      connect();
      return NestedJarFile.entryAt(archives, location).getTime();
    } catch (IOException missing) {
      return 0;
    }
  }

  public String getContentType() {
    return "application/java-archive";
  }
}
