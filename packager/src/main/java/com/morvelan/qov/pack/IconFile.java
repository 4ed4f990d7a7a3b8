package com.morvelan.qov.pack;

import java.util.List;

/** An icon file (.ico). Stub until the port of the Windows resources arrives. */
public final class IconFile {
  /** One image of an icon. */
  public static final class IconImage {
  }

  private IconFile() {}

  public static List<IconImage> readIconFile(String path) {
    throw new UnsupportedOperationException("icon files are not ported yet");
  }
}
