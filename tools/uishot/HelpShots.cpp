// Shots of remote help on the customer's side: the help sheet's pages over a
// plain backdrop, the connection chip and the helper's pointer.

#include "online/ui/help/OrvixLinkHelpChip.h"
#include "online/ui/help/OrvixLinkHelpSheet.h"
#include "tools/uishot/StillRoomActions.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/LookVariables.h"

namespace
{
using uishot::Placement;

using NoActions = uishot::IdleHelpActions;

/** The sheet over a stand-in of the main window (a toolbar and some strips). */
class SheetShot : public juce::Component
{
public:
    // The status is stored before the body runs, because setSize calls resized(), and that is
    // where the sheet receives it.
    SheetShot (const OrvixLinkHelp::Status& status, bool fileDialog) : sheet (actions), pending (status), pendingFileDialog (fileDialog)
    {
        addAndMakeVisible (sheet);
        setSize (900, 620);
    }

    void resized() override
    {
        sheet.setBounds (getLocalBounds());
        // The update follows the bounds, so the sheet fills its page at its real size. A later
        // resize applies the same status again.
        sheet.update (pending, pendingFileDialog);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (bodyBg));
        g.setColour (juce::Colour (topbarBg));
        g.fillRect (0, 0, getWidth(), 44);
        // Strips are 80 wide at a step of 88, which leaves gaps of 8; the last starts at 804 and
        // ends at 884, inside the 900 px width.
        for (int i = 0; i < 10; ++i)
        {
            g.setColour (juce::Colour (sectionBorder));
            g.drawRect (12 + i * 88, 60, 80, getHeight() - 72);
        }
    }

    // Declared before the sheet, which takes a reference to it on construction and is destroyed
    // first.
    NoActions actions;
    OrvixLinkHelp::Sheet sheet;
    const OrvixLinkHelp::Status pending;
    const bool pendingFileDialog;
};

// Fills the code, both countdowns and the helper's name whatever the state, so a shot differs from
// the others by its state and reason. A caller changes single fields on the returned copy.
OrvixLinkHelp::Status statusOf (int state, int reason = 0)
{
    OrvixLinkHelp::Status s;
    s.state = state;
    s.reason = reason;
    s.code = "482913";
    s.codeSecondsLeft = 532;
    s.answerSecondsLeft = 41;
    s.helperName = "Rina Wijaya";
    return s;
}

std::unique_ptr<juce::Component> sheetShot (OrvixLinkHelp::Status s, bool fileDialog = false) { return std::make_unique<SheetShot> (s, fileDialog); }

class ChipShot : public juce::Component
{
public:
    // The status and the button text are set before the width is asked for, since chipWidth works
    // from the chip as it stands. The extra 24 px are the 12 px margins at both sides.
    ChipShot() : chip (actions)
    {
        chip.status = statusOf (7);
        // 754 seconds are 12 minutes and 34 seconds.
        chip.status.connectedSeconds = 754;
        chip.pauseButton.setButtonText ("Pause control");
        addAndMakeVisible (chip);
        setSize (OrvixLinkHelp::chipWidth (chip) + 24, 40);
    }
    void resized() override { chip.setBounds (12, 9, OrvixLinkHelp::chipWidth (chip), 22); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (topbarBg).darker (0.2f)); }
    NoActions actions;
    OrvixLinkHelp::Chip chip;
};

class PointerShot : public juce::Component
{
public:
    // The pointer is placed by hand: 20 px in at the left leaves 30 at the right of the 220 px
    // width, and 16 px lie above and below it.
    PointerShot()
    {
        pointer.label = "Rina Wijaya";
        pointer.setBounds (20, 16, 170, 40);
        addAndMakeVisible (pointer);
        setSize (220, 72);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (bodyBg)); }
    OrvixLinkHelp::Pointer pointer;
};

// The same state as the plain request shot; the mirror flag and a device's name in place of a
// person's make the difference.
OrvixLinkHelp::Status mirrorRequest()
{
    auto s = statusOf (3);
    s.mirror = true;
    s.helperName = "Studio MacBook";
    return s;
}

const uishot::Registration code ({ "help.sheet-code", { 900, 620 }, Placement::fill, []
                                   { return sheetShot (statusOf (2)); } });
const uishot::Registration request ({ "help.sheet-request", { 900, 620 }, Placement::fill, []
                                      { return sheetShot (statusOf (3)); } });
const uishot::Registration mirror ({ "help.sheet-mirror", { 900, 620 }, Placement::fill, []
                                     { return sheetShot (mirrorRequest()); } });
const uishot::Registration connecting ({ "help.sheet-connecting", { 900, 620 }, Placement::fill, []
                                         { return sheetShot (statusOf (6)); } });
// State 7 is the one the chip shot uses too; here the flag for an open file dialog is what the
// sheet is given to show.
const uishot::Registration fileDialog ({ "help.sheet-file-dialog", { 900, 620 }, Placement::fill, []
                                         { return sheetShot (statusOf (7), true); } });
const uishot::Registration ended ({ "help.sheet-ended", { 900, 620 }, Placement::fill, []
                                    { return sheetShot (statusOf (9, 6)); } });
// The size is left empty, as the chip sets its own from its measured width.
const uishot::Registration chip ({ "help.chip", {}, Placement::window, []
                                   { return std::make_unique<ChipShot>(); } });
const uishot::Registration pointer ({ "help.pointer", {}, Placement::window, []
                                      { return std::make_unique<PointerShot>(); } });
} // namespace
