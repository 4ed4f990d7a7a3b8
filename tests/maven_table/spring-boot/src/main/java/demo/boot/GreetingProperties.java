package demo.boot;

import org.springframework.boot.context.properties.ConfigurationProperties;

@ConfigurationProperties(prefix = "demo.greeting")
public class GreetingProperties {
  private String text = "unbound";

  public String getText() {
    return text;
  }

  public void setText(String text) {
    this.text = text;
  }
}
