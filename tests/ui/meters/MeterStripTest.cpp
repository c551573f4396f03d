// The Meter Strip body: the layout text, the width steps and keys, the meter
// columns against the strips they meter, the bars' painting, the source menu,
// the compact layout, the split grabs and fold bar, and the repaint economy.

#include "tests/support/StripControls.h"
#include "ui/meters/MeterStripContent.h"

#include "effects/metering/MeterSuiteEffect.h"
#include "effects/metering/MeteringEffects.h"
#include "platform/A11y.h"
#include "tests/support/MessagePump.h"
#include "tests/ui/meters/MousePress.h"
#include "tests/ui/meters/PanelMixer.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripInternals.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using MeterStripUi::Content;

namespace
{
/** The panels' mixer fixture at the body's own default size. */
struct StripMixer : meterstest::PanelMixer
{
    // Hides the fixture's own makeContent to supply default sizes. The layout numbers in the tests
    // rest on them: a 900 pixel body with 8 pixels of margin on either side leaves 884 for the
    // fold bar.
    Content& makeContent (int width = 900, int height = 300) { return PanelMixer::makeContent (width, height); }
};

// The text character is left at 0, so handlers under test have to decide by key code and
// modifiers.
juce::KeyPress key (int code, juce::ModifierKeys mods = {}) { return juce::KeyPress (code, mods, 0); }
} // namespace

//==================================================================================================
TEST (MeterStripLayoutText, anEmptyTextRoundTripsToTheInitialValues)
{
    // Reading an empty text must leave the fields at their initial values, and writing them back
    // pins down the format: fixed field order, three decimals for the two fractions, whole numbers
    // elsewhere.
    MeterStripUi::LayoutFields f;
    MeterStripUi::readLayoutText (f, {});
    EXPECT_EQ (MeterStripUi::layoutText (f), "large=0.000;spec=0.450;w=0,0,0,0,0;cardw=0;fold=0;levelw=100;folda=0;foldg=0;upl=0;upf=0;led=0");

    // Each field differs from its initial value here, so one that the reader or the writer drops
    // shows up in the comparison. "spec=0.7" also has to come back as "0.700".
    MeterStripUi::LayoutFields g;
    MeterStripUi::readLayoutText (g, "large=0.333;spec=0.7;w=1,2,3,4,5;cardw=300;fold=1;levelw=150;folda=1;foldg=1;upl=1;upf=1;led=1");
    // A second pass reads what the writer produced, which proves that the written form is itself
    // readable without loss.
    MeterStripUi::LayoutFields h;
    MeterStripUi::readLayoutText (h, MeterStripUi::layoutText (g));
    EXPECT_EQ (MeterStripUi::layoutText (h), MeterStripUi::layoutText (g));
    EXPECT_EQ (MeterStripUi::layoutText (g), "large=0.333;spec=0.700;w=1,2,3,4,5;cardw=300;fold=1;levelw=150;folda=1;foldg=1;upl=1;upf=1;led=1");
}

TEST (MeterStripLayoutText, damagedTextsKeepEveryFieldInRange)
{
    // The expected value is the whole text rather than one field, so a damaged entry that disturbs
    // its neighbours fails too.
    struct Case
    {
        juce::String text, expected;
    };
    const juce::String base = "large=0.000;spec=0.450;w=0,0,0,0,0;cardw=0;fold=0;levelw=100;folda=0;foldg=0;upl=0;upf=0;led=0";
    // "large" is either 0 or within 0.15 to 0.85, so -1 gives 0 but 0.05 rises to 0.15. "cardw"
    // likewise keeps 0 or lies within 290 to 2000. Names are case-sensitive, and the last of two
    // equal names wins. In "w" an empty entry counts as 0 and keeps its place, 500 drops to 400
    // and a sixth number is ignored: "10,,500,20,30,40" becomes 10,0,400,20,30. Text that is no
    // number reads as 0 and is then limited, so "spec=inf" ends at 0.15 and "levelw=nan" at 100.
    const Case cases[] = {
        { "large=0.9", base.replace ("large=0.000", "large=0.850") },
        { "large=-1", base },
        { "large=0.05", base.replace ("large=0.000", "large=0.150") },
        { "spec=0", base.replace ("spec=0.450", "spec=0.150") },
        { "Fold=1", base },
        { "fold=1;fold=0", base },
        { "fold=yes", base },
        { "w=10,,500,20,30,40", base.replace ("w=0,0,0,0,0", "w=10,0,400,20,30") },
        { "w=-5,7", base.replace ("w=0,0,0,0,0", "w=0,7,0,0,0") },
        { "cardw=100", base.replace ("cardw=0", "cardw=290") },
        { "cardw=5000", base.replace ("cardw=0", "cardw=2000") },
        { "levelw=50", base },
        { "levelw=250,300", base.replace ("levelw=100", "levelw=250") },
        { "levelw=nan", base },
        { "large=nan;spec=inf", base.replace ("spec=0.450", "spec=0.150") },
        { "cardw=99999999999999999999", base.replace ("cardw=0", "cardw=2000") },
        { "levelw=-99999999999999999999", base },
        { "=;;==;large", base },
    };
    for (const auto& c : cases)
    {
        // Fresh fields for each case, so no value carries over from the previous text.
        MeterStripUi::LayoutFields f;
        MeterStripUi::readLayoutText (f, c.text);
        EXPECT_EQ (MeterStripUi::layoutText (f), c.expected) << c.text;
    }

    // A long text of digits and separators.
    juce::String noise;
    // Three entries make 40 characters, 10 for "w=9999999;" and 15 for each "levelw=9999999;", so
    // the loop builds well over the 10000 characters that are read below.
    for (int i = 0; i < 1000; ++i)
        noise << (i % 3 == 0 ? "w=" : "levelw=") << "9999999;";
    MeterStripUi::LayoutFields f;
    MeterStripUi::readLayoutText (f, noise.substring (0, 10000));
    for (int s : f.panelSizes)
        EXPECT_TRUE (s >= 0 && s <= 400);
    // 2000 is the upper limit for this field, reached because 9999999 is far above it.
    EXPECT_EQ (f.levelWidth, 2000);
}

