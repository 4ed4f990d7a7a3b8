/*
 * Turns qov-pack's argument vector into a CPackOptions by looking each option up in a table of
 * rules, then checks the options against each other. Each rule sends its value through a pointer
 * to member to one of three kinds of field: a string set once, a vector appended to, or a bool
 * switch set to a fixed value. parseCommandLine stops at the first --help or --version. Otherwise
 * it returns a List action for a lone --list, or it runs the cross-option checks, ending with
 * versionTexts, whose parsing rejects bad --version-info items early. Every refusal is a
 * CUsageError.
 */
#include "tools/pack_options.h"

#include <algorithm>
#include <cstring>

#include "tools/application_manifest.h"
#include "tools/pack_error.h"
#include "tools/version_resource.h"

namespace qov {

// parseCommandLine matches --target against these names exactly and case-sensitively; its
// unknown-target message writes the same names out by hand.
const char* const kPackTargets[3] = {"linux-x86_64", "windows-x86", "windows-x64"};

namespace {

// One option of the command line and where its value goes: a single text,
// a list that every occurrence extends, or a switch that sets flag to
// flagValue.
struct OptionRule {
  // Compared with the whole argument, or for the --name=value form with the part before '='.
  const char* name;
  // In every row exactly one of text, list and flag is set. parseCommandLine tests flag first,
  // then list, and otherwise uses text.
  std::string CPackOptions::*text;
  std::vector<std::string> CPackOptions::*list;
  bool CPackOptions::*flag;
  // Read for switches only; the text and list rows leave it false.
  bool flagValue = false;
};

// Two rows may share a member. Both -o and --output set output, so "-o a --output b" is refused as
// a repeat. Both --store-jars and --deflate-jars write deflateJars, so the later of the two wins.
const OptionRule kOptionRules[] = {
    {"--main-jar", &CPackOptions::mainJar, nullptr, nullptr},
    {"--main-class", &CPackOptions::mainClass, nullptr, nullptr},
    {"--lib", nullptr, &CPackOptions::libraries, nullptr},
    {"--minjre", &CPackOptions::minJre, nullptr, nullptr},
    {"--min-java", &CPackOptions::minJava, nullptr, nullptr},
    {"--option", nullptr, &CPackOptions::jvmOptions, nullptr},
    {"--property", nullptr, &CPackOptions::properties, nullptr},
    {"--classpath", nullptr, &CPackOptions::classPaths, nullptr},
    {"--jvmdll", &CPackOptions::jvmDll, nullptr, nullptr},
    {"--runtime-dir", &CPackOptions::runtimeDir, nullptr, nullptr},
    {"--bundle-runtime", &CPackOptions::bundledRuntime, nullptr, nullptr},
    {"--jre-order", &CPackOptions::jreOrder, nullptr, nullptr},
    {"--target", &CPackOptions::target, nullptr, nullptr},
    {"--launcher", &CPackOptions::launcher, nullptr, nullptr},
    {"-o", &CPackOptions::output, nullptr, nullptr},
    {"--output", &CPackOptions::output, nullptr, nullptr},
    {"--store-jars", nullptr, nullptr, &CPackOptions::deflateJars, false},
    {"--deflate-jars", nullptr, nullptr, &CPackOptions::deflateJars, true},
    {"--no-manifest-class-path", nullptr, nullptr, &CPackOptions::manifestClassPath, false},
    {"--flat", nullptr, nullptr, &CPackOptions::flat, true},
    {"--list", &CPackOptions::listPath, nullptr, nullptr},
    {"--icon", &CPackOptions::icon, nullptr, nullptr},
    {"--version-info", nullptr, &CPackOptions::versionInfo, nullptr},
    {"--gui", nullptr, nullptr, &CPackOptions::windowed, true},
    {"--splash", &CPackOptions::splash, nullptr, nullptr},
    {"--execution-level", &CPackOptions::executionLevel, nullptr, nullptr},
    {"--utf8-code-page", nullptr, nullptr, &CPackOptions::utf8CodePage, true},
    {"--class-data-cache", nullptr, nullptr, &CPackOptions::classDataCache, true},
};

// A single-valued option's value and its name, for checks across options.
struct GivenValue {
  // A reference to a member of the CPackOptions being checked, so these entries are valid only
  // while that object lives. An empty value means the option was not given, because
  // parseCommandLine refuses empty values.
  const std::string& value;
  const char* option;
};

// A linear search of the table by exact name. It returns null for an unknown name, which the
// caller turns into a CUsageError.
const OptionRule* findRule(const std::string& name) {
  for (const OptionRule& rule : kOptionRules) {
    if (name == rule.name) return &rule;
  }
  return nullptr;
}

}  // namespace

// argv[0] is skipped and the options are read strictly left to right, so an earlier error wins
// over a later --help. For example, "--bogus --help" throws, while "--help --bogus" returns the
// Help action without reading further.
CPackOptions parseCommandLine(int argc, const char* const* argv) {
  CPackOptions options;
  // Pointers to the single-valued members already set; finding one again means a repeat. Its size
  // also counts the text options given, which the --list check relies on.
  std::vector<std::string CPackOptions::*> given;  // single-valued options seen
  // Set by any switch, even one that only restates a default such as --store-jars, so that --list
  // can refuse it.
  bool switchGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.action = CPackOptions::Action::Help;
      return options;
    }
    if (arg == "--version") {
      options.action = CPackOptions::Action::Version;
      return options;
    }
    // Both "--name value" and "--name=value".
    std::string value;
    bool inlineValue = false;
    const size_t equals = arg.find('=');
    // Only arguments that begin with "--" are split, at their first '='. So "--property=a=b" gives
    // the name --property and the value "a=b", while "-o=x" stays whole and is refused as unknown.
    if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
      inlineValue = true;
    }
    const OptionRule* rule = findRule(arg);
    // The message quotes the argument as typed, since arg may have lost its "=value" part.
    if (!rule) throw CUsageError("unknown option '" + std::string(argv[i]) + "' (see --help)");
    if (rule->flag) {
      // "--gui=yes" is refused rather than read as the switch.
      if (inlineValue) throw CUsageError(arg + " takes no value");
      options.*rule->flag = rule->flagValue;
      switchGiven = true;
      continue;
    }
    if (!inlineValue) {
      if (i + 1 == argc) throw CUsageError(arg + " needs a value");
      // The next argument is taken as the value whatever it looks like, so "--main-jar --gui" sets
      // mainJar to "--gui".
      value = argv[++i];
    }
    // This also refuses "--name=". It lets the checks below treat an empty member as an option not
    // given.
    if (value.empty()) throw CUsageError(arg + " needs a non-empty value");
    if (rule->list) {
      (options.*rule->list).push_back(value);
      continue;
    }
    // Repeats are found by member, not by the name typed, which is how -o and --output count as
    // one option.
    if (std::find(given.begin(), given.end(), rule->text) != given.end()) {
      throw CUsageError(arg + " is given more than once");
    }
    given.push_back(rule->text);
    options.*rule->text = value;
  }

  // --list is itself a text option, so given holds only it when it stands alone. Any list, switch
  // or other text option makes the run a usage error. This is checked before the required options,
  // which a List run does not need.
  if (!options.listPath.empty()) {
    const bool alone = given.size() == 1 && options.libraries.empty() && options.jvmOptions.empty() &&
                       options.properties.empty() && options.classPaths.empty() && !switchGiven &&
                       options.versionInfo.empty() && options.icon.empty();
    if (!alone) throw CUsageError("--list takes a package and nothing else");
    options.action = CPackOptions::Action::List;
    return options;
  }
  // Reached only with no arguments at all, so a bare run reports that there is nothing to do
  // rather than a missing --main-jar.
  if (argc == 1) throw CUsageError("nothing to do (see --help)");
  // Checked in this order, so with all three missing the message names --main-jar.
  const GivenValue required[] = {{options.mainJar, "--main-jar"}, {options.target, "--target"}, {options.output, "-o"}};
  for (const auto& r : required) {
    if (r.value.empty()) throw CUsageError(std::string(r.option) + " is required");
  }
  if (std::none_of(std::begin(kPackTargets), std::end(kPackTargets),
                   [&](const char* t) { return options.target == t; })) {
    throw CUsageError("unknown target '" + options.target + "' (linux-x86_64, windows-x86 or windows-x64)");
  }
  if (options.flat && options.deflateJars) {
    throw CUsageError("--deflate-jars deflates the packaged jars; a --flat package holds their entries instead");
  }
  const GivenValue runtimes[] = {{options.jvmDll, "--jvmdll"},
                                 {options.runtimeDir, "--runtime-dir"},
                                 {options.bundledRuntime, "--bundle-runtime"}};
  std::vector<const char*> runtimesGiven;
  for (const auto& r : runtimes) {
    if (!r.value.empty()) runtimesGiven.push_back(r.option);
  }
  // The message names the first two given, in this table's order; with all three given,
  // --bundle-runtime goes unmentioned.
  if (runtimesGiven.size() > 1) {
    throw CUsageError(std::string(runtimesGiven[0]) + " and " + runtimesGiven[1] +
                      " both name the runtime library; give one");
  }
  // A Windows target is one whose name begins with "windows": windows-x86 or windows-x64.
  const bool windowsOnly = !options.icon.empty() || !options.versionInfo.empty() || options.windowed ||
                           !options.executionLevel.empty() || options.utf8CodePage;
  if (windowsOnly && options.target.rfind("windows", 0) != 0) {
    throw CUsageError(
        "--icon, --version-info, --gui, --execution-level and --utf8-code-page apply to the Windows targets only");
  }
  // The runtime archives only the classes of its own application class
  // loader, which serves a package's classes in the flat layout alone.
  if (options.classDataCache && !options.flat) {
    throw CUsageError("--class-data-cache needs --flat: only the runtime's own class loader's classes are archived");
  }
  // The level must match an entry of kExecutionLevels exactly, case included. An empty level means
  // the default and is not looked up.
  const auto isLevel = [&](const char* level) { return options.executionLevel == level; };
  if (!options.executionLevel.empty() &&
      std::none_of(std::begin(kExecutionLevels), std::end(kExecutionLevels), isLevel)) {
    throw CUsageError("unknown --execution-level '" + options.executionLevel +
                      "' (asInvoker, highestAvailable or requireAdministrator)");
  }
  // Called only for its checks and its pairs are dropped, so bad --version-info items fail while
  // the command line is read.
  versionTexts(options);  // refuses unknown and repeated keys now
  return options;
}

