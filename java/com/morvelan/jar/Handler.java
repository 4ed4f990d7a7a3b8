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
  }
}