TEST (MeterStripWidths, stepsAndThresholds)
{
    struct Case
    {
        int from, narrower, wider;
    };
    // A width between two steps counts as the step below it before moving. 73 counts as 62, so
    // narrower gives 52 and wider gives 74; 45 counts as 40 and goes to 30 or 52. At the ends the
    // width stays put: 30 cannot shrink, 180 cannot grow, and 200 counts as 180.
    const Case cases[] = { { 45, 30, 52 }, { 30, 30, 40 }, { 180, 160, 180 }, { 160, 134, 180 }, { 74, 62, 90 }, { 73, 52, 74 }, { 52, 40, 62 }, { 51, 30, 52 }, { 200, 160, 180 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (MeterStripUi::narrowerMeterWidth (c.from), c.narrower) << c.from;
        EXPECT_EQ (MeterStripUi::widerMeterWidth (c.from), c.wider) << c.from;
    }
}

TEST_F (StripMixer, widthKeysNeedCtrlAndAreStoredAndAnnounced)
{
    auto& c = makeContent();
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    // One step up from 74 is 90. The same call has to change the width, store it and announce it,
    // which the next three lines check separately.
    EXPECT_TRUE (c.handleWidthKeys ('=', ctrl));
    EXPECT_EQ (c.meterWidth, 90);
    EXPECT_EQ (storedZoom, 90);
    EXPECT_TRUE (heard ("Meter width 90"));
    // 40 is one step above the narrowest width, so the next key must land exactly on 30.
    c.setMeterWidth (40);
    // On many keyboards the underscore is typed with Shift, so Shift held together with Ctrl must
    // not block the key.
    EXPECT_TRUE (c.handleWidthKeys ('_', ctrl | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (c.meterWidth, 30);
    EXPECT_TRUE (c.handleWidthKeys ('0', ctrl));
    EXPECT_EQ (c.meterWidth, 74);
    // Shift alone is not enough for any of the five keys; they must be reported as unhandled so
    // that they can travel on.
    for (int code : { '=', '+', '-', '_', '0' })
        EXPECT_FALSE (c.handleWidthKeys (code, juce::ModifierKeys::shiftModifier)) << (char) code;
    EXPECT_FALSE (c.handleWidthKeys ('x', ctrl));
    EXPECT_EQ (c.meterWidth, 74);

    // The dock handles the keys itself; the floating body leaves them to its window.
    EXPECT_FALSE (c.keyPressed (key ('=', ctrl)));
    c.docked = true;
    EXPECT_TRUE (c.keyPressed (key ('=', ctrl)));
    EXPECT_EQ (c.meterWidth, 90);

    // The clamp has to happen while a new body takes over the stored value: 500 becomes 180, the
    // widest step.
    zoom = 500;
    EXPECT_EQ (makeContent().meterWidth, 180) << "the stored zoom is clamped";
}

//==================================================================================================
TEST_F (StripMixer, columnsFollowTheVisibleStripsInTheirOrder)
{
    // The second argument gives the strip its place, and columns sort by it, not by the order of
    // adding: Bass at 0 comes first, then Drums at 200 and Vocals at 300.
    auto& a = addStrip ("Drums", 200);
    auto& b = addStrip ("Bass", 0);
    auto& hidden = addStrip ("Hidden", 100);
    auto& d = addStrip ("Vocals", 300);
    // Hidden before the body is built, so the first column list must already leave it out. Its
    // place at 100 would put it between Bass and Drums.
    hidden.setVisible (false);
    auto& c = makeContent();

    ASSERT_EQ (c.columns.size(), 3);
    EXPECT_EQ (c.columns[0]->strip.getComponent(), &b);
    EXPECT_EQ (c.columns[1]->strip.getComponent(), &a);
    EXPECT_EQ (c.columns[2]->strip.getComponent(), &d);
    // The number in the title counts columns from one in their shown order, so Drums is 2 although
    // it was added first.
    EXPECT_EQ (c.columns[1]->getTitle(), "Meter 2, Drums");
    EXPECT_EQ (c.columns[1]->nameLines.getText(), "Drums");

    // Held peaks, then the hidden strip is shown: rebuilt at the next tenth tick, peaks reset.
    StripInternals::of (a).faderSection.meterLevelL = -3.0f;
    ticks (1);
    // The level drops back to silence at once, so the -3.0 seen later can only come from the
    // column's held peak.
    StripInternals::of (a).faderSection.meterLevelL = -100.0f;
    hidden.setVisible (true);
    ticks (8);
    EXPECT_EQ (c.columns.size(), 3) << "the list is checked on every tenth tick";
    EXPECT_FLOAT_EQ (c.columns[1]->heldPeak, -3.0f);
    // Ticks so far are 1 + 8, so this is the tenth and the list check runs.
    ticks (1);
    ASSERT_EQ (c.columns.size(), 4);
    EXPECT_EQ (c.columns[1]->strip.getComponent(), &hidden);
    for (auto* column : c.columns)
        EXPECT_EQ (column->heldPeak, -100.0f);

    // A fader move keeps the columns; a rename rebuilds them.
    juce::Component::SafePointer<Content::Column> first (c.columns[0]);
    // The safe pointer taken just above turns null when its column is deleted. That tells a kept
    // column from a rebuilt one, which a plain address could not do if a new column landed in the
    // same memory.
    StripControls::fader (b).setValue (StripControls::fader (b).getValue() - 6.0);
    ticks (10);
    EXPECT_EQ (first.getComponent(), c.columns[0]);
    b.setChannelName ("Bass DI");
    ticks (10);
    EXPECT_EQ (first, nullptr);
    EXPECT_EQ (c.columns[0]->nameLines.getText(), "Bass DI");
}

TEST_F (StripMixer, aDeletedStripShowsSilenceAndDeletedUntilTheNextRebuild)
{
    addStrip ("One", 0);
    StripInternals::of (addStrip ("Two", 100)).faderSection.meterLevelL = -10.0f;
    auto& c = makeContent();
    ticks (1);
    EXPECT_FLOAT_EQ (c.columns[1]->leftLevel, -10.0f);
    // Destroys "Two" while its column still exists. The column must find its strip pointer null
    // and show -100 instead of following it.
    strips.pop_back();
    ticks (7); // tick 8: the read-out and texts are refreshed, no rebuild yet
    ASSERT_EQ (c.columns.size(), 2);
    EXPECT_EQ (c.columns[1]->leftLevel, -100.0f);
    EXPECT_EQ (c.columns[1]->getTitle(), "Meter 2, (deleted)");
    // These are ticks 9 and 10; the list check on the tenth drops the orphaned column.
    ticks (2);
    EXPECT_EQ (c.columns.size(), 1);
}

TEST_F (StripMixer, levelsAreTheStripsDisplayLevelsAndTheReadoutHoldsTheMaximum)
{
    auto& s = addStrip ("Tone", 0);
    auto& c = makeContent();
    auto& column = *c.columns[0];
    // Levels as the strip's own meter falls from a -12 dBFS tone; the column copies every tick.
    for (int t = 0; t < 24; ++t)
    {
        // Left starts at -12.0 and right half a decibel lower, both falling 1.5 per tick, so the
        // highest value of the whole run is the left one of the first tick.
        StripInternals::of (s).faderSection.meterLevelL = -12.0f - 1.5f * (float) t;
        StripInternals::of (s).faderSection.meterLevelR = -12.5f - 1.5f * (float) t;
        ticks (1);
        // Compared exactly, without tolerance, because the column is meant to copy the strip's
        // display level and apply no ballistics of its own.
        ASSERT_EQ (column.leftLevel, s.meterLevels()[0]);
        ASSERT_EQ (column.rightLevel, s.meterLevels()[1]);
    }
    // By the last tick the left level is down to -12 - 1.5 * 23 = -46.5, yet the read-out still
    // holds the first tick's value.
    EXPECT_EQ (column.peakLabel.getText(), "-12.0");
    EXPECT_TRUE (column.getDescription().startsWith ("Level in dB, peak -12.0."));
    // Both sides go silent so that a live level cannot lift the held peaks that are set by hand
    // below.
    StripInternals::of (s).faderSection.meterLevelL = StripInternals::of (s).faderSection.meterLevelR = -100.0f;

    struct Case
    {
        float held;
        const char* text;
    };
    // The limit for "-inf" applies to the value, not to the rounded text: -60.0 is already minus
    // infinity, while -59.96 still prints as "-60.0". A small negative value keeps its sign and
    // prints "-0.0".
    for (const auto& k : { Case { -60.0f, "-inf" }, Case { -59.96f, "-60.0" }, Case { -0.04f, "-0.0" }, Case { 2.26f, "2.3" } })
    {
        column.heldPeak = k.held;
        // The read-out is refreshed every eighth tick, so eight ticks include exactly one refresh.
        ticks (8);
        EXPECT_EQ (column.peakLabel.getText(), k.text) << k.held;
    }
    column.heldPeak = -70.0f;
    ticks (8);
    // The accessible description spells the value out in words, where the label shows "-inf".
    EXPECT_TRUE (column.getDescription().contains ("minus infinity"));

    // A press within 4 px above the read-out resets the peak; one higher up does not.
    column.heldPeak = -6.0f;
    const auto readout = column.peakLabel.getBounds();
    meterstest::press (column, { 10.0f, (float) readout.getY() - 6.0f }, {});
    EXPECT_EQ (column.heldPeak, -6.0f);
    meterstest::press (column, { 10.0f, (float) readout.getY() - 3.0f }, {});
    EXPECT_EQ (column.heldPeak, -100.0f);
}

TEST (MeterStripBars, fillAndColourFollowTheLevel)
{
    // The scale runs from -60 to +6 dB, which is 66 dB, so at this height one row stands for one
    // decibel and the expected row counts can be read off directly: 0 dB lights 60 rows.
    const int h = 66;
    const auto litRows = [h] (float db)
    {
        juce::Image image (juce::Image::ARGB, 10, h, true);
        juce::Graphics g (image);
        Content::Column::drawBar (g, { 0.0f, 0.0f }, { 10.0f, (float) h }, db);
        int rows = 0;
        // The image starts transparent, so an opaque pixel in the middle of the bar means a lit
        // row. This works because drawBar leaves the unlit part untouched.
        for (int y = 0; y < h; ++y)
            rows += image.getPixelAt (5, y).getAlpha() > 128 ? 1 : 0;
        return rows;
    };
    EXPECT_EQ (litRows (0.0f), 60);
    EXPECT_EQ (litRows (6.0f), 66);
    EXPECT_EQ (litRows (20.0f), 66);
    EXPECT_EQ (litRows (-60.0f), 0);
    EXPECT_EQ (litRows (std::numeric_limits<float>::quiet_NaN()), 0);

    const auto topColour = [h] (float db)
    {
        juce::Image image (juce::Image::ARGB, 10, h, true);
        juce::Graphics g (image);
        Content::Column::drawBar (g, { 0.0f, 0.0f }, { 10.0f, (float) h }, db);
        // Finds the number of lit rows, then samples one row below the topmost lit one. At -30 dB,
        // 30 rows are lit from y 36 down and the sample is at y 37; at 3 dB, 63 rows are lit and
        // it is at y 4.
        const int f = (int) std::floor ((db + 60.0f) / 66.0f * (float) h);
        return image.getPixelAt (5, h - f + 1);
    };
    const auto green = topColour (-30.0f), red = topColour (3.0f);
    EXPECT_GT (green.getGreen(), 150);
    EXPECT_LT (green.getRed(), 100);
    EXPECT_GT (red.getRed(), 180);
    EXPECT_LT (red.getGreen(), 100);
}

TEST_F (StripMixer, paintingOnlyTheMovedEndsGivesTheFullPictureOfTheNewLevels)
{
    // A column repainted only where a bar's end moved must look as if it were painted whole:
    // from silence to loud (the lit picture's rows), back down (the unlit rows), a fraction of a
    // pixel (the shared top row) and a NaN (silence).
    auto& s = addStrip ("Tone", 0);
    auto& c = makeContent (900, 300);
    auto& column = *c.columns[0];
    ASSERT_GT (column.getWidth(), 20);
    // Paints the whole column into a fresh image. The result is the reference that the partly
    // repainted picture has to match.
    const auto full = [&column]
    {
        juce::Image image (juce::Image::ARGB, column.getWidth(), column.getHeight(), true);
        juce::Graphics g (image);
        column.paint (g);
        return image;
    };
    // Plays the part of the screen: it is never cleared between the steps, so a pixel that the
    // column should have repainted but did not stays stale and is counted as a difference.
    auto shown = full();
    struct Step
    {
        float left, right;
    };
    // Order matters, because each step is judged against the picture left by the one before.
    const Step steps[] = { { -100.0f, -100.0f }, { -3.0f, -8.0f }, { -3.3f, -8.0f }, { -30.0f, -7.9f }, { std::numeric_limits<float>::quiet_NaN(), -50.0f }, { 6.0f, 6.0f } };
    for (const auto& step : steps)
    {
        StripInternals::of (s).faderSection.meterLevelL = step.left;
        StripInternals::of (s).faderSection.meterLevelR = step.right;
        ticks (1);
        const auto moved = column.lastRepaintArea;
        if (! moved.isEmpty())
        {
            juce::Graphics g (shown);
            // The clip limits painting to the area the column asked for, as a window would, even
            // though paint itself may draw more.
            g.reduceClipRegion (moved);
            column.paint (g);
        }
        const auto expected = full();
        int differing = 0;
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
                differing += shown.getPixelAt (x, y) == expected.getPixelAt (x, y) ? 0 : 1;
        EXPECT_EQ (differing, 0) << "levels " << step.left << ", " << step.right << " after repainting " << moved.toString();
        EXPECT_LT (moved.getHeight(), column.barBand().getHeight()) << "only the ends, never the whole band";
    }

    // What the bars show: a lit row is the bar's gradient, the row above the end is the well.
    StripInternals::of (s).faderSection.meterLevelL = -30.0f;
    ticks (1);
    const auto image = full();
    // The bars begin at y 34 and are 54 pixels shorter than the column. At -30 dB, 30 of the 66 dB
    // are lit, so the end lies below the unlit 36/66. In a column 254 high that is 34 + 200 *
    // 0.545, or y 143. Samples 3 pixels to either side stay clear of rounding at the edge.
    const int x = 12, end = juce::roundToInt (34.0f + (float) (column.getHeight() - 54) * (1.0f - 30.0f / 66.0f));
    EXPECT_GT (image.getPixelAt (x, end + 3).getGreen(), 150) << "lit (green at -30 dB)";
    EXPECT_LT (image.getPixelAt (x, end - 3).getBrightness(), 0.25f) << "the well above";
}

//==================================================================================================
TEST_F (StripMixer, inTheNarrowestColumnsNamesAndReadoutsKeepClearOfTheirNeighbours)
{
    // At 30 pixels "Audio 13" filled its column edge to edge and ran into the next name.
    auto& s = addStrip ("Audio 13", 0);
    auto& c = makeContent (900, 300);
    c.setMeterWidth (30);
    auto& column = *c.columns[0];
    // The margin checks below use x 0, 1, 28 and 29, the outer two pixels on either side, and mean
    // nothing at another width.
    ASSERT_EQ (column.getWidth(), 30);
    column.heldPeak = -25.7f;
    // The label is filled by hand because no tick runs here to refresh it from the held peak.
    column.peakLabel.setText ("-25.7", juce::dontSendNotification);
    juce::ignoreUnused (s);
    const auto drawn = [&column]
    {
        juce::Image image (juce::Image::ARGB, column.getWidth(), column.getHeight(), true);
        juce::Graphics g (image);
        // Unlike a plain paint call this also draws the child components, and the name and
        // read-out are labels inside the column.
        column.paintEntireComponent (g, false);
        return image;
    };
    const auto image = drawn();
    // The column paints its own ground: ink is every pixel the texts change on it.
    const auto name = column.nameLines.getText(), readout = column.peakLabel.getText();
    // Emptying both labels gives the same picture without text. Comparing the two finds ink
    // whatever the text colour or background is.
    column.nameLines.setText ({}, juce::dontSendNotification);
    column.peakLabel.setText ({}, juce::dontSendNotification);
    const auto ground = drawn();
    column.nameLines.setText (name, juce::dontSendNotification);
    column.peakLabel.setText (readout, juce::dontSendNotification);
    const auto inkIn = [&] (int x, int top, int bottom)
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            n += image.getPixelAt (x, y) == ground.getPixelAt (x, y) ? 0 : 1;
        return n;
    };
    const int h = column.getHeight();
    // Names are looked for in the top 30 rows and the read-out in the bottom 16.
    for (const int x : { 0, 1, 28, 29 })
    {
        EXPECT_EQ (inkIn (x, 0, 30), 0) << "name ink at x " << x;
        EXPECT_EQ (inkIn (x, h - 16, h), 0) << "readout ink at x " << x;
    }
    int nameInk = 0, readoutInk = 0;
    for (int x = 2; x < 28; ++x)
    {
        nameInk += inkIn (x, 0, 30);
        readoutInk += inkIn (x, h - 16, h);
    }
    // Guards the margin checks: with labels that draw nothing, the margins would be empty as well
    // and the test would pass for no reason.
    EXPECT_GT (nameInk, 40);
    EXPECT_GT (readoutInk, 15);
}

TEST_F (StripMixer, theSourceMenuSetsOneOrEveryMeteredStrip)
{
    auto& a = addStrip ("Kick", 0);
    auto& b = addStrip ("Snare", 100);
    auto& hidden = addStrip ("Spare", 200);
    hidden.setVisible (false);
    auto& c = makeContent();
    auto& column = *c.columns[0];

    // The first item of the menu carries the header, which names the scope the choice will apply
    // to.
    const auto header = [] (const juce::PopupMenu& m)
    {
        juce::PopupMenu::MenuItemIterator it (m);
        return it.next() ? it.getItem().text : juce::String();
    };
    EXPECT_EQ (header (column.sourceMenu (false)), "Meter Source - Kick");
    EXPECT_EQ (header (column.sourceMenu (true)), "Meter Source - all channels");
    int ticked = 0;
    const auto menu = column.sourceMenu (false);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().isTicked)
            ticked = it.getItem().itemID;
    // Menu ids count from one and the stored source from zero, so id 3 is the setting 2. Id 0
    // stays free because JUCE reports it for a dismissed menu.
    EXPECT_EQ (ticked, 3) << "a new strip meters post fader";

    Content::Column::applySource (&column, false, 1);
    EXPECT_EQ (a.channel().settings().meterSrc, 0);
    // Snare keeps its initial value, since the scope was the one column only.
    EXPECT_EQ (b.channel().settings().meterSrc, 2);
    EXPECT_TRUE (heard ("Input meter, Kick"));

    Content::Column::applySource (&column, true, 2);
    EXPECT_EQ (a.channel().settings().meterSrc, 1);
    EXPECT_EQ (b.channel().settings().meterSrc, 1);
    EXPECT_EQ (hidden.channel().settings().meterSrc, 2) << "a hidden strip has no column";
    EXPECT_TRUE (heard ("Pre fader meter, all channels"));

    // Dismissed, out of range, or arriving after the column went: nothing.
    const auto heardBefore = sink.entries.size();
    Content::Column::applySource (&column, true, 0);
    Content::Column::applySource (&column, true, 7);
    juce::Component::SafePointer<Content::Column> gone (&column);
    // The rename makes the tenth-tick check rebuild the columns, which deletes the one the safe
    // pointer watches. A menu answer that arrives late then brings a null pointer.
    a.setChannelName ("Kick In");
    ticks (10);
    ASSERT_EQ (gone, nullptr);
    Content::Column::applySource (gone, true, 3);
    // Id 3 would have stored 2, so the remaining 1 shows that the call had no effect. The
    // unchanged entry count shows that nothing was announced either.
    EXPECT_EQ (a.channel().settings().meterSrc, 1);
    EXPECT_EQ (sink.entries.size(), heardBefore);
}

TEST_F (StripMixer, theSourceMenuOpensFromTheKeysAndTheAltKeyWidensItsScope)
{
    addStrip ("Keys", 0);
    auto& c = makeContent();
    auto& column = *c.columns[0];
    // F10 opens the menu only together with Shift; alone it must be passed on.
    EXPECT_FALSE (column.keyPressed (key (juce::KeyPress::F10Key)));
    EXPECT_FALSE (column.keyPressed (key ('a')));
    EXPECT_TRUE (column.keyPressed (key (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier)));
    // Closes the menu just opened so that the next key press starts without one.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (column.keyPressed (key (juce::KeyPress::returnKey)));
    juce::PopupMenu::dismissAllActiveMenus();
    // The column handles the width keys although the body is not docked, so they work while a
    // column has the focus.
    EXPECT_TRUE (column.keyPressed (key ('=', juce::ModifierKeys::ctrlModifier)));
    EXPECT_EQ (c.meterWidth, 90);
}

TEST_F (StripMixer, withAltHeldTheOpenedMenuAppliesToEveryMeteredStrip)
{
    auto& a = addStrip ("Kick", 0);
    auto& b = addStrip ("Snare", 100);
    juce::DocumentWindow window ("meters", juce::Colours::black, 0);
    auto& c = makeContent (600, 300);
    // The window does not own the body, which belongs to the fixture. It has to be detached again
    // at the end, before the window is destroyed.
    window.setContentNonOwned (&c, true);
    window.setVisible (true);

    const auto menuWindow = []() -> juce::Component*
    {
        auto& desktop = juce::Desktop::getInstance();
        // JUCE gives its popup windows the name "menu" and puts them on the desktop, so they are
        // found there and not among the body's children.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = desktop.getComponent (i); w->getName() == "menu" && w->isVisible())
                return w;
        return nullptr;
    };
    const auto before = juce::ModifierKeys::currentModifiers;
    // The modifier state is global. It is set only around the call that opens the menu and put
    // back at once, so the key presses sent later run without Alt.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::altModifier;
    // Opened from Snare with false as its argument; the change to Kick checked below can therefore
    // come only from the held Alt key.
    c.columns[1]->showSourceMenu (false);
    juce::ModifierKeys::currentModifiers = before;
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return menuWindow() != nullptr; },
                                     3000));
    // Down twice reaches "Pre fader" (the first Down selects the first item).
    auto* menu = menuWindow();
    menu->keyPressed (key (juce::KeyPress::downKey));
    menu->keyPressed (key (juce::KeyPress::downKey));
    menu->keyPressed (key (juce::KeyPress::returnKey));
    // The choice is delivered through the message loop, so the setting changes some time after
    // Return.
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return a.channel().settings().meterSrc == 1; },
                                     3000));
    EXPECT_EQ (b.channel().settings().meterSrc, 1);
    EXPECT_TRUE (heard ("Pre fader meter, all channels"));
    window.clearContentComponent();
}

