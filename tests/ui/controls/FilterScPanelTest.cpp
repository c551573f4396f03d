/*
 * Checks the filter sidechain panel from its layout to its typed values, without a window on
 * screen. The fixture builds a panel whose callbacks lead back into the test: settings it reports
 * land in changes, live readings are taken from liveDb and liveHz, and announcements go to a
 * recording sink. A test sets the live values, calls sampleLive itself and reads the caption,
 * level or graph, so no timer is waited for. The sink, the wheel direction and the language are
 * shared by the whole program, so each is set or put back around its use.
 */
#include "ui/controls/FilterScPanel.h"

#include "platform/A11y.h"
#include "tests/support/MessagePump.h"
#include "ui/controls/KnobFlags.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

namespace
{
// Rows are addressed by number throughout: 1 is the range in octaves, 2 the threshold in dB, 3 the
// attack; rows 3 and 4 share the TIMING section.
struct FilterScPanelTest : ::testing::Test
{
    A11y::RecordingSink sink;
    // The sink that was installed before the test, put back in TearDown.
    A11y::Sink* previous = nullptr;
    std::vector<FilterScSettings> changes;
    // What the panel's live callback answers with. Changing them has no effect on the panel until
    // the next sampleLive.
    float liveDb = -120.0f, liveHz = 0.0f;
    std::unique_ptr<FilterScPanel> panel;

    void SetUp() override
    {
        previous = A11y::setSink (&sink);
        // A program-wide setting; without this a value left by another test would turn the wheel
        // results round.
        reverseWheel = false;
        FilterScSettings s;
        s.source = 0;
        panel = makePanel (s, true);
    }
    void TearDown() override
    {
        // The panel goes first, while the sink it may announce to and the members its callbacks
        // refer to are still in place.
        panel.reset();
        A11y::setSink (previous);
    }

    // Without names the panel gets an empty function, the case where a source missing from the
    // options cannot be named. The callbacks hold this, so a panel must not outlive the fixture.
    std::unique_ptr<FilterScPanel> makePanel (const FilterScSettings& s, bool withNames)
    {
        auto p = std::make_unique<FilterScPanel> (
            "HPF SIDECHAIN - Vox", s, [this] (const FilterScSettings& c)
            { changes.push_back (c); },
            withNames ? std::function<juce::String (int)> ([] (int id)
                                                           { return "Channel " + juce::String (id); })
                      : nullptr,
            [this] (float& level, float& cutoff)
            {
                level = liveDb;
                cutoff = liveHz;
            });
        // With this list the box's item ids are one below the source ids: source 101 is item 100,
        // source 104 is item 103. Item 1 is "None". The third option has no name and the second is
        // disabled, for the tests of those two cases.
        p->setSourceOptions ({ { 101, "Kick", true }, { 102, "Snare", false }, { 103, "", true }, { 104, "Bass", true } });
        return p;
    }

    void sampleHistory()
    {
        // Fills the whole history with the present live values, so no older sample is left to bend
        // the graph lines.
        for (int i = 0; i < FilterScPanel::historyLength; ++i)
            panel->sampleLive();
    }

    // Sends a wheel event straight to the knob. A smooth event is a trackpad's, with small deltas
    // that add up; the other kind is a notched wheel's.
    void wheel (ScKnob& knob, float deltaY, bool smooth, juce::ModifierKeys mods = {})
    {
        juce::MouseWheelDetails details { 0.0f, deltaY, false, smooth, false };
        const auto now = juce::Time::getCurrentTime();
        knob.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 1.0f, 0.0f,
                                               0.0f, 0.0f, 0.0f, &knob, &knob, now, {}, now, 1, false),
                             details);
    }
};
} // namespace

