package com.morvelan.qov.pack;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.IOException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.Test;

class ConfigurationTextTest {
  @Test
  void writesEveryKeyTheLauncherReadsInItsOrder() throws IOException {
    final List<String> listed = ListFile.names("config/setting_keys.txt");
    final PackRequest request = new PackRequest().target("linux-x86_64").mainClass("app.Main").minJre("1.8")
        .minJava("11").jvmOption("-Xmx1g").property("a", "b").classPath("lib/extra.jar")
        .jvmDll("rt/lib/server/libjvm.so").jreOrder("bc").flat(true).classDataCache(true);
    final String text = ConfigurationText.configurationText(request, "splash.png", "0123abcd",
                                                               Arrays.asList("4567cdef libs/util.jar"), true);
    final List<String> written = new ArrayList<>();
    for (String line : text.split("\r\n")) written.add(line.substring(0, line.indexOf(' ')));
    assertEquals(listed, written);

    final List<String> declared = new ArrayList<>();
    for (SettingKey key : SettingKey.values()) declared.add(key.text());
    assertEquals(listed, declared);
  }
}
