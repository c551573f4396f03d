/*
 * Turns looks into key-to-value maps and back into JSON text, and works out which theme the look
 * variables currently show. Every complete look goes through one conversion from a snapshot, so
 * the default, captured and merged looks hold the same keys and can be compared as whole maps. The
 * last chosen name and the listener list are shared state that lives in function-local statics.
 */
#include "ui/look/Themes.h"

#include <juce_events/juce_events.h>

namespace
{
// The default look of a new installation, in the colour table's order.
constexpr juce::uint32 defaultColours[numThemeColours] = {
    0xff1e1d1a,
    0xff151412,
    0xff292825,
    0xff181715,
    0xff232220,
    0xff0b0a09,
    0xff0b0a09,
    0xffe9e9e9,
    0xffb9af96,
    0xffffffff,
    0xff3b3832,
    0xff4a463e,
    0xff5a554b,
    0xff0b0a09,
    0xffc8a03e,
    0xffe04040,
    0xffe0c040,
    0xff4080e0,
    0xfff0dca8,
    0xff0d0c0b,
    0xff2c2a26,
    0xff4a4a52,
    0xfff3d78a,
    0xffe6b84a,
    0xff5a554b,
    0xffe6b84a,
    0xff121110,
    0xffe8e8f0,
    0xff40c040,
    0xffe0c040,
    0xffe04040,
    0xff151412,
    0xff0d0c0b,
    0xffe6b84a,
    0xffe09040,
    0xffe8963a,
    0xff40c040,
    0xffd98aa6,
    0xffdcc84a,
    0xffa8c64e,
    0xffd9605a,
    0xffa4a4ac,
    0,
    0,
};

bool isPanelKey (const juce::String& key)
{
    return key == "panelDepth" || key == "panelGradient" || key == "panelTexture";
}

ThemeValues lookOf (const LookSnapshot& snapshot)
{
    ThemeValues look;
    // Colours are matched to keys by position, so the snapshot, themeColourKeys and defaultColours
    // must keep the same order.
    for (size_t i = 0; i < themeColourKeys.size(); ++i)
        look[themeColourKeys[i].key] = (int) snapshot.colours[i];
    look["panelDepth"] = snapshot.panelDepth;
    look["panelGradient"] = snapshot.panelGradient;
    look["panelTexture"] = snapshot.panelTexture;
    return look;
}
} // namespace

ThemeValues defaultThemeLook()
{
    LookSnapshot snapshot;
    std::copy (std::begin (defaultColours), std::end (defaultColours), snapshot.colours.begin());
    snapshot.panelDepth = 60;
    snapshot.panelGradient = 60;
    snapshot.panelTexture = 0;
    return lookOf (snapshot);
}

ThemeValues captureCurrentLook()
{
    return lookOf (LookSnapshot::capture());
}

juce::String writeThemeLook (const ThemeValues& values, const juce::String& name)
{
    auto* object = new juce::DynamicObject();
    // The var takes a counted reference at once and frees the object when it goes out of scope.
    juce::var root (object);
    if (name.isNotEmpty())
        object->setProperty ("name", name);
    for (const auto& [key, value] : values)
    {
        if (isPanelKey (key))
            object->setProperty (key, value);
        else
            object->setProperty (key, juce::String::toHexString ((juce::uint32) value).paddedLeft ('0', 8).toLowerCase());
    }
    return juce::JSON::toString (root, false);
}

bool themeLookIsCurrent (const ThemeValues& values)
{
    // Keys the theme lacks count as their themeDefaults value, as in applyThemeLook, so an empty
    // map matches when the variables equal those defaults. A key outside the look's own set makes
    // the maps differ.
    auto merged = lookOf (themeDefaults);
    for (const auto& [key, value] : values)
        merged[key] = value;
    return merged == captureCurrentLook();
}

juce::String& lastChosenThemeName()
{
    static juce::String name;
    return name;
}

int currentThemeIndex (const std::vector<Theme>& themes)
{
    const auto& chosen = lastChosenThemeName();
    // The name decides between themes with identical looks; once the look has changed, a stale
    // name fails the second test and the search below takes over.
    if (chosen.isNotEmpty())
        for (size_t i = 0; i < themes.size(); ++i)
            if (themes[i].name == chosen && themeLookIsCurrent (themes[i].values))
                return (int) i;
    for (size_t i = 0; i < themes.size(); ++i)
        if (themeLookIsCurrent (themes[i].values))
            return (int) i;
    return -1;
}

namespace
{
juce::ListenerList<Theme::Listener>& themeListeners()
{
    // Built on first use, so it exists whenever the first listener registers.
    static juce::ListenerList<Theme::Listener> listeners;
    return listeners;
}
} // namespace

void Theme::addListener (Listener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    themeListeners().add (listener);
}

void Theme::removeListener (Listener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    themeListeners().remove (listener);
}

void notifyThemeChanged()
{
    JUCE_ASSERT_MESSAGE_THREAD
    themeListeners().call ([] (Theme::Listener& l)
                           { l.themeChanged(); });
}