TEST_F (FilterScPanelTest, layoutAtItsBuiltSize)
{
    // Every number below holds for this size only, so a different one ends the test here.
    ASSERT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 372, 430));
    panel->resized();
    // The sections stand 6 px apart: 34 + 50 + 6 = 90, 90 + 96 + 6 = 192, 192 + 96 + 6 = 294.
    EXPECT_EQ (panel->getSectionArea (0), juce::Rectangle<int> (10, 34, 352, 50));
    EXPECT_EQ (panel->getSectionArea (1), juce::Rectangle<int> (10, 90, 352, 96));
    EXPECT_EQ (panel->getSectionArea (2), juce::Rectangle<int> (10, 192, 352, 96));
    EXPECT_EQ (panel->getSectionArea (3), juce::Rectangle<int> (10, 294, 352, 128));
    // Meter, graph and caption fill the last section down to its end: 310 + 10 + 6 = 326, 326 + 79
    // + 3 = 408, 408 + 14 = 422 = 294 + 128.
    EXPECT_EQ (panel->getMeterArea(), juce::Rectangle<int> (18, 310, 336, 10));
    EXPECT_EQ (panel->getGraphArea(), juce::Rectangle<int> (18, 326, 336, 79));
    EXPECT_EQ (panel->getCaption().getBounds(), juce::Rectangle<int> (18, 408, 336, 14));
    EXPECT_EQ (panel->getSourceBox().getBounds(), juce::Rectangle<int> (18, 50, 336, 28));
    // Three columns of 113 in RESPONSE, two of 170 in TIMING.
    EXPECT_EQ (panel->getRow (1).knob.getBounds(), juce::Rectangle<int> (16 + 113 + 32, 119, 48, 48));
    // The second TIMING column starts at 16 + 170 = 186.
    EXPECT_EQ (panel->getRow (4).valueLabel.getBounds(), juce::Rectangle<int> (186, 271, 170, 13));

    // A tiny panel lays out without negative sizes.
    panel->setSize (10, 10);
    EXPECT_GE (panel->getGraphArea().getHeight(), 0);
    EXPECT_GE (panel->getMeterArea().getWidth(), 0);
}

TEST_F (FilterScPanelTest, knobRowsTheirSkewTextsAndTooltips)
{
    // The skew puts these values at half the knob's travel, so the short times get as much room as
    // the long ones. Row 0 has its zero in the middle.
    EXPECT_NEAR (panel->getRow (4).knob.valueToProportionOfLength (300.0), 0.5, 1e-9);
    EXPECT_NEAR (panel->getRow (3).knob.valueToProportionOfLength (30.0), 0.5, 1e-9);
    EXPECT_NEAR (panel->getRow (0).knob.valueToProportionOfLength (0.0), 0.5, 1e-9);

    struct Case
    {
        int row;
        const char* value;
        const char* tooltipEnd;
    };
    // The values are those of a default FilterScSettings, as SetUp changes only the source.
    for (const auto& c : { Case { 0, "0 %", "= 0 %. Right-click = menu." }, Case { 1, "3.0 oct", "= 3.0 oct. Right-click = menu." },
                           Case { 2, "-34 dB", "= -34 dB. Right-click = menu." }, Case { 4, "400 ms", "= 400 ms. Right-click = menu." } })
    {
        auto& row = panel->getRow (c.row);
        EXPECT_EQ (row.valueLabel.getText(), c.value);
        EXPECT_TRUE (row.knob.getTooltip().endsWith (c.tooltipEnd)) << row.knob.getTooltip();
        EXPECT_TRUE (row.knob.getTooltip().startsWith (row.nameLabel.getText() + ": ")) << c.row;
    }
    EXPECT_TRUE (panel->getRow (1).knob.getDescription().startsWith ("The largest move of the cutoff, in octaves."));
    // A second decimal is shown where the value needs it, while 3.0 keeps just one.
    EXPECT_EQ (panel->getRow (1).knob.getTextFromValue (2.25), "2.25 oct");

    // A knob change updates its label and reports all five values.
    panel->getRow (2).knob.setValue (-20.0, juce::sendNotificationSync);
    // Exactly one report: building the panel and reading its rows sent none.
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_EQ (changes[0].threshold, -20.0);
    // The range was not touched; it comes along because a report carries the full settings, not
    // only the value that moved.
    EXPECT_EQ (changes[0].range, 3.0);
    EXPECT_EQ (panel->getRow (2).valueLabel.getText(), "-20 dB");

    // The row menu is the right button's.
    int menuRow = -1;
    panel->onRowMenu = [&] (int row)
    { menuRow = row; };
    auto& knob = panel->getRow (3).knob;
    const auto now = juce::Time::getCurrentTime();
    knob.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                                      1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob, now, {}, now, 1, false));
    EXPECT_EQ (menuRow, 3);
}

