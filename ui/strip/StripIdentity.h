#pragma once

// ui/strip: what a channel strip is called and how it presents itself to a
// screen reader and to learn: the renaming and the icon with the name that
// follows it, the accessible titles and help texts of the strip and its
// controls (each section titles its own, asked here in turn), the
// accessibility proxies over its painted parts (name, icon, group, peak, mono,
// stack and the seven section menus), the strip's own accessibility handler,
// the band the colour call-out and the keyboard's strip menu point at, and the
// learn names and paths of its controls. The strip holds one; it reaches back
// to the strip, whose sections it has titled and whose menus and editors its
// proxies open. Message thread.

#include "ui/controls/A11yProxy.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class ChannelStrip;

class StripIdentity
{
public:
    explicit StripIdentity (ChannelStrip& owner) : strip (owner) {}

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

    // ---- the proxies, children of the strip ----------------------------------------------------
    std::unique_ptr<A11y::Proxy> nameProxy;
    std::array<std::unique_ptr<A11y::Proxy>, 7> sectionProxies;
    std::unique_ptr<A11y::Proxy> iconProxy, monoProxy, peakProxy, groupProxy, stackProxy;

private:
    A11y::Proxy* makeActionProxy (std::unique_ptr<A11y::Proxy>& holder, std::function<void (ChannelStrip&)> press,
                                  std::function<void (ChannelStrip&)> menu);

    ChannelStrip& strip;
};
