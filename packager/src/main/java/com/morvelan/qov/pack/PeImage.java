package com.morvelan.qov.pack;

/** A Windows program image (PE32 or PE32+). Stub until the port of the Windows resources arrives. */
public class PeImage {
  public PeImage(byte[] data, String name) {
    throw new UnsupportedOperationException("Windows program images are not ported yet");
  }

  public int machine() {
    throw new UnsupportedOperationException();
  }

  public boolean removeSignature() {
    throw new UnsupportedOperationException();
  }

  public byte[] bytes() {
    throw new UnsupportedOperationException();
  }
}
