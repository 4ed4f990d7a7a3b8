package demo.json;

import com.fasterxml.jackson.databind.ObjectMapper;
import java.time.LocalDate;
import java.util.Optional;
import java.util.TreeMap;

/** Registers the Jackson modules the class path offers and writes values only they can write. */
public class Modules {
  public static void main(String[] args) throws Exception {
    ObjectMapper mapper = new ObjectMapper().findAndRegisterModules();
    System.out.println("modules: " + mapper.getRegisteredModuleIds());
    TreeMap<String, Object> values = new TreeMap<>();
    values.put("day", LocalDate.of(2026, 12, 14));
    values.put("maybe", Optional.of(3));
    System.out.println("json: " + mapper.writeValueAsString(values));
    System.out.println("databind version: " + ObjectMapper.class.getPackage().getImplementationVersion());
  }
}
