#pragma once

// A popup-menu row with a label and a tick that flips a setting when clicked and
// leaves the menu open, so the ticks of the rows beside it follow at once. The
// INSERT menu's "Sort plug-ins" submenu holds three. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class SwitchRow : public juce::PopupMenu::CustomComponent
{
public:
    /** isOn is asked at every paint; toggle runs on a click inside the row. */
    SwitchRow (juce::String label, std::function<bool()> isOn, std::function<void()> toggle);

    /** A release inside the row calls toggle, then repaints the row and every parent
        up to the menu window. A release outside does nothing. */
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    /** Switches the look's big-menu mode on (so the ordinary items beside the rows are
        as tall), then answers the label's width in the menu font plus 56, by 30. */
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    const juce::String label;
    const std::function<bool()> isOn;
    const std::function<void()> toggle;

    /** Left edge and width of the tick's box, and the label's left edge. */
    static constexpr int tickLeft = 8, tickWidth = 16, tickHeight = 14, labelLeft = 32;
    /** The label box leaves this much beside it (32 on the left, 12 on the right). */
    static constexpr int labelMargins = 44;
    static constexpr int extraWidth = 56, rowHeight = 30;
};
