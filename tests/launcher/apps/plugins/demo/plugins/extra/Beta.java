package demo.plugins.extra;

import demo.plugins.Plugin;

public class Beta implements Plugin {
}
