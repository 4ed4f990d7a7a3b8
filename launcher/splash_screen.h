// The splash screen, shown as the java launcher shows it: by the runtime's
// own splash-screen library, loaded into the process before the virtual
// machine is created, so that the application's java.awt.SplashScreen,
// which loads the same library, finds the window open.
#pragma once

#include "base/text_buffer.h"
#include "config/launch_settings.h"
#include "jvm/jvm_host.h"

namespace qov {

// Shows the configured image until the application's first window opens.
// The image is the file of the last "-splash:FILE" option (taken off the
// host's options: the VM does not know it), else the package's entry that
// the "splash" key names, else the SplashScreen-Image of the manifest of
// the jar that holds the main class. Called with the runtime's library
// loaded (runtimeLibrary). Nothing is shown when the options say
// -Djava.awt.headless=true, or when the splash-screen library beside
// runtimeLibrary, one of its needed entry points or the image is missing;
// the trace says which.
void showSplashScreen(const CLaunchSettings& settings, CJvmHost& host, const CTextBuffer& runtimeLibrary);

}  // namespace qov
