#include "platform/thread.h"

#include <pthread.h>

namespace qov::platform {
namespace {

struct Work {
  int (*body)(void*);
  void* argument;
  int result;
};

void* runWork(void* work) {
  auto* w = static_cast<Work*>(work);
  w->result = w->body(w->argument);
  return nullptr;
}

}  // namespace

bool runOnNewThread(size_t stackSize, int (*body)(void*), void* argument, int& result) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  // A size below the system's minimum is refused; the thread then gets the
  // default, and the runtime reports a stack it cannot use.
  if (stackSize > 0) pthread_attr_setstacksize(&attributes, stackSize);
  Work work{body, argument, 0};
  pthread_t thread;
  const bool started = pthread_create(&thread, &attributes, runWork, &work) == 0;
  pthread_attr_destroy(&attributes);
  if (!started || pthread_join(thread, nullptr) != 0) return false;
  result = work.result;
  return true;
}

}  // namespace qov::platform
