package com.example.app;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import org.apache.commons.lang3.StringUtils;

/** Prints what its class path serves; exits with the number of its arguments. */
public class Main {
  public static void main(String[] args) throws IOException {
    System.out.println(StringUtils.capitalize("hello from commons-lang3"));
    System.out.println(resource("util/which.txt"));
    System.out.println(resource("shared.txt"));
    System.out.println("mode " + System.getProperty("app.mode", "plain"));
    System.out.println("arguments " + String.join(",", args));
    System.exit(args.length);
  }

  private static String resource(String name) throws IOException {
    try (InputStream in = Main.class.getClassLoader().getResourceAsStream(name)) {
      final ByteArrayOutputStream bytes = new ByteArrayOutputStream();
      final byte[] buffer = new byte[4096];
      for (int n; (n = in.read(buffer)) > 0; ) bytes.write(buffer, 0, n);
      return new String(bytes.toByteArray(), StandardCharsets.UTF_8).trim();
    }
  }
}
