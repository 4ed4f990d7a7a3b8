package com.morvelan.qov.pack;

import java.util.ArrayList;
import java.util.List;
import java.util.function.BiConsumer;
import java.util.function.Function;

/** What one run of qov-pack is asked to do, as read from its command line. */
final class PackOptions {
  enum Action { PACK, LIST, HELP, VERSION }

  Action action = Action.PACK;
  final PackRequest request = new PackRequest();  // what to pack
  String listPath = "";  // the package to list

  // One option of the command line and where its value goes: a single text
  // (field names it, as options that share it count as one), a list that
  // every occurrence extends, or a switch that takes the rule's flag value.
  private static final class OptionRule {
    final String name;
    final String field;
    final BiConsumer<PackOptions, String> text;
    final Function<PackOptions, List<String>> list;
    final BiConsumer<PackOptions, Boolean> flag;
    final boolean flagValue;

    OptionRule(String name, String field, BiConsumer<PackOptions, String> text,
               Function<PackOptions, List<String>> list, BiConsumer<PackOptions, Boolean> flag, boolean flagValue) {
      this.name = name;
      this.field = field;
      this.text = text;
      this.list = list;
      this.flag = flag;
      this.flagValue = flagValue;
    }
  }

  private static OptionRule text(String name, String field, BiConsumer<PackOptions, String> text) {
    return new OptionRule(name, field, text, null, null, false);
  }

  private static OptionRule list(String name, Function<PackOptions, List<String>> list) {
    return new OptionRule(name, null, null, list, null, false);
  }

  private static OptionRule flag(String name, BiConsumer<PackOptions, Boolean> flag, boolean value) {
    return new OptionRule(name, null, null, null, flag, value);
  }

  private static final OptionRule[] OPTION_RULES = {
      text("--main-jar", "mainJar", (o, v) -> o.request.mainJar = v),
      text("--main-class", "mainClass", (o, v) -> o.request.mainClass = v),
      list("--lib", o -> o.request.libraries),
      list("--unpack-lib", o -> o.request.unpackedLibraries),
      text("--minjre", "minJre", (o, v) -> o.request.minJre = v),
      text("--min-java", "minJava", (o, v) -> o.request.minJava = v),
      list("--option", o -> o.request.jvmOptions),
      list("--property", o -> o.request.properties),
      list("--classpath", o -> o.request.classPaths),
      text("--jvmdll", "jvmDll", (o, v) -> o.request.jvmDll = v),
      text("--runtime-dir", "runtimeDir", (o, v) -> o.request.runtimeDir = v),
      text("--bundle-runtime", "bundledRuntime", (o, v) -> o.request.bundledRuntime = v),
      text("--jre-order", "jreOrder", (o, v) -> o.request.jreOrder = v),
      text("--target", "target", (o, v) -> o.request.target = v),
      text("--launcher", "launcher", (o, v) -> o.request.launcher = v),
      text("-o", "output", (o, v) -> o.request.output = v),
      text("--output", "output", (o, v) -> o.request.output = v),
      flag("--store-jars", (o, v) -> o.request.deflateJars = v, false),
      flag("--deflate-jars", (o, v) -> o.request.deflateJars = v, true),
      flag("--no-manifest-class-path", (o, v) -> o.request.manifestClassPath = v, false),
      flag("--flat", (o, v) -> o.request.flat = v, true),
      flag("--flat-strict", (o, v) -> o.request.flatStrict = o.request.flat = v, true),
      text("--list", "listPath", (o, v) -> o.listPath = v),
      text("--icon", "icon", (o, v) -> o.request.icon = v),
      list("--version-info", o -> o.request.versionInfo),
      flag("--gui", (o, v) -> o.request.windowed = v, true),
      text("--splash", "splash", (o, v) -> o.request.splash = v),
      text("--execution-level", "executionLevel", (o, v) -> o.request.executionLevel = v),
      flag("--utf8-code-page", (o, v) -> o.request.utf8CodePage = v, true),
      flag("--class-data-cache", (o, v) -> o.request.classDataCache = v, true),
  };

  private static OptionRule findRule(String name) {
    for (OptionRule rule : OPTION_RULES) {
      if (rule.name.equals(name)) return rule;
    }
    return null;
  }

