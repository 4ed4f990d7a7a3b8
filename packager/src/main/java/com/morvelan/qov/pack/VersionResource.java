package com.morvelan.qov.pack;

/** The version resource. Stub until the port of the Windows resources arrives. */
public final class VersionResource {
  /** The texts it can carry, in the order it carries them. */
  public static final String[] VERSION_INFO_KEYS = {
      "FileDescription", "ProductName", "CompanyName", "FileVersion", "ProductVersion", "LegalCopyright",
      "OriginalFilename"};

  private VersionResource() {}
}
