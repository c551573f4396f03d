#pragma once

// online/ui/help (library zantu_online_help): remote help on screen. The
// customer's side is one controller, OrvixLinkHelp::Customer, that polls the
// online client's help status 30 times a second and turns it into the help
// sheet, the connection chip, the helper's pointer and the program-wide
// remote-help gate, and runs the per-tick capture and input work through a
// hook while a session is live. It owns no network code: every request goes
// through OrvixLinkHelp::Actions. Views layer; message thread only.

#include "online/OrvixLinkHelpActions.h"
#include "online/ui/help/OrvixLinkHelpChip.h"
#include "online/ui/help/OrvixLinkHelpSheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace OrvixLinkHelp
{
class Customer : public juce::Timer
{
public:
    /** Builds the chip and the pointer as hidden children of the host and installs the gate's
        two hooks. */
    Customer (Actions& actions, juce::Component& host);
    /** Switches the gate off and removes its hooks; the sheet, chip and pointer go too. */
    ~Customer() override;

    void timerCallback() override;
    /** Reads the status once and brings the chip, pointer, sheet and gate in line with it. */
    void refresh();
    /** Shows the helper's pointer at a screen point (called for every helper mouse event). */
    void showHelperPointer (juce::Point<int> screenPoint, bool pressed);

    static constexpr int timerHz = 30;
    static constexpr int compactBelowWidth = 1100;
    static constexpr int pointerHideMs = 3000;

    std::function<void()> relayoutHook, tickHook, resetHook;
    Actions& actions;
    juce::Component& host;
    Chip chip;
    Pointer pointer;
    std::unique_ptr<Sheet> sheet;
    Status lastStatus;
    bool userOpened = false;
    bool fileDialogRequest = false;
    bool closeSheetPending = false;
    bool keepPolling = false;
    int32_t ticks = 0;

    /** States in which a supporter may see or operate the program. */
    static bool isLive (int state) noexcept { return state >= 6 && state <= 8; }

private:
    void showBlockedNotice();
    void updateChip (const Status& s);
    void updateSheet (const Status& s);
};
} // namespace OrvixLinkHelp
