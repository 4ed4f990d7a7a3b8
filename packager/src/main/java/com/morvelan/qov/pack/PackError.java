package com.morvelan.qov.pack;

/** The one way the packager reports a failure: a message that fits on one line. */
public class PackError extends RuntimeException {
  public PackError(String message) {
    super(message);
  }
}
