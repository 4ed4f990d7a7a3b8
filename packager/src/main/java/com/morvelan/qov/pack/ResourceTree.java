package com.morvelan.qov.pack;

/** The resources of a program image. Stub until the port of the Windows resources arrives. */
public final class ResourceTree {
}
