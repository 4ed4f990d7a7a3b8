package com.morvelan.qov.pack;

/** A warning or an error of packaging: what it is about, and its text. */
public final class PackMessage {
  /** What a message is about; a caller decides by this, never by the text. */
  public enum Kind {
    /** A remark that does not stop packaging. */
    WARNING,
    /** A warning: no packaged jar holds the main class, which only a configured class path can give. */
    MAIN_CLASS_NOT_PACKAGED,
    /** An error in the request itself: a setting missing, unknown, or at odds with another. */
    BAD_REQUEST,
    /** An error while packaging: an input missing or unfit, or the output not written. */
    FAILED
  }

  private final Kind kind;
  final String byteText;  // as ByteText holds it

  PackMessage(Kind kind, String byteText) {
    this.kind = kind;
    this.byteText = byteText;
  }

  public Kind kind() {
    return kind;
  }

  /** The text, one line, as characters: file names in it as the file system's encoding reads them. */
  public String text() {
    return ByteText.characters(byteText);
  }

  @Override
  public String toString() {
    return kind + ": " + text();
  }
}
