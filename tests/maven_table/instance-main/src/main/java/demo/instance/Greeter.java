package demo.instance;

/** No static main: java makes an instance with the constructor and calls main on it. */
class Greeter {
  private final String greeting;

  Greeter() {
    greeting = "made by the constructor";
  }

  void main() {
    IO.println("instance main, greeting " + greeting);
  }
}
