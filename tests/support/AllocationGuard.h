#pragma once

// Counts heap allocations made by the calling thread while a guard is armed.
// The test binaries replace the global operator new with a counting one, so a
// test can prove that an audio path allocates nothing:
//
//     testkit::AllocationGuard guard;
//     engine.processBlock (...);
//     EXPECT_EQ (guard.count(), 0);

#include <cstdint>

namespace testkit
{
class AllocationGuard
{
public:
    AllocationGuard() noexcept;
    ~AllocationGuard() noexcept;

    /** Allocations on this thread since the guard was armed. */
    int64_t count() const noexcept;

    /** Runs fn with a guard armed and returns the allocations it made. */
    template <typename Fn>
    static int64_t countAllocations (Fn&& fn)
    {
        AllocationGuard guard;
        fn();
        return guard.count();
    }

    /** Called once by the test mains; keeps the counting operator new linked in. */
    static void installCounter() noexcept;

private:
    int64_t start = 0;
};
} // namespace testkit
