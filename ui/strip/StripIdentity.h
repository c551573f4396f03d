#pragma once

// ui/strip: what a channel strip is called and how it presents itself to a
// screen reader and to learn: the renaming and the icon with the name that
// follows it, the accessible titles and help texts of the strip and its
// controls (each section titles its own, asked here in turn), the
// accessibility proxies over its painted parts (name, icon, group, peak, mono,
// stack and the seven section menus), the strip's own accessibility handler,
// the band the colour call-out and the keyboard's strip menu point at, and the
// learn names and paths of its controls. Built over the channel, the sections
// it titles, the learn menus that keep the learn names, the owner hooks and a
// host the strip answers (its component, its place and what the proxies open);
// the strip holds one. Message thread.

#include "ui/controls/A11yProxy.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class Channel;
class ChannelStrip;
class FaderSection;
class FilterSection;
class InputSection;
class InsertsSection;
class OutputSection;
class SendsSection;
class StripLearnMenus;
struct StripHooks;

class StripIdentity
{
public:
    /** What the identity asks of its strip. */
    struct Host
    {
        virtual ~Host() = default;
        /** The strip: titled, described and repainted here, the proxies' parent, and what a
            posted press needs to still exist. */
        virtual juce::Component& stripComponent() = 0;
        virtual bool isSelected() const = 0;
        /** The strip's number among the strips shown and how many there are (0: not laid out). */
        virtual int stripNumber() const = 0;
        virtual int stripCount() const = 0;
        /** The stack description for assistive technology, as the layout last gave it. */
        virtual juce::String stackDescription() const = 0;
        virtual void keepStackDescription (const juce::String& description) = 0;
        virtual void repaintName() = 0;
        virtual void repaintIcon() = 0;

        /** What the proxies and the screen reader's menu action open. */
        virtual void showStripMenu (juce::Rectangle<int> screenArea) = 0;
        virtual void showNameEditor() = 0;
        virtual void showIconPicker() = 0;
        virtual void showIconMenu() = 0;
        virtual void showGroupMenu() = 0;
        virtual void showSectionMenu (int section) = 0;
        virtual void toggleInputStereo() = 0;
        /** Lets the strip menu's key (Shift+F10) open from the proxy too. */
        virtual void listenForStripMenuKey (juce::Component& proxy) = 0;

        /** Titles the strip's own controls beside the sections (the preset bar, the latency
            readout) after the channel. */
        virtual void titleOwnControls (const juce::String& channelName) = 0;
        /** Sets the help of the strip's own controls (the preset bar, the latency readout) in
            the current language, and the same text as their descriptions. */
        virtual void helpOwnControls() = 0;
        virtual void refreshMidiPortHelp() = 0;
        /** Renews the filter knobs' sidechain descriptions where what they show moved. */
        virtual void refreshFilterScLive() = 0;
        /** Forgets what the filter knobs' sidechain descriptions and the latency figures were
            last built from, so that they are built again. */
        virtual void forgetShownReadouts() = 0;
    };

    /** The sections the identity titles and helps, and whose parts its proxies reach. */
    struct Sections
    {
        InputSection& input;
        FilterSection& filter;
        InsertsSection& inserts;
        SendsSection& sends;
        OutputSection& output;
        FaderSection& fader;
    };

    /** Over the strip's channel, sections, learn menus, owner hooks and host, which all outlive this. */
    StripIdentity (Channel& channel, const Sections& sections, StripLearnMenus& learnMenus, StripHooks& hooks, Host& host)
        : channel (channel), sections (sections), learnMenus (learnMenus), hooks (hooks), host (host)
    {
    }

    /** Makes the proxies, children of the strip that open what their painted part opens; a
        press or a menu runs later, and only while the strip exists. */
    void buildProxies();

    /** A group for the screen reader: its show-menu action opens the strip menu at the strip's
        bottom band; selectable, and focusable unless a foreign modal dialog blocks the strip. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler();
    /** Whether a showing modal component that neither holds the component nor takes its events is up. */
    static bool blockedByModal (const juce::Component& component);

    /** Renames the channel and renews its accessible titles. */
    void setChannelName (const juce::String& newName);
    /** Sets the icon (0 none; ids outside the table give none). A default name, or the old
        icon's name, follows the new icon, and becomes the default name again without one. */
    void setIcon (int id);
    /** setIcon on a strip; a null strip is ignored. */
    static void setIcon (ChannelStrip* strip, int id);
    /** The strip's bottom band on the screen, its lowest 24 px (all of it when lower): the colour
        call-out points at it, and the strip menu opens there from the keyboard and the screen reader. */
    juce::Rectangle<int> colourCallOutArea() const;
    /** Keeps the description for assistive technology and renews the stack toggle's title. */
    void stackToggleTitle (const juce::String& description);

    /** Titles with the channel name (and the strip's place) on the strip, its controls and proxies (StripTitles.cpp). */
    void refreshAccessibleTitles();
    /** Tooltips by help key in the current language, copied into the accessible descriptions. */
    void refreshHelpTexts();

    // ---- learn names ----------------------------------------------------------------------------
    void registerLearnable (juce::Component& control, const juce::String& learnName);
    juce::String learnNameOf (juce::Component& control) const;
    juce::String channelKey() const;
    juce::String learnPath (const juce::String& controlName) const;
    /** A channel's key for learn ("type:index") and the learn path of one of its controls. */
    static juce::String channelKeyOf (const Channel& channel);
    static juce::String learnPathOf (const Channel& channel, const juce::String& controlName);

    // ---- the proxies, children of the strip ----------------------------------------------------
    std::unique_ptr<A11y::Proxy> nameProxy;
    std::array<std::unique_ptr<A11y::Proxy>, 7> sectionProxies;
    std::unique_ptr<A11y::Proxy> iconProxy, monoProxy, peakProxy, groupProxy, stackProxy;

private:
    A11y::Proxy* makeActionProxy (std::unique_ptr<A11y::Proxy>& holder, std::function<void()> press, std::function<void()> menu);
    /** Runs fn on a later turn of the message loop, while the strip still exists. */
    void postWhileStripExists (std::function<void()> fn);

    Channel& channel;
    const Sections sections;
    StripLearnMenus& learnMenus;
    StripHooks& hooks;
    Host& host;
};
