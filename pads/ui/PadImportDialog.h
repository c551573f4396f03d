#pragma once

// The folder import dialog of the pad views: the user picks folders (or drops
// them), the dialog counts their audio files, lets the user choose the first
// pad, fill empty pads or replace, run on into the next banks and count
// subfolders, says in one summary line how many files fit and where, and
// Import loads them in order. The file search and the targets are the headless
// PadImport functions (pads/PadImportFiles.h). Message thread.

#include "pads/PadImportFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace PadImport
{
/** The dialog's content, 440 x 222. Shared between the dialog and its result callback, so it
    outlives the window until the result is handled. */
class Body : public juce::Component
{
public:
    static constexpr int defaultWidth = 440, defaultHeight = 222;

    Body (SamplePads& pads, juce::Array<juce::File> topFiles, juce::Array<juce::File> allFiles, int startPad);
    ~Body() override;

    void resized() override;

    /** The options the controls hold now. */
    Options options() const;
    /** The pad each file of the list in force goes to. */
    std::vector<Slot> slots() const;
    /** allFiles with "Include subfolders" on, else topFiles. */
    const juce::Array<juce::File>& filesInForce() const;
    /** Rewrites the summary line and announces it. */
    void updateSummary();

    SamplePads& pads;
    const juce::Array<juce::File> topFiles, allFiles;
    juce::Label startLabel, summaryLabel;
    juce::ComboBox startBox;
    juce::ToggleButton fillEmptyToggle, replaceToggle, continueToggle, subfoldersToggle;

private:
    static constexpr int rowHeight = 30, labelWidth = 90, gap = 6, toggleHeight = 28, toggleX = 86, summaryGap = 8;

    JUCE_DECLARE_NON_COPYABLE (Body)
};

/** Loads every target of body into its pad; the pads' gain, MIDI, key and colour stay.
    Announces the count, runs onDone with the start pad, and tells the user (next to parent)
    how many files could not be read. Answers the number loaded. */
int importFiles (Body& body, juce::Component* parent, const std::function<void (int)>& onDone);

/** The dialog window around body, titled with the folders' name and file count, with Cancel (0,
    Escape) and Import (1, Return); not yet shown. */
std::unique_ptr<juce::AlertWindow> makeWindow (const juce::Array<juce::File>& folders, Body& body, juce::Component* parent);

/** Counts the folders' audio files and shows the dialog, or a message when there are none.
    Nothing for an empty folder list. */
void showDialog (SamplePads& pads, const juce::Array<juce::File>& folders, int startPad, juce::Component* parent,
                 std::function<void (int)> onDone);

/** Lets the user pick folders (several at once) from the music folder, then shows the dialog.
    The chooser replaces the one in slot. While a remote-help supporter is in control no
    chooser opens: the gate's hook tells the user instead. */
void chooseFolder (std::unique_ptr<juce::FileChooser>& slot, SamplePads& pads, int startPad, juce::Component* parent,
                   std::function<void (int)> onDone);
} // namespace PadImport
