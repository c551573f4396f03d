#pragma once

// The still-here prompt: after hours in a room the service asks whether the
// user is still there, with a deadline (the snapshot's stillHereDeadline).
// The prompt veils the whole main window and shows a card with a countdown,
// a bar and Continue. Continue or Return answers through
// OrvixLinkModel::Actions::stillHere; when the question ends any other way
// the prompt closes itself on its next 4 Hz tick. It never deletes itself: it
// hides and posts onClose, whose owner then destroys it. Message thread.

#include "online/OrvixLinkModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace OrvixLinkUi
{
class StillHere : public juce::Component, private juce::Timer
{
public:
    explicit StillHere (OrvixLinkModel::Actions& actions);
    ~StillHere() override;

    /** Posted after the prompt has hidden itself; the owner destroys the prompt there. */
    std::function<void()> onClose;
    /** The message thread's millisecond counter (tests move it). */
    std::function<uint32_t()> clock;

    juce::TextButton continueButton;

    /** The Continue action: answers the service, announces, hides and posts onClose. */
    void stay();
    /** One 4 Hz step; the timer runs it. */
    void tick();

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    /** Seconds shown for a deadline (0: no question): rounded up, never below 0. */
    static int shownSeconds (uint32_t deadline, uint32_t now);
    /** 29 or fewer seconds shown, or no question. */
    static bool isUrgent (uint32_t deadline, uint32_t now);
    /** "mm:ss", the minutes with at least two digits. */
    static juce::String clockText (int seconds);
    /** The filled part of a bar innerWidth wide: full from 120 s on. */
    static int barFill (int seconds, int innerWidth);

    /** The card's geometry for a prompt of width x height. */
    struct Geometry
    {
        int cardX, cardY, cardWidth, innerX, innerWidth;
    };
    static Geometry geometryFor (int width, int height);

    static constexpr int cardHeight = 214;

private:
    void timerCallback() override { tick(); }
    void closeSoon();
    uint32_t now() const;

    OrvixLinkModel::Actions& actions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StillHere)
};
} // namespace OrvixLinkUi
