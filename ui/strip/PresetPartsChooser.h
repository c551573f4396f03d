#pragma once

// The tick boxes of the "Copy Channel" dialog (and of the save-preset
// dialog): one per channel part, ticked from a bit mask. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace PresetParts
{
/** The mask of the last confirmed save or copy dialog; it ticks the next one. */
inline unsigned lastMask = 63;

class Chooser : public juce::Component
{
public:
    /** copyMode 1: the copy dialog (every part); otherwise the preset dialog, which
        leaves out the copy-only parts. mask: bit i ticks part i. */
    Chooser (int copyMode, int mask);

    bool isTicked (int part) const;
    /** Whether the chooser offers the part. */
    bool offers (int part) const;
    /** One bit per part that is ticked or not offered. */
    int resultMask() const;

    const int copyMode;
    std::array<std::unique_ptr<juce::ToggleButton>, 6> boxes;

    void resized() override;
};
} // namespace PresetParts
