// Which Java a runtime is, known before its virtual machine exists: the
// "release" file of the runtime's home, which every JDK and jlink image
// since Java 9 (and most Java 8 builds) carries.
#pragma once

#include <cstdint>
#include <string>

namespace qov {

// The feature release that a release file's text names in JAVA_VERSION
// ("17.0.15" gives 17, "1.8.0_452" gives 8); 0 when it names none.
int32_t featureReleaseOf(const std::string& releaseText);

// The feature release of the runtime whose library is at libraryPath, from
// the first release file in the folders above the library's, up to the
// runtime's home (lib/server/libjvm.so, bin\server\jvm.dll,
// jre/lib/ARCH/server/libjvm.so, ARCH amd64 or aarch64); 0 when none is
// found or readable.
int32_t runtimeFeatureRelease(const std::string& libraryPath);

}  // namespace qov
