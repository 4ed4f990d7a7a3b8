package demo;

import org.apache.logging.log4j.LogManager;
import org.apache.logging.log4j.Logger;

/** Logs through Log4j 2 as its configuration file in this jar says: to the console and to app.log. */
public class App {
  private static final Logger LOG = LogManager.getLogger();

  public static void main(String[] args) {
    LOG.info("hello from {}", "log4j");
    LOG.debug("below the level, not written");
    LOG.warn("{} arguments", args.length);
  }
}
