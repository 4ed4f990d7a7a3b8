package com.morvelan.qov.pack;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.function.Function;
import java.util.zip.ZipEntry;
import java.util.zip.ZipOutputStream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** The packager as a build tool calls it: each outcome comes back as a kind, with nothing thrown. */
class PackagerTest {
  @TempDir Path folder;

  private Path jar(String name, String entry, String content) throws IOException {
    final Path path = folder.resolve(name);
    try (ZipOutputStream zip = new ZipOutputStream(Files.newOutputStream(path))) {
      zip.putNextEntry(new ZipEntry(entry));
      zip.write(content.getBytes(StandardCharsets.US_ASCII));
    }
    return path;
  }

  private static final class Case {
    final String name;
    final Function<PackRequest, PackRequest> request;
    final String kinds;  // of the warnings, then of the error when there is one
    final String text;   // that the last message holds

    Case(String name, Function<PackRequest, PackRequest> request, String kinds, String text) {
      this.name = name;
      this.request = request;
      this.kinds = kinds;
      this.text = text;
    }
  }

  @Test
  void reportsEachOutcomeByItsKindAndWritesOnlyWhenThereIsNoError() throws IOException {
    final Path launcher = folder.resolve("launcher");
    try (OutputStream out = Files.newOutputStream(launcher)) {
      out.write("an image".getBytes(StandardCharsets.US_ASCII));
    }
    final Path app = jar("app.jar", "app/Main.class", "main");
    final Path other = jar("other.jar", "app/Main.class", "another main");
    final Path missing = folder.resolve("missing.jar");
    final Case[] cases = {
        new Case("packaged", r -> r, "", null),
        new Case("main class in no jar", r -> r.mainClass("app.Elsewhere"), "MAIN_CLASS_NOT_PACKAGED",
                 "holds app/Elsewhere.class"),
        new Case("no output", r -> r.output(null), "BAD_REQUEST", "-o is required"),
        new Case("two runtimes", r -> r.jvmDll("a/libjvm.so").runtimeDir("rt"), "BAD_REQUEST",
                 "--jvmdll and --runtime-dir both name the runtime library"),
        new Case("main jar missing", r -> r.mainJar(missing), "FAILED", "missing.jar"),
        // The remark comes before the error that it explains.
        new Case("strict and differing", r -> r.library(other).flatStrict(true), "WARNING FAILED", "--flat-strict"),
    };
    for (Case c : cases) {
      final Path output = folder.resolve(c.name);
      final PackRequest request = new PackRequest().target("linux-x86_64").launcher(launcher).mainJar(app)
          .mainClass("app.Main").flat(true).output(output);
      final PackResult result = Packager.pack(c.request.apply(request));
      final List<PackMessage> messages = new ArrayList<>(result.warnings());
      if (result.error() != null) messages.add(result.error());
      final List<String> kinds = new ArrayList<>();
      for (PackMessage message : messages) kinds.add(message.kind().name());
      assertEquals(c.kinds, String.join(" ", kinds), c.name + ": " + messages);
      if (c.text != null) {
        final String text = messages.get(messages.size() - 1).text();
        assertTrue(text.contains(c.text), c.name + ": " + text);
      }
      assertEquals(result.written(), Files.exists(output), c.name);
    }
  }
}
