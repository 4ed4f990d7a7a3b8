#include "platform/process.h"

#include <windows.h>

#include <cwchar>
#include <optional>
#include <string>
#include <vector>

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

// This process's environment with variable=value in the place of the
// variable's own value, as the block CreateProcessW takes: the process's
// own environment stays as it is, since other threads may be reading it.
std::vector<wchar_t> environmentWith(const char* variable, const std::string& value) {
  const std::string text = std::string(variable) + "=" + value;  // ASCII: a name of ours and a number
  const std::wstring assignment(text.begin(), text.end());
  const size_t nameLength = assignment.find(L'=') + 1;
  std::vector<wchar_t> block;
  if (wchar_t* strings = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1) {
      if (_wcsnicmp(entry, assignment.c_str(), nameLength) != 0) block.insert(block.end(), entry, entry + wcslen(entry) + 1);
    }
    FreeEnvironmentStringsW(strings);
  }
  block.insert(block.end(), assignment.c_str(), assignment.c_str() + assignment.size() + 1);
  block.push_back(L'\0');
  return block;
}

// Starts this executable with variable=value in its environment. Detached:
// with no console; otherwise with this process's console, and with none
// (rather than a console window of its own) when this process has none.
// The process's handle, or null when it cannot be started.
HANDLE spawnSelf(const char* variable, const std::string& value, bool detached) {
  std::vector<wchar_t> program(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, program.data(), DWORD(program.size()));
    if (n == 0 || program.size() >= 32768) return nullptr;
    if (n < program.size()) break;
    program.resize(program.size() * 2);
  }
  std::wstring commandLine = L"\"" + std::wstring(program.data()) + L"\"";
  std::vector<wchar_t> environment = environmentWith(variable, value);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT | (detached            ? DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP
                                                    : GetConsoleWindow() ? 0
                                                                         : CREATE_NO_WINDOW);
  if (!CreateProcessW(program.data(), commandLine.data(), nullptr, nullptr, FALSE, flags, environment.data(), nullptr,
                      &startup, &process)) {
    return nullptr;
  }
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
