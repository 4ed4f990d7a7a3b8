package com.morvelan.qov.pack;

import java.util.List;
import java.util.Map;

/** Adds resources to a Windows launcher image. Stub until the port of the Windows resources arrives. */
public final class ResourceWriter {
  private ResourceWriter() {}

  public static byte[] addResources(byte[] image, String name, List<IconFile.IconImage> icon,
                                    Map<String, String> versionTexts, String manifest) {
    throw new UnsupportedOperationException("Windows resources are not ported yet");
  }
}
