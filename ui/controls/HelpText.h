#pragma once

// Help texts addressed by key ("h.fx.knob", "h.s.fader", "update.available"):
// helpText returns the text of a key in the current interface language (the
// uiLanguage flag of tr) with this platform's key names (withLinuxKeyNames),
// or the key itself when the table has no such row.
// ZantuHelp::Listener is the base of components whose tooltips come from help
// keys: the main window calls refreshAll after a change of help language or
// balloons. Message thread (the one-time table build is thread-safe).

#include <juce_core/juce_core.h>

#include <vector>

/** The text of a help key (UTF-8) in the interface language with this platform's key names
    ("Ctrl", "Alt"); an unknown key comes back as itself. */
juce::String helpText (const char* key);

struct HelpRow
{
    const char* key;
    const char* english;
    const char* indonesian;
};

/** The rows of the help table, in table order, as written (with the original keyboard's key names). */
const std::vector<HelpRow>& buildHelpTable();

namespace ZantuHelp
{
class Listener
{
public:
    Listener();
    virtual ~Listener();

    /** Sets the owner's tooltips from help keys again. */
    virtual void refreshHelpTexts() = 0;

    /** Calls refreshHelpTexts on every listener, in the order they were made. */
    static void refreshAll();

    Listener (const Listener&) = delete;
    Listener& operator= (const Listener&) = delete;
};
} // namespace ZantuHelp
