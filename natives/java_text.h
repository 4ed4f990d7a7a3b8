// Java strings as the archives spell names: UTF-8, on every system.
#pragma once

#include <jni.h>

#include "base/text_buffer.h"

namespace qov {

// The string's characters as UTF-8 into text. False when they cannot be had
// (the runtime's error is then pending).
bool utf8Of(JNIEnv* env, jstring string, CTextBuffer& text);

// A new Java string of UTF-8 text; null with the runtime's error pending
// when it cannot be made.
jstring newJavaString(JNIEnv* env, const CSpan<char>& utf8);

}  // namespace qov
