// The launcher as its runtime's agent, for one job: naming the system class
// loader once the runtime has mapped its shared class archive. Given as the
// option -Djava.system.class.loader, the name would switch the archive's
// application classes off, with a warning at every start; set as the
// property just before the runtime makes its system class loader, it does
// not. The executable exports Agent_OnLoad, and the option
// -agentpath:EXECUTABLE makes the runtime call it.
#pragma once

namespace qov {

// The class the runtime starting next is to make its system class loader;
// read by the agent when the runtime starts. The text must outlive the start.
void nameSystemClassLoaderAtStart(const char* className);

}  // namespace qov
