// The strip layout: section heights and placement over the width steps, the
// trades between the fader and the slot rows, child placement and visibility,
// and a reviewed table of every rectangle (layout-fixture.txt) that guards
// the whole geometry against regressions.
//
// Regenerate the table after an intended change with
//   ZANTU_REGENERATE_FIXTURES=1 ui_strip_tests --gtest_filter='Layout*.fixture*'
// and review the diff before committing it.

#include "StripFixture.h"
#include "tests/support/StripControls.h"
#include "ui/strip/StripListQueue.h"

#include "platform/JuceCompat.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"
#include "ui/strip/StripParts.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

namespace
{
// Lays out strips for combinations of setting, width and height and checks the rectangles,
// visibility and scroll hints that result. Most tests go through laidOut, which stores the view
// settings, makes an audio strip and lays it out again once its link is set. Those view settings
// are static and shared by all strips, so loops that vary them reset them and drop the old strips
// before each new layout, and a test's own changes must come after the reset and before laidOut.
// References to strips end at strips.clear(). The last tests fill slots and scroll the lists to
// check which rows are in view.
struct Setting
{
    const char* name;
    bool knobs = false;
    bool panKnob = false;
    bool faderHidden = false;
    bool vcaMaster = false;
};

// Fields are given by position and the rest keep their false defaults. Tests use settings[0] as
// the default and settings[1] as the knob variant, so the order must stay.
const Setting settings[] = { { "default" }, { "knobs", true }, { "pan-knob", false, true }, { "no-fader", false, false, true }, { "vca-master", false, false, false, true } };
// 57 and 58, and 71 and 72, are the two sides of the width steps, so a step that shifts by one
// pixel shows up.
const int widths[] = { 52, 57, 58, 71, 72, 100, 180 };
const int heights[] = { 560, 800, 1000 };

// Written as x, y, width, height. The stored table holds this text, so a change of format alters
// every line of it.
juce::String rectText (const juce::Rectangle<int>& r)
{
    return juce::String (r.getX()) + "," + juce::String (r.getY()) + "," + juce::String (r.getWidth()) + "," + juce::String (r.getHeight());
}

// Builds one line of the stored table. Labels and their order are part of the comparison, so
// adding or moving an entry means regenerating the table.
juce::String describe (ChannelStrip& s)
{
    juce::StringArray parts;
    auto add = [&] (const char* label, const juce::Rectangle<int>& r)
    { parts.add (juce::String (label) + "=" + rectText (r)); };
    add ("preset", StripInternals::of (s).bands.presetArea);
    add ("input", StripInternals::of (s).bands.inputArea);
    add ("filter", StripInternals::of (s).bands.filterArea);
    add ("insert", StripInternals::of (s).bands.insertArea);
    add ("sends", StripInternals::of (s).bands.sendsArea);
    add ("output", StripInternals::of (s).bands.outputArea);
    add ("pan", StripInternals::of (s).bands.panArea);
    add ("icon", s.iconArea);
    add ("fader", StripInternals::of (s).bands.faderArea);
    add ("control", StripInternals::of (s).bands.controlArea);
    add ("latency", StripInternals::of (s).bands.latencyArea);
    add ("group", StripInternals::of (s).bands.groupArea);
    add ("name", StripInternals::of (s).bands.nameArea);
    add ("hpfCell", StripInternals::of (s).bands.hpfCell);
    add ("lpfCell", StripInternals::of (s).bands.lpfCell);
    add ("hpfText", StripInternals::of (s).bands.hpfTextArea);
    add ("lpfText", StripInternals::of (s).bands.lpfTextArea);
    add ("monoStereo", StripInternals::of (s).bands.monoStereoArea);
    add ("meter", StripInternals::of (s).faderSection.meterArea);
    add ("peak", StripInternals::of (s).faderSection.peakArea);
    for (int i = 0; i < 4; ++i)
        parts.add ("slot" + juce::String (i) + "=" + rectText (StripInternals::of (s).insertsSection.insertSlotAreas[(size_t) i]));
    // The bounds of the control itself, while "fader" above is the whole section around it.
    add ("faderKnob", StripControls::fader (s).getBounds());
    // A height and not a rectangle: the spare pixels that the insert and send rows share.
    parts.add ("spare=" + juce::String (StripInternals::of (s).bands.spareHeight));
    return parts.joinIntoString (" ");
}

struct LayoutFixture : StripFixture
{
    // The view settings are stored before the strip is made, so that its first layout already uses
    // them. The strip stays in the fixture's list, and the reference is good only until that list
    // is cleared.
    ChannelStrip& laidOut (const Setting& setting, int width, int height)
    {
        stripWidth = width;
        StripView::fadersAsKnobs = setting.knobs;
        // Inverted: the flag stands for the slider, the setting for the knob.
        panSlider2 = ! setting.panKnob;
        StripView::sectionShown[9] = ! setting.faderHidden;
        auto& s = make (ChannelStrip::Audio, 1, width, height);
        s.channel().setLink (&ChannelModel::Links::vcaHead, setting.vcaMaster);
        // The link is set after the strip got its size, and the size does not change again, so the
        // layout has to be run by hand to take the link into account.
        s.resized();
        return s;
    }
};
} // namespace