// Parses each KEY=TEXT item in the order given and keeps that order in the result. Throws
// CUsageError for a malformed item, an unknown key, or a key given twice.
std::vector<std::pair<std::string, std::string>> versionTexts(const CPackOptions& options) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const std::string& item : options.versionInfo) {
    // The first '=' divides key from text: "FileVersion=1.2=3" gives the key FileVersion and the
    // text "1.2=3".
    const size_t equals = item.find('=');
    const std::string key = item.substr(0, equals);
    // Refuses both "ProductName" with no '=' and "ProductName=" with an empty text.
    if (equals == std::string::npos || equals + 1 == item.size()) {
      throw CUsageError("--version-info needs KEY=VALUE, not '" + item + "'");
    }
    const auto isKey = [&](const char* k) { return key == k; };
    if (std::none_of(std::begin(kVersionInfoKeys), std::end(kVersionInfoKeys), isKey)) {
      std::string known;
      // The message lists the known keys in the order of kVersionInfoKeys, separated by ", ".
      for (const char* k : kVersionInfoKeys) known += std::string(known.empty() ? "" : ", ") + k;
      throw CUsageError("unknown --version-info key '" + key + "' (" + known + ")");
    }
    // Keys are compared case-sensitively, as in the lookup above.
    for (const auto& given : texts) {
      if (given.first == key) throw CUsageError("--version-info " + key + " is given more than once");
    }
    texts.emplace_back(key, item.substr(equals + 1));
  }
  return texts;
}