// In Indonesian the captions use the words of the rest of the program: the amount read
// "AMOUNT" beside "RENTANG" where the same control is "Jumlah" elsewhere.
TEST_F (FilterScPanelTest, inIndonesianTheCaptionsReadAsTheirWordsElsewhere)
{
    const auto previous = uiLanguage.load();
    // The texts are made while the language is 1 and checked after it is put back. That works
    // because a panel keeps the captions it was built with, and it leaves the other tests their
    // language.
    uiLanguage.store (1);
    auto indonesian = makePanel ({}, true);
    const auto amountElsewhere = tr ("Amount").toUpperCase();
    uiLanguage.store (previous);
    EXPECT_EQ (amountElsewhere, "JUMLAH");
    EXPECT_EQ (indonesian->getRow (0).nameLabel.getText(), amountElsewhere);
    EXPECT_EQ (indonesian->getRow (1).nameLabel.getText(), "RENTANG");
}

TEST_F (FilterScPanelTest, syncSourceBoxShowsTheSourceSilently)
{
    struct Case
    {
        int source;
        bool withNames;
        int selectedId;
        const char* text;
    };
    // Zero and a negative id both show as "None". An option's own name is used even without the
    // name callback, as for 104. Source 555 is not among the options, so no item is selected (id
    // 0) and the text comes from the callback, or is "(not here)" when there is none.
    const Case cases[] = {
        { 0, true, 1, "None" },
        { -3, true, 1, "None" },
        { 101, true, 100, "Kick" },
        { 102, true, 101, "Snare" }, // disabled, still shown
        { 104, false, 103, "Bass" },
        { 555, true, 0, "Channel 555" },
        { 555, false, 0, "(not here)" },
    };
    for (const auto& c : cases)
    {
        FilterScSettings s;
        s.source = c.source;
        auto p = makePanel (s, c.withNames);
        EXPECT_EQ (p->getSourceBox().getSelectedId(), c.selectedId) << c.source;
        EXPECT_EQ (p->getSourceBox().getText(), c.text) << c.source;
        // Showing a source must not rewrite it: -3 reads "None" in the box but stays -3 in the
        // settings.
        EXPECT_EQ (p->getSettings().source, c.source);
    }
    // Covers all the panels built above, since they share the fixture's callback and sink.
    EXPECT_TRUE (changes.empty());
    EXPECT_TRUE (sink.entries.empty());
    // The option without a name is left out of the box.
    EXPECT_EQ (panel->getSourceBox().indexOfItemId (102), -1);
    // The disabled option stays in the list, so a stored source can be shown, but it cannot be
    // picked.
    EXPECT_FALSE (panel->getSourceBox().isItemEnabled (101));
}

TEST_F (FilterScPanelTest, pickingASourceStoresItAndAnnouncesChannels)
{
    // Item 103 stands for source 104; the report must carry the source id, not the item id.
    panel->getSourceBox().setSelectedId (103, juce::sendNotificationSync);
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_EQ (changes.back().source, 104);
    ASSERT_EQ (sink.entries.size(), 1u);
    EXPECT_EQ (sink.entries[0].text, "Sidechain source Bass");
    EXPECT_EQ (sink.entries[0].priority, 50);

    panel->getSourceBox().setSelectedId (1, juce::sendNotificationSync);
    ASSERT_EQ (changes.size(), 2u);
    EXPECT_EQ (changes.back().source, 0);
    // Going back to "None" is stored like any pick but not announced, so the count stays at one.
    EXPECT_EQ (sink.entries.size(), 1u);
}

