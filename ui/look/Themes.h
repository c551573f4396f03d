#pragma once

// Colour themes: the eight built-in themes and the user's theme files
// ("*.zantumixtheme", JSON, read only) in the library folder's "Themes".
// A theme is a name and a map of values; applying it writes the look
// variables (LookVariables.h), and notifyThemeChanged tells the theme
// listeners. Message thread only.

#include "ui/look/LookVariables.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <vector>

/** Key -> value: an ARGB colour (as a 32-bit int) for a colour key, the number for a panel value. */
using ThemeValues = std::map<juce::String, int>;

struct Theme
{
    juce::String name;
    ThemeValues values; // keys it lacks take their default when applied; empty is the default look

    /** Hears that the look variables changed (the main window recolours what is not painted
        from them and stores the look). */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void themeChanged() = 0;
    };
    /** A listener is added once however often it is added, and removes itself before it goes;
        one may remove itself or another while it is told. */
    static void addListener (Listener* listener);
    static void removeListener (Listener* listener);
};

/** Tells every theme listener that the look variables changed. */
void notifyThemeChanged();

/** A theme file larger than this counts as unreadable (it gives a theme with no values). */
constexpr juce::int64 maxThemeFileBytes = 256 * 1024;

/** Clears the list and appends the eight built-in themes in menu order. */
void addBuiltInThemes (std::vector<Theme>& list);

/** The values of the built-in theme "Plovi". */
void addPloviThemeValues (ThemeValues& values);

/** The built-in themes, then the user themes sorted by name; reads the folder on every call. */
std::vector<Theme> buildThemeList();

/** The folder of the user's theme files. */
juce::File themeFolder();

/** Parses one theme file's text into values (cleared first) and, when asked, its "name" ("" when absent).
    Text that is not a JSON object gives no values. Out-of-range panel values are clamped; a
    non-finite one counts as absent. */
void readThemeLook (ThemeValues& values, const juce::String& text, juce::String* name = nullptr);

/** Writes a theme into the look variables: its value, or the default where it has none. */
void applyThemeLook (const ThemeValues& values);

/** The file's text when it can be read and is at most maxThemeFileBytes; UTF-8 or UTF-16 with a byte-order mark. */
std::optional<juce::String> readThemeFileText (const juce::File& file);

/** Hexadecimal digits of a text in order, other characters skipped, the last eight kept. */
juce::uint32 parseThemeColour (const juce::String& text);

/** The look of a new installation: every one of the 47 keys. */
ThemeValues defaultThemeLook();

/** The look variables as they are now: every one of the 47 keys. */
ThemeValues captureCurrentLook();

/** A look as multi-line JSON: "name" first when not empty, then the keys in map (byte) order,
    panel values as integers and colours as 8 lower-case hexadecimal digits. */
juce::String writeThemeLook (const ThemeValues& values, const juce::String& name);

/** True when the built-in look overlaid with values equals the look variables now. */
bool themeLookIsCurrent (const ThemeValues& values);

/** The name of the theme the user picked last ("" until one is picked). */
juce::String& lastChosenThemeName();

/** Index of the theme named lastChosenThemeName() whose look is current, else of the first
    theme whose look is current, else -1. */
int currentThemeIndex (const std::vector<Theme>& themes);