// Covers 5 settings, 7 widths and 3 heights, which makes 105 lines. Their order follows the
// nesting of the loops, so reordering the arrays changes the table as well.
TEST_F (LayoutFixture, fixtureOfAllRectanglesIsUnchanged)
{
    juce::StringArray lines;
    for (const auto& setting : settings)
        for (auto w : widths)
            for (auto h : heights)
            {
                // Each combination starts from the default statics and an empty list, so no line
                // depends on the one before it.
                resetStatics();
                strips.clear();
                auto& s = laidOut (setting, w, h);
                lines.add (juce::String (setting.name) + " " + juce::String (w) + "x" + juce::String (h) + ": " + describe (s));
            }
    const auto text = lines.joinIntoString ("\n") + "\n";
    const juce::File file (juce::String (ZANTU_STRIP_FIXTURE_DIR) + "/layout-fixture.txt");
    // Writing the table does not end the test: it goes on to read the file back and compare, so a
    // regenerating run also checks that the text survives the round trip.
    if (juce::SystemStats::getEnvironmentVariable ("ZANTU_REGENERATE_FIXTURES", {}).isNotEmpty())
    {
        ASSERT_TRUE (file.replaceWithText (text));
    }
    // Both texts are split by addLines, so line endings and the final newline are treated alike on
    // both sides.
    juce::StringArray expected;
    expected.addLines (file.loadFileAsString());
    juce::StringArray actual;
    actual.addLines (text);
    // A missing file loads as an empty string; this reports the path instead of only a difference
    // in size.
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    // Stops here when the counts differ, as a missing or added line would otherwise make each
    // later line a mismatch.
    ASSERT_EQ (expected.size(), actual.size());
    for (int i = 0; i < actual.size(); ++i)
        EXPECT_EQ (expected[i], actual[i]) << "line " << i + 1;
}

// Each slot row has a base of 106 px and a minimum of 40. The spare height is halved between them,
// and the split moves pixels from the sends to the inserts.
TEST_F (LayoutFixture, slotRowsKeepTheirMinimumAndShareTheSpareHeight)
{
    for (const auto& setting : settings)
        for (auto w : widths)
            for (auto h : heights)
                for (auto split : { -40, 0, 10, 50 })
                {
                    resetStatics();
                    strips.clear();
                    // Set after resetStatics, which would otherwise undo it, and before laidOut,
                    // which reads it.
                    StripView::insertSendsSplit = split;
                    auto& s = laidOut (setting, w, h);
                    SCOPED_TRACE (juce::String (setting.name) + " " + juce::String (w) + "x" + juce::String (h) + " split "
                                  + juce::String (split));
                    // A VCA master has no insert row, so the minimums below do not apply to it.
                    if (setting.vcaMaster)
                    {
                        EXPECT_TRUE (StripInternals::of (s).bands.insertArea.isEmpty());
                        continue;
                    }
                    EXPECT_GE (StripInternals::of (s).bands.insertArea.getHeight(), 40);
                    EXPECT_GE (StripInternals::of (s).bands.sendsArea.getHeight(), 40);
                    // g - g / 2 and g / 2 add up to g for odd and negative values too, so no pixel
                    // is lost. With g = 11 and split 10, the inserts get 6 + 10 + 106 = 122 and
                    // the sends 5 - 10 + 106 = 101.
                    const auto g = StripInternals::of (s).bands.spareHeight;
                    // The plain formula holds only while neither row falls under 40. With g = -140
                    // and split 10 the sends would get 26, so the minimum takes over and the exact
                    // heights are not checked.
                    if ((g - g / 2) + split + 106 >= 40 && g / 2 - split + 106 >= 40)
                    {
                        EXPECT_EQ (StripInternals::of (s).bands.insertArea.getHeight(), (g - g / 2) + split + 106);
                        EXPECT_EQ (StripInternals::of (s).bands.sendsArea.getHeight(), g / 2 - split + 106);
                    }
                }
}

