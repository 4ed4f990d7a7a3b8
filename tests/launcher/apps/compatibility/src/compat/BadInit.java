package compat;

public class BadInit {
  static final int VALUE = fail();

  static int fail() {
    throw new IllegalStateException("static initialiser fails");
  }

  public static void main(String[] args) {
    System.out.println("never");
  }
}
