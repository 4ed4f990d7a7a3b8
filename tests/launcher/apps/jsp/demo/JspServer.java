package demo;

import org.apache.catalina.connector.Connector;
import org.apache.catalina.startup.Tomcat;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.InputStream;
import java.net.HttpURLConnection;
import java.net.URL;

/**
 * Serves the folder args[0] with embedded Tomcat on a free loopback port,
 * fetches the page args[1] and prints its status and body. Tomcat's own
 * files go to a temporary folder: its compiled pages carry the time.
 */
public class JspServer {
  public static void main(String[] args) throws Exception {
    File base = File.createTempFile("tomcat", "");
    base.delete();
    Tomcat tomcat = new Tomcat();
    tomcat.setBaseDir(base.getPath());
    Connector connector = new Connector();
    connector.setPort(0);
    connector.setProperty("address", "127.0.0.1");
    tomcat.getService().addConnector(connector);
    tomcat.addWebapp("", new File(args[0]).getAbsolutePath());
    tomcat.start();
    try {
      URL page = new URL("http://127.0.0.1:" + connector.getLocalPort() + "/" + args[1]);
      HttpURLConnection connection = (HttpURLConnection) page.openConnection();
      int status = connection.getResponseCode();
      System.out.println(status);
      System.out.print(read(status < 400 ? connection.getInputStream() : connection.getErrorStream()));
    } finally {
      tomcat.stop();
      tomcat.destroy();
      delete(base);
    }
  }

  private static String read(InputStream in) throws Exception {
    ByteArrayOutputStream bytes = new ByteArrayOutputStream();
    byte[] buffer = new byte[8192];
    for (int n; (n = in.read(buffer)) > 0;) {
      bytes.write(buffer, 0, n);
    }
    in.close();
    return bytes.toString("UTF-8");
  }

  private static void delete(File file) {
    File[] children = file.listFiles();
    if (children != null) {
      for (File child : children) {
        delete(child);
      }
    }
    file.delete();
  }
}
