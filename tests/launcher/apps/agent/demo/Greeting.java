package demo;

/** The class the agent redefines: the same class file with its text replaced. */
class Greeting {
  static String text() {
    return "original";
  }
}
