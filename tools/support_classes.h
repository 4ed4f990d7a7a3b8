// The Java support classes that every package carries, compiled into
// the packager so that it needs no files besides its inputs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qov {

struct CSupportClass {
  const char* entryName;  // the name under which a package holds the class file
  const uint8_t* data;
  size_t size;
};

struct CSupportClassList {
  const CSupportClass* first;
  size_t count;
  const CSupportClass* begin() const { return first; }
  const CSupportClass* end() const { return first + count; }
};

// In the order a package holds them.
CSupportClassList supportClasses();

}  // namespace qov
