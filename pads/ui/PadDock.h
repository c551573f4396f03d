#pragma once

// PadDock: the 64 pads of the kit as a scrolling listing (one PadListButton
// per pad), under a header of icon buttons (stop all, editor, pin, hide, more)
// and above a bottom panel with recording into a pad (Rec and the source
// menu), the velocity and normalize switches and the pads' master volume. The
// same class is docked at the right of the master channel and fills the pad
// window in its listing mode; setInWindow only changes which header buttons
// show and what the pin and editor buttons say. The rows report clicks, keys,
// drops and handle drags; the dock selects, loads, moves pads (PadMoves),
// learns keys and runs the pad menu. A 15 Hz timer follows the kit (playing
// marks, the recording time, a finished take) and refreshes every row every
// 8th tick. Message thread.
//
// Sources: PadDock.cpp (construction, layout, timer, keys, recording, the
// More menu), PadDockRows.cpp (the row handlers: menu, rename, selection,
// loading files, moving pads).

#include "pads/PadRecording.h"
#include "pads/ui/PadIconButton.h"
#include "pads/ui/PadListButton.h"
#include "ui/controls/SendLevelKnob.h"
#include "ui/strip/SmoothViewport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class PadDock : public juce::Component, public juce::Timer
{
public:
    static constexpr int headerHeight = 40, bottomHeight = 74, timerIntervalMs = 66;
    /** Below these widths the bottom panel drops its switches and readouts, then narrows. */
    static constexpr int fullWidth = 240, wideWidth = 170;
    /** The title shows only with at least this much room beside the header buttons. */
    static constexpr int titleMinWidth = 111;

    PadDock (SamplePads& kit, std::function<void()> onPinButton, std::function<void()> onEditorButton,
             std::function<void()> onHideButton);
    ~PadDock() override;

    /** The component inside the viewport that holds the rows; paints the move overlay over them. */
    class Content : public juce::Component
    {
    public:
        std::function<void (juce::Graphics&)> overlayPainter;
        void paintOverChildren (juce::Graphics& g) override;
    };

    /** Where and how a take recorded into a pad is written. */
    std::function<PadRecording::TakeFiles()> takeFiles;

    SamplePads& kit;
    std::function<void()> onPinButton, onEditorButton, onHideButton;
    juce::Label titleLabel, statusLabel, masterLabel, masterDbLabel;
    PadIconButton stopButton, editorButton, pinButton, hideButton, moreButton, sourceButton;
    juce::TextButton velocityButton, normalizeButton, recordButton;
    SendLevelKnob masterKnob { -96.0f, 6.0f, 0.0f };
    bool syncingKnob = false;
    bool inWindow = false;
    /** The pad the dock's pad actions address (recording), -1 none. */
    int currentPad = -1;
    SmoothViewport viewport;
    Content content;
    std::vector<std::unique_ptr<PadListButton>> rows;
    std::set<int> selection;
    int anchorPad = -1;
    bool moveActive = false;
    int dragY = 0, insertIndex = 0, rowUnder = 0;
    std::unique_ptr<juce::FileChooser> chooser, kitChooser, importChooser;
    int keyLearnPad = -1;
    int tickCount = 0;

    void setInWindow (bool inPadWindow);
    /** Every row, the master knob and readout and the two switches from the kit. */
    void refresh();
    void updateMasterLabel();
    /** "-inf" at or below -95.5 dB, else "+3.0 dB", "0.0 dB", "-6.0 dB". */
    static juce::String masterText (float gainDb);

    // The More menu and the kit.
    enum MoreIds
    {
        loadKitId = 1,
        saveKitId = 2,
        editorId = 3,
        importFolderId = 4
    };
    juce::PopupMenu buildMoreMenu() const;
    void showMoreMenu();
    void onMoreMenuResult (int id);
    void loadKit();
    void saveKit();
    /** The folder chooser (no files) or the import dialog for folders, importing from startPad. */
    void importFolder (int startPad, const juce::Array<juce::File>& files);

    // Recording into a pad.
    juce::PopupMenu buildSourceMenu() const;
    void showSourceMenu (bool startAfter);
    void onSourceMenuResult (int id, bool startAfter);
    void startRecording();
    void recordClicked();

    // The rows (PadDockRows.cpp).
    /** The pad menu: the pad cell's items, then "Open the pad editor" (30). */
    static constexpr int editorMenuId = 30;
    juce::PopupMenu buildMenu (int pad) const;
    void showMenu (int pad);
    void onMenuResult (int pad, int id);
    void askRename (int pad);
    void selectPad (int pad, const juce::ModifierKeys& mods);
    void selectOnly (int pad);
    void loadFiles (int pad, const juce::Array<juce::File>& files);
    void dragMove (juce::Point<int> screenPos);
    void finishMove();
    /** Scrolls the listing so that row pad is wholly visible. */
    void scrollToRow (int pad);

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void timerCallback() override;

private:
    void wireRow (PadListButton& row);
    void applySwitchColours();
    void updateRowMarks();
    void changed();
    void paintMoveOverlay (juce::Graphics& g);

    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadDock)
};