//==================================================================================================
TEST_F (StripMixer, compactLayoutOfTheBarAndTheColumns)
{
    auto& c = makeContent (900, 20);
    // Worked from the right edge: 8 margin, 80 for the on-top button, 96 for Pin, which starts at
    // x 716. The height is 20 less 4 above and below.
    EXPECT_EQ (c.pinButton.getBounds(), juce::Rectangle<int> (900 - 8 - 80 - 96, 4, 96, 12));
    EXPECT_EQ (c.onTopButton.getBounds(), juce::Rectangle<int> (900 - 8 - 80, 4, 80, 12));
    EXPECT_EQ (c.narrowerButton.getBounds(), juce::Rectangle<int> (8, 4, 26, 12));
    EXPECT_EQ (c.foldBar.getHeight(), 0);
    EXPECT_EQ (c.viewport.getHeight(), 0);

    c.docked = true;
    // Setting the docked field alone does not move anything, so the layout is run by hand.
    c.resized();
    EXPECT_FALSE (c.onTopButton.isVisible());
    EXPECT_EQ (c.pinButton.getRight(), 900 - 8) << "the docked bar's right group starts with Pin Bottom";

    // A narrow body squeezes controls to nothing, never to a negative size.
    c.setSize (40, 20);
    for (auto* child : c.getChildren())
        EXPECT_GE (child->getWidth(), 0);

    for (int i = 0; i < 20; ++i)
        addStrip ("S" + juce::String (i), 10 * i);
    auto& wide = makeContent (900, 300);
    // 20 columns of 74 are 1480, plus 8 on either side. That is wider than the body, so the holder
    // grows past it and the columns start at the margin.
    EXPECT_EQ (wide.holder.getWidth(), 1496);
    EXPECT_EQ (wide.columns[0]->getX(), 8);
    EXPECT_EQ (wide.columns[19]->getRight(), 8 + 20 * 74);
    EXPECT_EQ (wide.foldBar.getBounds(), juce::Rectangle<int> (8, 3, 884, 16));

    strips.resize (3);
    auto& few = makeContent (900, 300);
    EXPECT_EQ (few.holder.getWidth(), 900);
    // Three columns take 222 of the 900 pixels and are centred: (900 - 222) / 2 = 339. The holder
    // does not shrink below the visible width.
    EXPECT_EQ (few.columns[0]->getX(), 339);
}

