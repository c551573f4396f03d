#pragma once

// The room's tempo timeline: a tempo, a meter and one anchor (a beat and the
// time it falls at, in the steady clock of the member clockOf). Its members
// carry the names of the keys of the service's "timeline" objects. TempoView
// is what the timeline says at one moment in this member's own clock. Value
// types, any thread.

#include <cstdint>
#include <string>

namespace tamzo::orvixlink
{
struct Timeline
{
    /** 0: no timeline; a timeline replaces another only with a higher revision. */
    uint32_t rev = 0;
    /** Thousandths of a beat per minute, 40000..208000. */
    int32_t bpm = 120000;
    /** Beats per bar, 1..7. */
    uint8_t meter = 4;
    /** 0, 1, 2 or 4, carried along unchanged. */
    uint8_t jamBars = 0;
    int32_t anchorBar = 1;
    int64_t anchorBeat = 0;
    /** The anchor's time in µs of the steady clock of clockOf. */
    int64_t anchorUs = 0;
    std::string clockOf;
    /** fnv1a32 of clockOf, as the media announcement carries the owner; set when clockOf is not known. */
    uint32_t clockOfHash = 0;
};

/** The revision, tempo, meter and jam-bar checks every timeline passes before it is taken. */
inline bool timelineFieldsValid (uint32_t rev, int64_t bpm, int64_t meter, int64_t jamBars)
{
    return rev != 0 && bpm >= 40000 && bpm <= 208000 && meter >= 1 && meter <= 7 && jamBars >= 0 && jamBars <= 4 && jamBars != 3;
}

struct TempoView
{
    bool valid = false;
    /** 0 no timeline; 1 the clock of clockOf cannot be converted; 2 good; 3 fair; 4 poor. */
    int32_t clockState = 0;
    uint32_t rev = 0;
    double bpm = 120.0;
    int32_t meter = 4;
    int32_t jamBars = 0;
    int64_t anchorBeat = 0;
    int64_t anchorUs = 0;
    double errorUs = 0.0;
    std::string clockOf;
    bool hasNext = false;
    double nextBpm = 0.0;
    int32_t nextMeter = 0;
    int64_t nextAnchorBeat = 0;
    int64_t nextAnchorUs = 0;
    int64_t nextAnchorBar = 0;
};
} // namespace tamzo::orvixlink
