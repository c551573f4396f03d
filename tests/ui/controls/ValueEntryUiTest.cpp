/*
 * Drives the typed-entry controls without real input, by calling their callbacks and methods
 * directly. The inline editor and DbEntryBox hand their text or level to a callback that the tests
 * record, SendLevelKnob is set through its accessible value and through typed levels, and
 * GlassPopup is checked as pure geometry.
 */
#include "ui/controls/GlassPopup.h"
#include "ui/controls/SendLevelKnob.h"
#include "ui/controls/ValueEntry.h"

#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

TEST (ValueEntryInline, widthFollowsTheTarget)
{
    // The width is the target's plus 10, but at least 60: 50 gives 60 and 51 gives 61.
    EXPECT_EQ (ValueEntry::inlineWidthFor (40), 60);
    EXPECT_EQ (ValueEntry::inlineWidthFor (48), 60);
    EXPECT_EQ (ValueEntry::inlineWidthFor (50), 60);
    EXPECT_EQ (ValueEntry::inlineWidthFor (51), 61);
}

TEST (ValueEntryInline, returnFollowedByFocusLossCommitsOnce)
{
    juce::Component parent;
    juce::Component knob;
    parent.setBounds (0, 0, 200, 100);
    knob.setBounds (20, 30, 40, 40);
    parent.addAndMakeVisible (knob);

    std::vector<juce::String> commits;
    ValueEntry::openInline (knob, "12", "Cutoff", [&] (const juce::String& t)
                            { commits.push_back (t); });
    // The editor is added to the knob's parent, not to the knob, and is the newest child there.
    auto* editor = dynamic_cast<juce::TextEditor*> (parent.getChildComponent (parent.getNumChildComponents() - 1));
    ASSERT_NE (editor, nullptr);
    // Centred on the knob, whose centre is (40, 50): 40 - 30 = 10 and 50 - 11 = 39.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (10, 39, 60, 22));

    editor->setText ("2,5k", false);
    editor->onReturnKey();
    // Losing focus also ends the entry, so the editor must remember that Return has already
    // committed. It is still alive here because its deletion waits for the message loop, which
    // first runs in pumpFor below.
    editor->onFocusLost();
    ASSERT_EQ (commits.size(), 1u);
    EXPECT_EQ (commits[0], "2,5k");

    testkit::pumpFor (50);
    EXPECT_EQ (parent.getNumChildComponents(), 1); // the editor deleted itself
}

TEST (ValueEntryInline, aTargetWithoutParentOpensNothing)
{
    juce::Component knob;
    auto called = false;
    // The editor needs the target's parent to live in; without one the call returns with no child
    // added and the callback unused.
    ValueEntry::openInline (knob, "1", "x", [&] (const juce::String&)
                            { called = true; });
    EXPECT_EQ (knob.getNumChildComponents(), 0);
    EXPECT_FALSE (called);
}

TEST (DbEntryBox, startsAtMinusInfinityNearTheFloor)
{
    // -95.6 lies 0.4 above the floor and counts as silence; -95.4 lies 0.6 above it and shows as a
    // number with one decimal.
    EXPECT_EQ (DbEntryBox::initialText (-96.0, -95.6), "-inf");
    EXPECT_EQ (DbEntryBox::initialText (-96.0, -95.4), "-95.4");
    EXPECT_EQ (DbEntryBox::initialText (-96.0, -6.0), "-6.0");
}

TEST (DbEntryBox, returnCommitsTheParsedLevelAndIgnoresNonsense)
{
    std::vector<double> levels;
    DbEntryBox box (-96.0f, -6.0f, [&] (double v)
                    { levels.push_back (v); });
    // Only finish (true) with readable text reaches the callback. "6 dbfs" is dropped without a
    // commit, and finish (false) drops even the valid "-2", which leaves the single -3.5.
    box.getEditor().setText ("-3,5 dB", false);
    box.finish (true);
    box.getEditor().setText ("6 dbfs", false);
    box.finish (true);
    box.getEditor().setText ("-2", false);
    box.finish (false);
    EXPECT_EQ (levels, std::vector<double> { -3.5 });
}