  /** Throws UsageError for unknown or incomplete options. */
  static PackOptions parseCommandLine(String[] args) {
    final PackOptions options = new PackOptions();
    final List<String> given = new ArrayList<>();  // single-valued options seen
    boolean switchGiven = false;
    for (int i = 0; i < args.length; ++i) {
      String arg = args[i];
      if (arg.equals("--help") || arg.equals("-h")) {
        options.action = Action.HELP;
        return options;
      }
      if (arg.equals("--version")) {
        options.action = Action.VERSION;
        return options;
      }
      // Both "--name value" and "--name=value".
      String value = "";
      boolean inlineValue = false;
      final int equals = arg.indexOf('=');
      if (arg.startsWith("--") && equals >= 0) {
        value = arg.substring(equals + 1);
        arg = arg.substring(0, equals);
        inlineValue = true;
      }
      final OptionRule rule = findRule(arg);
      if (rule == null) throw new UsageError("unknown option '" + args[i] + "' (see --help)");
      if (rule.flag != null) {
        if (inlineValue) throw new UsageError(arg + " takes no value");
        rule.flag.accept(options, rule.flagValue);
        switchGiven = true;
        continue;
      }
      if (!inlineValue) {
        if (i + 1 == args.length) throw new UsageError(arg + " needs a value");
        value = args[++i];
      }
      if (value.isEmpty()) throw new UsageError(arg + " needs a non-empty value");
      if (rule.list != null) {
        rule.list.apply(options).add(value);
        continue;
      }
      if (given.contains(rule.field)) throw new UsageError(arg + " is given more than once");
      given.add(rule.field);
      rule.text.accept(options, value);
    }

    if (!options.listPath.isEmpty()) {
      final PackRequest r = options.request;
      final boolean alone = given.size() == 1 && r.libraries.isEmpty() && r.unpackedLibraries.isEmpty()
          && r.jvmOptions.isEmpty() && r.properties.isEmpty() && r.classPaths.isEmpty() && !switchGiven
          && r.versionInfo.isEmpty();
      if (!alone) throw new UsageError("--list takes a package and nothing else");
      options.action = Action.LIST;
      return options;
    }
    if (args.length == 0) throw new UsageError("nothing to do (see --help)");
    return options;
  }