TEST_F (FilterScPanelTest, captionAndMeter)
{
    struct Case
    {
        float level, cutoff;
        const char* text;
    };
    // A level of -100 dB or below reads as -inf, and a cutoff of zero or below means there is no
    // live one, so the knob's value applies.
    for (const auto& c : { Case { -100.0f, 0.0f, "Level -inf dB   |   Cutoff now = knob   |   green: source, orange: cutoff" },
                           Case { -150.0f, -5.0f, "Level -inf dB   |   Cutoff now = knob   |   green: source, orange: cutoff" },
                           Case { -23.4567f, 2500.0f, "Level -23.4567 dB   |   Cutoff now 2.5 kHz   |   green: source, orange: cutoff" } })
        EXPECT_EQ (FilterScPanel::captionText (c.level, c.cutoff), c.text);

    // The meter is linear from -60 to 0 dB: -30 dB gives (-30 + 60) / 60 = 0.5. Values outside are
    // held at 0 and 1.
    for (const auto& [db, fraction] : { std::pair { -70.0f, 0.0f }, { -60.0f, 0.0f }, { -30.0f, 0.5f }, { 0.0f, 1.0f }, { 6.0f, 1.0f } })
        EXPECT_FLOAT_EQ (FilterScPanel::meterFraction (db), fraction) << db;

    liveDb = -12.0f;
    liveHz = 0.0f;
    // Pulls both live values through the callback at once and updates the caption in the same
    // call.
    panel->sampleLive();
    EXPECT_EQ (panel->getCurrentLevel(), -12.0f);
    EXPECT_TRUE (panel->getCaption().getText().contains ("Level -12 dB"));
}

TEST_F (FilterScPanelTest, graphScalesCutoffAndLevelAndRecordsTheFallback)
{
    panel->resized();
    const auto graph = panel->getGraphArea().toFloat();
    juce::Path level, cutoff;

    // The first samples draw the level at the bottom.
    panel->buildGraphPaths (level, cutoff);
    // The top of the path's bounds lies on the graph's bottom edge, so no part of the line rises
    // above it.
    EXPECT_FLOAT_EQ (level.getBounds().getY(), graph.getBottom());

    struct Case
    {
        float hz;
        float y;
    };
    // Used for the samples that have no live cutoff, which is the 0 Hz case below.
    panel->fallbackCutoff = 20480.0f;
    // 10 Hz lands on the bottom edge and 40 kHz is held at the top one. 0 Hz is recorded as the
    // fallback, 20480 Hz, which is drawn at the top as well.
    for (const auto& c : { Case { 10.0f, graph.getBottom() }, Case { 40000.0f, graph.getY() }, Case { 0.0f, graph.getY() } })
    {
        liveHz = c.hz;
        sampleHistory();
        panel->buildGraphPaths (level, cutoff);
        EXPECT_NEAR (cutoff.getBounds().getY(), c.y, 1e-3) << c.hz;
        // No height means a flat line: the full history holds one value, with nothing left from
        // the case before.
        EXPECT_NEAR (cutoff.getBounds().getHeight(), 0.0f, 1e-3) << c.hz;
    }

    liveDb = 0.0f;
    sampleHistory();
    panel->buildGraphPaths (level, cutoff);
    EXPECT_NEAR (level.getBounds().getY(), graph.getY(), 1e-3);
    // A full history reaches from the left edge to the right one.
    EXPECT_NEAR (level.getBounds().getWidth(), graph.getWidth(), 1e-3);
}

TEST_F (FilterScPanelTest, nonFiniteLiveValuesNeverReachTheGraph)
{
    panel->resized();
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
    {
        // Level and cutoff are both bad in the same sample. The level must turn into silentDb and
        // the cutoff into "no live value", before either gets into the history.
        liveDb = bad;
        liveHz = bad;
        panel->sampleLive();
        EXPECT_EQ (panel->getCurrentLevel(), FilterScPanel::silentDb);
        EXPECT_TRUE (panel->getCaption().getText().contains ("-inf dB")) << panel->getCaption().getText();
        EXPECT_TRUE (panel->getCaption().getText().contains ("= knob"));
    }
    juce::Path level, cutoff;
    // The history now holds the samples of all three bad values, so one that slipped through would
    // show in these bounds.
    panel->buildGraphPaths (level, cutoff);
    const auto a = level.getBounds(), b = cutoff.getBounds();
    for (const auto v : { a.getX(), a.getY(), a.getBottom(), b.getX(), b.getY(), b.getBottom() })
        EXPECT_TRUE (std::isfinite (v));

    // Painting with them draws nothing odd either.
    juce::Image image (juce::Image::ARGB, 372, 430, true);
    juce::Graphics g (image);
    panel->paintEntireComponent (g, true);
}

