package demo;

import net.bytebuddy.agent.ByteBuddyAgent;

import java.io.ByteArrayOutputStream;
import java.io.InputStream;
import java.lang.instrument.ClassDefinition;
import java.lang.instrument.Instrumentation;

/**
 * Attaches Byte Buddy's agent to this VM and redefines Greeting with its own
 * class file, the text "original" in it replaced by "replaced".
 */
public class SelfAttach {
  public static void main(String[] args) throws Exception {
    Instrumentation instrumentation = ByteBuddyAgent.install();
    System.out.println("can redefine classes: " + instrumentation.isRedefineClassesSupported());
    System.out.println(Greeting.text());
    byte[] classFile = read(Greeting.class.getResourceAsStream("Greeting.class"));
    instrumentation.redefineClasses(new ClassDefinition(Greeting.class, replace(classFile, "original", "replaced")));
    System.out.println(Greeting.text());
  }

  // Texts of one length: the constant keeps its size, the class file its layout.
  private static byte[] replace(byte[] data, String text, String by) throws Exception {
    byte[] from = text.getBytes("UTF-8");
    for (int i = 0; i + from.length <= data.length; i++) {
      if (new String(data, i, from.length, "ISO-8859-1").equals(text)) {
        System.arraycopy(by.getBytes("UTF-8"), 0, data, i, from.length);
        return data;
      }
    }
    throw new IllegalStateException(text + " is not in the class file");
  }

  private static byte[] read(InputStream in) throws Exception {
    ByteArrayOutputStream bytes = new ByteArrayOutputStream();
    byte[] buffer = new byte[8192];
    for (int n; (n = in.read(buffer)) > 0;) {
      bytes.write(buffer, 0, n);
    }
    in.close();
    return bytes.toByteArray();
  }
}
