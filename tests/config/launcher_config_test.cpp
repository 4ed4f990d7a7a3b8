/*
 * Exercises CLauncherConfig, which is built from an executable path and reads the configuration
 * held in that file together with a side file named after it. The joined text is the side text,
 * then CR LF, then the embedded text, and embeddedStart gives the offset where the embedded part
 * begins. getValue takes a flag that lets only the embedded part answer a key. The cases cover
 * precedence, line parsing, zero bytes, the 1 MiB refusal, expansion and path resolution.
 */
#include "config/launcher_config.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/string_list.h"
#include "platform/path.h"
#include "platform/process.h"
#include "tests/support/embedded_configuration.h"
#include "tests/support/environment.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/text.h"
#include "tests/support/working_directory.h"

namespace qov {
namespace {

using test::text;

TEST(LauncherConfig, SideFileComesFirstExceptForEmbeddedOnlyKeys) {
  struct Case {
    const char* what;
    std::optional<std::string> side;
    std::string embedded;
    const char* key;
    bool embeddedOnly;
    std::string expected;
  };
  // The explicit length 26 keeps the bytes after the zero: "option -Xmx1g" (13), the zero, "minjre
  // 1.5" (10) and CR LF. Only the option line counts.
  const std::string zeroInSide("option -Xmx1g\0minjre 1.5\r\n", 26);
  const std::string utf16Side("\xFF\xFEm\0i\0n\0j\0r\0e\0 \0\x39\0\x39\0", 20);
  // Each row gives the side text, if any, the embedded text, the key asked for and whether only
  // the embedded text may answer it. A line whose text begins with the key answers it, so "options
  // -Xmx1g" yields "s -Xmx1g" for option.
  const Case cases[] = {
      {"side file overrides", "minjre 1.5\r\n", "minjre 1.4\r\n", "minjre", false, "1.5"},
      {"mainclass only from the embedded text", "mainclass side.Main\r\n", "mainclass app.Main", "mainclass", true,
       "app.Main"},
      {"an empty side value overrides", "jvmdll\r\n", "jvmdll C:\\jvm.dll", "jvmdll", false, ""},
      {"first line wins", std::nullopt, "minjre 1.4\r\nminjre 1.6", "minjre", false, "1.4"},
      {"key case ignored", std::nullopt, "MainClass app.Main", "mainclass", true, "app.Main"},
      {"blanks around the key go, trailing ones stay", std::nullopt, "   minjre   1.4  ", "minjre", false, "1.4  "},
      {"a tab after the key stays", std::nullopt, "minjre\t1.4", "minjre", false, "\t1.4"},
      {"a tab before the key is no blank", std::nullopt, "\tminjre 1.4", "minjre", false, ""},
      {"a longer word matches its prefix", std::nullopt, "options -Xmx1g", "option", false, "s -Xmx1g"},
      {"no matching line", "minjre 1.5", "minjre 1.4", "jvmdll", false, ""},
      {"a zero byte ends the side text only", zeroInSide, "minjre 1.4\r\nmainclass app.Main", "minjre", false, "1.4"},
      {"the side text before a zero counts", zeroInSide, "option -Xss1m", "option", false, "-Xmx1g"},
      {"a UTF-16 side file leaves the embedded settings", utf16Side, "minjre 1.4", "minjre", false, "1.4"},
      {"a byte-order mark spoils the first line", "\xEF\xBB\xBFminjre 1.5\r\n", "minjre 1.4", "minjre", false, "1.4"},
      {"a last side line without break", "minjre 1.5", "minjre 1.4", "minjre", false, "1.5"},
      {"the embedded text starts a line", "minjre 1.5", "mainclass app.Main", "mainclass", false, "app.Main"},
      {"no configuration at all", std::nullopt, "", "mainclass", true, ""},
  };
  for (const Case& c : cases) {
    test::ScratchDirectory dir;
    // tool.exe holds the embedded text as executableWithConfiguration lays it out; tool.cfg exists
    // only for rows that have a side text.
    const std::string exe = dir.write("tool.exe", test::executableWithConfiguration(c.embedded));
    if (c.side) dir.write("tool.cfg", *c.side);
    const CLauncherConfig config(exe.c_str());
    EXPECT_EQ(text(config.getValue(c.key, c.embeddedOnly)), c.expected) << c.what;
  }
}

TEST(LauncherConfig, FlatLayoutComesFromTheEmbeddedTextOnly) {
  struct Case {
    const char* what;
    std::optional<std::string> side;
    std::string embedded;
    bool flat;
  };
  // layout is embedded-only: a side layout line is ignored in both directions, and only the exact
  // value flat marks the package flat.
  const Case cases[] = {
      {"written by qov-pack --flat", std::nullopt, "mainclass app.Main\r\nlayout flat\r\n", true},
      {"no layout line: jars nested", std::nullopt, "mainclass app.Main\r\n", false},
      {"another layout", std::nullopt, "layout nested\r\n", false},
      {"a side file cannot make a package flat", "layout flat\r\n", "mainclass app.Main\r\n", false},
      {"nor make a flat one nested", "layout nested\r\n", "layout flat\r\n", true},
  };
  for (const Case& c : cases) {
    test::ScratchDirectory dir;
    const std::string exe = dir.write("tool.exe", test::executableWithConfiguration(c.embedded));
    if (c.side) dir.write("tool.cfg", *c.side);
    EXPECT_EQ(CLauncherConfig(exe.c_str()).flatLayout(), c.flat) << c.what;
  }
}

TEST(LauncherConfig, SideFileIsTheFirstCandidateThatOpens) {
  const std::string embedded = "mainclass app.Main\r\n";
  struct Case {
    const char* what;
    const char* exeName;
    std::vector<std::pair<const char*, const char*>> files;
    std::string side;  // the side text expected in front of the embedded one
  };
  // An empty tool.cfg still opens and hides tool.config, while a directory named tool.cfg does
  // not; the stem is taken whatever the executable's extension.
  const Case cases[] = {
      {".cfg before .config", "tool.exe", {{"tool.cfg", "minjre 1.5"}, {"tool.config", "minjre 1.6"}}, "minjre 1.5"},
      {".config alone", "tool.exe", {{"tool.config", "minjre 1.6"}}, "minjre 1.6"},
      {"an empty .cfg ends the search", "tool.exe", {{"tool.cfg", ""}, {"tool.config", "minjre 1.6"}}, ""},
      {"no side file", "tool.exe", {}, ""},
      {"whatever the extension", "tool.bin", {{"tool.cfg", "minjre 1.8"}}, "minjre 1.8"},
      {"a directory cannot be read", "tool.exe", {{"tool.cfg/x", ""}, {"tool.config", "minjre 1.6"}}, "minjre 1.6"},
  };
  for (const Case& c : cases) {
    test::ScratchDirectory dir;
    const std::string exe = dir.write(c.exeName, test::executableWithConfiguration(embedded));
    for (const auto& [name, content] : c.files) dir.write(name, content);
    const CLauncherConfig config(exe.c_str());
    // With no side text there is no joining CR LF and the embedded part starts at zero; with
    // "minjre 1.5" it starts at 10 + 2 = 12.
    const std::string separator = c.side.empty() ? "" : "\r\n";
    EXPECT_EQ(text(config), c.side + separator + embedded) << c.what;
    EXPECT_EQ(config.embeddedStart(), int32_t(c.side.size() + separator.size())) << c.what;
  }
}

TEST(LauncherConfig, SideTextEndsAtItsFirstZeroByte) {
  test::ScratchDirectory dir;
  const std::string exe = dir.write("tool.exe", test::executableWithConfiguration("minjre 1.4"));
  // The six bytes are a, zero, b, CR LF, zero. Everything from the first zero on is dropped,
  // leaving "a" to be joined by CR LF to the embedded text, so the embedded part starts at 1 + 2 =
  // 3.
  dir.write("tool.cfg", std::string("a\0b\r\n\0", 6));
  const CLauncherConfig config(exe.c_str());
  EXPECT_EQ(text(config), "a\r\nminjre 1.4");
  EXPECT_EQ(config.embeddedStart(), 3);
}

// Anything larger than a few lines is no side file anyone wrote by hand: it
// is refused whole, said so on standard error, and the embedded
// configuration runs alone.
TEST(LauncherConfig, SideFileOverOneMebibyteIsRefused) {
  constexpr size_t kLimit = 1024 * 1024;
  const std::string line = "minjre 1.5\r\n";
  struct Case {
    size_t size;
    bool read;
  };
  for (const Case& c : {Case{kLimit, true}, Case{kLimit + 1, false}}) {
    test::ScratchDirectory dir;
    const std::string exe = dir.write("tool.exe", test::executableWithConfiguration("minjre 1.4"));
    // The side file is padded with blanks to exactly c.size bytes: at the limit it is read whole,
    // and one byte more gets it refused.
    const std::string side = dir.write("tool.cfg", line + std::string(c.size - line.size(), ' '));
    testing::internal::CaptureStderr();
    const CLauncherConfig config(exe.c_str());
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text(config.getValue("minjre", false)), c.read ? "1.5" : "1.4") << c.size;
    // When the side file is read, the embedded part starts after all c.size side bytes and the
    // two-byte CR LF; when it is refused, nothing precedes it.
    EXPECT_EQ(config.embeddedStart(), c.read ? int32_t(c.size + 2) : 0) << c.size;
    // The refusal names the side file's full path, begins with qov: and ends with a newline.
    EXPECT_EQ(stderrText, c.read ? "" : "qov: side file " + side + " ignored: larger than 1 MiB\n") << c.size;
  }
}

TEST(LauncherConfig, RepeatedKeysCollectExpandedValuesInOrder) {
  test::ScopedEnvironment environment;
  environment.set("QOV_TEST_X", "1");
  test::ScratchDirectory dir;
  const std::string exe = dir.write("tool.exe", test::executableWithConfiguration("option -Xss1m\r\noption"));
  dir.write("tool.cfg", "option -Xmx256m\r\nproperty a=b\r\noption -Dx=%QOV_TEST_X% -Dy\r\n");
  const CLauncherConfig config(exe.c_str());
  CStringList options;
  // Side values come first, then embedded ones, each expanded: QOV_TEST_X becomes 1, and the bare
  // option line contributes an empty value.
  config.getExpandedValues("option", options);
  std::vector<std::string> values;
  // The CStringList is read back by index so the values can be compared as a vector.
  for (int32_t i = 0; i < options.count(); ++i) values.emplace_back(options.at(i));
  EXPECT_EQ(values, (std::vector<std::string>{"-Xmx256m", "-Dx=1 -Dy", "-Xss1m", ""}));
}

TEST(LauncherConfig, RuntimeLibraryIsExpandedThenResolved) {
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
    std::string expected;
  };
  // Relative values resolve below the application home even when the file exists only in the start
  // directory or nowhere; ./ asks for the start directory. Expansion happens before resolution,
  // and an undefined reference stays literal and relative.
  const Case cases[] = {
      {"not set", "", ""},
      {"empty", "jvmdll", ""},
      {"next to the executable first", "jvmdll rt/both.dll", home + "rt/both.dll"},
      {"never in the start directory by itself", "jvmdll rt/start.dll", home + "rt/start.dll"},
      {"in the start directory when asked", "jvmdll ./rt/start.dll", startDirectory + "rt/start.dll"},
      {"missing, next to the executable", "jvmdll rt/missing.dll", home + "rt/missing.dll"},
      {"expanded first", "jvmdll %QOV_TEST_RUNTIME%/jvm.dll", custom.path().string() + "/jvm.dll"},
      {"an undefined reference stays", "jvmdll %QOV_TEST_UNDEFINED%/jvm.dll", home + "%QOV_TEST_UNDEFINED%/jvm.dll"},
  };
  for (const Case& c : cases) {
    // tool.exe is rewritten in the shared directory for each row and no side file is written, so
    // each row sees only its own embedded text.
    const std::string exe = app.write("tool.exe", test::executableWithConfiguration(c.embedded));
    const CLauncherConfig config(exe.c_str());
    EXPECT_EQ(text(config.getRuntimeLibrary()), c.expected) << c.what;
  }
}

