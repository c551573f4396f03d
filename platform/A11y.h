#pragma once

// Screen-reader announcements. Code anywhere in the program calls
// A11y::announce; where the text goes is decided by the installed sink.
// On Linux no screen reader listens to JUCE's announcements, so the default
// sink is inactive (announcements are dropped); tests install a recording
// sink, and the UI may install one that forwards to JUCE's accessibility.
// Message thread only.

#include <juce_core/juce_core.h>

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

    bool isActive() const override { return true; }
    void post (const juce::String& text, int priority) override { entries.push_back ({ text, priority }); }

    std::vector<Entry> entries;
};

/** Installs a sink (not owned; null restores the inactive default). Returns the previous one. */
Sink* setSink (Sink* sink);

/** True when the installed sink is listening. */
bool isActive();

/** Posts a short announcement (the program's default priority is 90). */
void announce (const juce::String& text, int priority = 90);
} // namespace A11y
