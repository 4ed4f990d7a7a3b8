package demo.logging;

import org.apache.logging.log4j.LogManager;
import org.apache.logging.log4j.Logger;
import org.apache.logging.log4j.MarkerManager;

/** Logs at each level; the configuration in the jar lets DEBUG through for demo only. */
public class App {
  public static void main(String[] args) {
    Logger logger = LogManager.getLogger(App.class);
    logger.info("started with {} arguments", args.length);
    logger.debug("debug is on for demo");
    logger.trace("trace stays out");
    logger.warn(MarkerManager.getMarker("AUDIT"), "marked warning");
    LogManager.getLogger("other.Library").debug("debug stays out for other loggers");
  }
}
