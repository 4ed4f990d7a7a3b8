#include "platform/message_box.h"

#include <windows.h>

namespace qov::platform {
namespace {

// The running image's own header says whether it is the windowed variant.
bool isWindowed() {
  const auto* image = reinterpret_cast<const BYTE*>(GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  return nt->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI;
}

// A windowed program started from the desktop has no standard output handle.
bool hasStandardOutput() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  return out && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN;
}

}  // namespace

bool showMessageBoxWhenWindowed(const char* caption, const char* text) {
  if (!isWindowed() || hasStandardOutput()) return false;
  // user32 is loaded only here, so that neither launcher imports it and the
  // console launcher starts with no more libraries than before.
  const HMODULE user32 = LoadLibraryA("user32.dll");
  using MessageBoxFunction = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
  const auto messageBox =
      user32 ? reinterpret_cast<MessageBoxFunction>(reinterpret_cast<void*>(GetProcAddress(user32, "MessageBoxA")))
             : nullptr;
  const bool shown = messageBox && messageBox(nullptr, text, caption, MB_OK | MB_ICONERROR) != 0;
  if (user32) FreeLibrary(user32);
  return shown;
}

}  // namespace qov::platform
