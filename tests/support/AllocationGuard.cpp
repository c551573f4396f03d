/*
 * Replaces the global allocation functions with versions that add to a per-thread total while a
 * guard is armed on that thread. Both the plain and the aligned operator new go through a counted
 * helper to a raw allocator, while every operator delete ends in one shared release function. A
 * guard notes the running total when it is built and reports the growth since then, so arming and
 * counting must happen on the thread that allocates.
 */
#include "tests/support/AllocationGuard.h"

#include <cerrno>
#include <cstdlib>
#include <new>

// Every heap allocation of the test binaries is counted here: C++'s operator
// new, and (outside sanitizer builds, whose runtimes own malloc) the C
// allocator too, since JUCE's buffers and heap blocks allocate with malloc.
// The C functions forward to glibc's own allocator, so memory from either
// side may be freed by the other.

// clang names its sanitizers through __has_feature, not GCC's macros.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZANTU_SANITIZED_BY_CLANG 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(ZANTU_SANITIZED_BY_CLANG)
#define ZANTU_COUNT_C_ALLOCATIONS 0
#else
#define ZANTU_COUNT_C_ALLOCATIONS 1
// Declared by hand because glibc exports these entry points without a public header for them. The
// replacements below need them: a malloc that called malloc would recurse without end.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}
#endif

namespace
{
// A depth rather than a flag, so that when an inner guard ends, an outer one on the same thread
// goes on counting.
thread_local int armedDepth = 0;
thread_local int64_t allocations = 0;

inline void countAllocation() noexcept
{
    // Counts the request before its outcome is known, so a failed allocation adds one too.
    if (armedDepth > 0)
        ++allocations;
}

// Goes straight to glibc where malloc is replaced, so that one operator new counts once and not
// again inside malloc.
void* rawAlloc (std::size_t size) noexcept
{
#if ZANTU_COUNT_C_ALLOCATIONS
    return __libc_malloc (size);
#else
    return std::malloc (size);
#endif
}

void* rawAlignedAlloc (std::size_t size, std::size_t alignment) noexcept
{
#if ZANTU_COUNT_C_ALLOCATIONS
    return __libc_memalign (alignment, size);
#else
    void* p = nullptr;
    return posix_memalign (&p, alignment, size) == 0 ? p : nullptr;
#endif
}

void* countedAlloc (std::size_t size)
{
    countAllocation();
    // A null result means failure here, yet an allocator may answer a zero-byte request with null;
    // asking for one byte avoids a false bad_alloc.
    if (size == 0)
        size = 1;
    if (void* p = rawAlloc (size))
        return p;
    throw std::bad_alloc();
}

void* countedAlignedAlloc (std::size_t size, std::size_t alignment)
{
    countAllocation();
    if (size == 0)
        size = 1;
    // posix_memalign accepts only alignments that are multiples of the pointer size, so a smaller
    // one is raised: on a 64-bit machine 4 becomes 8.
    if (void* p = rawAlignedAlloc (size, alignment < sizeof (void*) ? sizeof (void*) : alignment))
        return p;
    throw std::bad_alloc();
}
// One release path serves plain and aligned blocks, since free accepts memory from either kind of
// allocation.
void freeMemory (void* p) noexcept
{
#if ZANTU_COUNT_C_ALLOCATIONS
    __libc_free (p);
#else
    std::free (p);
#endif
}
} // namespace

#if ZANTU_COUNT_C_ALLOCATIONS
extern "C"
{
    void* malloc (std::size_t size)
    {
        countAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        countAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        countAllocation();
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        __libc_free (p);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    // Reports failure through its return value, as callers of this function expect, and leaves
    // *out untouched in that case.
    int posix_memalign (void** out, std::size_t alignment, std::size_t size)
    {
        countAllocation();
        if (void* p = __libc_memalign (alignment, size))
        {
            *out = p;
            return 0;
        }
        return ENOMEM;
    }
}
#endif

void* operator new (std::size_t size)
{
    return countedAlloc (size);
}
void* operator new[] (std::size_t size) { return countedAlloc (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // This form must not throw, so the bad_alloc from the counted helper becomes a null pointer.
    try
    {
        return countedAlloc (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return countedAlloc (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t a) { return countedAlignedAlloc (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return countedAlignedAlloc (size, (std::size_t) a); }
void operator delete (void* p) noexcept { freeMemory (p); }
void operator delete[] (void* p) noexcept { freeMemory (p); }
void operator delete (void* p, std::size_t) noexcept { freeMemory (p); }
void operator delete[] (void* p, std::size_t) noexcept { freeMemory (p); }
void operator delete (void* p, std::align_val_t) noexcept { freeMemory (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { freeMemory (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { freeMemory (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { freeMemory (p); }

namespace testkit
{
// The total is never reset. If it stands at 7 when a guard is built and three allocations follow,
// count() gives 10 - 7 = 3, and nested guards each keep their own start.
AllocationGuard::AllocationGuard() noexcept : start (allocations) { ++armedDepth; }
AllocationGuard::~AllocationGuard() noexcept { --armedDepth; }
int64_t AllocationGuard::count() const noexcept { return allocations - start; }
void AllocationGuard::installCounter() noexcept {}
} // namespace testkit
