#pragma once

// The free-standing child controls of a channel strip: the preset box (its
// popup is PresetPopup.cpp) and the divider handle with its value bubble (the
// filter knob, the pan control and the smooth viewport of the slot lists have
// their own files). Message thread.

#include "ui/controls/ArrowSafeComboBox.h"
#include "ui/controls/ScenePicker.h"
#include "ui/controls/SteppedSlider.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/strip/FilterKnob.h"
#include "ui/strip/PanKnob.h"
#include "ui/strip/SmoothViewport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The combo box of named presets: each strip's preset box, and a scene bar. It opens its own
    popup instead of the framework's menu: with onMove set, the keyboard-first scene picker;
    otherwise a menu headed by "Save Preset" and "Show in File Manager" whose rows carry a delete and a
    rename mark. Every hook may be empty. Message thread. */
class PresetComboBox : public ArrowSafeComboBox
{
public:
    PresetComboBox();

    /** Ids of the two file items at the head of the menu. */
    static constexpr int saveItemId = 0x7FFFFFF0, revealItemId = 0x7FFFFFF1;

    std::function<bool (const juce::String& name)> isStored;
    std::function<void (const juce::String& name)> onDelete;
    std::function<void (const juce::String& name)> onRename;
    std::function<void()> onSave;
    std::function<void()> onReveal;
    std::function<void (const juce::String& name)> onToggleLock;
    std::function<bool (const juce::String& name)> isLocked;
    /** (id of the moved entry, id of the entry at its new place). */
    std::function<void (int, int)> onMove;

    void showPopup() override;

    /** The menu form: the file items, then one row per entry. Presses on a row's marks set
        markPressed. */
    juce::PopupMenu buildPopupMenu (std::shared_ptr<bool> markPressed) const;
    /** What a closed menu's result does: the file items posted, an entry chosen with an
        asynchronous change; nothing for 0 or when the press was on a mark (voided). */
    void menuFinished (int result, bool voided);
    /** The rows of the scene picker form, in menu order. */
    std::vector<ScenePicker::Row> pickerRows() const;
};

/** A divider line between two parts of the strip: a focusable strip 9 px high with the up-down
    resize cursor. A vertical drag moves the value it controls (for every strip: the receiver
    clamps) and shows a value bubble above or below it; Option-click sets the default; Up and
    Down step it and say the new value. Message thread. */
class SplitHandle : public juce::Component
{
public:
    SplitHandle (std::function<int()> getter, std::function<void (int)> setter, std::function<juce::String()> describe,
                 const juce::String& title, const juce::String& help, int defaultValue, int dragScale, int keyStep);
    ~SplitHandle() override;

    std::function<int()> getValue;
    std::function<void (int)> setValue;
    /** Spoken after a key step ("Insert shows 4 slots, sends 3 slots"). */
    std::function<juce::String()> describeValue;
    /** The bubble's short text ("INS 140 / SND 96 px"); empty: no bubble. */
    std::function<juce::String()> bubbleText;

    const int defaultValue;
    /** Value units per pixel dragged downwards: +1 or -1. */
    const int dragScale;
    /** Value change of one Up or Down key, times dragScale. */
    const int keyStep;

    /** Shows or moves the bubble for the current value (nothing without a bubble text or a parent). */
    void refreshBubble();
    void removeBubble();
    juce::Label* getBubble() const { return bubble.get(); }

    juce::MouseCursor getMouseCursor() override { return juce::MouseCursor::UpDownResizeCursor; }
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void paint (juce::Graphics& g) override;

private:
    int startValue = 0;
    bool optionPress = false;
    std::unique_ptr<juce::Label> bubble;
};

using ZantuLook::textWidth;