TEST_F (LayoutFixture, fadersAsKnobsGiveANinetySixPixelSection)
{
    // Two strip heights with one expected section height: the knob section does not grow with the
    // strip.
    for (auto h : { 800, 1000 })
    {
        resetStatics();
        strips.clear();
        auto& s = laidOut (settings[1], 100, h);
        // 96 px from the heights pass, plus the 3 px set aside for the (empty)
        // group row, which the placement pass hands to the fader.
        EXPECT_EQ (StripInternals::of (s).bands.faderArea.getHeight(), 96 + 3) << h;
        // The knob is square, and its side stays between 16 and 72 px.
        EXPECT_EQ (StripControls::fader (s).getWidth(), StripControls::fader (s).getHeight());
        EXPECT_GE (StripControls::fader (s).getWidth(), 16);
        EXPECT_LE (StripControls::fader (s).getWidth(), 72);
        EXPECT_FALSE (StripInternals::of (s).sectionSplitHandles[2]->isVisible());
    }
}

// Lowers the strip 2 px at a time and sorts each height into a phase by what has given way so far.
// While something is left to give, the fader section keeps its target height.
TEST_F (LayoutFixture, aShrinkingFaderTakesFromTheSlotsThenPanThenIconThenFoldsTheIconRow)
{
    // With split 0 the two slot rows shrink evenly and reach 80 px together.
    StripView::insertSendsSplit = 0;
    // The sizes are added to a section's base: Pan is 40 + 20 = 60 and Icon 25 + 10 = 35 before
    // they shrink.
    StripView::sectionSizes[0] = 20; // Pan
    StripView::sectionSizes[1] = 10; // Icon
    struct Case
    {
        int height;
        int slotsTotal; // insert + sends
        int pan, icon, fader;
    };
    // Default strip at 100 px: the fixed rows take 487 px plus the two 106-px slot bases.
    StripView::insertSendsSplit = 0;
    auto& tall = laidOut (settings[0], 100, 1000);
    const auto tallFader = StripInternals::of (tall).bands.faderArea.getHeight();
    constexpr int faderTarget = 210; // a 160-px track with the section's heading and value row
    // The walk must start with a fader above the target, or the first phase could be missed.
    ASSERT_GT (tallFader, faderTarget);
    // What remains after the five parts that can change height. It is worked out before the loop,
    // because strips.clear() there ends the life of tall.
    const auto fixed = 1000 - tallFader - StripInternals::of (tall).bands.insertArea.getHeight() - StripInternals::of (tall).bands.sendsArea.getHeight() - StripInternals::of (tall).bands.panArea.getHeight()
                       - tall.iconArea.getHeight();
    // Counts the heights seen in each phase: 0 for slots above their minimum, 1 for Pan shrinking,
    // 2 for the folded icon row.
    std::array<int, 3> phaseSeen {};
    // Ends at the first folded layout; 400 only bounds the search.
    for (int h = 1000; h >= 400 && phaseSeen[2] == 0; h -= 2)
    {
        strips.clear();
        StripView::insertSendsSplit = 0;
        StripView::sectionSizes[0] = 20;
        StripView::sectionSizes[1] = 10;
        auto& s = laidOut (settings[0], 100, h);
        SCOPED_TRACE (h);
        const auto slots = StripInternals::of (s).bands.insertArea.getHeight() + StripInternals::of (s).bands.sendsArea.getHeight();
        const bool folded = s.iconArea.isEmpty(); // its row and the gap under it go to the fader
        // The heights must add up at each step. A folded icon row also gives up the 3 px gap under
        // it, so the fixed part is 3 smaller then.
        EXPECT_EQ (fixed - (folded ? 3 : 0), h - StripInternals::of (s).bands.faderArea.getHeight() - slots - StripInternals::of (s).bands.panArea.getHeight() - s.iconArea.getHeight());
        if (folded)
        {
            // Nothing else was left to give: Pan at its base; what the fold frees beyond the
            // fader's need goes back to the slots.
            EXPECT_EQ (StripInternals::of (s).bands.panArea.getHeight(), 40);
            // Folding frees the icon's 20 px and the 3 px gap. If the fader was 10 px short, it
            // takes 10 and the slots get the other 13, ending at 93; if the fader is still short,
            // the slots must stay at 80.
            EXPECT_TRUE (slots == 80 || StripInternals::of (s).bands.faderArea.getHeight() >= faderTarget) << slots;
            ++phaseSeen[2];
        }
        else if (StripInternals::of (s).bands.faderArea.getHeight() < faderTarget)
        {
            // Slots at 80, Pan at its base, Icon 5 px under its base, and the last step before the fold.
            EXPECT_EQ (slots, 80);
            EXPECT_EQ (StripInternals::of (s).bands.panArea.getHeight(), 40);
            EXPECT_EQ (s.iconArea.getHeight(), 20);
        }
        else if (slots > 80)
        {
            ++phaseSeen[0];
            // While the slots can still give, Pan and Icon keep their full 60 and 35.
            EXPECT_EQ (StripInternals::of (s).bands.panArea.getHeight(), 60);
            EXPECT_EQ (s.iconArea.getHeight(), 35);
        }
        else if (StripInternals::of (s).bands.panArea.getHeight() > 40)
        {
            // Icon must not shrink before Pan is back at 40. Once Pan is there and the fader still
            // holds its target, no branch applies and only the sum above is checked.
            EXPECT_EQ (s.iconArea.getHeight(), 35);
            ++phaseSeen[1];
        }
    }
    // Without this, a phase that never came up would leave its checks unrun and the test would
    // still pass.
    for (auto seen : phaseSeen)
        EXPECT_GT (seen, 0);
}

