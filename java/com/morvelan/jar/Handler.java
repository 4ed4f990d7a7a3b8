package com.morvelan.jar;

import com.morvelan.qov.JarHandler;

/**
 * The name under which the runtime finds the package's handler of "jar"
 * URLs: PREFIX.jar.Handler for the prefix the launcher names in
 * java.protocol.handler.pkgs.
 */
public class Handler extends JarHandler {
  public Handler() {
    super();
    // Without a way to the runtime's own handler (the executable is not on
    // its class path), the runtime keeps its handler for every jar URL: the
    // package's own URLs carry the package's handler anyway.
    if (!reachesRuntimeHandler()) {
      throw new IllegalStateException("the runtime's jar handler is out of reach");
    }
  }
}
