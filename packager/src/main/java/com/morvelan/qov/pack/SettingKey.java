package com.morvelan.qov.pack;

import java.util.Locale;

/**
 * The keys of the launch configuration, in the order the packager writes
 * them. The launcher reads the same keys from config/setting_keys.txt; a test
 * holds this list to that one.
 */
enum SettingKey {
  MAINCLASS, MINJRE, MINJAVA, OPTION, PROPERTY, CLASSPATH, JVMDLL, BUNDLEDRUNTIME, JRE_ORDER, SPLASH, LAYOUT,
  CLASSDATACACHE, UNPACKLIB, JARORDER;

  /** The key as a configuration line begins with it. */
  String text() {
    return name().toLowerCase(Locale.ROOT);
  }
}
