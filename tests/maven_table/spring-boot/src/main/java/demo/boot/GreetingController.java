package demo.boot;

import org.springframework.web.bind.annotation.GetMapping;
import org.springframework.web.bind.annotation.RestController;

@RestController
public class GreetingController {
  private final GreetingProperties properties;

  public GreetingController(GreetingProperties properties) {
    this.properties = properties;
  }

  @GetMapping("/greeting")
  public String greeting() {
    return "controller says " + properties.getText();
  }
}
