#pragma once

// The tick boxes of the "Copy Channel" dialog and of the save-preset dialog:
// an "All" box, then one box per channel part, ticked from a bit mask. The
// save dialog leaves out the name, colour and icon (a preset never holds
// them), whose bit then always counts as chosen. A tick announces how many
// of the offered parts are ticked. Message thread.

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
    /** forCopy: the copy dialog (every part, three columns); otherwise the save dialog (the parts
        a preset can hold, two columns). Bit i of mask ticks part i. */
    Chooser (bool forCopy, unsigned mask);
    ~Chooser() override;

    /** Ticks the All box exactly when every offered part is ticked. */
    void syncAllToggle();
    /** Announces "N of M selected" for the offered parts. */
    void announceCount();

    bool isTicked (int part) const;
    /** Whether the chooser offers the part. */
    bool offers (int part) const;
    /** One bit per part that is ticked or not offered. */
    unsigned resultMask() const;

    juce::ToggleButton allToggle;
    std::array<std::unique_ptr<juce::ToggleButton>, 6> partToggles;
    std::array<bool, 6> shown {};
    const int columns;
    int rows = 0;

    void resized() override;

    static constexpr int rowHeight = 24;
};
} // namespace PresetParts
