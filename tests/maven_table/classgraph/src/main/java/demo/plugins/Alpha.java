package demo.plugins;

public class Alpha {}
