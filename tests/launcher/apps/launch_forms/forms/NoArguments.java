package forms;

/** main as an instance method without parameters. */
class NoArguments {
  void main() {
    System.out.println("instance main()");
  }
}
