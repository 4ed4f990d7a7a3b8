package forms;

/** main as an instance method with the arguments. */
class InstanceMain {
  void main(String[] args) {
    System.out.println("instance main(String[]): " + String.join(" ", args));
  }
}
