package forms;

/** An instance main in a class that java cannot make an object of. */
class PrivateConstructor {
  private PrivateConstructor() {
  }

  void main() {
    System.out.println("made anyway");
  }
}
