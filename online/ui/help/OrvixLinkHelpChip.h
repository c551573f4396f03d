#pragma once

// The connection chip in the toolbar while a help session is connected or
// being retried, and the helper's pointer over the main component. Both
// belong to the customer's help controller. Message thread.

#include "online/OrvixLinkHelpActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace OrvixLinkHelp
{
/** True only while the remote-session tick paints the program's windows for the helper. */
extern bool captureInProgress;

class Chip : public juce::Component
{
public:
    explicit Chip (Actions& actions);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TextButton pauseButton, endButton;
    Actions& actions;
    Status status;
    /** The main component is narrower than 1100 pixels. */
    bool compact = false;
};

class Pointer : public juce::Component
{
public:
    Pointer();

    void paint (juce::Graphics& g) override;

    bool pressed = false;
    juce::String label;
    int lastMoveMs = 0;
};

/** The chip's status line: who helps, or the retry countdown. */
juce::String statusLine (const Chip& chip);
/** The chip's connection text (see the chip's paint). */
juce::String pathText (const Chip& chip);
/** MM:SS of a count of seconds; negative counts as 0, minutes are not capped. */
juce::String clockText (int seconds);
juce::Font chipFont (bool bold);
/** The width the chip asks of the toolbar, at least 120. */
int chipWidth (const Chip& chip);
} // namespace OrvixLinkHelp
