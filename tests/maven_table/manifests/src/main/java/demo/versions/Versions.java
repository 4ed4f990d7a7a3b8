package demo.versions;

import org.apache.commons.lang3.StringUtils;
import org.apache.commons.text.StringSubstitutor;

/** The packages of the application and of two libraries, as each jar's manifest describes them. */
public class Versions {
  public static void main(String[] args) {
    for (Class<?> type : new Class<?>[] {Versions.class, StringUtils.class, StringSubstitutor.class}) {
      Package p = type.getPackage();
      System.out.println(p.getName() + ": " + p.getImplementationTitle() + " " + p.getImplementationVersion() + " / "
          + p.getSpecificationTitle() + " " + p.getSpecificationVersion() + " sealed " + p.isSealed());
    }
  }
}
