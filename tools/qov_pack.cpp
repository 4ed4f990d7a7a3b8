// qov-pack: makes a packaged executable from a launcher image and the jars of
// a Java application, or lists what a package holds.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/pack_error.h"
#include "tools/pack_options.h"
#include "tools/package_listing.h"
#include "tools/packager.h"

// Exits with 0 on success, with 2 on a usage error, and with 1 on any other error or when stdout
// cannot be flushed.
int main(int argc, char** argv) {
  using namespace qov;
  try {
    const CPackOptions options = parseCommandLine(argc, argv);
    switch (options.action) {
      case CPackOptions::Action::Help:
        std::fputs(packUsage(), stdout);
        break;
      case CPackOptions::Action::Version:
        std::printf("qov-pack %s\n", QOV_VERSION);
        break;
      case CPackOptions::Action::List:
        listPackage(options.listPath.c_str(), stdout);
        break;
      case CPackOptions::Action::Pack:
        // Warnings go to stderr while packaging goes on.
        writePackage(options, [](const std::string& text) { std::fprintf(stderr, "qov-pack: warning: %s\n", text.c_str()); });
        break;
    }
    // A failed flush means the listed or printed output may not have been written, so it counts as
    // failure.
    return std::fflush(stdout) == 0 ? 0 : 1;
  } catch (const CUsageError& error) {
    std::fprintf(stderr, "qov-pack: %s\n", error.what());
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qov-pack: error: %s\n", error.what());
    return 1;
  }
}
