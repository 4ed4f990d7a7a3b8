package com.morvelan.nested;

import com.morvelan.qov.NestedHandler;

/**
 * The name under which the runtime finds the package's handler of "nested"
 * URLs: PREFIX.nested.Handler for the prefix the launcher names in
 * java.protocol.handler.pkgs.
 */
public class Handler extends NestedHandler {
  public Handler() {
    super();
  }
}
