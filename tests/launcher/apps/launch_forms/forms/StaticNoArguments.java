package forms;

/** main as a static method without parameters. */
class StaticNoArguments {
  static void main() {
    System.out.println("static main()");
  }
}
