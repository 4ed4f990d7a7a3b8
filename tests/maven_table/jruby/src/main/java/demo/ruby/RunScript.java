package demo.ruby;

import java.util.Map;
import org.jruby.embed.ScriptingContainer;

/**
 * Runs the Ruby script args[0] names: one that requires plain Ruby files of
 * the standard library, or one whose library comes with jars of its own
 * inside JRuby's jar, which JRuby loads itself.
 */
public class RunScript {
  private static final Map<String, String> SCRIPTS = Map.of(
      "stdlib", String.join("\n",
          "require 'set'",
          "require 'ostruct'",
          "point = OpenStruct.new(x: 3, y: 4)",
          "puts \"distance: #{Math.hypot(point.x, point.y)}\"",
          "puts \"set: #{Set.new([3, 1, 2, 3]).sort.inspect}\""),
      "openssl", String.join("\n",
          "require 'openssl'",
          "puts \"sha256: #{OpenSSL::Digest::SHA256.hexdigest('qov')}\""));

  public static void main(String[] args) {
    ScriptingContainer ruby = new ScriptingContainer();
    ruby.runScriptlet(SCRIPTS.get(args[0]));
    ruby.terminate();
  }
}
