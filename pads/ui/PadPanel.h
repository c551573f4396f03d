#pragma once

// PadPanel: the full editor of the sample pad kit, the content of the
// floating pad window. A header with the kit switches, MIDI input and
// channel, undo, redo, stop, the master volume and the window buttons; four
// bank buttons over the 4 x 4 grid of the current bank's pad cells (64 cells
// exist, those of the other banks hidden at the same places); the selected
// pad's editor with its waveform trim view, which folds away (remembered in
// the flag file padWaveShownFile). Several pads can be selected; the gain
// knob of one then moves them all. Keys play pads and learn pad keys; the 30 Hz
// timer follows the kit (playing marks, levels, gains changed elsewhere, MIDI
// inputs, record sources, a finished recording, the end of a MIDI learn).
//
// The panel edits the kit in place; every user change ends with the kit's
// onChange. The audio and MIDI threads see the changes only through the kit's
// atomic fields. Message thread.
//
// Sources: PadPanel.cpp (construction, selection, refresh), PadPanelLayout.cpp
// (resized, paint), PadPanelBehaviour.cpp (keys, timer, handlers, drops, menus).

#include "pads/PadRecording.h"
#include "pads/ui/PadCell.h"
#include "pads/ui/PadIconButton.h"
#include "pads/ui/WaveEdit.h"
#include "ui/controls/HelpText.h"
#include "ui/controls/SendLevelKnob.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class PadPanel : public juce::Component, public juce::FileDragAndDropTarget, public ZantuHelp::Listener, public juce::Timer
{
public:
    static constexpr int panelWidth = 728, shownHeight = 764, foldedHeight = 612;
    /** How much the panel grows when the waveform view is shown. */
    static constexpr int waveDepth = shownHeight - foldedHeight;
    static constexpr int bankRadioGroup = 4713;
    static constexpr int timerHz = 30;

    explicit PadPanel (SamplePads& pads);
    ~PadPanel() override;

    std::function<void()> onPanelResized, onPinToMixer, onResetWindow, onShowListing;

    /** The MIDI inputs the port box lists; the system's inputs unless a test sets it. */
    std::function<juce::Array<juce::MidiDeviceInfo>()> listMidiInputs;
    /** Where and how a take recorded into a pad is written. */
    std::function<PadRecording::TakeFiles()> takeFiles;

    SamplePads& pads;
    int selectedPad = 0;
    int anchorPad = 0;
    int currentBank = 0;
    juce::TextButton bankButtons[4];
    std::set<int> selection { 0 };
    std::vector<std::unique_ptr<PadCell>> cells;

    juce::Label titleLabel, hintLabel, padTitleLabel, sampleInfoLabel, noteLabel, ccLabel, chokeLabel, midiInLabel,
        channelLabel, keyLabel, recTimeLabel, masterLabel, masterValueLabel;
    SendLevelKnob masterKnob { -96.0f, 6.0f, 0.0f };
    bool syncingMaster = false;
    juce::TextButton renameButton, clearButton, learnButton, playButton, keyButton, recButton, velocityButton,
        normalizeButton, resetWindowButton;
    PadIconButton stopAllButton, undoButton, redoButton, pinButton, listingButton, moreButton;
    std::unique_ptr<juce::FileChooser> kitChooser, importChooser;
    juce::ComboBox midiPortBox, midiChannelBox, recordSourceBox, chokeBox;
    juce::StringArray midiPortIds;
    juce::String midiPortSignature;
    juce::String recordSourceSignature;
    std::vector<int> heldKeys;
    int tickCount = 0;
    juce::TextEditor noteEditor, ccEditor;
    WaveEdit waveEdit;
    FoldArrow foldArrow;
    bool waveFolded = true;

    // Selection and refresh.
    void selectPad (int index, const juce::ModifierKeys& mods);
    void refreshPadGains();
    void updateMasterReadout();
    void refreshMidiPorts();
    void selectionChanged();
    void refreshEditor();
    /** The hint line's text while nothing is learned: how to move pads, or what the knob does to a selection. */
    juce::String selectionHint() const;
    void selectAll();
    void showBank (int bank);

    // Editing.
    void setWaveFolded (bool folded);
    /** Loads files into the empty pads from..end-1 in turn; what it says of the first file it
        could not read (padSampleRefusal), or nothing. */
    juce::String fillEmptyPads (const juce::Array<juce::File>& files, int from, int end);
    /** Shows refusal (when not empty) in the hint line until the selection changes, with detail
        (when given, else refusal) in its tooltip, and announces the latter. */
    void showRefusal (const juce::String& refusal, const juce::String& detail = {});
    void importFolder (int firstPad, const juce::Array<juce::File>& folders);
    void commitNote();
    void commitCc();
    void askRename (int pad);
    void showMoreMenu();
    void onMoreMenuResult (int id);
    void toggleRecording();

    // Cell handlers.
    void applyGainDelta (int pad, float deltaDb);
    void resetGains (int pad);
    void startMidiLearn (int pad);
    void startKeyLearn (int pad);
    void clearKey (int pad);
    void loadDroppedFiles (int pad, const juce::Array<juce::File>& files);
    void markDropTarget (juce::Point<int> screenPos);
    void endPadDrag (int pad, juce::Point<int> screenPos);
    /** The visible cell whose screen bounds hold the point, -1 none. */
    int cellAtScreen (juce::Point<int> screenPos) const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The property a label keeps its theme text colour in (ARGB), before it is made readable on
        the glass panel under it. */
    static inline const juce::Identifier themeTextColour { "themeTextColour" };
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void timerCallback() override;
    bool isInterestedInFileDrag (const juce::StringArray& paths) override;
    void filesDropped (const juce::StringArray& paths, int x, int y) override;
    void refreshHelpTexts() override;

    /** The more menu's items. */
    enum MoreIds
    {
        loadKitId = 1,
        saveKitId = 2,
        selectAllId = 3,
        resetWindowId = 4,
        importFolderId = 5
    };
    static juce::PopupMenu buildMoreMenu();

private:
    void wireCell (PadCell& cell);
    void syncKnob (PadCell& cell);
    void setBankVisible();
    void changed();

    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadPanel)
};
