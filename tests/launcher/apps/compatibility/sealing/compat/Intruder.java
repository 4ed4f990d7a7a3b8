package compat;

/** A class of the sealed package compat from another jar. */
public class Intruder {}