// The width picks the thumb size, and a short track then limits its length to a fifth.
TEST_F (LayoutFixture, faderThumbSizeFollowsTheWidthStepsAndIsNeverLongerThanAFifthOfTheTrack)
{
    const struct
    {
        int width;
        double w, h;
    } cases[] = { { 52, 14, 22 }, { 57, 14, 22 }, { 58, 20, 30 }, { 71, 20, 30 }, { 72, 30, 46 }, { 180, 30, 46 } };
    for (const auto& c : cases)
        for (const int height : { 560, 800, 1000 })
        {
            auto& s = laidOut (settings[0], c.width, height);
            // The track is 12 px shorter than the control.
            const auto track = StripControls::fader (s).getHeight() - 12;
            const auto capH = (double) StripControls::fader (s).getProperties()["faderHandleH"];
            EXPECT_EQ ((double) StripControls::fader (s).getProperties()["faderHandleW"], c.w) << c.width;
            // The division is in whole pixels, so it rounds down: a track of 149 px gives 29,
            // which wins over a nominal 30. Rounding down also keeps five thumb lengths within the
            // track in the next check.
            EXPECT_EQ (capH, std::min (c.h, (double) (track / 5))) << c.width << "x" << height;
            EXPECT_LE (capH * 5.0, (double) track) << c.width << "x" << height;
        }
}

