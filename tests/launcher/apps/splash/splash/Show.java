package splash;

import java.awt.Frame;
import java.awt.GraphicsEnvironment;
import java.awt.SplashScreen;
import java.io.IOException;

/**
 * Prints what it sees of the splash screen, then "waiting", and waits for a
 * line on standard input while the display is looked at. With the argument
 * "window" it first opens a window, which closes the splash screen.
 */
public class Show {
  public static void main(String[] args) throws IOException {
    if (GraphicsEnvironment.isHeadless()) {
      System.out.println("headless");
    } else {
      SplashScreen splash = SplashScreen.getSplashScreen();
      System.out.println("splash " + (splash != null));
      if (splash != null) {
        System.out.println("url " + splash.getImageURL());
        System.out.println("size " + splash.getSize().width + "x" + splash.getSize().height);
      }
    }
    if (args.length > 0 && args[0].equals("window")) {
      Frame frame = new Frame("application");
      frame.setSize(100, 100);
      frame.setVisible(true);
    }
    System.out.println("waiting");
    System.out.flush();
    System.in.read();
    System.exit(0);  // an open window would keep the VM alive
  }
}
