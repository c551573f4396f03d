#pragma once

// Screen-reader announcements. Code anywhere in the program calls
// A11y::announce; where the text goes is decided by the installed sink.
// On Linux no screen reader listens to JUCE's announcements, so the default
// sink is inactive (announcements are dropped); tests install a recording
// sink, and the UI may install one that forwards to JUCE's accessibility.
//
// Asking a screen reader whether it runs is not free, so its state is read
// at most every stateCacheMs; the clock behind that rule (and behind the
// menus' repeat rule) is injectable so tests can move time. An announcement
// is only posted while the program is the active application: a query the
// window layer installs (without one the program counts as in front).
// Message thread only.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace A11y
{
class Sink
{
public:
    virtual ~Sink() = default;
    /** Whether a screen reader is listening; callers may skip work when not. */
    virtual bool isActive() const = 0;
    virtual void post (const juce::String& text, int priority) = 0;
};

/** Keeps every announcement; for tests. */
class RecordingSink : public Sink
{
public:
    struct Entry
    {
        juce::String text;
        int priority = 0;
    };

    bool isActive() const override
    {
        ++stateReads;
        return active;
    }
    void post (const juce::String& text, int priority) override { entries.push_back ({ text, priority }); }

    std::vector<Entry> entries;
    bool active = true;
    mutable int stateReads = 0;
};

/** The program's announcement priority (medium). */
constexpr int defaultPriority = 50;

/** The screen reader's state is read again only when this much older. */
constexpr double stateCacheMs = 2000.0;

/** Installs a sink (not owned; null restores the inactive default). Returns the previous one.
    The cached screen-reader state is dropped, so the new sink is asked at the next use. */
Sink* setSink (Sink* sink);

/** A tick source in nanoseconds (like platform::HostClock::nowTicks). */
using TickSource = uint64_t (*)() noexcept;

/** Replaces the clock (null restores the host clock); returns the previous one. Drops the cached state. */
TickSource setClock (TickSource ticks);

/** Milliseconds of the announcement clock. */
double nowMillis();

/** Whether the program is the active application. */
using ForegroundQuery = bool (*)();

/** Installs the foreground query (null: the program always counts as in front); returns the previous one. */
ForegroundQuery setForegroundQuery (ForegroundQuery query);

/** True when the installed sink is listening; its answer is cached for stateCacheMs. */
bool isActive();

/** Posts a short announcement: only when the text is not empty, a screen reader
    listens and the program is in front. */
void announce (const juce::String& text, int priority = defaultPriority);
} // namespace A11y