// Passes the label positions, the index of the 0 dB mark and the least distance between labels. No
// strip is needed, so this runs without the fixture.
TEST (FaderScale, labelsThatWouldTouchAreLeftOutKeepingZeroAndMinusInfinity)
{
    // Ten marks and "-inf" last, 10 px labels: roomy, all shown; squeezed, none touch.
    std::vector<float> roomy, squeezed;
    // Roomy labels are 12 px apart, more than the 10 px they need; squeezed ones are 4 px apart,
    // from 20 to 60.
    for (int k = 0; k < 11; ++k)
    {
        roomy.push_back (20.0f + 12.0f * (float) k);
        squeezed.push_back (20.0f + 4.0f * (float) k);
    }
    const auto all = FaderSection::scaleLabelsShown (roomy, 2, 10.0f);
    EXPECT_EQ (std::count (all.begin(), all.end(), true), 11);

    const auto thin = FaderSection::scaleLabelsShown (squeezed, 2, 10.0f);
    EXPECT_TRUE (thin[2]) << "0 dB";
    EXPECT_TRUE (thin[10]) << "-inf";
    std::vector<float> kept;
    for (size_t k = 0; k < thin.size(); ++k)
        if (thin[k])
            kept.push_back (squeezed[k]);
    // 0 dB sits at 28 and "-inf" at 60, so there is room for one label between them, at 40, 44 or
    // 48. Keeping only the two fixed ones would be too sparse.
    EXPECT_GE (kept.size(), 3u);
    for (size_t i = 1; i < kept.size(); ++i)
        EXPECT_GE (std::abs (kept[i] - kept[i - 1]), 10.0f);

    // A position that is not a number is never drawn.
    auto broken = roomy;
    // Starts from the roomy positions, where all labels are shown, so only the bad value can be
    // the reason this one is left out.
    broken[4] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (FaderSection::scaleLabelsShown (broken, 2, 10.0f)[4]);
}

// The row count follows the highest slot in use, so one used slot at the end brings all four rows
// into view. The second strip shows that the count is not shared.
TEST_F (LayoutFixture, rowCountsComeFromEachStripsOwnSlots)
{
    auto& a = laidOut (settings[0], 100, 800);
    auto& b = laidOut (settings[0], 100, 800);
    EXPECT_EQ (StripInternals::of (a).insertsSection.visibleInsertRows, 1);
    StripControls::insertBox (a, 3).addItem ("EQ", 2);
    // No notification is sent, so the rows are not recounted until resized() runs below.
    StripControls::insertBox (a, 3).setSelectedId (2, juce::dontSendNotification);
    a.resized();
    b.resized();
    EXPECT_EQ (StripInternals::of (a).insertsSection.visibleInsertRows, 4);
    EXPECT_EQ (StripInternals::of (b).insertsSection.visibleInsertRows, 1);
    EXPECT_TRUE (StripControls::insertBox (a, 3).isVisible());
    EXPECT_FALSE (StripControls::insertBox (b, 1).isVisible());
    EXPECT_TRUE (StripControls::bypassButton (a, 3).isVisible());
    // Row 1 is shown but its slot is empty, and an empty slot has no bypass button.
    EXPECT_FALSE (StripControls::bypassButton (a, 0).isVisible());
    StripControls::sendBox (a, 0).addItem ("Aux 1", 2);
    StripControls::sendBox (a, 0).setSelectedId (2, juce::dontSendNotification);
    a.resized();
    // Only send 1 is in use; the second row is the free one after it.
    EXPECT_EQ (StripInternals::of (a).sends.visibleSendRows, 2);
    EXPECT_TRUE (StripControls::sendMuteButton (a, 0).isVisible());
    // Starts as true, so the false expected below must have been written by the call.
    bool self = true, children = true;
    StripControls::sendMuteButton (a, 0).getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
}

// Lays out both sides of the step together: at 71 px the gain knob takes a second row and the
// input section is 62 px high, at 72 px one row of 40 is enough.
TEST_F (LayoutFixture, atSeventyTwoPixelsTheInputTakesOneRowAndRecordArmAppears)
{
    auto& narrow = laidOut (settings[0], 71, 800);
    auto& wide = laidOut (settings[0], 72, 800);
    EXPECT_EQ (StripInternals::of (narrow).bands.inputArea.getHeight(), 62);
    EXPECT_EQ (StripInternals::of (wide).bands.inputArea.getHeight(), 40);
    EXPECT_GT (StripControls::gainKnob (narrow).getY(), StripControls::inputBox (narrow).getBottom()); // second row
    EXPECT_EQ (StripControls::gainKnob (wide).getY(), StripControls::inputBox (wide).getY() - 1); // same row
    EXPECT_FALSE (StripControls::armButton (narrow).isVisible());
    EXPECT_TRUE (StripControls::armButton (wide).isVisible());
    EXPECT_EQ (StripControls::sendKnob (narrow, 0).getWidth(), 16);
    EXPECT_EQ (StripControls::sendKnob (wide, 0).getWidth(), 20);
    EXPECT_EQ (StripInternals::of (narrow).presetPrevButton.getWidth(), 12);
    EXPECT_EQ (StripInternals::of (wide).presetPrevButton.getWidth(), 16);
    // Under 58 px the preset arrows and the icon row are dropped as well.
    auto& tiny = laidOut (settings[0], 57, 800);
    EXPECT_FALSE (StripInternals::of (tiny).presetPrevButton.isVisible());
    EXPECT_TRUE (tiny.iconArea.isEmpty());
}

