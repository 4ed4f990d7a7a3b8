/*
 * Converts between JNI strings, which are UTF-16, and UTF-8 text. Each direction makes two passes:
 * a call with no buffer measures the result, and a second call fills a buffer sized to that
 * measurement.
 */
#include "natives/java_text.h"

#include "platform/text_encoding.h"

namespace qov {

bool utf8Of(JNIEnv* env, jstring string, CTextBuffer& text) {
  const jchar* units = env->GetStringChars(string, nullptr);
  if (!units) return false;
  const auto* utf16 = reinterpret_cast<const char16_t*>(units);
  const jsize count = env->GetStringLength(string);
  // An empty string skips conversion and yields length 0.
  const int32_t length = count > 0 ? platform::utf8FromUtf16(utf16, count, nullptr, 0) : 0;
  text.setLength(length);
  if (length > 0) platform::utf8FromUtf16(utf16, count, text.data(), length + 1);
  // The characters are released on every path after GetStringChars succeeds.
  env->ReleaseStringChars(string, units);
  return true;
}

jstring newJavaString(JNIEnv* env, const CSpan<char>& utf8) {
  const int32_t count = utf8.length() > 0 ? platform::utf16FromUtf8(utf8.data(), utf8.length(), nullptr, 0) : 0;
  CWideTextBuffer units;
  units.setLength(count);
  if (count > 0) platform::utf16FromUtf8(utf8.data(), utf8.length(), units.data(), count + 1);
  return env->NewString(reinterpret_cast<const jchar*>(units.data()), count);
}

}  // namespace qov
