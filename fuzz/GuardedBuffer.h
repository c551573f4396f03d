#pragma once

// Buffers for what the fuzz targets hand to system libraries (JPEG, Opus, crypto).
// ASan instruments only the program's own code, so a library that writes or reads past
// a heap buffer goes unseen until the damage faults somewhere else, which does not
// replay. A guarded buffer ends where a page the process may not touch begins: the
// first byte past its end faults at once, inside the library, on the input that did it.
// The bytes in front of it belong to the mapping and are poisoned for ASan, so the
// program's own code cannot read or write them either.
//
// One mapping per buffer object, kept between inputs (a target keeps its buffers
// static), grown when a larger one is asked for. One thread, as every target.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define ZANTU_FUZZ_POISON(address, size) ASAN_POISON_MEMORY_REGION (address, size)
#define ZANTU_FUZZ_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION (address, size)
#endif
#endif
#ifndef ZANTU_FUZZ_POISON
#define ZANTU_FUZZ_POISON(address, size) ((void) (address), (void) (size))
#define ZANTU_FUZZ_UNPOISON(address, size) ((void) (address), (void) (size))
#endif

namespace fuzzkit
{
class GuardedBuffer
{
public:
    GuardedBuffer() = default;
    ~GuardedBuffer() { release(); }

    GuardedBuffer (const GuardedBuffer&) = delete;
    GuardedBuffer& operator= (const GuardedBuffer&) = delete;

    /** Room for count values of T, zeroed, whose end is the start of an inaccessible page
        (whole values end on a page boundary, so the start is aligned). Valid until the
        next call. */
    template <typename T>
    T* take (size_t count)
    {
        const size_t bytes = count * sizeof (T);
        uint8_t* start = room (bytes);
        std::memset (start, 0, bytes);
        return reinterpret_cast<T*> (start);
    }

    /** A copy of size bytes that ends at an inaccessible page. */
    const uint8_t* copy (const uint8_t* data, size_t size)
    {
        uint8_t* start = room (size);
        if (size > 0)
            std::memcpy (start, data, size);
        return start;
    }

private:
    uint8_t* room (size_t bytes)
    {
        const auto page = (size_t) sysconf (_SC_PAGESIZE);
        const size_t need = (bytes + page - 1) / page * page;
        if (need > usable || base == nullptr)
        {
            release();
            usable = need > 0 ? need : page;
            mapped = usable + page;
            void* map = mmap (nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (map == MAP_FAILED || mprotect (static_cast<uint8_t*> (map) + usable, page, PROT_NONE) != 0)
            {
                std::fprintf (stderr, "fuzz support: no guarded buffer of %zu bytes\n", bytes);
                std::abort();
            }
            base = static_cast<uint8_t*> (map);
        }
        uint8_t* start = base + usable - bytes;
        ZANTU_FUZZ_UNPOISON (base, usable);
        ZANTU_FUZZ_POISON (base, usable - bytes);
        return start;
    }

    void release()
    {
        if (base == nullptr)
            return;
        ZANTU_FUZZ_UNPOISON (base, usable);
        munmap (base, mapped);
        base = nullptr;
        usable = mapped = 0;
    }

    uint8_t* base = nullptr;
    size_t usable = 0, mapped = 0;
};
} // namespace fuzzkit