TEST(LauncherConfig, CapturesTheStartDirectoryAndTheApplicationHome) {
  test::ScratchDirectory home;
  test::ScratchDirectory start;
  const std::string exe = home.write("tool.exe", test::executableWithConfiguration(""));
  const std::string separator(1, platform::kDirectorySeparator);
  test::ScopedWorkingDirectory cwd(start.path());
  const CLauncherConfig config(exe.c_str());
  // The start directory is the working directory at construction plus one separator, the home is
  // the executable's directory plus one, and getApplicationPath returns the path as given.
  EXPECT_EQ(text(config.getStartDirectory()), platform::currentDirectory() + separator);
  EXPECT_EQ(text(config.getApplicationHome()), home.path().string() + separator);
  EXPECT_EQ(text(config.getApplicationPath()), exe);
}

TEST(LauncherConfig, EachConfigurationKeepsItsOwnPaths) {
  const std::string separator(1, platform::kDirectorySeparator);
  test::ScratchDirectory first;
  test::ScratchDirectory second;
  const std::string firstExe = first.write("app/first.exe", test::executableWithConfiguration("jvmdll rt.dll"));
  const std::string secondExe = second.write("app/second.exe", test::executableWithConfiguration("jvmdll rt.dll"));
  const std::string firstLibrary = first.write("app/rt.dll", "");
  test::ScopedWorkingDirectory firstCwd(first.path());
  const std::string firstStart = platform::currentDirectory() + separator;
  // a is built while the first directory is current and b after moving to the second; a's values
  // must stay as they were once b exists.
  const CLauncherConfig a(firstExe.c_str());
  test::ScopedWorkingDirectory secondCwd(second.path());
  const std::string secondStart = platform::currentDirectory() + separator;
  const CLauncherConfig b(secondExe.c_str());
  EXPECT_EQ(text(a.getApplicationHome()), first.file("app") + separator);
  EXPECT_EQ(text(a.getStartDirectory()), firstStart);
  EXPECT_EQ(text(a.getRuntimeLibrary()), firstLibrary);
  EXPECT_EQ(text(b.getApplicationHome()), second.file("app") + separator);
  EXPECT_EQ(text(b.getStartDirectory()), secondStart);
  EXPECT_EQ(text(b.getRuntimeLibrary()), second.file("app") + separator + "rt.dll");  // missing: below the home
}

TEST(LauncherConfig, DirectoryTextsEndWithOneSeparator) {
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
  // At the root the start directory text is the root itself, with no second separator; an
  // executable path without a directory yields an empty home.
  test::ScopedWorkingDirectory cwd(root);
  for (const Case& c : cases) {
    const CLauncherConfig config(c.exe.c_str());
    EXPECT_EQ(text(config.getApplicationHome()), c.home) << c.exe;
    EXPECT_EQ(text(config.getApplicationPath()), c.exe);
    EXPECT_EQ(text(config.getStartDirectory()), root);  // a root already ends with its separator
  }
}

}  // namespace
}  // namespace qov
