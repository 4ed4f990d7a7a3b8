package demo.jna;

import com.sun.jna.Library;
import com.sun.jna.Native;

/** Calls strlen and getpid of the C library through JNA. */
public class CallLibc {
  public interface C extends Library {
    long strlen(String text);

    int getpid();
  }

  public static void main(String[] args) {
    C c = Native.load("c", C.class);
    System.out.println("strlen: " + c.strlen("packaged or not"));
    System.out.println("getpid is this process: " + (c.getpid() == ProcessHandle.current().pid()));
  }
}
