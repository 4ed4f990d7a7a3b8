#include "platform/process.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/environment.h"

namespace qov::platform {

std::string executablePath() {
  // Grow the buffer until the path fits: paths may exceed MAX_PATH.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), DWORD(buffer.size()));
    if (n == 0) return std::string();
    if (n < buffer.size()) return std::string(buffer.data(), n);
    if (buffer.size() >= 32768) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

std::string currentDirectory() {
  const DWORD needed = GetCurrentDirectoryA(0, nullptr);
  if (needed == 0) return std::string();
  std::vector<char> buffer(needed);
  const DWORD n = GetCurrentDirectoryA(needed, buffer.data());
  if (n == 0 || n >= needed) return std::string();
  return std::string(buffer.data(), n);
}

uint32_t processId() { return uint32_t(GetCurrentProcessId()); }

namespace {

// Starts this executable with variable=value in its environment: the
// child is given a copy of this process's environment, which holds the
// variable for as long as CreateProcess takes to copy it. Detached: with no
// console; otherwise with this process's console, and with none (rather
// than a console window of its own) when this process has none. The
// process's handle, or null when it cannot be started.
HANDLE spawnSelf(const char* variable, const std::string& value, bool detached) {
  std::vector<wchar_t> program(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, program.data(), DWORD(program.size()));
    if (n == 0 || program.size() >= 32768) return nullptr;
    if (n < program.size()) break;
    program.resize(program.size() * 2);
  }
  std::wstring commandLine = L"\"" + std::wstring(program.data()) + L"\"";
  const std::optional<std::string> previous = environmentVariable(variable);
  if (!SetEnvironmentVariableA(variable, value.c_str())) return nullptr;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const DWORD flags = detached                ? DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP
                      : GetConsoleWindow() ? 0
                                           : CREATE_NO_WINDOW;
  const BOOL started = CreateProcessW(program.data(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                                      nullptr, &startup, &process);
  SetEnvironmentVariableA(variable, previous ? previous->c_str() : nullptr);
  if (!started) return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

}  // namespace

bool startSelfInBackground(const char* variable, const std::string& value) {
  const HANDLE process = spawnSelf(variable, value, true);
  if (!process) return false;
  CloseHandle(process);
  return true;
}

std::optional<int> runSelf(const char* variable, const std::string& value) {
  const HANDLE process = spawnSelf(variable, value, false);
  if (!process) return std::nullopt;
  DWORD status = 0;
  const bool ended = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &status);
  CloseHandle(process);
  if (!ended) return std::nullopt;
  return int(status);
}

}  // namespace qov::platform