TEST_F (StripMixer, theFirstSizeAndTheFoldAreStored)
{
    for (int i = 0; i < 3; ++i)
        addStrip ("S" + juce::String (i), 10 * i);
    // Built without the fixture's makeContent, so the body keeps the size it picks for itself.
    auto c = std::make_unique<Content> (host());
    EXPECT_EQ (c->getHeight(), 300);
    // Three columns would need only 3 * 74 + 16 = 238.
    EXPECT_EQ (c->getWidth(), 430) << "the floating bar is wider than three columns";
    c->setSize (900, 300);
    c->foldBar.onClick();
    EXPECT_TRUE (c->metersFolded);
    EXPECT_TRUE (c->foldBar.folded);
    EXPECT_FALSE (c->viewport.isVisible());
    EXPECT_TRUE (sizes.contains (";fold=1;"));
    EXPECT_TRUE (heard ("Channel meters folded"));

    // A stored fold comes back with the next body.
    auto again = std::make_unique<Content> (host());
    EXPECT_TRUE (again->foldBar.folded);
}

TEST_F (StripMixer, theLedChoiceFollowsTheMonitorSuite)
{
    auto suite = createMeterSuite();
    sizes = "led=1";
    auto h = host();
    // The host hands out a bare pointer. The suite is declared before the body and so is destroyed
    // after it.
    h.meterSuite = [s = suite.get()]
    { return s; };
    Content c (h);
    EXPECT_EQ (suite->getParam (3), 1.0f) << "the stored choice is written into the suite";
    // From here the suite leads: a change made there must come back into the body and its stored
    // text within ten ticks, whereas at construction the stored text was written into the suite.
    suite->setParamClamped (3, 0.0f);
    for (int i = 0; i < 10; ++i)
        c.timerCallback();
    EXPECT_FALSE (c.ledMode);
    EXPECT_TRUE (sizes.endsWith (";led=0"));
}

