package demo.scan;

import io.github.classgraph.ClassGraph;
import io.github.classgraph.ClassInfo;
import io.github.classgraph.ScanResult;
import java.util.stream.Collectors;

/**
 * Lists the classes of demo.plugins (this jar and another), how many
 * class-path elements hold them, and how many elements ClassGraph finds in
 * all: the jars of the class path, each once.
 */
public class Scan {
  public static void main(String[] args) {
    try (ScanResult result = new ClassGraph().acceptPackages("demo.plugins").scan()) {
      System.out.println("classes: " + result.getAllClasses().stream().map(ClassInfo::getName).sorted()
          .collect(Collectors.toList()));
      System.out.println("elements holding them: " + result.getAllClasses().stream()
          .map(ClassInfo::getClasspathElementURI).distinct().count());
    }
    System.out.println("class-path elements: " + new ClassGraph().getClasspathURIs().size());
  }
}
