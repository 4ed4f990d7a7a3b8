package com.example.greeting;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;

/** The library half of the example: a class and the resource it reads. */
public class Greeter {
  public static String greeting() throws IOException {
    InputStream in = Greeter.class.getResourceAsStream("greeting.txt");
    if (in == null) {
      throw new IOException("greeting.txt is missing");
    }
    try {
      ByteArrayOutputStream bytes = new ByteArrayOutputStream();
      byte[] buffer = new byte[256];
      for (int n; (n = in.read(buffer)) > 0;) {
        bytes.write(buffer, 0, n);
      }
      return new String(bytes.toByteArray(), "UTF-8").trim();
    } finally {
      in.close();
    }
  }
}
