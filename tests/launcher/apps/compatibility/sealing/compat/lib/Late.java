package compat.lib;

/** A class whose jar seals compat.lib, which another jar has defined already. */
public class Late {}
