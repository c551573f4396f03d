#pragma once

// PadListButton: one row of the docked pad listing (PadDock), showing one pad
// of the kit: its colour, label and name, a level bar while it sounds, marks
// for the selection, a key learn and a hovering file drag. A click in the body
// selects and plays the pad, a press on the grip at the left starts moving
// pads, a right-click opens the pad's menu, dropped audio files and folders
// load into the pads. The row only reports through its callbacks; the dock
// answers them. Message thread.

#include "engine/media/SamplePads.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PadListButton : public juce::Component, public juce::SettableTooltipClient, public juce::FileDragAndDropTarget
{
public:
    static constexpr int rowHeight = 38;
    /** x at or below this presses the grip; the body starts one pixel further. */
    static constexpr int handleRight = 33;

    PadListButton (SamplePads& pads, int index);
    ~PadListButton() override;

    std::function<void (int pad)> onMenu, onPress;
    std::function<void (int pad, int delta)> onArrow;
    std::function<void (int pad, const juce::Array<juce::File>&files)> onFiles, onFolders;
    std::function<void (int pad, juce::Point<int> screenPos)> onDragMove, onDragEnd;
    std::function<void (int pad, const juce::ModifierKeys& mods)> onHandleDown;

    /** Modifier and button flags of the last press that was not a popup-menu click. */
    int lastMods = 0;
    bool moving = false, playing = false, recordSelected = false, learningKey = false;

    SamplePads& pads;
    const int index;
    bool fileOver = false, hover = false, handleDrag = false;

    /** Brings the accessible title and description in line with the pad and the marks, then
        repaints. */
    void updateAccessibleText();

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    bool isInterestedInFileDrag (const juce::StringArray& paths) override;
    void filesDropped (const juce::StringArray& paths, int x, int y) override;
    void fileDragEnter (const juce::StringArray& paths, int x, int y) override;
    void fileDragExit (const juce::StringArray& paths) override;

private:
    void play();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadListButton)
};