//==================================================================================================
namespace
{
// Builds an event whose own press position equals its current position, so it reports no drag
// distance by itself. A grab under test has to remember where mouseDown happened.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), at,
                             juce::Time::getCurrentTime(), 1, false);
}
} // namespace

TEST (MeterStripGrabs, aDoubleClickEndsWithResetAndEnd)
{
    MeterStripUi::SplitGrab grab ("Spectrum width", true);
    grab.setSize (8, 100);
    juce::StringArray seen;
    grab.onStart = [&]
    { seen.add ("start"); };
    grab.onEnd = [&]
    { seen.add ("end"); };
    grab.onReset = [&]
    { seen.add ("reset"); };
    grab.onDrag = [&] (int d)
    { seen.add ("drag " + juce::String (d)); };
    const auto e = mouseAt (grab, { 4.0f, 50.0f });
    grab.mouseDown (e);
    grab.mouseUp (e);
    grab.mouseDown (e);
    grab.mouseUp (e);
    // JUCE sends the double click after the second mouseUp, when that press has already ended. The
    // reset therefore needs an end of its own, or work done in onEnd would miss the reset size.
    grab.mouseDoubleClick (e);
    EXPECT_EQ (seen.joinIntoString (","), "start,end,start,end,reset,end");

    // The distance is measured from the press, both ways.
    seen.clear();
    grab.mouseDown (mouseAt (grab, { 4.0f, 50.0f }));
    // Only x counts for a width grab: 24 - 4 = 20, then -6 - 4 = -10. The second distance is taken
    // from the press again, not from the previous drag, and the change in y is ignored.
    grab.mouseDrag (mouseAt (grab, { 24.0f, 50.0f }));
    grab.mouseDrag (mouseAt (grab, { -6.0f, 10.0f }));
    EXPECT_EQ (seen.joinIntoString (","), "start,drag 20,drag -10");
}

