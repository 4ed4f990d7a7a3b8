package forms;

/** The classic main, but not public. */
class PackageStatic {
  static void main(String[] args) {
    System.out.println("package-private static main(String[])");
  }
}
