package com.morvelan.qov.pack;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;

class ConfigurationTextTest {
  // The keys the launcher reads, from the list its reader is made of.
  private static List<String> launcherKeys() throws IOException {
    final List<String> keys = new ArrayList<>();
    for (String line : Files.readAllLines(Paths.get("..", "config", "setting_keys.txt"), StandardCharsets.UTF_8)) {
      if (!line.startsWith("#")) keys.add(line);
    }
    return keys;
  }

  @Test
  void writesEveryKeyTheLauncherReadsInItsOrder() throws IOException {
    final PackOptions options = new PackOptions();
    options.target = "linux-x86_64";
    options.mainClass = "app.Main";
    options.minJre = "1.8";
    options.minJava = "11";
    options.jvmOptions.add("-Xmx1g");
    options.properties.add("a=b");
    options.classPaths.add("lib/extra.jar");
    options.jvmDll = "rt/lib/server/libjvm.so";
    options.jreOrder = "bc";
    options.flat = true;
    options.classDataCache = true;
    final String text = ConfigurationText.configurationText(options, "splash.png", "0123abcd");
    final List<String> written = new ArrayList<>();
    for (String line : text.split("\r\n")) written.add(line.substring(0, line.indexOf(' ')));
    assertEquals(launcherKeys(), written);

    final List<String> declared = new ArrayList<>();
    for (SettingKey key : SettingKey.values()) declared.add(key.text());
    assertEquals(launcherKeys(), declared);
  }
}
