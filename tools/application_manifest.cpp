#include "tools/application_manifest.h"

namespace qov {

const char* const kExecutionLevels[kExecutionLevelCount] = {"asInvoker", "highestAvailable",
                                                            "requireAdministrator"};

std::string applicationManifest(const std::string& executionLevel, bool commonControls, bool utf8CodePage) {
  // An explicit level keeps Windows' installer detection from asking 32-bit
  // programs named "setup" or "update" for elevation.
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
      "  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
      "    <security>\n"
      "      <requestedPrivileges>\n"
      "        <requestedExecutionLevel level=\"" + executionLevel + "\" uiAccess=\"false\"/>\n"
      "      </requestedPrivileges>\n"
      "    </security>\n"
      "  </trustInfo>\n"
      // Without these the versions from Windows 8.1 on report themselves as
      // Windows 8 to the program, and to the runtime in its process.
      "  <compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">\n"
      "    <application>\n"
      "      <supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>\n"  // Windows 7
      "      <supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>\n"  // Windows 8
      "      <supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>\n"  // Windows 8.1
      "      <supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>\n"  // Windows 10 and 11
      "    </application>\n"
      "  </compatibility>\n";
  if (commonControls) {
    // The launcher's message box, and AWT's native dialogs, in the current visual style.
    text +=
        "  <dependency>\n"
        "    <dependentAssembly>\n"
        "      <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"\n"
        "                        processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>\n"
        "    </dependentAssembly>\n"
        "  </dependency>\n";
  }
  if (utf8CodePage) {
    // Windows 10 1903 and later: the ANSI code page of the process becomes UTF-8.
    text +=
        "  <application xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
        "    <windowsSettings>\n"
        "      <activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>\n"
        "    </windowsSettings>\n"
        "  </application>\n";
  }
  return text + "</assembly>\n";
}

}  // namespace qov
