// Writes the fuzzer's starting archives into the directory given, after
// emptying it: small archives with nested jars, stored and deflated entries,
// bytes in front and a comment, a multi-release jar, directory entries, the
// 64-bit extensions.
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/zip_builder.h"

using qov::test::ZipBuilder;

int main(int argc, char** argv) {
  // Any argument count other than a single output directory ends with status 2 and writes nothing.
  if (argc != 2) return 2;
  const std::filesystem::path dir = argv[1];
  // The directory is emptied first, so it ends up holding only the seeds written below.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, const std::string& bytes) {
    // Binary mode writes the archive bytes unchanged.
    std::ofstream(dir / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  };

  ZipBuilder inner;
  inner.add("deep.txt", "second level");
  ZipBuilder jar;
  jar.add("a/B.class", "class bytes, class bytes, class bytes");
  // The same inner archive goes in once with 0 and once with the default, so both forms appear
  // nested.
  jar.add("inner.jar", inner.build(), 0);
  jar.add("x.zip", inner.build());
  ZipBuilder versions;
  versions.add("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMulti-Release: true\r\n\r\n");
  versions.add("a/B.class", "base");
  versions.add("META-INF/versions/9/a/B.class", "nine");
  // A directory entry under versions with nothing stored inside it.
  versions.add("META-INF/versions/11/", "", 0);
  ZipBuilder exe;
  exe.add("app.jar", jar.build());
  exe.add("mr.jar", versions.build(), 0);
  // An upper-case .JAR extension.
  exe.add("libs/lib.JAR", jar.build(), 0);
  exe.add("a/B.class", "from the executable");
  exe.add("empty", "", 0);
  exe.add("dir/", "", 0);
  // Leading bytes and a configuration comment around the archive, as in a packaged executable.
  write("executable", exe.build("MZ leading bytes", "mainclass a.B\r\n"));
  write("jar", jar.build());
  write("multi-release", versions.build());

  // A copy of jar that keeps its entries and is rebuilt with the 64-bit extensions.
  ZipBuilder wideJar = jar;
  wideJar.zip64 = true;
  ZipBuilder wideExe;
  wideExe.zip64 = true;
  wideExe.add("app.jar", wideJar.build(), 0);
  // A jar without the extensions inside an archive that has them.
  wideExe.add("libs/lib.jar", jar.build());
  wideExe.add("a/B.class", "from the executable");
  write("zip64-executable", wideExe.build("MZ leading bytes", "mainclass a.B\r\n"));
  write("zip64-jar", wideJar.build());

  ZipBuilder single;
  single.add("only", "one entry", 0);
  write("single", single.build());
  // An archive with no entries at all.
  write("empty-archive", ZipBuilder().build());
  return 0;
}
