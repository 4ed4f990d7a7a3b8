// The launcher's verdict on every archive of the fuzz corpus, as
// tests/data/zip_verdicts.txt records it: "opens" or "refuses", for the outer
// archive. The packager's reader is held to the same file (ZipReaderTest),
// so the two readers accept and refuse alike. A corpus file without a line,
// or a verdict that changed, fails with the line the file should have.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "archive/archive_manager.h"

namespace qov {
namespace {

std::string verdictOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint8_t* block = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
  std::memcpy(block, bytes.data(), bytes.size());
  CArchiveManager manager(1);
  std::string failure;
  return manager.openMemory(block, int32_t(bytes.size()), failure) ? "opens" : "refuses";
}

TEST(CorpusVerdicts, TheLauncherJudgesEachArchiveAsRecorded) {
  const std::filesystem::path source = QOV_SOURCE_DIR;
  std::map<std::string, std::string> recorded;
  std::ifstream lines(source / "tests/data/zip_verdicts.txt");
  for (std::string name, verdict; lines >> name >> verdict;) recorded[name] = verdict;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(source / "tests/archive/fuzz_corpus")) {
    const std::string name = entry.path().filename().string();
    const std::string verdict = verdictOf(entry.path());
    EXPECT_EQ(recorded[name], verdict) << "tests/data/zip_verdicts.txt should say: " << name << " " << verdict;
    ++files;
  }
  EXPECT_EQ(size_t(files), recorded.size()) << "lines for files the corpus no longer has";
}

}  // namespace
}  // namespace qov
