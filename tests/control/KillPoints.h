#pragma once

// Kill points for tests of a writer killed between its steps. The steps are
// the calls that make data durable or change what a name holds: fsync,
// remove, unlink and rename, as the program and the framework inside it call
// them. This test binary defines those four functions itself, so that every
// call inside it comes here first; they count the calls of a process that has
// armed them and kill it with SIGKILL just before the step it names, and
// otherwise only pass the call on to the C library. Arm them in a forked
// child only.

#include <string>
#include <vector>

namespace killpoints
{
/** The process kills itself at the start of step n (1 for the first) from now on. */
void killBeforeStep (int n);

/** From now on, until steps() is read, each step is also written down, in order: "fsync PATH
    SIZE" (the synced file's path and its size then), "unlink PATH", "remove PATH" and "rename
    FROM TO". Only steps taken on the calling thread are written down. */
void traceSteps();
/** The steps written down since traceSteps, which stops writing them. */
std::vector<std::string> steps();
} // namespace killpoints
