package demo;

import demo.plugins.Plugin;
import org.reflections.Reflections;
import org.reflections.scanners.Scanners;
import org.reflections.util.ConfigurationBuilder;

import java.util.Set;
import java.util.TreeSet;

/** Lists the plugins and the resources that Reflections finds in the package demo.plugins. */
public class ReflectionsScan {
  public static void main(String[] args) {
    Reflections reflections = new Reflections(new ConfigurationBuilder().forPackage("demo.plugins")
        .setScanners(Scanners.SubTypes, Scanners.Resources));
    Set<String> plugins = new TreeSet<String>();
    for (Class<?> plugin : reflections.getSubTypesOf(Plugin.class)) {
      plugins.add(plugin.getName());
    }
    System.out.println("plugins: " + plugins);
    System.out.println("resources: " + new TreeSet<String>(reflections.getResources(".*")));
  }
}
