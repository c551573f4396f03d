// The harmoniser's editor: interval and note texts, the voice count's
// dimming, the key combos leaving Auto, the refresh that follows presets
// without writing back, and the live displays painted from a given state
// (pitch box and tuning marker, latency, key line, chord name and chroma
// bars), probed in pixels.

#include "ui/editors/HarmonizerEditor.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/editors/DedicatedEditors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace editortest;

namespace
{
// Checks the harmoniser's editor from two sides: text and geometry helpers are called directly,
// while the controls are worked through their own callbacks and compared with the effect's
// parameters. Values travel both ways. A click or a combo choice writes into the effect, and
// syncFromEffect or a tick brings the effect's values back to the controls. Time passes through
// ticks run by hand. The display test fills the editor's status itself, renders the editor to an
// image and probes single pixels.
struct Harmonizer
{
    // The reference cast throws std::bad_cast if code 17 yields another type, so no check runs on
    // a wrong effect. The timer is stopped at once because a callback arriving on its own would
    // add to the ticks a test counts.
    Harmonizer() : owned (makePrepared (17)), fx (dynamic_cast<HarmonizerEffect&> (*owned)), editor (fx) { editor.stopTimer(); }
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            editor.timerCallback();
    }
    // The order matters: members are built from the top down, so fx can refer into owned, and
    // destroyed from the bottom up, so the editor goes while its effect still exists.
    std::unique_ptr<InsertEffect> owned;
    HarmonizerEffect& fx;
    HarmonizerEditor editor;
};

juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

// Compares channel by channel and ignores alpha. The channels are promoted to int before
// subtracting, so a darker pixel gives a negative difference and no wrap. With the default
// tolerance a red of 0xE0 (224) accepts 200 to 248.
bool near (juce::Colour c, juce::uint32 argb, int tolerance = 24)
{
    const juce::Colour e (argb);
    return std::abs (c.getRed() - e.getRed()) <= tolerance && std::abs (c.getGreen() - e.getGreen()) <= tolerance
           && std::abs (c.getBlue() - e.getBlue()) <= tolerance;
}
} // namespace