  /** The text of --help. */
  static String packUsage() {
    return
      "Usage:\n" +
      "  qov-pack --main-jar APP.jar [--target TARGET] -o OUTPUT [options]\n" +
      "  qov-pack --list PACKAGE\n" +
      "  qov-pack --help | --version\n" +
      "\n" +
      "Writes OUTPUT, one executable: the launcher for TARGET followed by a ZIP\n" +
      "archive of APP.jar, the launcher's Java support classes and the libraries\n" +
      "(as libs/NAME.jar), or with --flat the entries of those jars; the launch\n" +
      "configuration is the archive's comment.\n" +
      "\n" +
      "  --main-jar FILE      the application's jar\n" +
      "  --main-class NAME    the class whose main method runs, dotted\n" +
      "                       (com.example.Main); by default the Main-Class of\n" +
      "                       APP.jar's manifest\n" +
      "  --lib FILE           a library jar; repeatable, file names must differ\n" +
      "  --unpack-lib NAME    the library of file name NAME (as given to --lib) is\n" +
      "                       also unpacked once into the user's cache and the\n" +
      "                       application sees it as that file (its URLs, code\n" +
      "                       source, java.class.path), in its place in the search\n" +
      "                       order: for libraries that read their own jar as a\n" +
      "                       file. Repeatable; not with --flat\n" +
      "  --no-manifest-class-path\n" +
      "                       package only APP.jar and the --lib jars; by default\n" +
      "                       the jars that their manifests' Class-Path attributes\n" +
      "                       name are packaged too, as `java` finds them: relative\n" +
      "                       URLs against the naming jar's folder, recursively,\n" +
      "                       each jar once. A missing one is left out with a\n" +
      "                       warning; one with the file name of a --lib jar gives\n" +
      "                       way to it; two different ones of the same file name\n" +
      "                       are an error (choose one with --lib)\n" +
      "  --flat               the jars' entries at the top level of the archive\n" +
      "                       instead of the jars: the runtime's own application\n" +
      "                       class loader serves them from the executable, one\n" +
      "                       loader and one code source for all classes, and no\n" +
      "                       support classes are packaged. Of a name that several\n" +
      "                       jars hold, the jar given first (APP.jar, then the\n" +
      "                       --lib order) keeps its entry; service files, Spring's\n" +
      "                       spring.factories, handlers, schemas and imports and\n" +
      "                       Log4j 2's plugin caches are merged in that order; the\n" +
      "                       manifest is APP.jar's without Class-Path, with\n" +
      "                       Multi-Release: true when any jar is multi-release.\n" +
      "                       Signature files are left out and archives inside a\n" +
      "                       jar stay plain resources; what differs from the jars\n" +
      "                       is summed up in warnings at the end\n" +
      "  --flat-strict        --flat, and a name that several jars hold with\n" +
      "                       different content (not merged) is an error\n" +
      "  --minjre X[.Y]       the lowest java.vm.version the application accepts: the\n" +
      "                       VM's own version, which up to Java 8 is the VM build\n" +
      "                       (25.x on Java 8), not the Java version; see --min-java\n" +
      "  --min-java X         the lowest Java version the application accepts, as in\n" +
      "                       java.specification.version (8, 11, 17; 1.8 reads as 8)\n" +
      "  --option OPT         a JVM option (-Xmx256m); repeatable\n" +
      "  --property NAME=VAL  a system property; repeatable\n" +
      "  --classpath PATHS    class-path entries outside the package, ';'-separated;\n" +
      "                       repeatable\n" +
      "  --jvmdll PATH        the Java runtime library to try first\n" +
      "  --runtime-dir DIR    a runtime shipped with the executable (made by jlink),\n" +
      "                       DIR relative to the executable's folder: writes jvmdll\n" +
      "                       for its library (lib/server/libjvm.so on Linux,\n" +
      "                       bin\\server\\jvm.dll on Windows)\n" +
      "  --bundle-runtime DIR a runtime image made by jlink for TARGET, carried\n" +
      "                       inside the executable: its files are stored under\n" +
      "                       qov-runtime/ with a manifest of their SHA-256\n" +
      "                       digests, and the launcher unpacks them once into the\n" +
      "                       user's cache and runs on them. Not with --jvmdll or\n" +
      "                       --runtime-dir; --jre-order names it with the letter b\n" +
      "  --jre-order LETTERS  the order of the runtime search methods (default csie)\n" +
      "  --target TARGET      linux-x86_64, linux-aarch64, windows-x86 or\n" +
      "                       windows-x64; by default the machine's own (on\n" +
      "                       Windows, that of the runtime running this tool: 32\n" +
      "                       or 64 bits)\n" +
      "  --launcher FILE      the launcher image to put first; by default the one\n" +
      "                       for TARGET installed beside this tool, in\n" +
      "                       ../share/qov/launchers/TARGET/, or else the one built\n" +
      "                       in the same build tree: build/TARGET/launcher/; qov,\n" +
      "                       or qov.exe and qovw.exe for the Windows targets\n" +
      "  --gui                (Windows) the windowed launcher, qovw.exe: no console\n" +
      "                       window; a launch failure shows a message box\n" +
      "  --icon FILE.ico      (Windows) the icon the executable shows\n" +
      "  --version-info KEY=TEXT\n" +
      "                       (Windows) a version detail; repeatable; KEY one of\n" +
      "                       FileDescription, ProductName, CompanyName,\n" +
      "                       FileVersion, ProductVersion, LegalCopyright,\n" +
      "                       OriginalFilename; versions of up to four numbers\n" +
      "                       (1.2.3) also give the numeric versions\n" +
      "  --execution-level LEVEL\n" +
      "                       (Windows) the privileges the manifest asks for:\n" +
      "                       asInvoker (the default), highestAvailable or\n" +
      "                       requireAdministrator\n" +
      "  --utf8-code-page     (Windows) UTF-8 as the process's ANSI code page\n" +
      "                       (Windows 10 1903 and later): the side file and\n" +
      "                       configured paths are read as UTF-8, and so are file\n" +
      "                       names in the runtime (sun.jnu.encoding; before Java\n" +
      "                       18 its default charset too)\n" +
      "  --splash IMAGE       a PNG, GIF or JPEG image shown from the start until the\n" +
      "                       application's first window opens, as java -splash:\n" +
      "                       shows it; stored as com/morvelan/qov/splash.png (.gif,\n" +
      "                       .jpg). By default the image that the SplashScreen-Image\n" +
      "                       of APP.jar's manifest names\n" +
      "  --deflate-jars       deflate the jars (not with --flat). By default they are stored: a jar\n" +
      "                       is compressed already (deflating it again saves about\n" +
      "                       9 %), and a deflated jar must be inflated whole at\n" +
      "                       every start\n" +
      "  --store-jars         store the jars (the default)\n" +
      "  --class-data-cache   (needs --flat) the launcher keeps a class-data archive\n" +
      "                       of the application in the user's cache: the first run\n" +
      "                       on a runtime writes it, later runs start from it\n" +
      "                       (Java 13 and later; older ones run without it)\n" +
      "  -o, --output FILE    the executable to write; it appears only when complete\n" +
      "  --list PACKAGE       print a package's configuration, layout and entries\n" +
      "\n" +
      "A class or resource that several packaged jars hold is served by the jar\n" +
      "(in a --flat package: kept from the jar) given first: APP.jar, then the\n" +
      "--lib jars in their order, then those the manifests name, as java -cp\n" +
      "searches its class path.\n" +
      "qov-pack warns once for each pair of jars that share entries and names the\n" +
      "one that serves them.\n" +
      "\n" +
      "Options also take the form --name=value. Values may not contain line\n" +
      "breaks, and the configuration they make must fit in 2048 bytes.\n" +
      "Exit status: 0 on success, 1 when packaging fails, 2 for a bad command line.\n";
  }
}
