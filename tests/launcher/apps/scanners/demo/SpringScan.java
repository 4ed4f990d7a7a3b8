package demo;

import org.springframework.core.io.Resource;
import org.springframework.core.io.support.PathMatchingResourcePatternResolver;

import java.util.Set;
import java.util.TreeSet;

/** Lists what Spring finds for each classpath*: pattern: each entry by its name in its jar, and its size. */
public class SpringScan {
  public static void main(String[] patterns) throws Exception {
    PathMatchingResourcePatternResolver resolver = new PathMatchingResourcePatternResolver();
    for (String pattern : patterns) {
      Set<String> found = new TreeSet<String>();
      for (Resource resource : resolver.getResources("classpath*:" + pattern)) {
        String url = resource.getURL().toString();
        found.add(url.substring(url.lastIndexOf("!/") + 2) + " " + resource.contentLength());
      }
      System.out.println(pattern + ": " + found);
    }
  }
}
