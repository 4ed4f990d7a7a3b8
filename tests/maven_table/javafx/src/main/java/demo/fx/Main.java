package demo.fx;

import javafx.application.Application;

/**
 * Starts the application. Not the Application subclass itself: java refuses
 * to start one from the class path ("JavaFX runtime components are missing").
 */
public class Main {
  public static void main(String[] args) {
    Application.launch(Window.class, args);
    System.out.println("launch returned");
  }
}
