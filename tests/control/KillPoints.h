#pragma once

// Kill points for tests of a writer killed between its steps. The steps are
// the calls that make data durable or change what a name holds: fsync,
// remove, unlink and rename, as the program and the framework inside it call
// them. This test binary defines those four functions itself, so that every
// call inside it comes here first; they count the calls of a process that has
// armed them and kill it with SIGKILL just before the step it names, and
// otherwise only pass the call on to the C library. Arm them in a forked
// child only.

namespace killpoints
{
/** The process kills itself at the start of step n (1 for the first) from now on. */
void killBeforeStep (int n);
} // namespace killpoints