// Negative sizes push a section below its base, here Preset from 46 to 26 and Filter from 50 to
// 16. A child that no longer fits must be hidden, or it would lie over the next section.
TEST_F (LayoutFixture, childrenOutsideTheirSectionAreHidden)
{
    StripView::sectionSizes[3] = -20; // Preset 26 px: the box (at 16..36) no longer fits
    StripView::sectionSizes[5] = -34; // Filter 16 px: knobs parked below the section
    auto& s = laidOut (settings[0], 100, 800);
    EXPECT_EQ (StripInternals::of (s).bands.presetArea.getHeight(), 26);
    EXPECT_FALSE (StripInternals::of (s).presetBox.isVisible());
    EXPECT_EQ (StripInternals::of (s).bands.filterArea.getHeight(), 16);
    EXPECT_FALSE (StripControls::hpfKnob (s).isVisible());
    EXPECT_FALSE (StripControls::hpfScChip (s).isVisible());
    // The text area is a rectangle and not a child component, so it is emptied instead of hidden.
    EXPECT_TRUE (StripInternals::of (s).bands.hpfTextArea.isEmpty());
}

TEST_F (LayoutFixture, typesShowTheirInputControls)
{
    // What lasts of this call is the view settings it stores; the strip itself goes with
    // strips.clear() below.
    auto& inst = laidOut (settings[0], 100, 800);
    (void) inst;
    strips.clear();
    stripWidth = 100;
    // Made directly, because laidOut makes audio strips only.
    auto& instrument = make (ChannelStrip::Instrument, 1, 100, 800);
    auto& master = make (ChannelStrip::Master, 1, 100, 800);
    EXPECT_TRUE (StripControls::midiPortBox (instrument).isVisible());
    EXPECT_TRUE (StripControls::midiChannelBox (instrument).isVisible());
    EXPECT_FALSE (StripControls::inputBox (instrument).isVisible());
    EXPECT_FALSE (StripControls::gainKnob (instrument).isVisible());
    EXPECT_TRUE (StripControls::monoButton (master).isVisible());
    EXPECT_FALSE (StripControls::inputBox (master).isVisible());
    EXPECT_TRUE (StripInternals::of (master).bands.monoStereoArea.isEmpty());
}

