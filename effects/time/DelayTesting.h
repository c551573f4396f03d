#pragma once

// Test seam of the "Delay" effect: makes the next count allocations of new
// delay lines in its message-thread tick fail with std::bad_alloc, as an
// exhausted heap would. Production code never calls it.

namespace delayTesting
{
void failNextLineAllocations (int count) noexcept;
}
