#pragma once

// ui/strip: the right-click learn menus of one channel strip's learnable
// controls, and the mouse listener on those controls that opens them. The
// strip registers each learnable control here with its learn name; a
// right-button press on one, or on anything inside one, opens its learn menu
// (the filter menu for "hpf" and "lpf"). The strip holds one; it reaches back
// to the strip it was made for. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

class ChannelStrip;

class StripLearnMenus : public juce::MouseListener
{
public:
    explicit StripLearnMenus (ChannelStrip& owner) : strip (owner) {}

    /** The registered controls and their learn keys. */
    std::map<juce::Component*, juce::String> targets;
    /** The learn name of the registered control the component is, or is inside; empty for none. */
    juce::String nameFor (juce::Component* clicked) const;
    void mouseDown (const juce::MouseEvent& e) override;

    /** The right-click menus of learnable controls: the filter menu ("MIDI" learn items and
        200 "Sidechain", ticked while the filter has a key source) and the learn menu (900
        "Solo Safe" first on solo). The result handlers do nothing once the strip is gone. */
    juce::PopupMenu filterScMenu (int which) const;
    juce::PopupMenu learnMenu (const juce::String& key) const;
    /** What sets the default of the learnable control named key (its Alt + click), or empty. */
    std::function<void()> defaultSetterOf (const juce::String& key) const;
    /** Appends "Set to Default (Alt + click)" when the control named key has a default. */
    void addSetDefaultItem (juce::PopupMenu& menu, const juce::String& key) const;
    void handleFilterScResult (int which, int id);
    void handleLearnResult (const juce::String& key, int id);

private:
    ChannelStrip& strip;

    JUCE_DECLARE_NON_COPYABLE (StripLearnMenus)
};
