package demo.sqlite;

import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.ResultSet;
import java.sql.Statement;

/** Creates a table in table.db in the working directory, inserts two rows and reads them back. */
public class Rows {
  public static void main(String[] args) throws Exception {
    try (Connection connection = DriverManager.getConnection("jdbc:sqlite:table.db");
         Statement statement = connection.createStatement()) {
      statement.executeUpdate("CREATE TABLE greeting (id INTEGER PRIMARY KEY, text TEXT)");
      statement.executeUpdate("INSERT INTO greeting (text) VALUES ('hello'), ('from sqlite')");
      try (ResultSet rows = statement.executeQuery("SELECT id, text FROM greeting ORDER BY id")) {
        while (rows.next()) {
          System.out.println("row: " + rows.getInt(1) + " " + rows.getString(2));
        }
      }
      System.out.println("driver: " + connection.getMetaData().getDriverName());
    }
  }
}
