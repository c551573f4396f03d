#pragma once

// ui/strip: the right-click learn menus of one channel strip's learnable
// controls, and the mouse listener on those controls that opens them. The
// strip registers each learnable control here with its learn name; a
// right-button press on one, or on anything inside one, opens its learn menu
// (the filter menu for "hpf" and "lpf"). Built over the channel, the fader
// section (the Solo Safe item presses its switch) and a host the strip
// answers; the strip holds one. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

class Channel;
class FaderSection;

class StripLearnMenus : public juce::MouseListener
{
public:
    /** What the menus ask of their strip. */
    struct Host
    {
        virtual ~Host() = default;
        /** The strip: the menus open in its look, and their results run only while it exists. */
        virtual juce::Component& stripComponent() = 0;
        /** Opens the filter's (0 high-pass, 1 low-pass) sidechain panel. */
        virtual void showFilterScPanel (int filter) = 0;
    };

    /** Over the strip's channel, fader section and host, which all outlive this. */
    StripLearnMenus (Channel& channel, FaderSection& faderSection, Host& host)
        : channel (channel), faderSection (faderSection), host (host)
    {
    }

    /** The registered controls and their learn keys. */
    std::map<juce::Component*, juce::String> targets;
    /** Registers the control under learnName (again: renames it), listening to its presses and
        to those on anything inside it. */
    void registerControl (juce::Component& control, const juce::String& learnName);
    /** The learn name the control itself was registered under; empty for none. */
    juce::String registeredName (juce::Component& control) const;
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
    /** Shows a menu at the pointer (or the keyboard menu point); the result runs only while the
        strip exists and for a real choice. */
    void showAtPointer (juce::PopupMenu menu, std::function<void (int)> onResult);

    Channel& channel;
    FaderSection& faderSection;
    Host& host;

    JUCE_DECLARE_NON_COPYABLE (StripLearnMenus)
};
