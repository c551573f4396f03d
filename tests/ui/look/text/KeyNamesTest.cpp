/*
 * Checks that texts written with Command and Option key names are shown with this platform's Ctrl
 * and Alt. The first test calls withLinuxKeyNames directly on pairs of texts and does not touch
 * the language. The second goes through tr, whose result depends on the shared uiLanguage, so each
 * group of tr calls sits in a block with its own ScopedLanguage, English as 0 and Indonesian as 1.
 */
#include "ui/look/text/KeyNames.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

namespace
{
// Holds uiLanguage at a chosen value for one scope and puts the earlier value back on leaving it,
// also when a failed assertion returns early, so tests that run later in the same process do not
// inherit the language.
struct ScopedLanguage
{
    explicit ScopedLanguage (int language) : previous (uiLanguage.exchange (language)) {}
    ~ScopedLanguage() { uiLanguage.store (previous); }
    int previous;
};

// Needed because a juce::String built straight from a char pointer expects plain ASCII, while some
// cases hold UTF-8 bytes, such as the key symbols.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}
} // namespace

TEST (KeyNames, originalKeyboardNamesReadAsThisPlatformsKeys)
{
    const std::pair<const char*, const char*> cases[] = {
        // The pairs that name both keys become the one key.
        { "with Cmd / Ctrl 0.1 dB", "with Ctrl 0.1 dB" },
        { "Option / Alt + click = 0 dB", "Alt + click = 0 dB" },
        { "Mouse wheel with Cmd or Ctrl also zooms", "Mouse wheel with Ctrl also zooms" },
        { "Roda mouse dengan Cmd atau Ctrl juga melakukan zoom", "Roda mouse dengan Ctrl juga melakukan zoom" },
        { "without Shift, Command, Control or Option", "without Shift, Ctrl or Alt" },
        { "tanpa Shift, Command, Control, atau Option", "tanpa Shift, Ctrl, atau Alt" },
        // Each spelling, with and without spaces around "+".
        { "Undo (Cmd+Z), Redo (Shift+Cmd+Z)", "Undo (Ctrl+Z), Redo (Shift+Ctrl+Z)" },
        { "Disable Group (Shift + Cmd + G)", "Disable Group (Shift + Ctrl + G)" },
        { "Cmd + / Cmd - = meter width", "Ctrl + / Ctrl - = meter width" },
        { "Option-click, Command-click, Opt+drag", "Alt-click, Ctrl-click, Alt+drag" },
        { "Command with Up or Down: 0.1 dB", "Ctrl with Up or Down: 0.1 dB" },
        { "Command dengan Atas atau Bawah", "Ctrl dengan Atas atau Bawah" },
        { "Key: up   Shift: down   Option: reset", "Key: up   Shift: down   Alt: reset" },
        { "Option dan klik, atau Delete", "Alt dan klik, atau Delete" },
        { "\xe2\x87\xa7\xe2\x8c\x98Z and \xe2\x8c\xa5-click", "Shift+Ctrl+Z and Alt-click" },
        // Words that only contain a key name, and bindings called commands, stay.
        { "Options... Optimise Commands Cmdline", "Options... Optimise Commands Cmdline" },
        { "Key Command: mixer.undo, key command list", "Key Command: mixer.undo, key command list" },
        { "Sibilance Control, Compressor, Opto Comp", "Sibilance Control, Compressor, Opto Comp" },
        // Texts already in this platform's names are left as they are.
        { "Ctrl+Shift+P, Alt + click", "Ctrl+Shift+P, Alt + click" },
        { "", "" },
    };
    for (const auto& [from, to] : cases)
    {
        EXPECT_EQ (withLinuxKeyNames (utf8 (from)), utf8 (to)) << from;
        // Feeds the expected text back in: a result such as "Shift+Ctrl+Z" must not match a rule
        // again.
        EXPECT_EQ (withLinuxKeyNames (utf8 (to)), utf8 (to)) << "a second pass changes nothing: " << to;
    }
}

TEST (KeyNames, trLooksUpTheTextAsWrittenAndShowsThisPlatformsKeys)
{
    // A table row keyed with "Option" and "Command": the lookup still finds it, in both languages.
    const juce::String written = "Arrow keys: 1, Shift: 10, Command with Up or Down: 0.1. Home: centre";
    {
        ScopedLanguage english (0);
        EXPECT_EQ (tr (written), "Arrow keys: 1, Shift: 10, Ctrl with Up or Down: 0.1. Home: centre");
    }
    {
        ScopedLanguage indonesian (1);
        // The lookup has to come before the rewriting: a search for "Ctrl with Up or Down" would
        // miss the row, whose key says "Command".
        EXPECT_EQ (tr (written), "Tombol panah: 1, Shift: 10, Ctrl dengan Atas atau Bawah: 0.1. Home: tengah");
        EXPECT_EQ (tr ("Scene. Option and Up or Down moves it."), "Scene. Alt dan Atas atau Bawah memindahkannya.")
            << "a row found after its ending came off is rewritten too";
    }
}
