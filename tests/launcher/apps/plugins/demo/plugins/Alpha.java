package demo.plugins;

public class Alpha implements Plugin {
}
