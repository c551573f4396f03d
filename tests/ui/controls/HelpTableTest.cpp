/*
 * Checks the help table from three sides: its keys and their order, a quoted sample of its texts,
 * and the lookup that turns a key into text for the current language. The first test walks the
 * rows of buildHelpTable and compares their keys with a literal list. The second finds quoted rows
 * in the same table and then asks helpText for the same keys, which pins both the stored and the
 * shown text. helpText takes no language argument and follows the shared uiLanguage, so its calls
 * run inside a LanguageScope that sets the value and later puts the old one back.
 */
#include "ui/controls/HelpText.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/KeyNames.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Changes the process-wide language for one block and restores it when the block ends, also when a
// failed ASSERT returns early. Without the restore, a test that ends in Indonesian would hand that
// language to the tests that run after it in the same process.
struct LanguageScope
{
    // exchange stores the new language and returns the old one in a single step, so before is
    // filled by the same operation that changes the value. The rows below use 0 for English and 1
    // for Indonesian.
    explicit LanguageScope (int language) : before (uiLanguage.exchange (language)) {}
    ~LanguageScope() { uiLanguage.store (before); }
    int before;
};

// Holds one text in one language, so a key quoted in both takes two rows: h.tb.undo appears once
// with language 0 and once with 1.
struct QuotedRow
{
    const char* key;
    int language;
    const char* text;
};
} // namespace

// The literal list is the contract: adding, removing or moving a table row fails here until the
// list is edited in the same way. A repeated key fails too, because the collected list then has
// one element more than expected.
TEST (HelpTable, holdsEveryKeyOnceInTableOrderWithSingleLineTextsInBothLanguages)
{
    // Menus, updates, toolbar, status bar, strip (with the instrument outputs after the group tag), pads,
    // effect window and hardware setup.
    const std::vector<std::string> expected = {
        "menu.checkUpdates",
        "menu.autoUpdate",
        "menu.helpBalloons",
        "menu.helpLang",
        "menu.langEnglish",
        "menu.langIndonesian",
        "update.available",
        "update.tip",
        "update.skip",
        "update.download",
        "update.later",
        "update.title",
        "update.found",
        "update.latest",
        "update.nomanifest",
        "update.failed",
        "h.tb.logo",
        "h.tb.file",
        "h.tb.edit",
        "h.tb.view",
        "h.tb.setup",
        "h.tb.undo",
        "h.tb.redo",
        "h.tb.del",
        "h.tb.add",
        "h.tb.scenePrev",
        "h.tb.sceneNext",
        "h.tb.sceneBox",
        "h.tb.store",
        "h.tb.new",
        "h.tb.tap",
        "h.tb.bpm",
        "h.tb.bpmAuto",
        "h.tb.bpmExt",
        "h.tb.sync",
        "h.tb.samplerate",
        "h.tb.pads",
        "h.tb.recorder",
        "h.tb.meters",
        "h.tb.visualiser",
        "h.tb.panic",
        "h.tb.helpMenu",
        "h.tb.about",
        "h.tb.help",
        "h.st.midi",
        "h.st.cpu",
        "h.st.device",
        "h.s.preset",
        "h.s.presetPrev",
        "h.s.presetNext",
        "h.s.copy",
        "h.s.paste",
        "h.s.save",
        "h.s.reset",
        "h.s.input",
        "h.s.gain",
        "h.s.mono",
        "h.s.inv",
        "h.s.midiPort",
        "h.s.midiChannel",
        "h.s.hpf",
        "h.s.lpf",
        "h.s.insert",
        "h.s.insertBypass",
        "h.s.send",
        "h.s.sendKnob",
        "h.s.sendMute",
        "h.s.output",
        "h.s.pan",
        "h.s.icon",
        "h.s.fader",
        "h.s.faderKnob",
        "h.s.faderValue",
        "h.s.meter",
        "h.s.mute",
        "h.s.recArm",
        "h.s.solo",
        "h.s.safe",
        "h.s.latency",
        "h.s.name",
        "h.s.group",
        "h.s.outs",
        "h.pad.cell",
        "h.pad.gain",
        "h.pad.midiPort",
        "h.pad.midiCh",
        "h.pad.vel",
        "h.pad.norm",
        "h.pad.save",
        "h.pad.load",
        "h.pad.undo",
        "h.pad.redo",
        "h.pad.all",
        "h.pad.stop",
        "h.pad.key",
        "h.pad.recSource",
        "h.pad.rec",
        "h.pad.choke",
        "h.pad.rename",
        "h.pad.clear",
        "h.pad.note",
        "h.pad.cc",
        "h.pad.learn",
        "h.pad.play",
        "h.pad.wave",
        "h.fx.bypass",
        "h.fx.copy",
        "h.fx.paste",
        "h.fx.reset",
        "h.fx.undo",
        "h.fx.redo",
        "h.fx.size",
        "h.fx.top",
        "h.fx.knob",
        "h.hw.handle",
        "h.hw.check",
        "h.hw.clock",
        "h.hw.up",
        "h.hw.down",
        "h.hw.apply",
        "h.hw.rate",
        "h.hw.buffer",
        "h.hw.in",
        "h.hw.out",
        "h.hw.master",
        "h.hw.midiPort",
    };
    // Stored as std::string so that the comparison at the end looks at the characters; with const
    // char* it would compare addresses.
    std::vector<std::string> keys;
    for (const auto& row : buildHelpTable())
    {
        keys.push_back (row.key);
        for (const auto* text : { row.english, row.indonesian })
        {
            // An ASSERT because strlen and strpbrk below read through the pointer. A null text
            // ends the test here, and the order comparison at the end is then not reached.
            ASSERT_NE (text, nullptr) << row.key;
            EXPECT_GT (std::strlen (text), 0u) << row.key;
            // strpbrk returns a pointer to the first character that belongs to the set, or null
            // when there is none. Null therefore means one line without tabs: "Mute this send."
            // passes, while "Mute\nthis send." would not.
            EXPECT_EQ (std::strpbrk (text, "\r\n\t"), nullptr) << row.key;
        }
    }
    // Vector equality covers the length as well as each position, so two swapped neighbours fail
    // even though the set of keys is the same.
    EXPECT_EQ (keys, expected);
}

