package demo.plugins;

public class Beta {}
