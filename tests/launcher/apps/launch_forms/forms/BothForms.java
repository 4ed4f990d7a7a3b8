package forms;

/** Two candidates: which one is called depends on the runtime's rules. */
class BothForms {
  static void main() {
    System.out.println("static main()");
  }

  void main(String[] args) {
    System.out.println("instance main(String[])");
  }
}
