package demo.migrate;

import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.ResultSet;
import org.flywaydb.core.Flyway;
import org.flywaydb.core.api.MigrationInfo;

/** Migrates an empty database with the migrations of both jars and prints what it applied and the rows. */
public class Migrate {
  private static final String URL = "jdbc:h2:mem:migrate;DB_CLOSE_DELAY=-1";

  public static void main(String[] args) throws Exception {
    Flyway flyway = Flyway.configure().dataSource(URL, "sa", "").load();
    System.out.println("executed: " + flyway.migrate().migrationsExecuted);
    for (MigrationInfo info : flyway.info().applied()) {
      System.out.println("applied: " + info.getVersion() + " " + info.getDescription() + " " + info.getState());
    }
    try (Connection connection = DriverManager.getConnection(URL, "sa", "");
         ResultSet rows = connection.createStatement().executeQuery("SELECT text FROM greeting ORDER BY id")) {
      while (rows.next()) {
        System.out.println("row: " + rows.getString(1));
      }
    }
  }
}
