#pragma once

// The FX Chain effect's flat parameter table: its own entries (slots, mode,
// Live, trims, bypasses, key source) followed by a mirror of every parameter
// of every catalogue kind. The indexes are a saved format (channel state,
// presets, undo snapshots, learned controls and the web remote address chain
// parameters by index): the table only grows at its end or at the fixed
// insertion point that mapParamIndex undoes.
//
// Built once per process on first use (thread-safe static initialisation) by
// instantiating every kind through the EffectFactory of that first call (the
// first chain's); read-only and shared by every chain afterwards, so any
// thread may read it.

#include "effects/core/EffectFactory.h"
#include "effects/core/InsertEffect.h"

#include <array>
#include <deque>
#include <string>
#include <vector>

namespace ChannelStrip
{
/** Number of catalogue kinds (0..71) and chain positions. */
inline constexpr int numKinds = 72;
inline constexpr int numSlots = 6;

/** The catalogue kinds the chain treats specially. */
inline constexpr int kindVoiceDenoise = 0;
inline constexpr int kindGate = 1;
inline constexpr int kindExpander = 2;
inline constexpr int kindDeEsser = 3;
inline constexpr int kindCompressor = 4;
inline constexpr int kindEq = 5;
inline constexpr int kindLimiter = 8;
inline constexpr int kindChorus = 14;

/** Fixed chain entries. */
inline constexpr int paramEqMode = 6;
inline constexpr int paramLive = 7;
inline constexpr int paramInTrim = 8;
inline constexpr int paramOutTrim = 9;
inline constexpr int paramKeySource = 19;
inline constexpr int firstMirroredParam = 20;

/** Parameters of the dynamic EQ beyond the EQ's own 38, mirrored as band entries. */
inline constexpr int eqParamCount = 38;
inline constexpr int dynEqBandParams = 36;

/** Display name of a kind ("- Empty -" outside 0..71). */
const char* kindName (int kind) noexcept;

/** True for the kinds whose catalogue entry is a placeholder without processing. */
bool isReservedKind (int kind) noexcept;

/** Where a chain entry's value goes: an inner parameter of a kind, a dynamic-EQ
    band parameter (innerIndex 0..35 -> dynamic EQ parameter 38 + innerIndex), or
    nowhere (kind -1: the chain's own entries and the bypasses). */
struct ParamSource
{
    int kind = -1;
    int innerIndex = -1;
    bool dynEqBand = false;
};

struct StripParamLayout
{
    std::vector<ParamInfo> entries;
    std::vector<ParamSource> sources;
    /** perKindIndex[kind][inner]: the chain index mirroring that inner parameter, or -1. */
    std::array<std::vector<int>, numKinds> perKindIndex;
    std::array<int, numKinds> bypassIndex {};
    /** First inner parameter named exactly "Toolbar", or -1. */
    std::array<int, numKinds> toolbarIndex {};
    /** Mirrored parameters a kind contributes to the table part older tables had
        (the Chorus only those below 8). */
    std::array<int, numKinds> mirroredCount {};
    int firstEqBand = 0;
    /** State values of the Voice Denoise kind, which lead the chain's own state values. */
    int voiceDenoiseStateCount = 0;

    int size() const noexcept { return (int) entries.size(); }

    /** Current index of a value saved at savedIndex in a table of savedCount entries. */
    int mapParamIndex (int savedIndex, int savedCount) const noexcept;

    /** Values that apply when a record carries valueCount values but no parameter count. */
    int paramCountForValues (int valueCount) const noexcept;

    /** Chain index mirroring (kind, innerIndex), or -1. */
    int mirrorOf (int kind, int innerIndex) const noexcept;

    /** The process-wide table, built by the first call from the effects its factory
        makes; later calls return that table whichever factory they pass. */
    static const StripParamLayout& get (EffectFactory& factory);

private:
    friend struct StripParamLayoutBuilder;
    std::deque<std::string> texts; // owns every text the entries point to (a deque never moves them)
};
} // namespace ChannelStrip
