#pragma once

// The devices panel of the Audio Hardware window: the device rows in a
// scrolling view, Move up, Move down and Apply, a title, a help text and a
// summary of the devices ticked. Built from the devices connected now and the
// setup in use; Apply hands a new setup to the callback on a later turn of
// the message loop, with its own copies, so it runs even when the panel (or
// the whole window) was deleted in between. Message thread.

#include "hardware/HardwareWindowRecords.h"
#include "hardware/ui/RowList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace HardwareUi
{
class Panel : public juce::Component
{
public:
    Panel (HardwareDialogInfo info, std::function<void (const HardwareSetup&)> onApply);

    /** Posts the ticked, connected rows in row order as a setup; nothing when there are none. */
    void apply();

    /** The summary line under the list. */
    juce::String summary() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    RowList& getRows() noexcept { return rows; }
    juce::TextButton& getMoveUpButton() noexcept { return moveUpButton; }
    juce::TextButton& getMoveDownButton() noexcept { return moveDownButton; }
    juce::TextButton& getApplyButton() noexcept { return applyButton; }
    juce::Viewport& getViewport() noexcept { return viewport; }

private:
    const HardwareDialogInfo info;
    std::function<void (const HardwareSetup&)> onApply;
    RowList rows;
    juce::Viewport viewport;
    juce::TextButton moveUpButton, moveDownButton, applyButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
} // namespace HardwareUi
