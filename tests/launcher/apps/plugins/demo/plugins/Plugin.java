package demo.plugins;

/** What the scanners look for. */
public interface Plugin {
}
