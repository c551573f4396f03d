/*
 * Switches on the processor's flush bits in the calling thread's floating-point control word. The
 * constructor saves the word and the destructor writes it back, so both must run on the same
 * thread; on other processors reads give 0 and writes do nothing.
 */
#include "platform/ScopedFlushToZero.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace platform
{
namespace
{
uint32_t readControl() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    return _mm_getcsr();
#elif defined(__aarch64__)
    uint64_t fpcr;
    asm volatile("mrs %0, fpcr"
                 : "=r"(fpcr));
    return (uint32_t) fpcr;
#else
    return 0;
#endif
}

void writeControl (uint32_t value) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_setcsr (value);
#elif defined(__aarch64__)
    uint64_t fpcr = value;
    asm volatile("msr fpcr, %0"
                 :
                 : "r"(fpcr));
#else
    (void) value;
#endif
}

uint32_t flushBits() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    // 0x8000 flushes tiny results, 0x0040 treats tiny operands as zero.
    return 0x8040u; // FTZ | DAZ
#elif defined(__aarch64__)
    return 1u << 24; // FZ
#else
    return 0;
#endif
}
} // namespace

ScopedFlushToZero::ScopedFlushToZero() noexcept : previous (readControl())
{
    writeControl (previous | flushBits());
}

ScopedFlushToZero::~ScopedFlushToZero() noexcept
{
    // Writes the saved word, so an inner scope leaves the bits on when an outer one had set them.
    writeControl (previous);
}

void ScopedFlushToZero::enableForThisThread() noexcept
{
    writeControl (readControl() | flushBits());
}
} // namespace platform
