#pragma once

// The rows of the English to Indonesian table, as constant arrays in the
// order in which the table is filled: pair groups 1 to 3, the fixed entries,
// the keep list, pair groups 4 to 8, the supplement. Keys are exact texts with their outer
// spaces, line feeds and punctuation; a later pair with the same key wins.
// Every text is UTF-8; every English key is plain ASCII.

#include <cstddef>

namespace TranslationRows
{
struct Pair
{
    const char* english;
    const char* indonesian;
};

extern const Pair group1[523];
extern const Pair group2[143];
extern const Pair group3[197];
extern const Pair group4[404];
extern const Pair group5[89];
extern const Pair group6[7];
extern const Pair group7[82];
extern const Pair group8[1054];

/** Rows for the texts the program shows beyond groups 1 to 8, filled after
    group 8; each part of the program appends the rows of its own texts. */
extern const Pair supplement[];
extern const std::size_t supplementSize;

/** The four pairs of the Setup menu's language switch, added after group 3. */
extern const Pair fixedEntries[4];

/** English names that stay English: each maps to itself unless a pair has the key. */
extern const char* const keepList[149];

/** Keys of rows whose Indonesian text is the English one on purpose, beyond the keep list;
    trdump --same reports any other row that maps to itself. */
extern const char* const sameInIndonesian[];
extern const std::size_t sameInIndonesianSize;
} // namespace TranslationRows
