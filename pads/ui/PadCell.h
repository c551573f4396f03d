#pragma once

// PadCell: one pad tile of the pad panel's grid. It draws its pad (number in
// the bank, name, key badge, colour, selection, a pressed look while the pad
// sounds, a level bar), plays the pad on a click, starts the drags that move
// pads, takes dropped audio files and folders, carries the pad's gain knob
// (learnable as "pads/gain" + index) and opens the pad's menu. Everything that
// concerns more than its own pad (selection, loading, moving, learning,
// renaming) it reports through its callbacks; the panel acts. The flags the
// panel sets are plain members, repainted by the panel. Message thread.

#include "engine/media/SamplePads.h"
#include "ui/controls/SendLevelKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PadCell : public juce::Component, public juce::FileDragAndDropTarget, public juce::TooltipClient
{
public:
    /** Pointer movement (rounded) that turns a press into a pad drag. */
    static constexpr int dragThresholdPx = 9;
    /** The height of the bold face a loaded pad's name is drawn in: at 14 px an i's dot joined
        its stem ("Klck" for "Kick"); at 15 px it stands apart at 100 and 125 %. */
    static constexpr float nameFontHeight = 15.0f;

    PadCell (SamplePads& pads, int index);
    ~PadCell() override;

    std::function<void (int pad, const juce::ModifierKeys& mods)> onSelect;
    std::function<void (int pad, float deltaDb)> onGainDelta;
    std::function<void (int pad)> onGainReset;
    std::function<void (int pad)> onRename;
    std::function<void (int pad)> onMidiLearn;
    std::function<void (int pad)> onKeyLearn;
    std::function<void (int pad)> onClearKey;
    std::function<void (int pad, const juce::Array<juce::File>& files)> onFilesDropped;
    std::function<void (int pad, const juce::Array<juce::File>& folders)> onImportFolders;
    std::function<void (int pad, juce::Point<int> screenPos)> onDragMove;
    std::function<void (int pad, juce::Point<int> screenPos)> onDragEnd;

    bool selected = false, primary = false, sounding = false, dropTarget = false;
    /** Decaying peak level 0..1, the level bar. */
    float level = 0.0f;

    SamplePads& pads;
    const int index;
    SendLevelKnob gainKnob;
    /** Set while the panel copies the kit's gain into gainKnob: nothing is written back. */
    bool syncingGain = false;
    bool fileHover = false, dragging = false;
    std::unique_ptr<juce::FileChooser> chooser;

    /** The pad's context menu, shown asynchronously at the mouse. */
    void showMenu();
    /** What a menu item does (the ids of the pad menu). */
    void handleMenuResult (int id);
    /** The pad's menu as it stands now. */
    juce::PopupMenu buildMenu() const;
    /** Recomputes the accessible title and description. */
    void updateDescription();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::String getTooltip() override;
    bool isInterestedInFileDrag (const juce::StringArray& paths) override;
    void filesDropped (const juce::StringArray& paths, int x, int y) override;
    void fileDragEnter (const juce::StringArray& paths, int x, int y) override;
    void fileDragExit (const juce::StringArray& paths) override;

private:
    void press();
    bool downOutside = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

/** The menu ids of the pad menu. */
namespace PadMenuIds
{
enum : int
{
    loadSample = 1,
    clearPad = 2,
    removeNote = 3,
    removeCc = 4,
    autoTrim = 5,
    renameFile = 6,
    midiLearn = 7,
    keyLearn = 8,
    clearKey = 9,
    importFolder = 10,
    colourDefault = 20,
    colourFirst = 21,
    colourLast = 28
};
} // namespace PadMenuIds

/** The file patterns of every format the pads read (WAV, AIFF, FLAC, Ogg Vorbis, MP3). */
juce::String sampleWildcard();

/** Where the "Load sample" chooser opens: the sample pads' folder, else (not made yet) the
    music folder; never the program's working folder. */
juce::File sampleChooserFolder();
/** The "Load sample" chooser (its title translated): files of the formats the pads read,
    opening in sampleChooserFolder. */
std::unique_ptr<juce::FileChooser> makeSampleChooser();

/** The pad's menu (PadMenuIds), enabled and ticked by what the pad holds. */
juce::PopupMenu buildPadMenu (const SamplePads& pads, int pad);

/** Asks beside owner for a new name of the pad's sample file and renames it on disk; renamed
    runs after a rename, a failure shows its message. The kit is touched only while owner still
    exists. Nothing for an empty pad or a file that is gone. */
void askPadRename (juce::Component& owner, SamplePads& pads, int pad, std::function<void()> renamed);

/** The audio files among paths (existing files of a format the kit reads), in order. */
juce::Array<juce::File> collectAudioFiles (const juce::StringArray& paths);
/** The existing folders among paths, in order. */
juce::Array<juce::File> collectFolders (const juce::StringArray& paths);
/** True when one path is such a file or folder. */
bool holdsPadFiles (const juce::StringArray& paths);

/** "C1" for note 36: sharps, middle C 60 = C3. */
juce::String padNoteName (int note);