// Compact strips share a heading or the latency row between a title and a button, badge or
// chevron: each keeps clear of the other at every width step.
TEST_F (LayoutFixture, headingTitlesAndLatencyTextsKeepClearOfWhatSharesTheirRow)
{
    // Measured in the 9 px bold font, for comparison with the room left at widths of 100 and more.
    const auto inputTitleWidth = textWidth (juce::Font (juce::FontOptions (9.0f, juce::Font::bold)), readableTitle ("Input"));
    for (auto w : { 52, 58, 64, 71, 72, 100, 180 })
    {
        SCOPED_TRACE (w);
        auto& audio = laidOut (settings[0], w, 800);
        const auto room = StripInternals::of (audio).bands.headingTitleRoom (0);
        EXPECT_TRUE (room.isEmpty() || StripInternals::of (audio).bands.inputArea.contains (room)); // left out where the buttons fill the band
        for (auto* button : { &StripControls::appButton (audio), &StripControls::phaseButton (audio) })
        {
            if (button->isVisible())
            {
                // The button's bounds are converted to the strip's coordinates, since the title
                // room is given in those and the button may sit inside another component.
                EXPECT_FALSE (room.intersects (audio.getLocalArea (button, button->getLocalBounds()))) << button->getButtonText();
            }
        }
        if (w >= 100)
        {
            EXPECT_GE ((float) room.getWidth(), inputTitleWidth); // the whole title where there is room
        }

        struct Folded
        {
            const char* name;
            // Puts the strip into one state that shows the fold glyph. It runs after the strip is
            // made, so resized() has to follow before any rectangle is read.
            std::function<void (ChannelStrip&)> set;
        };
        const Folded folded[] = {
            { "instrument outputs folded", [] (ChannelStrip& s)
              {
                  s.place.outsGroupRole = 1;
                  s.place.extraOutAuxCount = 2;
                  s.channel().setLink (&ChannelModel::Links::vstiCollapsed, true);
              } },
            { "stack head", [] (ChannelStrip& s)
              { s.channel().setLink (&ChannelModel::Links::stackHead, true); } },
            { "VCA master folded", [] (ChannelStrip& s)
              {
                  s.channel().setLink (&ChannelModel::Links::vcaHead, true);
                  s.place.vcaGroupRole = 1;
                  s.place.vcaMemberCount = 12;
                  s.channel().setLink (&ChannelModel::Links::vcaCollapsed, true);
              } },
        };
        for (const auto& f : folded)
        {
            SCOPED_TRACE (f.name);
            auto& s = make (ChannelStrip::Instrument, 1, w, 800);
            f.set (s);
            s.resized();
            const auto glyph = StripInternals::of (s).bands.foldGlyphArea();
            // An empty rectangle intersects nothing, so without this the checks below could pass
            // with no glyph at all.
            ASSERT_FALSE (glyph.isEmpty());
            EXPECT_TRUE (StripInternals::of (s).bands.latencyArea.contains (glyph));
            EXPECT_FALSE (StripInternals::of (s).latencyLabel.getBounds().intersects (glyph));
            if (s.channel().links().vcaHead)
            {
                EXPECT_FALSE (StripInternals::of (s).bands.vcaMemberTextArea().intersects (glyph));
                // Keeping clear of the glyph must not be achieved by leaving no room for the
                // member text.
                EXPECT_GT (StripInternals::of (s).bands.vcaMemberTextArea().getWidth(), 0);
            }
            const auto badge = StripInternals::of (s).bands.countBadgeArea();
            // The stack head is the one state here without a count badge; the other two must have
            // one.
            EXPECT_EQ (badge.isEmpty(), s.channel().links().stackHead);
            if (! badge.isEmpty())
            {
                EXPECT_TRUE (s.getLocalBounds().contains (badge));
                EXPECT_FALSE (StripInternals::of (s).bands.headingTitleRoom (1).intersects (badge));
                EXPECT_EQ (StripInternals::of (s).bands.headingTitleRoom (1).isEmpty(), StripInternals::of (s).bands.presetArea.isEmpty()); // a VCA master has no preset row
            }
        }
    }
}

TEST_F (LayoutFixture, aSlotRowThatDoesNotFitIsHiddenWholeAndTheScrollHintShows)
{
    // Four rows in use at heights from a laptop's to a tall screen's: a row is either all in
    // view or all out of it, never cut, and any row out of view shows the section's hint.
    for (const int height : { 560, 640, 700, 800, 1000 })
    {
        SCOPED_TRACE (height);
        auto& s = laidOut (settings[0], 100, height);
        // Uses all four insert and send slots, so each list has its full number of rows whatever
        // the height.
        for (int i = 0; i < 4; ++i)
        {
            StripControls::insertBox (s, i).addItem ("EQ", 2);
            StripControls::insertBox (s, i).setSelectedId (2, juce::dontSendNotification);
            StripControls::sendBox (s, i).addItem ("Aux 1", 2);
            StripControls::sendBox (s, i).setSelectedId (2, juce::dontSendNotification);
        }
        // The selections above sent no notification, so the row counts are brought up to date here
        // before the views are read.
        StripListQueue::updateVisibleInsertSlots (&s);
        StripListQueue::updateVisibleSendSlots (&s);
        // With both lists at the top, rows can be out of view only below, which is why the check
        // looks at the hint's bit 2 alone.
        StripControls::insertViewport (s).setViewPosition (0, 0);
        StripControls::sendViewport (s).setViewPosition (0, 0);
        StripInternals::of (s).sync.syncScrollHints();

        auto check = [] (const juce::Viewport& viewport, const auto& boxes, int hint, const char* list)
        {
            SCOPED_TRACE (list);
            const auto view = viewport.getViewArea();
            // The view must hold one row of 20 px, as a view of no height would also cut no row.
            ASSERT_GE (view.getHeight(), 20) << "at least one whole row";
            int hidden = 0;
            for (const auto* b : boxes)
            {
                const auto row = b->getBounds();
                const auto inView = row.getIntersection (view);
                // The part of a row in view must be nothing or the whole row; a partial overlap is
                // the cut this test rules out.
                EXPECT_TRUE (inView.isEmpty() || inView == row) << "row at " << row.getY() << " cut by a view of " << view.getHeight();
                hidden += inView.isEmpty() ? 1 : 0;
            }
            // Must hold both ways: hidden rows need the hint, and a list that fits must not show
            // it.
            EXPECT_EQ ((hint & 2) != 0, hidden > 0);
        };
        check (StripControls::insertViewport (s), StripControls::insertBoxes (s), StripInternals::of (s).sync.insertScrollHint, "inserts");
        check (StripControls::sendViewport (s), StripControls::sendBoxes (s), StripInternals::of (s).sync.sendScrollHint, "sends");
    }
}

