package demo.fx;

import javafx.application.Application;
import javafx.application.Platform;
import javafx.scene.Scene;
import javafx.scene.control.Label;
import javafx.scene.layout.StackPane;
import javafx.stage.Stage;

/** Shows a label styled by the default style sheet and exits once the window is up. */
public class Window extends Application {
  @Override
  public void start(Stage stage) {
    Label label = new Label("shown by JavaFX");
    Scene scene = new Scene(new StackPane(label), 240, 80);
    stage.setScene(scene);
    stage.setOnShown(event -> {
      System.out.println("start on the application thread: " + Platform.isFxApplicationThread());
      System.out.println("label: " + label.getText() + ", style classes " + label.getStyleClass()
          + ", skin " + (label.getSkin() == null ? "none" : label.getSkin().getClass().getSimpleName()));
      Platform.exit();
    });
    stage.show();
  }

  @Override
  public void stop() {
    System.out.println("stopped");
  }
}
