# Writes the compiled support classes into a C++ source as byte arrays.
# Usage: cmake -DCLASS_DIR=... -DOUTPUT=... -P embed_support_classes.cmake
set(names ToluvanClassLoader Handler Handler$1)
set(arrays "")
set(table "")
set(i 0)
foreach(name IN LISTS names)
  file(READ "${CLASS_DIR}/com/morvelan/qov/${name}.class" hex HEX)
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "const uint8_t kClass${i}[] = {\n    ${bytes}};\n")
  string(APPEND table "    {\"com/morvelan/qov/${name}.class\", kClass${i}, sizeof kClass${i}},\n")
  math(EXPR i "${i} + 1")
endforeach()
file(WRITE "${OUTPUT}.new" "// Generated from the compiled support classes by embed_support_classes.cmake.
#include \"tools/support_classes.h\"

namespace qov {
namespace {

${arrays}
}  // namespace

const CSupportClass kSupportClasses[kSupportClassCount] = {
${table}};

}  // namespace qov
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
