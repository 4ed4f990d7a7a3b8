package com.morvelan.qov.pack;

import java.util.Collections;
import java.util.List;

/** What came of a request: its warnings in the order they arose and, when nothing was written, the error. */
public final class PackResult {
  private final List<PackMessage> warnings;
  private final PackMessage error;

  PackResult(List<PackMessage> warnings, PackMessage error) {
    this.warnings = Collections.unmodifiableList(warnings);
    this.error = error;
  }

  public List<PackMessage> warnings() {
    return warnings;
  }

  /** Why no package was written, or null when it was. */
  public PackMessage error() {
    return error;
  }

  /** Whether the package was written. */
  public boolean written() {
    return error == null;
  }
}