TEST_F (FilterScPanelTest, wheelStepsAndTrackpadAccumulates)
{
    auto& range = panel->getRow (1).knob;
    auto& threshold = panel->getRow (2).knob;
    auto& attack = panel->getRow (3).knob;

    // One notch moves the range by 0.1 octave, from 3.0 to 3.1, and the threshold by 1 dB, from
    // -34 to -33.
    wheel (range, 1.0f, false);
    EXPECT_NEAR (range.getValue(), 3.1, 1e-9);
    wheel (threshold, 1.0f, false);
    EXPECT_NEAR (threshold.getValue(), -33.0, 1e-9);
    // With Ctrl the step is a tenth: -33 becomes -33.1.
    wheel (threshold, -1.0f, false, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_NEAR (threshold.getValue(), -33.1, 1e-9);
    // Half a notch still gives a full step: a wheel that is not smooth counts by its direction,
    // not by its size.
    wheel (attack, -0.5f, false);
    EXPECT_NEAR (attack.getValue(), 14.0, 1e-9);

    // The same movement now steps the other way, from 14 back to 15.
    reverseWheel = true;
    wheel (attack, -0.5f, false);
    EXPECT_NEAR (attack.getValue(), 15.0, 1e-9);
    reverseWheel = false;

    // Trackpad deltas are collected until they make a step: 0.05 + 0.05 = 0.10 is not enough, the
    // third brings 0.15 and moves the knob by one.
    wheel (attack, 0.05f, true);
    wheel (attack, 0.05f, true);
    EXPECT_NEAR (attack.getValue(), 15.0, 1e-9);
    wheel (attack, 0.05f, true);
    EXPECT_NEAR (attack.getValue(), 16.0, 1e-9);

    // At the top the wheel stays there.
    threshold.setValue (0.0, juce::dontSendNotification);
    wheel (threshold, 1.0f, false);
    EXPECT_EQ (threshold.getValue(), 0.0);
}

TEST_F (FilterScPanelTest, typedValuesAreClampedAndParsedTolerantly)
{
    EXPECT_EQ (ScKnob::entryText (-34.0), "-34.0");
    // A value that rounds to zero loses its minus sign, while -0.01 still fits in two decimals and
    // keeps it.
    EXPECT_EQ (ScKnob::entryText (-0.001), "0.0");
    EXPECT_EQ (ScKnob::entryText (-0.01), "-0.01");
    EXPECT_EQ (ScKnob::entryText (2.25), "2.25");

    // Double-clicks a knob, types the text into the editor that opens and presses Return. It gives
    // back the text the editor started with, or an empty string if none opened.
    auto type = [this] (int row, const juce::String& text)
    {
        auto& knob = panel->getRow (row).knob;
        const auto before = panel->getNumChildComponents();
        const auto now = juce::Time::getCurrentTime();
        knob.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f,
                                                 0.0f, 0.0f, &knob, &knob, now, {}, now, 2, false));
        EXPECT_EQ (panel->getNumChildComponents(), before + 1);
        // The editor is a child of the panel, not of the knob, and as the newest one it stands
        // last.
        auto* editor = dynamic_cast<juce::TextEditor*> (panel->getChildComponent (panel->getNumChildComponents() - 1));
        if (editor == nullptr)
            return juce::String();
        const auto start = editor->getText();
        editor->setText (text, false);
        if (editor->onReturnKey)
            editor->onReturnKey();
        // Runs the messages the entry left behind before the next editor is opened.
        testkit::pumpFor (20);
        return start;
    };
    // The editor starts with the present value, and -70 ends at the lower limit of -60.
    EXPECT_EQ (type (2, "-70"), "-34.0");
    EXPECT_EQ (panel->getRow (2).knob.getValue(), -60.0);
    type (2, "5");
    EXPECT_EQ (panel->getRow (2).knob.getValue(), 0.0);
    // A number written with a comma is accepted; this one is above the range's top, so the knob
    // stops at 6.
    type (1, "12,5");
    EXPECT_EQ (panel->getRow (1).knob.getValue(), 6.0);
    // Text that is no number leaves the value as it was.
    type (1, "nonsense");
    EXPECT_EQ (panel->getRow (1).knob.getValue(), 6.0);
    EXPECT_EQ (changes.back().range, 6.0);
}
