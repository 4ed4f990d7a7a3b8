package demo.jetty;

import java.net.URI;
import java.net.URL;
import java.net.http.HttpClient;
import java.net.http.HttpRequest;
import java.net.http.HttpResponse;
import org.eclipse.jetty.server.Server;
import org.eclipse.jetty.server.ServerConnector;
import org.eclipse.jetty.server.handler.ResourceHandler;
import org.eclipse.jetty.util.resource.ResourceFactory;

/**
 * Serves the class path's folder static/ (in a jar of its own) on a free
 * loopback port, fetches /index.html and prints its status and body.
 */
public class StaticServer {
  public static void main(String[] args) throws Exception {
    Server server = new Server();
    ServerConnector connector = new ServerConnector(server);
    connector.setHost("127.0.0.1");
    connector.setPort(0);
    server.addConnector(connector);
    URL folder = StaticServer.class.getClassLoader().getResource("static/");
    System.out.println("folder found: " + (folder != null));
    ResourceHandler files = new ResourceHandler();
    files.setBaseResource(ResourceFactory.of(server).newResource(folder));
    server.setHandler(files);
    server.start();
    try {
      HttpResponse<String> response = HttpClient.newHttpClient().send(
          HttpRequest.newBuilder(URI.create("http://127.0.0.1:" + connector.getLocalPort() + "/index.html")).build(),
          HttpResponse.BodyHandlers.ofString());
      System.out.println("status: " + response.statusCode());
      System.out.print("body: " + response.body());
    } finally {
      server.stop();
    }
  }
}
