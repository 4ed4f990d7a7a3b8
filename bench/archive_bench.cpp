// The archive manager over the jars of this machine (/usr/share/java, each
// file once), nested in an executable's archive, once deflated and once stored.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive_manager.h"
#include "tests/support/zip_builder.h"

namespace qov {
namespace {

namespace fs = std::filesystem;

struct Jar {
  std::string name;
  std::string bytes;
};

// Links and copies of the same jar count once.
std::vector<Jar> machineJars() {
  std::vector<Jar> jars;
  std::set<fs::path> files;
  std::set<std::pair<size_t, uLong>> contents;
  std::error_code error;
  for (const fs::directory_entry& e : fs::directory_iterator("/usr/share/java", error)) {
    if (e.path().extension() != ".jar") continue;
    const fs::path real = fs::canonical(e.path(), error);
    if (error || !files.insert(real).second) continue;
    std::ifstream in(real, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    Jar jar{real.filename().string(), bytes.str()};
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(jar.bytes.data()), uInt(jar.bytes.size()));
    if (jar.bytes.empty() || !contents.insert({jar.bytes.size(), crc}).second) continue;
    jars.push_back(std::move(jar));
  }
  std::sort(jars.begin(), jars.end(), [](const Jar& a, const Jar& b) { return a.name < b.name; });
  return jars;
}

std::string writeTemporary(const std::string& name, const std::string& bytes) {
  const fs::path path = fs::temp_directory_path() / ("qov-bench-" + std::to_string(getpid()) + "-" + name);
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  return path.string();
}

struct Fixture {
  Fixture() {
    jars = machineJars();
    test::ZipBuilder deflatedTree, storedTree;
    for (test::ZipBuilder* tree : {&deflatedTree, &storedTree}) {
      tree->add("com/morvelan/qov/ToluvanClassLoader.class", "support class");
      tree->add("com/morvelan/qov/Handler.class", "support class");
    }
    for (const Jar& jar : jars) {
      deflated.push_back(deflatedTree.add("libs/" + jar.name, jar.bytes, 8).data);
      storedTree.add("libs/" + jar.name, jar.bytes, 0);
    }
    const std::string image(200000, 'M');  // stands for the launcher's program image
    deflatedPath = writeTemporary("deflated.exe", deflatedTree.build(image, "mainclass a.Main\r\n"));
    storedPath = writeTemporary("stored.exe", storedTree.build(image, "mainclass a.Main\r\n"));
    std::string failure;
    if (!tree.open(deflatedPath.c_str(), CZipReader::Scope::Entries, failure)) std::abort();
    CArchiveManager::Location none;
    tree.locate(CSpan<char>("no such entry", -1), CArchiveManager::Match::Exact, none);  // opens every archive

    // Every entry name of every jar is a hit; the same name with one byte
    // changed, or in another case, is a miss.
    std::vector<std::string> hits;
    for (const Jar& jar : jars) {
      CZipReader reader;
      reader.openMemory(reinterpret_cast<const uint8_t*>(jar.bytes.data()), jar.bytes.size());
      for (int32_t i = 0; i < reader.entryCount(); ++i) {
        const CSpan<char> name = reader.entryName(i);
        if (name.empty() || name.data()[name.length() - 1] == '/') continue;
        hits.emplace_back(name.data(), size_t(name.length()));
        if (reader.uncompressedSize(i) > 0) readable.emplace_back(name.data(), name.length());
      }
    }
    std::mt19937 random(42);
    std::shuffle(hits.begin(), hits.end(), random);
    std::shuffle(readable.begin(), readable.end(), random);
    for (size_t i = 0; i < hits.size(); ++i) {
      std::string miss = hits[i];
      if (i % 2) {
        miss.back() ^= 1;
      } else {
        std::transform(miss.begin(), miss.end(), miss.begin(), [](char c) { return c == 'c' ? 'C' : c; });
        miss += ".x";
      }
      queries.emplace_back(hits[i].data(), int32_t(hits[i].size()));
      queries.emplace_back(miss.data(), int32_t(miss.size()));
    }
  }
  ~Fixture() {
    tree.close();
    fs::remove(deflatedPath);
    fs::remove(storedPath);
  }

