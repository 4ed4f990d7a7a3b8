// Library headers for the architecture check: the leading bytes of this
// test program (ELF or PE, whichever the system runs), as they are and with
// another machine written in.
#pragma once

#include <string>

namespace qov::test {

// A header of this process's own architecture.
std::string headerOfThisArchitecture();
// The same header naming another machine (x86 for an x86-64 program, else
// x86-64), with the ELF class to match.
std::string headerOfAnotherArchitecture();

}  // namespace qov::test
