package app;

/** The service that a library jar provides through META-INF/services. */
public interface Plugin {
  String name();
}
