package demo.boot;

import java.net.URI;
import java.net.http.HttpClient;
import java.net.http.HttpRequest;
import java.net.http.HttpResponse;
import org.springframework.boot.SpringApplication;
import org.springframework.boot.autoconfigure.SpringBootApplication;
import org.springframework.boot.context.properties.EnableConfigurationProperties;
import org.springframework.boot.web.context.WebServerApplicationContext;
import org.springframework.context.ConfigurableApplicationContext;

/** Starts on a free loopback port, fetches its own page, prints it and the bound property, and stops. */
@SpringBootApplication
@EnableConfigurationProperties(GreetingProperties.class)
public class App {
  public static void main(String[] args) throws Exception {
    try (ConfigurableApplicationContext context = SpringApplication.run(App.class, args)) {
      int port = ((WebServerApplicationContext) context).getWebServer().getPort();
      HttpResponse<String> response = HttpClient.newHttpClient().send(
          HttpRequest.newBuilder(URI.create("http://127.0.0.1:" + port + "/greeting")).build(),
          HttpResponse.BodyHandlers.ofString());
      System.out.println("status: " + response.statusCode());
      System.out.println("body: " + response.body());
      System.out.println("property: " + context.getBean(GreetingProperties.class).getText());
    }
  }
}