TEST (MeterStripGrabs, arrowKeysStepOnlyOnTheirAxisAndWithoutModifiers)
{
    struct Case
    {
        bool widthGrab;
        int keyCode;
        juce::ModifierKeys mods;
        int step; // 0: not handled
    };
    const auto shift = juce::ModifierKeys::shiftModifier;
    // Right and Down are +20, Left and Up are -20. Keys across the grab's axis, or with Shift,
    // Ctrl or Alt, must be left unhandled so that others can use them.
    const Case cases[] = {
        { true, juce::KeyPress::rightKey, {}, 20 },
        { true, juce::KeyPress::leftKey, {}, -20 },
        { true, juce::KeyPress::upKey, {}, 0 },
        { true, juce::KeyPress::downKey, {}, 0 },
        { true, juce::KeyPress::rightKey, shift, 0 },
        { true, juce::KeyPress::rightKey, juce::ModifierKeys::ctrlModifier, 0 },
        { false, juce::KeyPress::downKey, {}, 20 },
        { false, juce::KeyPress::upKey, {}, -20 },
        { false, juce::KeyPress::leftKey, {}, 0 },
        { false, juce::KeyPress::upKey, juce::ModifierKeys::altModifier, 0 },
    };
    for (const auto& c : cases)
    {
        MeterStripUi::SplitGrab grab ("g", c.widthGrab);
        juce::StringArray seen;
        grab.onStart = [&]
        { seen.add ("start"); };
        grab.onStep = [&] (int d)
        { seen.add (juce::String (d)); };
        grab.onEnd = [&]
        { seen.add ("end"); };
        const bool handled = grab.keyPressed (key (c.keyCode, c.mods));
        EXPECT_EQ (handled, c.step != 0) << c.widthGrab << " " << c.keyCode;
        // A handled key runs the same start and end as a mouse drag around its single step; an
        // unhandled one must not call anything.
        EXPECT_EQ (seen.joinIntoString (","), c.step != 0 ? "start," + juce::String (c.step) + ",end" : juce::String()) << c.keyCode;
    }
    MeterStripUi::SplitGrab bare ("no callbacks", false);
    // Calling an empty std::function throws, so each callback has to be tested first. The key
    // still counts as handled.
    EXPECT_TRUE (bare.keyPressed (key (juce::KeyPress::downKey)));
}

