package probe;

/** A main that is not static: no entry point before Java 25 (21 with preview features). */
public class InstanceMain {
  public void main(String[] args) {
    System.out.println("must not run");
  }
}
