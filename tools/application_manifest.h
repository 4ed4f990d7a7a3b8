// The application manifest of a Windows program: what the loader reads before
// the program runs (the privileges it asks for, the Windows versions it was
// made for, the common controls it draws with, its code page).
#pragma once

#include <string>

namespace qov {

// The execution levels a program can ask for, the default first.
constexpr int kExecutionLevelCount = 3;
extern const char* const kExecutionLevels[kExecutionLevelCount];

// The manifest (UTF-8 XML) asking for executionLevel, one of
// kExecutionLevels; with the dependency on the common controls 6.0 when
// commonControls (windowed programs), and UTF-8 as the process code page
// when utf8CodePage.
std::string applicationManifest(const std::string& executionLevel, bool commonControls, bool utf8CodePage);

}  // namespace qov