  std::vector<Jar> jars;
  std::vector<std::string> deflated;  // each jar's compressed bytes in the deflated tree
  std::string deflatedPath, storedPath;
  CArchiveManager tree{2};  // the deflated tree, open
  std::vector<CTextBuffer> queries;
  std::vector<CTextBuffer> readable;
};

// A miss consults every archive, so it opens the whole tree.
void openWholeTree(CArchiveManager& manager, const std::string& path) {
  std::string failure;
  if (!manager.open(path.c_str(), CZipReader::Scope::Entries, failure)) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::exit(1);
  }
  CArchiveManager::Location none;
  manager.locate(CSpan<char>("no such entry", -1), CArchiveManager::Match::Exact, none);
}

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// What opening the deflated tree cannot do without: inflating every jar
// with zlib into a block of its own.
void inflateJarsWithZlibAlone(const Fixture& f) {
  std::vector<uint8_t*> blocks;
  for (size_t i = 0; i < f.jars.size(); ++i) {
    const std::string& in = f.deflated[i];
    const size_t size = f.jars[i].bytes.size();
    uint8_t* out = static_cast<uint8_t*>(std::malloc(size));
    z_stream stream{};
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = uInt(in.size());
    stream.next_out = out;
    stream.avail_out = uInt(size);
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END) std::abort();
    inflateEnd(&stream);
    blocks.push_back(out);
  }
  for (uint8_t* block : blocks) std::free(block);
}

// Each round times zlib alone and the manager's opening of every archive
// back to back, so both see the same machine; the ratio of the two is the
// figure that counts.
void BM_OpenDeflatedTree(benchmark::State& state) {
  const Fixture& f = fixture();
  CArchiveManager manager(2);
  double zlibTotal = 0, openTotal = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto start = std::chrono::steady_clock::now();
    inflateJarsWithZlibAlone(f);
    zlibTotal += millisecondsSince(start);
    state.ResumeTiming();
    start = std::chrono::steady_clock::now();
    openWholeTree(manager, f.deflatedPath);
    openTotal += millisecondsSince(start);
    state.PauseTiming();
    manager.close();
    state.ResumeTiming();
  }
  state.counters["jars"] = double(f.jars.size());
  state.counters["zlib_alone_ms"] = zlibTotal / double(state.iterations());
  state.counters["open_ms"] = openTotal / double(state.iterations());
  state.counters["open_vs_zlib"] = openTotal / zlibTotal;
}
BENCHMARK(BM_OpenDeflatedTree)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_OpenStoredTree(benchmark::State& state) {
  const Fixture& f = fixture();
  CArchiveManager manager(2);
  for (auto _ : state) {
    openWholeTree(manager, f.storedPath);
    state.PauseTiming();
    manager.close();
    state.ResumeTiming();
  }
  state.counters["jars"] = double(f.jars.size());
}
BENCHMARK(BM_OpenStoredTree)->Unit(benchmark::kMillisecond)->MinTime(2);

// As findClass asks, over the whole tree once opened: the first match;
// hits and misses alternate.
void BM_Lookup(benchmark::State& state) {
  Fixture& f = fixture();
  CArchiveManager::Location where;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.tree.locate(f.queries[i], CArchiveManager::Match::Exact, where));
    if (++i == f.queries.size()) i = 0;
  }
  state.counters["names"] = double(f.queries.size());
}
BENCHMARK(BM_Lookup)->Unit(benchmark::kNanosecond);

// As findClass asks: locate and inflate whole entries, on one thread or two.
void BM_ReadEntries(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<uint8_t> buffer;
  std::string failure;
  size_t i = size_t(state.thread_index()) * f.readable.size() / 2;
  int64_t bytes = 0;
  for (auto _ : state) {
    CArchiveManager::Location where;
    if (!f.tree.locate(f.readable[i], CArchiveManager::Match::Exact, where)) std::abort();
    buffer.resize(f.tree.size(where));
    if (!f.tree.read(where, buffer.data(), failure)) std::abort();
    bytes += int64_t(buffer.size());
    if (++i == f.readable.size()) i = 0;
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadEntries)->Threads(1)->Threads(2)->UseRealTime()->MinTime(2);

}  // namespace
}  // namespace qov

BENCHMARK_MAIN();
