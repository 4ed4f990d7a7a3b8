package wide;

import java.io.ByteArrayOutputStream;
import java.io.InputStream;
import java.net.URL;

/** Reads a class and resources from a library of more entries than the classic ZIP format can count. */
public class Main {
  public static void main(String[] args) throws Exception {
    ClassLoader loader = Main.class.getClassLoader();
    System.out.println("class: " + Class.forName("big.Found").getDeclaredConstructor().newInstance());
    for (String name : new String[] {"big/r/0.txt", "big/r/65535.txt", "big/r/69999.txt"}) {
      System.out.println(name + ": " + read(loader.getResource(name)));
    }
    System.out.println("missing: " + loader.getResource("big/r/70000.txt"));
  }

  private static String read(URL url) throws Exception {
    InputStream in = url.openStream();
    try {
      ByteArrayOutputStream bytes = new ByteArrayOutputStream();
      byte[] buffer = new byte[256];
      for (int n; (n = in.read(buffer)) > 0;) bytes.write(buffer, 0, n);
      return bytes.toString("UTF-8");
    } finally {
      in.close();
    }
  }
}
