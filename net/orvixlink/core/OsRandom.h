#pragma once

// The OS random source for nonces, salts, keys and identifiers. Any thread.

#include <cstddef>

namespace tamzo::orvixlink
{
/** Fills out with n bytes of the OS random source (getrandom, again after an interruption);
    false when it cannot. */
bool osRandom (unsigned char* out, size_t n);
} // namespace tamzo::orvixlink
