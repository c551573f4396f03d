#pragma once

// A test binary's record of a test that hangs. When one test has run for longer than
// ZANTU_STALL_STACKS_AFTER seconds (540 by default, under the 600-second limit the test
// scripts give ctest; 0 turns it off), the test's name and every thread's stack (through
// gdb, for at most two minutes) are written to stderr, once per test, and the test goes
// on: the runner still ends it at its own limit, but its log now says where it waited.
//
// Installed by both test mains before the first test. The watch runs on a thread of its
// own that sleeps a second at a time and allocates nothing until it writes.

namespace testkit
{
void installStallWatch();
}
