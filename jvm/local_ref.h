// Scoped JNI local references, so every path out of a native or a host
// operation deletes what it created.
#pragma once

#include <jni.h>

namespace qov {

// Deletes a local reference when it goes out of scope; release() hands it on.
class LocalRef {
public:
  LocalRef(JNIEnv* env, jobject ref) : m_env(env), m_ref(ref) {}
  ~LocalRef() {
    if (m_ref) m_env->DeleteLocalRef(m_ref);
  }
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;
  jobject get() const { return m_ref; }
  void reset(jobject ref) {
    if (m_ref) m_env->DeleteLocalRef(m_ref);
    m_ref = ref;
  }
  jobject release() {
    jobject ref = m_ref;
    m_ref = nullptr;
    return ref;
  }
  template <class T>
  T as() const {
    return static_cast<T>(m_ref);
  }

private:
  JNIEnv* m_env;
  jobject m_ref;
};

}  // namespace qov
