package com.morvelan.qov.pack;

/** A mistake in the command line itself (exit status 2 rather than 1). */
public class UsageError extends PackError {
  public UsageError(String message) {
    super(message);
  }
}