TEST (HarmonizerTexts, intervalsInEveryModeAndNoteNames)
{
    struct Case
    {
        int mode, interval;
        const char* number;
        const char* words;
    };
    // In mode 0, n scale steps name the ordinal n + 1, and multiples of seven become octaves: 14 /
    // 7 = 2. Steps 10 to 12 cover 11th to 13th, which keep "th", against 21st and 23rd. Mode 2
    // counts semitones and splits off an octave above 12: 13 is 12 + 1, and 24 is 12 + 12, hence
    // "Octave + oct". Zero carries a plus sign in modes 1 and 2.
    const Case cases[] = {
        { 2, 4, "+4 st", "Maj 3rd above" },
        { 2, -7, "-7 st", "Perfect 5th below" },
        { 2, 13, "+13 st", "Min 2nd + oct above" },
        { 2, 24, "+24 st", "Octave + oct above" },
        { 2, 0, "+0 st", "Unison" },
        { 0, 2, "+2", "3rd above" },
        { 0, -3, "-3", "4th below" },
        { 0, 7, "+7", "Octave above" },
        { 0, 8, "+8", "9th above" },
        { 0, 14, "+14", "2 octaves above" },
        { 0, 1, "+1", "2nd above" },
        { 0, 10, "+10", "11th above" },
        { 0, 11, "+11", "12th above" },
        { 0, 12, "+12", "13th above" },
        { 0, 20, "+20", "21st above" },
        { 0, -21, "-21", "3 octaves below" },
        { 0, 22, "+22", "23rd above" },
        { 0, 23, "+23", "24th above" },
        { 1, 0, "+0", "Same note" },
        { 1, 1, "+1", "Chord tone +1" },
        { 1, -2, "-2", "Chord tone -2" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (HarmonizerEditor::intervalNumber (c.mode, c.interval), c.number) << c.mode << " " << c.interval;
        EXPECT_EQ (HarmonizerEditor::intervalWords (c.mode, c.interval), c.words) << c.mode << " " << c.interval;
    }
    // 21 scale steps up names the 22nd only as three octaves; the ordinal itself reads "22nd".
    EXPECT_EQ (HarmonizerEditor::intervalWords (0, 21), "3 octaves above");
    // The octave is the note divided by 12, less one: 69 / 12 gives 5, so A4, and 0 gives C-1. A
    // negative number stands for no note and reads as dashes.
    EXPECT_EQ (HarmonizerEditor::noteName (60), "C4");
    EXPECT_EQ (HarmonizerEditor::noteName (0), "C-1");
    EXPECT_EQ (HarmonizerEditor::noteName (69), "A4");
    EXPECT_EQ (HarmonizerEditor::noteName (-1), "--");
}

TEST (HarmonizerEditorControls, dryAndHarmonyShowOffAtTheBottomOfTheirRange)
{
    Harmonizer h;
    // "Off" covers the lowest 0.1 of the range and not just its exact end: -59.9 still reads Off,
    // -59.8 shows a number.
    for (const auto& [value, off] : { std::pair { -60.0f, true }, std::pair { -59.9f, true }, std::pair { -59.8f, false } })
        for (int param : { 25, 26 })
        {
            h.fx.setParamClamped (param, value);
            // The parameter was set on the effect directly and the timer is stopped, so this call
            // is what brings the new value to the label.
            h.editor.syncFromEffect();
            for (auto* c : h.editor.knobs)
            {
                if (c->param == param)
                {
                    EXPECT_EQ (c->valueLabel.getText() == "Off", off) << param << " " << value;
                }
            }
        }
}

TEST (HarmonizerEditorControls, oneVoiceDimsTheOtherRowsButNotTheirMuteAndSolo)
{
    Harmonizer h;
    h.editor.countButtons[0].onClick();
    // Parameter 7 holds the number of voices, not the button's index, so button 0 stores 1.
    EXPECT_EQ (h.fx.getParam (7), 1.0f);
    EXPECT_TRUE (h.editor.countButtons[0].getToggleState());
    for (int r = 0; r < 4; ++r)
    {
        const auto& row = h.editor.voiceRows[(size_t) r];
        // JUCE keeps a component's alpha in eight bits, so 0.35 comes back as 89 / 255 = 0.349.
        // That is why the checks below allow 0.005.
        const float expected = r == 0 ? 1.0f : 0.35f;
        EXPECT_NEAR (row.intervalText.getAlpha(), expected, 0.005) << r;
        EXPECT_NEAR (row.level->knob.getAlpha(), expected, 0.005) << r;
        EXPECT_NEAR (row.upButton.getAlpha(), expected, 0.005) << r;
        EXPECT_NEAR (row.muteButton.getAlpha(), 1.0f, 0.005) << r;
        EXPECT_NEAR (row.soloButton.getAlpha(), 1.0f, 0.005) << r;
    }
    h.ticks (1);
    EXPECT_EQ (h.editor.voiceRows[1].noteLabel.getText(), "");

    // Solo and mute light their buttons; the interval steps stop at the ends.
    h.editor.voiceRows[1].soloButton.onClick();
    EXPECT_EQ (h.fx.getParam (33), 1.0f);
    EXPECT_TRUE (h.editor.voiceRows[1].soloButton.getToggleState());
    // Voice 0 is put at the top of its range first, so the up click must leave 24 alone. The down
    // click then shows that the buttons do still move it, by one.
    h.fx.setParamClamped (8, 24.0f);
    h.editor.voiceRows[0].upButton.onClick();
    EXPECT_EQ (h.fx.getParam (8), 24.0f);
    h.editor.voiceRows[0].downButton.onClick();
    EXPECT_EQ (h.fx.getParam (8), 23.0f);
}

TEST (HarmonizerEditorControls, aKeyChosenInAutoSwitchesToManualAndSaysSo)
{
    Harmonizer h;
    Announcements said;
    // The root starts at 2 so that picking item 1 is a real change; a ComboBox sends nothing when
    // the selected id stays the same. Parameter 2 is then set to 1, which is Auto.
    h.fx.setParamClamped (3, 2.0f);
    h.fx.setParamClamped (2, 1.0f);
    h.editor.syncFromEffect();
    EXPECT_NEAR (h.editor.keyCombo.getAlpha(), 0.6f, 0.005);
    // Item ids are the stored value plus one, as JUCE keeps id 0 for "nothing selected": id 1
    // writes root 0, which is C. The synchronous notification runs the handler before the checks
    // below.
    h.editor.keyCombo.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (h.fx.getParam (3), 0.0f);
    EXPECT_EQ (h.fx.getParam (2), 0.0f);
    EXPECT_TRUE (h.editor.keyManualButton.getToggleState());
    EXPECT_NEAR (h.editor.keyCombo.getAlpha(), 1.0f, 0.005);
    ASSERT_FALSE (said.sink.entries.empty());
    EXPECT_EQ (said.sink.entries.back().text, "Key manual, C Major");
    EXPECT_EQ (said.sink.entries.back().priority, 50);

    // Already manual: a new scale is stored and nothing is said.
    const auto count = said.sink.entries.size();
    h.editor.scaleCombo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (h.fx.getParam (4), 1.0f);
    EXPECT_EQ (said.sink.entries.size(), count);
    h.editor.keyAutoButton.onClick();
    EXPECT_EQ (said.sink.entries.back().text, "Key auto");
}

TEST (HarmonizerEditorControls, aPresetElsewhereShowsWithin15TicksWithNothingWrittenBack)
{
    Harmonizer h;
    h.fx.setParamClamped (21, 120.0f);
    h.fx.setParamClamped (5, 2.0f);
    h.fx.setParamClamped (8, 4.0f);
    // Taken after the three writes and before the first tick, so a difference found later can come
    // only from the editor's refresh. The comparison is exact, since even a value rounded by a
    // knob counts as written back.
    std::array<float, 36> before {};
    for (int i = 0; i < 36; ++i)
        before[(size_t) i] = h.fx.getParam (i);
    h.ticks (15);
    for (auto* c : h.editor.knobs)
    {
        if (c->param == 21)
        {
            EXPECT_EQ (c->knob.getValue(), 120.0);
        }
    }
    EXPECT_TRUE (h.editor.modeButtons[2].getToggleState());
    // Proves that mode and interval both arrived: 4 is a major 3rd in mode 2, but would be a 5th
    // in mode 0.
    EXPECT_EQ (h.editor.voiceRows[0].intervalText.getText(), "Maj 3rd above");
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ (h.fx.getParam (i), before[(size_t) i]) << i;
}

TEST (HarmonizerDisplays, pitchBoxLatencyKeyChordAndChromaFromAState)
{
    Harmonizer h;
    // A reference, so each assignment changes what the next render paints. The test runs no ticks
    // of its own in between.
    auto& s = h.editor.status;
    const auto box = h.editor.pitchBox;
    const int centre = box.getX() + box.getWidth() / 2;
    // 30 cents move the marker 34.2 px, which is 1.14 px per cent. The travel ends at 57 px,
    // reached at 50 cents, so 400 cents stays at that edge.
    EXPECT_NEAR (HarmonizerEditor::tuningMarkerX (box, 30.0f) - (float) centre, 34.2f, 1e-4);
    EXPECT_NEAR (HarmonizerEditor::tuningMarkerX (box, -5.0f) - (float) centre, -5.7f, 1e-4);
    EXPECT_NEAR (HarmonizerEditor::tuningMarkerX (box, 400.0f) - (float) centre, 57.0f, 1e-4);

    s.voiced = true;
    // The marker shows the distance from the held note: 69.30 is 30 cents sharp, amber at +34 px,
    // and 68.95 is 5 cents flat, green at -6 px.
    s.heldNote = 69;
    s.note = 69.30f;
    auto image = render (h.editor);
    const int markerY = box.getBottom() - 7;
    EXPECT_TRUE (near (pixel (image, centre + 34, markerY), 0xFFE0C040)) << pixel (image, centre + 34, markerY).toString();
    s.note = 68.95f;
    image = render (h.editor);
    EXPECT_TRUE (near (pixel (image, centre - 6, markerY), 0xFF50C880)) << pixel (image, centre - 6, markerY).toString();
    EXPECT_FALSE (near (pixel (image, centre + 34, markerY), 0xFFE0C040));

    // 1128 samples / 48000 = 23.5 ms. A sample rate of zero reads as 0.0 and is not divided by.
    EXPECT_EQ (HarmonizerEditor::latencyText (1128, 48000.0), "Latency 23.5 ms");
    EXPECT_EQ (HarmonizerEditor::latencyText (1128, 0.0), "Latency 0.0 ms");
    HarmonizerEffect::State key;
    EXPECT_EQ (HarmonizerEditor::keyText (key), "Key: --");
    key.keyRoot = 9;
    key.keyMinor = true;
    key.keyAuto = true;
    key.keyConfidence = 0.834f;
    EXPECT_EQ (HarmonizerEditor::keyText (key), "Key: A minor  (auto 83%)");
    key.keyRoot = 0;
    // The confidence is left at 0.834, yet the manual text must not show a percentage.
    key.keyMinor = key.keyAuto = false;
    EXPECT_EQ (HarmonizerEditor::keyText (key), "Key: C major  (manual)");

    EXPECT_EQ (HarmonizerEditor::chordName (7, 2), "G7");
    EXPECT_EQ (HarmonizerEditor::chordName (9, 1), "Am");
    EXPECT_EQ (HarmonizerEditor::chordName (-1, 0), "N.C.");
    // Quality 2 stacks 0, 4, 7 and 10 semitones on the root, modulo 12: from 7 that gives 7, 11,
    // 14 - 12 = 2 and 17 - 12 = 5. The bar loop below expects the same four in amber.
    EXPECT_EQ (HarmonizerEditor::chordTones (7, 2), (std::set<int> { 7, 11, 2, 5 }));

    // Chroma bars: at x = 257 + 10i on the baseline y = 128, at most 29 px; tones in amber.
    s.chordRoot = 7;
    s.chordQuality = 2;
    s.chroma.fill (0.2f);
    s.chroma[0] = 0.5f;
    s.chroma[1] = -0.3f;
    image = render (h.editor);
    for (int i = 0; i < 12; ++i)
    {
        const int x = 257 + 10 * i + 4;
        const bool tone = i == 7 || i == 11 || i == 2 || i == 5;
        // The largest value, 0.5, fills the 29 px and a negative one draws nothing. The scale is
        // not linear: 0.2 would be 11.6 px in proportion to 0.5, but 17 is expected.
        const int height = i == 0 ? 29 : i == 1 ? 0
                                                : 17;
        if (height > 0)
        {
            EXPECT_TRUE (near (pixel (image, x, 128 - height), tone ? 0xFFFFD070 : 0xFF5A80B0, 40)) << i << " " << pixel (image, x, 128 - height).toString();
        }
        // One row above the top must not have the bar's colour, which pins the height to the
        // pixel. For bar 1, of height 0, this is its whole check.
        EXPECT_FALSE (near (pixel (image, x, 128 - height - 1), tone ? 0xFFFFD070 : 0xFF5A80B0, 40)) << i;
    }
}

TEST (HarmonizerDisplays, theFactoryGivesTheEditorOnlyToTheHarmonizer)
{
    installDedicatedEffectEditors();
    auto fx = makePrepared (17);
    auto editor = createEffectEditor (*fx);
    ASSERT_NE (dynamic_cast<HarmonizerEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getWidth(), 983);
    EXPECT_EQ (editor->getHeight(), 433);
    // It carries the harmoniser's code and name but is not a HarmonizerEffect, so the factory must
    // fall back to the generic editor and not trust the code alone.
    ReservedEffect placeholder (17, "Harmonizer", 36, 27);
    EXPECT_NE (dynamic_cast<GenericEffectEditor*> (createHarmonizerEditor (placeholder).get()), nullptr);
}
