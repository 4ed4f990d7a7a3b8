# Writes OUTPUT: the JNI descriptor of every native method of the class whose
# header javac -h wrote as HEADER, as constants of the class's name in
# namespace NAMESPACE, and their count, so that the natives' registration
# takes them from the Java declarations.
# Usage: cmake -DHEADER=... -DNAMESPACE=... -DOUTPUT=... -P jni_signatures.cmake
# The descriptors hold ';', CMake's list separator, and '[', which keeps a
# list from being split up to its ']': they travel as '|' and '<'.
file(READ ${HEADER} content)
string(REPLACE ";" "|" content "${content}")
string(REPLACE "[" "<" content "${content}")
string(REPLACE "\n" ";" lines "${content}")
get_filename_component(header_name ${HEADER} NAME)
set(text "// Written by java/jni_signatures.cmake from ${header_name}, which javac -h writes.\n")
string(APPEND text "#pragma once\n\n#include \"${header_name}\"\n\nnamespace ${NAMESPACE} {\n\n")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^ \\* Method: +(.+)$")
    set(method ${CMAKE_MATCH_1})
  elseif(line MATCHES "^ \\* Signature: +(.+)$")
    string(REPLACE "|" ";" descriptor "${CMAKE_MATCH_1}")
    string(REPLACE "<" "[" descriptor "${descriptor}")
    string(APPEND text "constexpr char ${method}[] = \"${descriptor}\";\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
string(APPEND text "\nconstexpr int kCount = ${count};\n\n}  // namespace ${NAMESPACE}\n")
file(WRITE ${OUTPUT} "${text}")
