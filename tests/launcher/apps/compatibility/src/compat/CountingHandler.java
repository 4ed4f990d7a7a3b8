package compat;

import java.util.logging.Handler;
import java.util.logging.LogRecord;

/** A logging handler that the logging configuration names, so the system class loader must find it. */
public class CountingHandler extends Handler {
  static volatile String seen = "nothing";

  public void publish(LogRecord record) {
    seen = record.getMessage();
  }

  public void flush() {
  }

  public void close() {
  }
}
