#pragma once

// The Tempo Detector's rule for handing a detected tempo to the program
// tempo: only a locked, positive tempo, rounded to 0.1 BPM, and only when it
// moved by half a BPM or more since the last one applied (Follow), or just the
// first one after a reset (Once). Audio thread (inside the effect's process).

namespace metering
{
struct TempoApply
{
    /** -1 = nothing applied yet. */
    float lastApplied = -1.0f;
    bool appliedOnce = false;

    enum class Mode
    {
        follow,
        once
    };

    void reset() noexcept
    {
        lastApplied = -1.0f;
        appliedOnce = false;
    }

    /** Returns the tempo to store in the program tempo, or a negative value
        when nothing is to be applied. externalClockLeads: the tempo source is
        the MIDI clock. */
    float decide (float tempoOut, bool locked, bool applyOn, Mode mode, bool externalClockLeads) noexcept;
};
} // namespace metering
