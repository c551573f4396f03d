#pragma once

// What the Media window's status line shows: the latest message, and a held one that reports
// lost or kept data (the library file damaged and copied aside). Routine messages that follow
// (import counts, unreadable songs, transport states) show as before, but never keep the held
// message out of view: it comes back heldReturnMs after the last of them. Message thread.

#include <juce_core/juce_core.h>

namespace RecorderUi
{
class StatusLine
{
public:
    /** How long a routine message stands before a held one comes back. */
    static constexpr double heldReturnMs = 6000.0;

    /** A routine message, shown from nowMs. */
    void show (const juce::String& text, double nowMs);
    /** A message that reports lost or kept data: shown from nowMs and held for the window's life
        (a later held message takes its place). */
    void hold (const juce::String& text, double nowMs);
    /** The text the line shows at nowMs. */
    juce::String textAt (double nowMs) const;
    const juce::String& held() const { return heldText; }
    /** Lets the held message go once what it reported no longer holds (a library file that was
        not to be written has been): it is neither shown nor brought back. */
    void release();

private:
    juce::String latest, heldText;
    double latestAtMs = 0.0;
};
} // namespace RecorderUi
