package com.morvelan.qov.pack;

import java.util.Arrays;
import java.util.Collections;
import java.util.List;

/**
 * The application manifest of a Windows program: what the loader reads before
 * the program runs (the privileges it asks for, the Windows versions it was
 * made for, the common controls it draws with, its code page).
 */
public final class ApplicationManifest {
  /** The execution levels a program can ask for, the default first. */
  public static final List<String> EXECUTION_LEVELS =
      Collections.unmodifiableList(Arrays.asList("asInvoker", "highestAvailable", "requireAdministrator"));

  private ApplicationManifest() {}

  /**
   * The manifest (XML, to be stored as UTF-8) asking for executionLevel, one of
   * EXECUTION_LEVELS; with the dependency on the common controls 6.0 when
   * commonControls (windowed programs), and UTF-8 as the process code page
   * when utf8CodePage.
   */
  public static String applicationManifest(String executionLevel, boolean commonControls, boolean utf8CodePage) {
    // An explicit level keeps Windows' installer detection from asking 32-bit
    // programs named "setup" or "update" for elevation.
    StringBuilder text = new StringBuilder()
        .append("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n")
        .append("<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n")
        .append("  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n")
        .append("    <security>\n")
        .append("      <requestedPrivileges>\n")
        .append("        <requestedExecutionLevel level=\"").append(executionLevel).append("\" uiAccess=\"false\"/>\n")
        .append("      </requestedPrivileges>\n")
        .append("    </security>\n")
        .append("  </trustInfo>\n")
        // Without these the versions from Windows 8.1 on report themselves as
        // Windows 8 to the program, and to the runtime in its process.
        .append("  <compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">\n")
        .append("    <application>\n")
        .append("      <supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>\n")  // Windows 7
        .append("      <supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>\n")  // Windows 8
        .append("      <supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>\n")  // Windows 8.1
        .append("      <supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>\n")  // Windows 10 and 11
        .append("    </application>\n")
        .append("  </compatibility>\n");
    if (commonControls) {
      // The launcher's message box, and AWT's native dialogs, in the current visual style.
      text.append("  <dependency>\n")
          .append("    <dependentAssembly>\n")
          .append("      <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\"")
          .append(" version=\"6.0.0.0\"\n")
          .append("                        processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\"")
          .append(" language=\"*\"/>\n")
          .append("    </dependentAssembly>\n")
          .append("  </dependency>\n");
    }
    if (utf8CodePage) {
      // Windows 10 1903 and later: the ANSI code page of the process becomes UTF-8.
      text.append("  <application xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n")
          .append("    <windowsSettings>\n")
          .append("      <activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">")
          .append("UTF-8</activeCodePage>\n")
          .append("    </windowsSettings>\n")
          .append("  </application>\n");
    }
    return text.append("</assembly>\n").toString();
  }
}
