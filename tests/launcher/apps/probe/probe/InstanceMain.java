package probe;

/** A main that is not static: no entry point for the launcher. */
public class InstanceMain {
  public void main(String[] args) {
    System.out.println("must not run");
  }
}
