package demo.logging;

import org.slf4j.Logger;
import org.slf4j.LoggerFactory;
import org.slf4j.MDC;

/** Logs at each level; the configuration in the jar lets DEBUG through for demo only. */
public class App {
  public static void main(String[] args) {
    Logger logger = LoggerFactory.getLogger(App.class);
    logger.info("started with {} arguments", args.length);
    logger.debug("debug is on for demo");
    logger.trace("trace stays out");
    MDC.put("user", "alice");
    logger.warn("warning with a user in the context");
    LoggerFactory.getLogger("other.Library").debug("debug stays out for other loggers");
  }
}
