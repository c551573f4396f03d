#pragma once

// KeySourceBox: shows and changes an effect's key (sidechain) sources: a combo
// box with the main source and a "+" button that opens the tickable list of
// extra sources, whose signals the engine sums with the main one. The source
// list and names come from the functions the slot's owner installs on the
// effect; the box never builds them itself. Owners call refresh(false)
// periodically; it is cheap and rebuilds the combo only when its items would
// change. The effect must outlive the box. Message thread.

#include "effects/core/InsertEffect.h"
#include "ui/controls/ArrowSafeComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class KeySourceBox : public juce::Component
{
public:
    KeySourceBox (InsertEffect& effect, int keyParam);
    ~KeySourceBox() override;

    /** Full: the whole source list (just before the list opens); otherwise only "Internal (input)"
        and the current source. Nothing while the list is open, unless full. */
    void refresh (bool full);

    ArrowSafeComboBox& getCombo() { return combo; }
    juce::TextButton& getExtraButton() { return extraButton; }

    void resized() override;

private:
    InsertEffect* effect;
    int keyParam;
    ArrowSafeComboBox combo;
    juce::TextButton extraButton;
    juce::String signature;
    std::vector<KeyOption> knownRows;
};
