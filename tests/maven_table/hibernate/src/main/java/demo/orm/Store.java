package demo.orm;

import demo.model.Greeting;
import jakarta.persistence.EntityManager;
import jakarta.persistence.EntityManagerFactory;
import jakarta.persistence.Persistence;
import jakarta.persistence.metamodel.Type;
import java.util.stream.Collectors;

/** Stores two entities of a class the persistence unit found by scanning and reads them back. */
public class Store {
  public static void main(String[] args) {
    try (EntityManagerFactory factory = Persistence.createEntityManagerFactory("table")) {
      System.out.println("entities: " + factory.getMetamodel().getEntities().stream()
          .map(Type::getJavaType).map(Class::getName).sorted().collect(Collectors.toList()));
      EntityManager manager = factory.createEntityManager();
      manager.getTransaction().begin();
      manager.persist(new Greeting("world"));
      manager.persist(new Greeting("hello"));
      manager.getTransaction().commit();
      System.out.println("texts: " + manager.createQuery("select g.text from Greeting g order by g.text", String.class)
          .getResultList());
      manager.close();
    }
  }
}