TEST (SendLevelKnob, screenReaderTextsAndRange)
{
    const float floorDb = -96.0f;
    struct Case
    {
        float level;
        const char* text;
    };
    // The text rounds to whole decibels, but the plus sign depends on the level before rounding:
    // 0.3 gives "+0 dB", while 0.02 gives "0 dB". A negative level that rounds to zero loses its
    // minus.
    const Case cases[] = { { floorDb + 0.4f, "off" }, { 12.0f, "+12 dB" }, { -12.02f, "-12 dB" }, { 0.02f, "0 dB" }, { 0.3f, "+0 dB" }, { -0.3f, "0 dB" }, { 3.6f, "+4 dB" }, { -3.6f, "-4 dB" } };
    for (const auto& c : cases)
        EXPECT_EQ (SendLevelKnob::levelText (c.level, floorDb), juce::String (c.text)) << c.level;

    SendLevelKnob knob (-96.0f, 12.0f, -96.0f);
    auto handler = knob.createAccessibilityHandler();
    // The value interface belongs to the handler, so the handler has to stay alive while it is
    // used.
    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getRange().getMinimumValue(), -96.0);
    EXPECT_EQ (value->getRange().getMaximumValue(), 12.0);
    EXPECT_EQ (value->getRange().getInterval(), 0.5);
    // A value above the range is clamped to the maximum of 12.
    value->setValue (40.0);
    EXPECT_EQ (knob.getLevel(), 12.0f);
    value->setValueAsString ("-20");
    EXPECT_EQ (knob.getLevel(), -20.0f);
    EXPECT_EQ (value->getCurrentValueAsString(), "-20 dB");
}

TEST (SendLevelKnob, typedLevelsRoundToTenthsAndReportTheDelta)
{
    SendLevelKnob knob (-96.0f, 12.0f, 0.0f);
    std::vector<float> deltas;
    int interactions = 0;
    knob.onUserDelta = [&] (float d)
    { deltas.push_back (d); };
    knob.onInteraction = [&]
    { ++interactions; };

    // Rounding comes before the report: 5.46 becomes 5.5, and the first delta is 5.5 - 0, not
    // 5.46.
    knob.applyTypedLevel (5.46);
    EXPECT_FLOAT_EQ (knob.getLevel(), 5.5f);
    knob.applyTypedLevel (5.44);
    EXPECT_FLOAT_EQ (knob.getLevel(), 5.4f);
    knob.applyTypedLevel (30.0);
    EXPECT_FLOAT_EQ (knob.getLevel(), 12.0f);
    knob.applyTypedLevel (-200.0);
    EXPECT_FLOAT_EQ (knob.getLevel(), -96.0f);
    // NaN is ignored: the level stays, and neither callback runs, so the counts below stop at
    // four.
    knob.applyTypedLevel (std::nan (""));
    EXPECT_FLOAT_EQ (knob.getLevel(), -96.0f);

    ASSERT_EQ (deltas.size(), 4u);
    EXPECT_NEAR (deltas[0], 5.5f, 1.0e-5f);
    EXPECT_EQ (interactions, 4);
}

TEST (GlassPopup, sitsBelowTheAnchorOrAboveItWhenThereIsNoRoom)
{
    const juce::Rectangle<int> display (0, 0, 1000, 800);
    // Centred under the anchor with a gap of 2: x is 125 - 48 = 77 and y is 100 + 20 + 2 = 122.
    EXPECT_EQ (GlassPopup::placeBeside ({ 96, 40 }, { 100, 100, 50, 20 }, display), juce::Rectangle<int> (77, 122, 96, 40));
    // Below, the popup would span 792 to 832 and leave the 800 high display, so it goes above: 770
    // - 2 - 40 = 728.
    EXPECT_EQ (GlassPopup::placeBeside ({ 96, 40 }, { 100, 770, 50, 20 }, display), juce::Rectangle<int> (77, 728, 96, 40));
    // Centring would put the right edge at 990 + 48 = 1038, so the popup moves left to end at
    // 1000.
    EXPECT_EQ (GlassPopup::placeBeside ({ 96, 40 }, { 980, 100, 20, 20 }, display).getRight(), 1000);
}
