#pragma once

// Two small parts of the FX chain editor's picture. LevelMeter draws a level
// in dB as a bar on a bent scale (horizontal when wider than twice its
// height, else vertical from the bottom). SlotChip is the header button of a
// slot: a click goes to the slot, a drag of more than 6 px drops it on
// another chip, the popup button opens its menu. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ChannelStrip
{
class LevelMeter : public juce::Component
{
public:
    explicit LevelMeter (std::function<float()> levelDb = {});

    /** The bar's share of the usable length for a level (clamped to -60 .. 0 dB). */
    static float fillFraction (float levelDb);

    std::function<float()> level;
    void paint (juce::Graphics& g) override;
};

class SlotChip : public juce::TextButton
{
public:
    /** The release point in screen coordinates after a drag. */
    std::function<void (juce::Point<int>)> onDrop;
    std::function<void()> onMenu;
    bool dragging = false;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
};
} // namespace ChannelStrip
