#include "platform/thread.h"

#include <windows.h>
#include <process.h>

namespace qov::platform {
namespace {

struct Work {
  int (*body)(void*);
  void* argument;
  int result;
};

unsigned __stdcall runWork(void* work) {
  auto* w = static_cast<Work*>(work);
  w->result = w->body(w->argument);
  return 0;
}

}  // namespace

// The size reserves the stack, as the java command's main thread has it;
// 0 takes the executable's default reservation.
bool runOnNewThread(size_t stackSize, int (*body)(void*), void* argument, int& result) {
  Work work{body, argument, 0};
  const uintptr_t thread = _beginthreadex(nullptr, unsigned(stackSize), runWork, &work,
                                          STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == 0) return false;
  const HANDLE handle = reinterpret_cast<HANDLE>(thread);
  const bool ended = WaitForSingleObject(handle, INFINITE) == WAIT_OBJECT_0;
  CloseHandle(handle);
  if (!ended) return false;
  result = work.result;
  return true;
}

}  // namespace qov::platform
