#pragma once

// The learn side of effect controls as the editors see it: a right click on a
// control offers MIDI or key learning for a learn path. Learning itself
// belongs to the remote-control layer; until it fills these in, the clicker
// keeps its map, the owner interface exists, the learn path of a parameter
// comes from the learn host (LearnHost::fxLearnPathHook, as the waiting learn
// and its cancel do), and the menu opens nothing. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

class InsertEffect;

namespace FaderMidi
{
/** Components that own an effect editor; learn paths of controls inside them are tied to it. */
class FxOwner
{
public:
    virtual ~FxOwner() = default;
    virtual InsertEffect* ownedEffect() = 0;
};

/** Opens the MIDI / key learn menu for a learn path at the mouse (nothing while learning is not
    part of the program). */
void showMenuAtMouse (const juce::String& learnPath);

/** Adds the learn items of a path to a menu, ids from firstId (none while learning is not part
    of the program). */
void addLearnItems (juce::PopupMenu& menu, const juce::String& learnPath, int firstId);

/** What the stand-in was last given by addLearnItems and startLearn (tests read them), until
    learning is part of the program. */
struct LearnRecord
{
    juce::String path;
    int firstId = 0;
    int id = 0;
};
extern LearnRecord lastLearnItems, lastStartLearn;

/** Runs the learn item id of a menu built with addLearnItems; false when it is none (always,
    while learning is not part of the program). */
bool startLearn (const juce::String& learnPath, int id, int firstId);

/** Gives attached controls (and their children) a right-click learn menu for their path. */
class ParamClicker : public juce::MouseListener
{
public:
    ParamClicker() = default;
    ~ParamClicker() override;

    /** Stores the path for the control (replacing an earlier one) and listens to its mouse. */
    void attach (juce::Component& control, const juce::String& learnPath);

    /** The path attached to a control, or empty. */
    juce::String pathOf (const juce::Component& control) const;

    void mouseDown (const juce::MouseEvent& e) override;

private:
    std::map<const juce::Component*, std::pair<juce::Component::SafePointer<juce::Component>, juce::String>> paths;
};
} // namespace FaderMidi
