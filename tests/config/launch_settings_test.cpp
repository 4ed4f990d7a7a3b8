/*
 * Checks readLaunchSettings, mostly through settingsOf, which turns an embedded configuration text
 * and an optional side text into a CLaunchSettings. Each table row pairs an input with the field
 * or switch it should produce. Row by row, the rows pin down three things: precedence (side file
 * first, embedded-only keys, first line wins), parsing details (prefix matching, blanks, zero
 * bytes, size limits) and path resolution. Several tests move the working directory with
 * ScopedWorkingDirectory because the start directory is captured from it when the settings are
 * read.
 */
#include "config/launch_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/path.h"
#include "platform/process.h"
#include "setting_keys.h"
#include "tests/config/settings_of.h"
#include "tests/support/environment.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/working_directory.h"

namespace qov {
namespace {

using test::settingsOf;

// A line sets the key its text begins with: were one key to begin another,
// a line of the longer would also set the shorter.
TEST(LaunchSettings, NoKeyBeginsAnother) {
  // Every ordered pair of distinct names is checked, so a prefix is caught whichever of the two is
  // listed first. The row where "minjres 1.4" sets minjre to "s 1.4" shows what such a clash would
  // cause.
  for (const std::string_view key : setting::kNames) {
    for (const std::string_view other : setting::kNames) {
      if (key != other) {
        EXPECT_NE(other.substr(0, key.size()), key) << other << " begins with " << key;
      }
    }
  }
}

TEST(LaunchSettings, SideFileComesFirstExceptForEmbeddedOnlyKeys) {
  struct Case {
    const char* what;
    std::optional<std::string> side;
    std::string embedded;
    // Points at the CLaunchSettings member the row checks and is applied with .* below, so one
    // table covers many string fields.
    std::string CLaunchSettings::*field;
    std::string expected;
  };
  // The explicit length 22 keeps the bytes after the zero: "minjava 9" (9), the zero (1), "minjre
  // 1.5" (10) and CR LF (2). Only the minjava line comes before the zero.
  const std::string zeroInSide("minjava 9\0minjre 1.5\r\n", 22);
  const std::string utf16Side("\xFF\xFEm\0i\0n\0j\0r\0e\0 \0\x39\0\x39\0", 20);
  // 12 is the length of "minjre 1.4" plus CR LF, so the longest row is exactly
  // kMaxEmbeddedConfigurationSize bytes and one more x goes over it.
  const std::string longest(kMaxEmbeddedConfigurationSize - 12, 'x');  // with the line before it, the limit
  const auto jre = &CLaunchSettings::minimumJre;
  // Side values win over embedded ones except for embedded-only keys such as mainclass. Within one
  // text the first matching line wins and key case is ignored. Blanks, but not tabs, before and
  // after the key are dropped, while trailing ones stay. An embedded text over the limit counts as
  // empty, and a zero byte ends either text.
  const Case cases[] = {
      {"side file overrides", "minjre 1.5\r\n", "minjre 1.4\r\n", jre, "1.5"},
      {"mainclass only from the embedded text", "mainclass side.Main\r\n", "mainclass app.Main",
       &CLaunchSettings::mainClass, "app.Main"},
      {"an empty side value overrides", "jre_order\r\n", "jre_order cs", &CLaunchSettings::runtimeOrder, ""},
      {"first line wins", std::nullopt, "minjre 1.4\r\nminjre 1.6", jre, "1.4"},
      {"key case ignored", std::nullopt, "MainClass app.Main", &CLaunchSettings::mainClass, "app.Main"},
      {"blanks around the key go, trailing ones stay", std::nullopt, "   minjre   1.4  ", jre, "1.4  "},
      {"a tab after the key stays", std::nullopt, "minjre\t1.4", jre, "\t1.4"},
      {"a tab before the key is no blank", std::nullopt, "\tminjre 1.4", jre, ""},
      {"a longer word sets its prefix", std::nullopt, "minjres 1.4", jre, "s 1.4"},
      {"no matching line", "minjre 1.5", "minjre 1.4", &CLaunchSettings::minimumJava, ""},
      {"a zero byte ends the side text", zeroInSide, "minjre 1.4\r\nminjava 11", jre, "1.4"},
      {"the side text before a zero counts", zeroInSide, "minjava 11", &CLaunchSettings::minimumJava, "9"},
      {"a zero byte ends the embedded text", std::nullopt, std::string("splash a.png\0minjre 1.4", 23), jre, ""},
      {"a UTF-16 side file leaves the embedded settings", utf16Side, "minjre 1.4", jre, "1.4"},
      {"a byte-order mark spoils the first line", "\xEF\xBB\xBFminjre 1.5\r\n", "minjre 1.4", jre, "1.4"},
      {"a last side line without break", "minjre 1.5", "minjre 1.4", jre, "1.5"},
      {"the embedded text starts a line", "minjre 1.5", "mainclass app.Main", &CLaunchSettings::mainClass,
       "app.Main"},
      {"no configuration at all", std::nullopt, "", &CLaunchSettings::mainClass, ""},
      {"the longest embedded text", std::nullopt, "minjre 1.4\r\n" + longest, jre, "1.4"},
      {"a longer one counts as none", std::nullopt, "minjre 1.4\r\n" + longest + "x", jre, ""},
      {"the rest as written", "splash b.png\r\nbundledruntime 5e\r\n", "splash a.png\r\nbundledruntime 4d",
       &CLaunchSettings::bundledRuntimeDigest, "5e"},
  };
  for (const Case& c : cases) {
    test::ScratchDirectory dir;
    // A fresh directory per row keeps a side file written for one row out of the next.
    EXPECT_EQ(settingsOf(dir, c.embedded, c.side).*c.field, c.expected) << c.what;
  }
}

TEST(LaunchSettings, SwitchesTakeOneValue) {
  struct Case {
    const char* what;
    std::optional<std::string> side;
    std::string embedded;
    bool flat;
    bool classDataCache;
  };
  // layout is embedded-only and means flat only for the exact value flat. classdatacache can be
  // switched by the side file but is on only for lowercase on.
  const Case cases[] = {
      {"written by qov-pack --flat", std::nullopt, "mainclass app.Main\r\nlayout flat\r\n", true, false},
      {"no layout line: jars nested", std::nullopt, "mainclass app.Main\r\n", false, false},
      {"another layout", std::nullopt, "layout nested\r\n", false, false},
      {"a side file cannot make a package flat", "layout flat\r\n", "mainclass app.Main\r\n", false, false},
      {"nor make a flat one nested", "layout nested\r\n", "layout flat\r\n", true, false},
      {"the cache on", std::nullopt, "classdatacache on", false, true},
      {"switched off by the side file", "classdatacache off", "classdatacache on", false, false},
      {"only \"on\" is on", std::nullopt, "classdatacache ON", false, false},
  };
  for (const Case& c : cases) {
    test::ScratchDirectory dir;
    const CLaunchSettings settings = settingsOf(dir, c.embedded, c.side);
    EXPECT_EQ(settings.flat, c.flat) << c.what;
    EXPECT_EQ(settings.classDataCache, c.classDataCache) << c.what;
  }
}

TEST(LaunchSettings, TheJarsOrderComesFromTheEmbeddedTextOnly) {
  struct Case {
    const char* what;
    std::optional<std::string> side;
    std::string embedded;
    bool givenOrder;
  };
  // jarorder is embedded-only, and only the value given turns the given order on; anything else
  // leaves the jars ordered by name.
  const Case cases[] = {
      {"written by qov-pack", std::nullopt, "mainclass app.Main\r\njarorder given\r\n", true},
      {"none: by name", std::nullopt, "mainclass app.Main\r\n", false},
      {"another value", std::nullopt, "jarorder names", false},
      {"a side file cannot change what the archive holds", "jarorder given", "mainclass app.Main", false},
  };
  for (const Case& c : cases) {
    test::ScratchDirectory dir;
    EXPECT_EQ(settingsOf(dir, c.embedded, c.side).jarsInGivenOrder, c.givenOrder) << c.what;
  }
}

TEST(LaunchSettings, UnpackedLibrariesComeFromTheEmbeddedTextInOrder) {
  struct Case {
    const char* what;
    std::optional<std::string> side;
    std::string embedded;
    std::vector<std::pair<std::string, std::string>> libraries;  // digest, entry
  };
  // Each unpacklib line adds one library, in file order. The first word is the digest and the rest
  // of the line, spaces included, is the entry. Side lines add nothing.
  const Case cases[] = {
      {"every line, in order", std::nullopt, "unpacklib 1a libs/a.jar\r\nunpacklib 2b libs/b c.jar",
       {{"1a", "libs/a.jar"}, {"2b", "libs/b c.jar"}}},
      {"a side file adds none", "unpacklib 3c libs/c.jar", "unpacklib 1a libs/a.jar", {{"1a", "libs/a.jar"}}},
      {"a digest alone names no entry", std::nullopt, "unpacklib 1a", {{"1a", ""}}},
      {"none", std::nullopt, "mainclass app.Main", {}},
  };
  for (const Case& c : cases) {
    test::ScratchDirectory dir;
    std::vector<std::pair<std::string, std::string>> read;
    for (const UnpackedLibrary& library : settingsOf(dir, c.embedded, c.side).unpackedLibraries) {
      read.emplace_back(library.digest, library.entry);
    }
    EXPECT_EQ(read, c.libraries) << c.what;
  }
}

TEST(LaunchSettings, SideFileIsTheFirstCandidateThatOpens) {
  struct Case {
    const char* what;
    const char* exeName;
    std::vector<std::pair<const char*, const char*>> files;
    std::string minimumJre;  // the embedded text says 1.4
  };
  // The side file is the first of tool.cfg and tool.config that opens, named after the
  // executable's stem whatever its extension. An empty tool.cfg still opens, so it ends the search
  // and leaves the embedded 1.4. A directory named tool.cfg is passed over.
  const Case cases[] = {
      {".cfg before .config", "tool.exe", {{"tool.cfg", "minjre 1.5"}, {"tool.config", "minjre 1.6"}}, "1.5"},
      {".config alone", "tool.exe", {{"tool.config", "minjre 1.6"}}, "1.6"},
      {"an empty .cfg ends the search", "tool.exe", {{"tool.cfg", ""}, {"tool.config", "minjre 1.6"}}, "1.4"},
      {"no side file", "tool.exe", {}, "1.4"},
      {"whatever the extension", "tool.bin", {{"tool.cfg", "minjre 1.8"}}, "1.8"},
      {"a directory cannot be read", "tool.exe", {{"tool.cfg/x", ""}, {"tool.config", "minjre 1.6"}}, "1.6"},
  };
  for (const Case& c : cases) {
    test::ScratchDirectory dir;
    // The embedded text is always minjre 1.4, so the expected value tells which file, if any, was
    // read.
    for (const auto& [name, content] : c.files) dir.write(name, content);
    EXPECT_EQ(settingsOf(dir, "minjre 1.4", std::nullopt, c.exeName).minimumJre, c.minimumJre) << c.what;
  }
}

// Anything larger than a few lines is no side file anyone wrote by hand: it
// is refused whole, with a warning, and the embedded configuration runs alone.
TEST(LaunchSettings, SideFileOverOneMebibyteIsRefused) {
  constexpr size_t kLimit = 1024 * 1024;
  const std::string line = "minjre 1.5\r\n";
  struct Case {
    size_t size;
    bool read;
  };
  for (const Case& c : {Case{kLimit, true}, Case{kLimit + 1, false}}) {
    test::ScratchDirectory dir;
    // The side text is padded with blanks to exactly c.size bytes: 1048576 bytes are read, while
    // 1048577 are refused whole.
    const CLaunchSettings settings = settingsOf(dir, "minjre 1.4", line + std::string(c.size - line.size(), ' '));
    EXPECT_EQ(settings.minimumJre, c.read ? "1.5" : "1.4") << c.size;
    // A refusal appears in warnings as one entry naming the side file's full path; a side file
    // that is read leaves warnings empty.
    const std::vector<std::string> refusal{"side file " + dir.file("tool.cfg") + " ignored: larger than 1 MiB"};
    EXPECT_EQ(settings.warnings, c.read ? std::vector<std::string>() : refusal) << c.size;
  }
}

TEST(LaunchSettings, RepeatedKeysCollectExpandedValuesInOrder) {
  test::ScopedEnvironment environment;
  environment.set("QOV_TEST_X", "1");
  test::ScratchDirectory dir;
  const CLaunchSettings settings =
      settingsOf(dir, "option -Xss1m\r\noption\r\nproperty b=%QOV_TEST_X%",
                 "option -Xmx256m\r\nproperty a=b\r\noption -Dx=%QOV_TEST_X% -Dy\r\n");
  // Side values precede embedded ones and each value is expanded, so QOV_TEST_X gives 1. The bare
  // option line adds an empty entry instead of being skipped.
  EXPECT_EQ(settings.options, (std::vector<std::string>{"-Xmx256m", "-Dx=1 -Dy", "-Xss1m", ""}));
  // Properties follow the same order: side a=b first, then the embedded reference expanded to b=1.
  EXPECT_EQ(settings.properties, (std::vector<std::string>{"a=b", "b=1"}));
}

TEST(LaunchSettings, RuntimeLibraryIsExpandedThenResolved) {
  test::ScratchDirectory app;
  test::ScratchDirectory start;
  test::ScratchDirectory custom;
  test::ScopedEnvironment environment;
  environment.set("QOV_TEST_RUNTIME", custom.path().string().c_str());
  environment.set("QOV_TEST_UNDEFINED", nullptr);
  const std::string separator(1, platform::kDirectorySeparator);
  const std::string home = app.path().string() + separator;
  app.write("rt/both.dll", "");
  start.write("rt/both.dll", "");
  start.write("rt/start.dll", "");
  test::ScopedWorkingDirectory cwd(start.path());
  const std::string startDirectory = platform::currentDirectory() + separator;
  struct Case {
    const char* what;
    std::string embedded;
    std::optional<std::string> side;
    std::string expected;
  };
  // An empty side value overrides an embedded path. Relative values resolve below the application
  // home whether the file is there or not, and only a leading ./ picks the start directory.
  // Expansion runs first, so an absolute variable value stays as it is, while an undefined
  // reference stays literal and therefore relative.
  const Case cases[] = {
      {"not set", "", std::nullopt, ""},
      {"empty", "jvmdll", std::nullopt, ""},
      {"an empty side value overrides", "jvmdll C:\\jvm.dll", "jvmdll\r\n", ""},
      {"next to the executable first", "jvmdll rt/both.dll", std::nullopt, home + "rt/both.dll"},
      {"never in the start directory by itself", "jvmdll rt/start.dll", std::nullopt, home + "rt/start.dll"},
      {"in the start directory when asked", "jvmdll ./rt/start.dll", std::nullopt, startDirectory + "rt/start.dll"},
      {"missing, next to the executable", "jvmdll rt/missing.dll", std::nullopt, home + "rt/missing.dll"},
      {"expanded first", "jvmdll %QOV_TEST_RUNTIME%/jvm.dll", std::nullopt, custom.path().string() + "/jvm.dll"},
      {"an undefined reference stays", "jvmdll %QOV_TEST_UNDEFINED%/jvm.dll", std::nullopt,
       home + "%QOV_TEST_UNDEFINED%/jvm.dll"},
  };
  for (const Case& c : cases) {
    // All rows share the app directory, so a tool.cfg written for an earlier row is removed first;
    // left in place, it would override the next row's embedded value.
    std::filesystem::remove(app.file("tool.cfg"));
    EXPECT_EQ(settingsOf(app, c.embedded, c.side).runtimeLibrary, c.expected) << c.what;
  }
}

TEST(LaunchSettings, CapturesTheStartDirectoryAndTheApplicationHome) {
  test::ScratchDirectory home;
  test::ScratchDirectory start;
  const std::string separator(1, platform::kDirectorySeparator);
  test::ScopedWorkingDirectory cwd(start.path());
  // The start directory comes from the working directory at reading time and the home from the
  // executable's directory; both end in one separator.
  const CLaunchSettings settings = settingsOf(home, "");
  EXPECT_EQ(settings.startDirectory, platform::currentDirectory() + separator);
  EXPECT_EQ(settings.applicationHome, home.path().string() + separator);
  EXPECT_EQ(settings.executable, home.file("tool.exe"));
}

TEST(LaunchSettings, EachReadingKeepsItsOwnPaths) {
  const std::string separator(1, platform::kDirectorySeparator);
  test::ScratchDirectory first;
  test::ScratchDirectory second;
  const std::string firstLibrary = first.write("app/rt.dll", "");
  test::ScopedWorkingDirectory firstCwd(first.path());
  const std::string firstStart = platform::currentDirectory() + separator;
  // a is read while the first directory is current and b after moving to the second; a keeps its
  // own start directory and home, so no path carries over from one reading to the next.
  const CLaunchSettings a = settingsOf(first, "jvmdll rt.dll", std::nullopt, "app/first.exe");
  test::ScopedWorkingDirectory secondCwd(second.path());
  const std::string secondStart = platform::currentDirectory() + separator;
  const CLaunchSettings b = settingsOf(second, "jvmdll rt.dll", std::nullopt, "app/second.exe");
  EXPECT_EQ(a.applicationHome, first.file("app") + separator);
  EXPECT_EQ(a.startDirectory, firstStart);
  EXPECT_EQ(a.runtimeLibrary, firstLibrary);
  EXPECT_EQ(b.applicationHome, second.file("app") + separator);
  EXPECT_EQ(b.startDirectory, secondStart);
  EXPECT_EQ(b.runtimeLibrary, second.file("app") + separator + "rt.dll");  // missing: below the home
}

TEST(LaunchSettings, DirectoryTextsEndWithOneSeparator) {
  const std::string separator(1, platform::kDirectorySeparator);
  const std::string deep = std::string(300, 'd') + separator;  // beyond any 260-character buffer
  const std::string root = std::filesystem::current_path().root_path().string();
  struct Case {
    std::string exe;
    std::string home;
  };
  const Case cases[] = {
      {root + deep + "tool.exe", root + deep},
      {"tool.exe", ""},
  };
  // At the root the start directory already ends in its separator and gains no second one. An
  // executable named without a directory gives an empty home, and executable keeps the path
  // exactly as given.
  test::ScopedWorkingDirectory cwd(root);
  for (const Case& c : cases) {
    const CLaunchSettings settings = readLaunchSettings(c.exe, "");
    EXPECT_EQ(settings.applicationHome, c.home) << c.exe;
    EXPECT_EQ(settings.executable, c.exe);
    EXPECT_EQ(settings.startDirectory, root);  // a root already ends with its separator
  }
}

}  // namespace
}  // namespace qov
