#pragma once

// Control learning: any learnable control or application action is bound to a
// MIDI controller, a MIDI note or a computer key through its learn path.
//
// Paths come in three families: a channel control ("0:3/fader",
// "2:1/sendmute2"), an effect parameter on a channel ("0:3/fx1/Threshold",
// "1:0/fx0/__bypass") and an application target ("app/sceneNext",
// "pads/gain17"). This module owns the one running learn, the two stores of
// learned bindings (MIDI codes and keys) with their changed flag, the learn
// items every learnable control adds to its popup menu, the right-click
// clicker of effect editors, and the display texts of targets and MIDI
// sources. The main window ends a running learn from its timer (MIDI) and its
// key handler (keys), saves the maps when they changed, and answers the
// channel questions (the path of an effect's parameter, a channel's name)
// through LearnHost. Message thread only.

#include "ui/controls/Defaultable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

class InsertEffect;

namespace FaderMidi
{
//==================================================================================================
// Learned bindings (process-wide, ordered by plain byte comparison of the path).

/** Learn target path to MIDI source code: 0..127 controllers, 128 + n note n. */
std::map<juce::String, int>& ccMap();
/** Learn target path to the framework's key description text. */
std::map<juce::String, juce::String>& keyMap();
/** Set by every change of either map; the main timer exchanges it with false and saves both. */
std::atomic<bool>& mapsChanged();
/** Stores the key of a target, or removes it for an empty text; raises mapsChanged either way. */
void setKeyShortcut (const juce::String& target, const juce::String& keyText);

//==================================================================================================
// The running learn.

/** The learn that waits for a MIDI message or a key: its target path, what to run when it ends
    (with true when it was cancelled, false when it learned), and the MIDI learn table's sequence
    number when it started (a message after that ends it). */
struct ActiveLearn
{
    juce::String target;
    std::function<void (bool cancelled)> done;
    int startSequence = 0;
};

/** The running learn, empty when none; at most one exists. */
std::unique_ptr<ActiveLearn>& pendingLearn();
/** True while a learn runs (the key handler then takes every key). */
bool& learnPending();

/** Starts a learn for a target, ending a running one silently (its done gets true). */
void startKeyLearn (const juce::String& target, std::function<void (bool cancelled)> done = {});
/** Ends the running learn, if any: done gets true; announced (name + ": learn cancelled") when
    announce is set. */
void cancelLearn (bool announce = true);
/** Takes the running learn out of its slot after it learned; done gets false. */
void finishLearn();

//==================================================================================================
// Names.

/** True for switch-like targets: the text after the first "/" is mute, solo, safe, inv,
    __bypass, ducking, transposeUp, transposeDown or padStop, or begins with scene, sendmute or
    bypass; an effect parameter counts only as "fxN/__bypass". */
bool isToggleTarget (const juce::String& path);
/** The display name of a target ("Next scene", "Sample Pad B2 gain", "Vocal send 1 mute"). */
juce::String targetName (const juce::String& path);
/** The display name of a channel word ("send 1 mute", "insert 0 bypass", "high pass"). */
juce::String channelTargetName (const juce::String& rest);
/** "CC 7" for a controller code, "Note C3" for code 128 + 60. */
juce::String mappingText (int code);

//==================================================================================================
// The learn menu.

/** Appends the learn items of a path: base "MIDI / Key Learn" (or "Cancel MIDI Learn" while this
    path is learning), base + 60 the disabled key hint for continuous targets, base + 1 "Clear
    MIDI Mapping (...)" and base + 50 "Clear Key Shortcut (...)" when learned. */
void addLearnItems (juce::PopupMenu& menu, const juce::String& path, int base);

/** Acts on a chosen learn item: base starts (or cancels) the learn, base + 1 clears the MIDI
    code, base + 50 the key. True for those three ids, false for any other. onState (may be
    empty) hears true when the learn starts and false when it ends. */
bool handleMenuResult (const juce::String& path, int chosenId, int base, std::function<void (bool)> onState = {});

/** The id of the learn menu's "Set to Default" item. */
constexpr int setDefaultItem = 950;

/** Shows the learn menu of one target at the mouse ("MIDI" heading), asynchronously. With
    setDefault, the menu ends with "Set to Default", which runs it: what Alt + click does, put
    where every window manager lets it be reached (many keep Alt + click for moving windows). */
void showMenuAtMouse (const juce::String& path, std::function<void()> setDefault = {});
/** As showMenuAtMouse, under another heading (the tap tempo button's). */
void showMenuAtMouse (const juce::String& path, const juce::String& heading, std::function<void()> setDefault = {});
/** The menu showMenuAtMouse shows. */
juce::PopupMenu learnMenu (const juce::String& path, const juce::String& heading, bool withSetDefault);

/** What sets control's default from its learn menu, or empty: a Defaultable control (or one it
    lies in, up to stopAt), or a slider whose Alt + click returns a value. Holds the control
    weakly: a control gone when the item is chosen is left alone. */
std::function<void()> defaultSetterFor (juce::Component* control, juce::Component* stopAt = nullptr);

//==================================================================================================
/** Components that show one effect's controls; learn paths of controls inside them are tied to
    that effect. */
class FxOwner
{
public:
    virtual ~FxOwner() = default;
    virtual InsertEffect* ownedEffect() = 0;
};

/** Gives attached controls (and their children) a right-click learn menu: the path comes from
    the learn host's pathResolver for the nearest FxOwner's effect and the control's word. */
class ParamClicker : public juce::MouseListener
{
public:
    ParamClicker() = default;
    ~ParamClicker() override;

    /** Stores the word for the control (replacing an earlier one) and listens to its mouse. */
    void attach (juce::Component& control, const juce::String& word);

    /** The word attached to a control, or empty. */
    juce::String pathOf (const juce::Component& control) const;

    /** The learn path a right-click on c opens, empty when none (no attached control above it, no
        FxOwner, or the effect sits in no channel slot 0..3). */
    juce::String learnPathAt (juce::Component* c) const;

    void mouseDown (const juce::MouseEvent& e) override;

private:
    std::map<const juce::Component*, std::pair<juce::Component::SafePointer<juce::Component>, juce::String>> paths;
};
} // namespace FaderMidi