TEST_F (LayoutFixture, theScrollHintsFollowTheRowsAsTheyScrollGrowAndShrinkWithoutATick)
{
    // No sync tick runs here: the hints must be right the moment the view or the rows change.
    auto& s = laidOut (settings[0], 100, 560);
    // Puts item 2 into the first rows slots and item 1 into the rest, then updates the visible
    // rows, so a list can grow and shrink within one test.
    const auto useRows = [&s] (int rows)
    {
        for (int i = 0; i < 4; ++i)
        {
            auto& box = StripControls::insertBox (s, i);
            // Added only once per box, as item ids in a combo box must be unique and this runs
            // several times.
            if (box.indexOfItemId (2) < 0)
                box.addItem ("EQ", 2);
            box.setSelectedId (i < rows ? 2 : 1, juce::dontSendNotification);
        }
        StripListQueue::updateVisibleInsertSlots (&s);
    };
    // What the hint must say: a shown row out of view above, one below.
    const auto hiddenRows = [&s]
    {
        const auto view = StripControls::insertViewport (s).getViewArea();
        int hint = 0;
        for (const auto* b : StripControls::insertBoxes (s))
            if (b->isVisible() && b->getBounds().getIntersection (view).isEmpty())
                hint |= b->getBottom() <= view.getY() ? 1 : 2;
        return hint;
    };
    auto& view = StripControls::insertViewport (s);
    // Asking for the full content height goes past the end, and the viewport limits it to the last
    // possible position.
    const auto scrollTo = [&view] (bool end)
    { view.setViewPosition (0, end ? view.getViewedComponent()->getHeight() : 0); };

    useRows (4);
    // The hints below mean something only if the list is longer than its view.
    ASSERT_GT (view.getViewedComponent()->getHeight(), view.getHeight()) << "four rows do not fit at this height";
    scrollTo (false);
    EXPECT_EQ (StripInternals::of (s).sync.insertScrollHint, 2) << "rows below";
    scrollTo (true);
    EXPECT_EQ (StripInternals::of (s).sync.insertScrollHint, 1) << "scrolled to the end: rows above";

    struct Step
    {
        const char* what;
        std::function<void()> change;
    };
    // The steps build on each other and must stay in order: the first one shrinks the list while
    // it is still scrolled to its end, and the resizes change the view with four rows in use.
    const Step steps[] = {
        { "one row used, at the end", [&]
          { useRows (1); } },
        { "one row used, at the top", [&]
          { scrollTo (false); } },
        { "four rows again", [&]
          { useRows (4); } },
        { "at the end again", [&]
          { scrollTo (true); } },
        { "a taller strip", [&]
          { s.setSize (100, 1400); } },
        { "back to the short strip", [&]
          { s.setSize (100, 560); } },
        { "and to the top", [&]
          { scrollTo (false); } },
    };
    for (const auto& step : steps)
    {
        step.change();
        // Read straight after each change with no sync call between, so the hint must have been
        // updated by the change itself.
        EXPECT_EQ (StripInternals::of (s).sync.insertScrollHint, hiddenRows()) << step.what;
    }
}