// The text is a string literal, so the pointer stays valid for the whole run and is never freed.
const char* packUsage() {
  return R"(Usage:
  qov-pack --main-jar APP.jar --target TARGET -o OUTPUT [options]
  qov-pack --list PACKAGE
  qov-pack --help | --version

Writes OUTPUT, one executable: the launcher for TARGET followed by a ZIP
archive of APP.jar, the launcher's Java support classes and the libraries
(as libs/NAME.jar), or with --flat the entries of those jars; the launch
configuration is the archive's comment.

  --main-jar FILE      the application's jar
  --main-class NAME    the class whose main method runs, dotted
                       (com.example.Main); by default the Main-Class of
                       APP.jar's manifest
  --lib FILE           a library jar; repeatable, file names must differ
  --no-manifest-class-path
                       package only APP.jar and the --lib jars; by default
                       the jars that their manifests' Class-Path attributes
                       name are packaged too, as `java` finds them: relative
                       URLs against the naming jar's folder, recursively,
                       each jar once. A missing one is left out with a
                       warning; one with the file name of a --lib jar gives
                       way to it; two different ones of the same file name
                       are an error (choose one with --lib)
  --flat               the jars' entries at the top level of the archive
                       instead of the jars: the runtime's own application
                       class loader serves them from the executable, one
                       loader and one code source for all classes, and no
                       support classes are packaged. Of a name that several
                       jars hold, the jar first in the search order (below)
                       keeps its entry; service files are merged; the
                       manifest is APP.jar's without Class-Path, with
                       Multi-Release: true when any jar is multi-release.
                       Signature files are left out and archives inside a
                       jar stay plain resources, each with a warning
  --minjre X[.Y]       the lowest java.vm.version the application accepts: the
                       VM's own version, which up to Java 8 is the VM build
                       (25.x on Java 8), not the Java version; see --min-java
  --min-java X         the lowest Java version the application accepts, as in
                       java.specification.version (8, 11, 17; 1.8 reads as 8)
  --option OPT         a JVM option (-Xmx256m); repeatable
  --property NAME=VAL  a system property; repeatable
  --classpath PATHS    class-path entries outside the package, ';'-separated;
                       repeatable
  --jvmdll PATH        the Java runtime library to try first
  --runtime-dir DIR    a runtime shipped with the executable (made by jlink),
                       DIR relative to the executable's folder: writes jvmdll
                       for its library (lib/server/libjvm.so on Linux,
                       bin\server\jvm.dll on Windows)
  --bundle-runtime DIR a runtime image made by jlink for TARGET, carried
                       inside the executable: its files are stored under
                       qov-runtime/ with a manifest of their SHA-256
                       digests, and the launcher unpacks them once into the
                       user's cache and runs on them. Not with --jvmdll or
                       --runtime-dir; --jre-order names it with the letter b
  --jre-order LETTERS  the order of the runtime search methods (default csie)
  --target TARGET      linux-x86_64, windows-x86 or windows-x64
  --launcher FILE      the launcher image to put first; by default the one
                       for TARGET installed beside this tool, in
                       ../share/qov/launchers/TARGET/, or else the one built
                       in the same build tree: build/TARGET/launcher/; qov,
                       or qov.exe and qovw.exe for the Windows targets
  --gui                (Windows) the windowed launcher, qovw.exe: no console
                       window; a launch failure shows a message box
  --icon FILE.ico      (Windows) the icon the executable shows
  --version-info KEY=TEXT
                       (Windows) a version detail; repeatable; KEY one of
                       FileDescription, ProductName, CompanyName,
                       FileVersion, ProductVersion, LegalCopyright,
                       OriginalFilename; versions of up to four numbers
                       (1.2.3) also give the numeric versions
  --execution-level LEVEL
                       (Windows) the privileges the manifest asks for:
                       asInvoker (the default), highestAvailable or
                       requireAdministrator
  --utf8-code-page     (Windows) UTF-8 as the process's ANSI code page
                       (Windows 10 1903 and later): the side file and
                       configured paths are read as UTF-8, and so are file
                       names in the runtime (sun.jnu.encoding; before Java
                       18 its default charset too)
  --splash IMAGE       a PNG, GIF or JPEG image shown from the start until the
                       application's first window opens, as java -splash:
                       shows it; stored as com/morvelan/qov/splash.png (.gif,
                       .jpg). By default the image that the SplashScreen-Image
                       of APP.jar's manifest names
  --deflate-jars       deflate the jars (not with --flat). By default they are stored: a jar
                       is compressed already (deflating it again saves about
                       9 %), and a deflated jar must be inflated whole at
                       every start
  --store-jars         store the jars (the default)
  --class-data-cache   (needs --flat) the launcher keeps a class-data archive
                       of the application in the user's cache: the first run
                       on a runtime writes it, later runs start from it
                       (Java 13 and later; older ones run without it)
  -o, --output FILE    the executable to write; it appears only when complete
  --list PACKAGE       print a package's configuration, layout and entries

A class or resource that several packaged jars hold is served by the jar
(in a --flat package: kept from the jar) that comes first in the
launcher's search order: the shorter entry name first (app.jar before
libs/a.jar), names of equal length in byte order.
qov-pack warns once for each pair of jars that share entries and names the
one that serves them.

Options also take the form --name=value. Values may not contain line
breaks, and the configuration they make must fit in 2048 bytes.
Exit status: 0 on success, 1 when packaging fails, 2 for a bad command line.
)";
}

}  // namespace qov
