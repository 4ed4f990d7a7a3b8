package com.morvelan.qov.pack;

/** The application manifest of a Windows program. Stub until the port of the Windows resources arrives. */
public final class ApplicationManifest {
  /** The execution levels a program can ask for, the default first. */
  public static final String[] EXECUTION_LEVELS = {"asInvoker", "highestAvailable", "requireAdministrator"};

  private ApplicationManifest() {}

  public static String applicationManifest(String executionLevel, boolean commonControls, boolean utf8CodePage) {
    throw new UnsupportedOperationException("application manifests are not ported yet");
  }
}
