package big;

public class Found {
  @Override
  public String toString() {
    return "found among 70,000 entries";
  }
}
