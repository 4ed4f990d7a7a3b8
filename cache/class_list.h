// The list of classes a recording run loaded (-XX:DumpLoadedClassList),
// made fit for the dump that follows. A class that a loader of the
// application's own defined names the jar it came from ("source: PATH");
// a program that loads from jars it writes for the run and deletes at its
// end (JRuby does) leaves lines whose jars are gone by the time the archive
// is dumped, and the runtime then refuses the whole list.
#pragma once

#include <cstddef>
#include <string>

namespace qov {

// The list without the classes whose source is another file than the
// executable, without the classes whose superclass or interfaces were left
// out (by their ids), and without the lambda proxies of classes left out
// only; every other line as it stands. dropped receives how many classes
// were left out.
std::string classListForDump(const std::string& list, const std::string& executable, size_t& dropped);

}  // namespace qov
