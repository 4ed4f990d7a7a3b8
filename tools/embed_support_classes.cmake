# Writes the compiled support classes into a C++ source as byte arrays.
# Usage: cmake -DCLASS_DIR=... -DNAMES=a/B;c/D -DOUTPUT=... -P embed_support_classes.cmake
set(arrays "")
set(table "")
set(i 0)
foreach(name IN LISTS NAMES)
  file(READ "${CLASS_DIR}/${name}.class" hex HEX)
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "const uint8_t kClass${i}[] = {\n    ${bytes}};\n")
  string(APPEND table "    {\"${name}.class\", kClass${i}, sizeof kClass${i}},\n")
  math(EXPR i "${i} + 1")
endforeach()
file(WRITE "${OUTPUT}.new" "// Generated from the compiled support classes by embed_support_classes.cmake.
#include \"tools/support_classes.h\"

#include <iterator>

namespace qov {
namespace {

${arrays}
const CSupportClass kSupportClasses[] = {
${table}};

}  // namespace

CSupportClassList supportClasses() { return {kSupportClasses, std::size(kSupportClasses)}; }

}  // namespace qov
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
