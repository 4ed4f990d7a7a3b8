// The one way the windowed launcher can show a message: it has no console.
#pragma once

namespace qov::platform {

// In a windowed program (the Windows GUI subsystem) whose standard output
// leads nowhere, as when started from the desktop, shows text under caption
// in a message box with an error icon, returns once it is closed, and
// returns true. Anywhere else it shows nothing and returns false, and the
// caller writes the text to standard output itself: in a console program,
// and wherever output is redirected (a file, a pipe, a device). POSIX
// programs are never windowed.
bool showMessageBoxWhenWindowed(const char* caption, const char* text);

}  // namespace qov::platform