TEST (MeterStripGrabs, theFoldBarFiresOnAReleaseInsideSpaceReturnAndItsPressAction)
{
    MeterStripUi::FoldBar bar;
    bar.setSize (200, 16);
    int clicks = 0;
    bar.onClick = [&]
    { ++clicks; };
    // No mouseDown is sent: the bar decides on the release alone, by its position and button.
    bar.mouseUp (mouseAt (bar, { 50.0f, 8.0f }));
    EXPECT_EQ (clicks, 1);
    bar.mouseUp (mouseAt (bar, { 250.0f, 8.0f }));
    // One pixel above the bar is already outside.
    bar.mouseUp (mouseAt (bar, { 50.0f, -1.0f }));
    bar.mouseUp (mouseAt (bar, { 50.0f, 8.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (clicks, 1) << "outside and right-click do not fold";
    EXPECT_TRUE (bar.keyPressed (key (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (bar.keyPressed (key (juce::KeyPress::returnKey)));
    EXPECT_FALSE (bar.keyPressed (key (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier)));
    EXPECT_FALSE (bar.keyPressed (key ('f')));
    EXPECT_EQ (clicks, 3);
    const auto handler = bar.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    // The press action offered to assistive technology must run the same callback as the mouse and
    // keys.
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (clicks, 4);

    // Changes the shown state and title only. Were it to call onClick, a body that sets the bar
    // from its own fold state would toggle again.
    bar.setFolded (true);
    EXPECT_EQ (bar.getTitle(), "Channel meters, folded");
    EXPECT_EQ (clicks, 4) << "setFolded does not click";
    bar.onClick = nullptr;
    EXPECT_TRUE (bar.keyPressed (key (juce::KeyPress::spaceKey)));
}

//==================================================================================================
TEST_F (StripMixer, silentColumnsRepaintNothingAndOneMovingLevelOnlyItsBand)
{
    for (int i = 0; i < 64; ++i)
        addStrip ("S" + juce::String (i), i);
    juce::DocumentWindow window ("meters", juce::Colours::black, 0);
    // 64 columns of 74 need far more than 1200 pixels, so only about the first 17 are in view and
    // can paint. Columns 5 and 9, whose levels are moved, are among them.
    auto& c = makeContent (1200, 300);
    window.setContentNonOwned (&c, true);
    window.setVisible (true);
    testkit::pumpUntil ([&]
                        { return c.columns[0]->paintCount > 0; },
                        3000);
    // One level move first, then wait until the window's first repaints are over.
    StripInternals::of (*strips[9]).faderSection.meterLevelL = -40.0f;
    c.timerCallback();
    const auto anyPainted = [&c]
    {
        bool any = false;
        for (auto* column : c.columns)
            any = any || column->paintCount > 0;
        return any;
    };
    // Each round clears the counts and watches for 300 ms; a round without a paint means the
    // window has settled. After 20 rounds the test goes on regardless.
    for (int settle = 0; settle < 20; ++settle)
    {
        for (auto* column : c.columns)
            column->paintCount = 0;
        testkit::pumpUntil ([]
                            { return false; },
                            300);
        if (! anyPainted())
            break;
    }

    // A repaint of the whole window by the X server (late exposure on a loaded machine) paints
    // every visible column at once; such a round is measured again. A column list that paints
    // what did not move does so in every round.
    const auto pump = [] (int ms)
    {
        testkit::pumpUntil ([]
                            { return false; },
                            ms);
    };
    // The start values of -1 make sure that the first round runs. Another follows only while one
    // of the two sums is not zero, up to three in all.
    int silentPaints = -1, otherPaints = -1, movedPaints = 0;
    for (int round = 0; round < 3 && (silentPaints != 0 || otherPaints != 0); ++round)
    {
        for (auto* column : c.columns)
            column->paintCount = 0;
        for (int t = 0; t < 60; ++t)
        {
            c.timerCallback();
            // Pumping after every tick lets a requested repaint really happen and be counted,
            // instead of being merged with later ones.
            pump (2);
        }
        pump (200);
        // After a first round, column 5's held peak may still be falling: only the others count.
        silentPaints = 0;
        for (int i = 0; i < 64; ++i)
            silentPaints += round > 0 && i == 5 ? 0 : c.columns[i]->paintCount;

        // The level alternates so that every round brings a real change; the same value twice
        // would move nothing and repaint nothing.
        StripInternals::of (*strips[5]).faderSection.meterLevelL = round % 2 == 0 ? -20.0f : -30.0f;
        c.timerCallback();
        testkit::pumpUntil ([&]
                            { return c.columns[5]->paintCount > 0; },
                            2000);
        // Waits on after the first paint, so that late repaints of the other columns are counted
        // too.
        pump (200);
        movedPaints = c.columns[5]->paintCount;
        otherPaints = 0;
        for (int i = 0; i < 64; ++i)
            otherPaints += i == 5 ? 0 : c.columns[i]->paintCount;
    }
    EXPECT_EQ (silentPaints, 0);
    // Also shows that the window paints at all, without which the two zero counts would prove
    // nothing.
    EXPECT_GT (movedPaints, 0);
    EXPECT_EQ (otherPaints, 0);
    window.clearContentComponent();
}
