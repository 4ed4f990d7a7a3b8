package demo.plugins.extra;

public class Gamma {}