// Works in three steps: the quoted rows, then the marks that must survive the lookup, then a key
// without a row. The last two go through helpText alone and do not look at the table.
TEST (HelpTable, quotedRowsAreVerbatimAndPlaceholdersStay)
{
    // A sample of the table, quoted character for character, so a changed comma or space in one of
    // these texts fails. The quotes keep names such as Cmd and Option, since the first comparison
    // is made before key names are replaced.
    const QuotedRow rows[] = {
        { "h.s.preset", 0, "Channel preset. Hover a row: x deletes it, the pencil renames it. Cmd + left / right arrow = previous / next preset." },
        { "h.s.presetPrev", 0, "Previous preset." },
        { "h.s.presetNext", 0, "Next preset." },
        { "h.s.copy", 0, "Copy this channel (settings, plug-ins, name, colour, icon)." },
        { "h.s.paste", 0, "Paste the copied channel onto this one (its name stays)." },
        { "h.s.save", 0, "Save the current settings as a preset." },
        { "h.s.reset", 0, "Reset this channel to its default settings." },
        { "h.s.input", 0, "Input source of the channel. Right-click to rename a port." },
        { "h.s.gain", 0, "Input trim: -24 dB to +6 dB. Drag left / right or Shift + scroll: 1 dB, with Cmd / Ctrl 0.1 dB. Double-click = type a value, Option / Alt + click = 0 dB. Right-click = MIDI Learn." },
        { "h.s.mono", 0, "Mono / Stereo input. Click to switch." },
        { "h.s.inv", 0, "Invert the phase (polarity) of the input." },
        { "h.s.midiPort", 0, "MIDI input port of this instrument (None, All or one port)." },
        { "h.s.midiChannel", 0, "MIDI channel of this instrument (All or 1-16)." },
        { "h.s.hpf", 0, "High-pass filter: removes bass below this frequency. Drag or scroll; Cmd / Ctrl = 0.1 Hz steps. Double-click = off. Right-click = MIDI Learn." },
        { "h.s.lpf", 0, "Low-pass filter: removes treble above this frequency. Drag or scroll; Cmd / Ctrl = 0.1 Hz steps. Double-click = off. Right-click = MIDI Learn." },
        { "h.s.insert", 0, "Insert slot: pick an effect or plug-in. Click a filled slot to open its window, drag it to move it. Right-click: Bypass and MIDI Learn. Drag the line between INSERT and SENDS to give one of them more slots." },
        { "h.s.insertBypass", 0, "Bypass this insert (turn it off without removing it)." },
        { "h.s.send", 0, "Send: route part of the signal to a bus or an output. The knob sets the level (1 dB steps, with Cmd / Ctrl 0.1 dB). Right-click the slot: Mute and MIDI Learn." },
        { "h.s.sendKnob", 0, "Send level. Drag left / right (Cmd / Ctrl = fine), Shift + scroll, double-click = type a value. Right-click: Pre / Post fader and MIDI Learn." },
        { "h.s.sendMute", 0, "Mute this send." },
        { "h.s.output", 0, "Output destination. Tick more than one for Master and hardware outputs." },
        { "h.s.pan", 0, "Pan: left / right position, in steps of 1 (Cmd / Ctrl: 0.1). Shift + scroll over the knob or scroll over the value. Double-click = centre, triple-click = full reset. Right-click: Balance / Stereo Pan mode and MIDI Learn." },
        { "h.s.icon", 0, "Channel icon. Click to choose a picture (the channel name follows). Drag it to another channel to move it, Option + drag to copy it. Right-click: Copy, Paste, Delete Icon." },
        { "h.s.fader", 0, "Fader: channel volume. Drag the handle. Shift + scroll over the fader, or scroll over the value = 1 dB (Cmd = 0.1 dB), double-click = type the dB, Option / Alt + click = 0 dB, right-click = MIDI Learn, Hide Fader, Reset Section Size, Show Fader as Slider / Knob." },
        { "h.s.faderKnob", 0, "Fader as a knob: channel volume. Drag up / down, Shift + scroll over the knob, or scroll over the value = 1 dB (Cmd = 0.1 dB), double-click = type the dB, Option / Alt + click = 0 dB. The knob box has a fixed size; INSERT and SENDS get the room. Right-click = MIDI Learn, Hide Fader, Show Fader as Slider / Knob." },
        { "h.s.faderValue", 0, "Fader value in dB. Double-click and type a value (or -inf), Enter applies it." },
        { "h.s.meter", 0, "Level meter. The number is the peak: click it to reset (Option = all channels). Right-click chooses the meter source." },
        { "h.s.mute", 0, "Mute. Click and drag across other channels to set many at once. Option / Alt + click = only this channel; Cmd / Ctrl + click = every channel except this one." },
        { "h.s.solo", 0, "Solo. Click and drag across other channels to set many at once. Right-click = Solo Safe and MIDI / Key Learn. Option / Alt + click = only this channel; Cmd / Ctrl + click = every channel except this one." },
        { "h.s.safe", 0, "Safe: the channel stays audible when another channel is soloed." },
        { "h.s.latency", 0, "Latency added by the effects on this channel (ms), plus the delay compensation if any." },
        { "h.s.name", 0, "Channel name. Drag it to change the channel order. Double-click to rename. Right-click for the channel menu (colour, rename, copy, paste, section sizes)." },
        { "h.s.group", 0, "Channel Group tag: channels in the same group are edited together. Disable Group (Shift + Cmd + G) turns the link off for a while; a disabled group is struck through." },
        { "menu.helpLang", 0, "Help language" },
        { "update.found", 0, "Version {v} is available (you have {c})." },
        { "h.tb.undo", 0, "Undo the last mixer change (Cmd+Z)." },
        { "h.st.cpu", 0, "Audio callback load. XR = blocks that overran their deadline or were skipped (clicks). Click for the vertical meter." },
        { "h.fx.top", 0, "On: plug-in windows stay above the mixer. Off: they are normal windows. Applies to every plug-in window." },
        { "h.s.input", 1, "Sumber input channel. Klik kanan untuk mengganti nama port." },
        { "h.s.gain", 1, "Trim input: -24 dB sampai +6 dB. Geser kiri / kanan atau Shift + scroll: 1 dB, dengan Cmd / Ctrl 0.1 dB. Double-click = ketik nilai, Option / Alt + klik = 0 dB. Klik kanan = MIDI Learn." },
        { "h.s.mono", 1, "Input Mono / Stereo. Klik untuk berganti." },
        { "h.s.insertBypass", 1, "Bypass insert ini (matikan tanpa melepasnya)." },
        { "menu.helpLang", 1, "Bahasa bantuan" },
        { "update.found", 1, "Versi {v} tersedia (Anda memakai {c})." },
        { "h.tb.undo", 1, "Batalkan perubahan mixer terakhir (Cmd+Z)." },
    };
    // The table holds the texts as written; helpText shows them with this platform's key names.
    for (const auto& row : rows)
    {
        // The const reference works whether the table is returned by reference or by value; in the
        // second case it keeps the temporary alive until the end of this pass. found points into
        // the table and must not be used beyond that.
        const auto& table = buildHelpTable();
        // Keys are C strings, so strcmp compares their characters. Using == would compare
        // addresses, and equal literals from two source files need not share one.
        const auto found = std::find_if (table.begin(), table.end(), [&row] (const HelpRow& r)
                                         { return std::strcmp (r.key, row.key) == 0; });
        // Must stop the test on a miss, because the next line dereferences found and end() has no
        // row behind it.
        ASSERT_NE (found, table.end()) << row.key;
        // Reads the row directly and does not depend on uiLanguage, so it can run before the scope
        // below is opened. A language other than 1 falls to the English text.
        EXPECT_STREQ (row.language == 1 ? found->indonesian : found->english, row.text) << row.key << " language " << row.language;

        // Opened inside the loop body, so the previous language is back before the next row is
        // handled.
        LanguageScope language (row.language);
        // The expected value runs through withLinuxKeyNames itself. This line therefore pins that
        // helpText gives the stored text after that replacement, not what the replacement turns
        // each name into. CharPointer_UTF8 makes juce::String decode the bytes as UTF-8, which its
        // plain const char* constructor does not do.
        EXPECT_EQ (helpText (row.key), withLinuxKeyNames (juce::String (juce::CharPointer_UTF8 (row.text)))) << row.key << " language " << row.language;
    }

    // Says which of the marks {v} and {c} a text must still hold when helpText returns it. They
    // have to come back unfilled, or a caller would have nothing left to replace with the version
    // numbers.
    struct Placeholder
    {
        const char* key;
        bool v, c;
    };
    // The false flags count as much as the true ones: update.latest must contain {c}, and a {v} in
    // it fails. Both languages are tried because a translation can lose a mark that the English
    // text still has.
    for (const auto& p : { Placeholder { "update.available", true, false }, Placeholder { "update.found", true, true },
                           Placeholder { "update.latest", false, true } })
        for (const int language : { 0, 1 })
        {
            LanguageScope scope (language);
            const auto text = helpText (p.key);
            EXPECT_EQ (text.contains ("{v}"), p.v) << p.key << " language " << language;
            EXPECT_EQ (text.contains ("{c}"), p.c) << p.key << " language " << language;
        }

    // A key no row holds comes back as itself in both languages.
    for (const int language : { 0, 1 })
    {
        // The fallback is checked once per language because the two texts of a row are separate
        // fields. The result must be the key itself and not an empty string.
        LanguageScope scope (language);
        EXPECT_EQ (helpText ("h.s.nothing"), "h.s.nothing");
    }
}
