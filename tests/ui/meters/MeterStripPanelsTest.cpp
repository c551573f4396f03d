// The Meter Strip's panel cards: the stored panel text and the Panels menu,
// the cards' pin buttons, header drags and move menu, the card bodies, the
// suite the panels show, the input picker and the stacked panel column.

#include "ui/meters/MeterStripPanels.h"

#include "effects/metering/MeteringEffects.h"
#include "tests/support/MessagePump.h"
#include "tests/support/Signals.h"
#include "tests/ui/meters/PanelMixer.h"
#include "tests/ui/meters/SuiteFeed.h"
#include "ui/meters/MeterSuiteMenus.h"

#include <map>

using MeterStripUi::Content;
using MeterStripUi::PanelBox;
using namespace meterstest;

namespace
{
// Holds copies of the item's fields, so it can outlive the menu and the iterator it came from.
struct MenuRow
{
    juce::String text;
    bool enabled = false, ticked = false;
};

// Keyed by item id. Id 0 is skipped because separators and headings carry it and would overwrite
// each other. The iterator does not enter submenus.
std::map<int, MenuRow> rowsOf (const juce::PopupMenu& menu)
{
    std::map<int, MenuRow> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID != 0)
            rows[item.itemID] = { item.text, item.isEnabled, item.isTicked };
    }
    return rows;
}

/** The kinds whose cards are pinned, as "0 1 3". */
juce::String pinnedKinds (const Content& c)
{
    // Goes by isPinned and not by visibility, so a pinned card counts even while the column is
    // hidden.
    juce::StringArray kinds;
    for (int k = 0; k < MeterStripUi::numPanelKinds; ++k)
        if (c.isPinned (k))
            kinds.add (juce::String (k));
    return kinds.joinIntoString (" ");
}

// The press and the present position are given separately, because a drag's distance is the
// difference of the two. Both are relative to the component, and the event is marked as one click
// that was not dragged.
juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> down, juce::Point<float> now, juce::ModifierKeys mods)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), now, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), down,
                             juce::Time::getCurrentTime(), 1, false);
}

using Panels = PanelMixer;
} // namespace

//==================================================================================================
TEST_F (Panels, theStoredTextPinsItsKindsOnceAndTheMenuTicksThem)
{
    struct Case
    {
        juce::String text, pinned;
        bool open;
    };
    // A text that is not empty opens the column even without "open", as ten thousand commas show;
    // the empty text alone leaves it closed. "suite" stands for all four kinds.
    const Case cases[] = {
        { "open,num,level,", "0 1", true },
        { "suite", "0 1 2 3", true },
        { "num,num,num", "0", true },
        { juce::String::repeatedString (",", 10000), "", true },
        { "open,loudness,vu,fields", "3", true }, // "fields" holds the token "field"
        { "", "", false },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.text.substring (0, 40));
        panelText = k.text;
        auto& c = makeContent();
        EXPECT_EQ (pinnedKinds (c), k.pinned);
        EXPECT_EQ (c.panelsShown, k.open);
        EXPECT_EQ (c.panelsButton.getToggleState(), k.open);
        int cards = 0;
        // The cast picks the cards out of the stack's children, which need not all be cards.
        for (auto* child : c.panelStack.getChildren())
            cards += dynamic_cast<PanelBox*> (child) != nullptr ? 1 : 0;
        EXPECT_EQ (cards, 4) << "one card per kind, whatever the text says";
        // Passing true does not pin a kind: with "0" pinned, kinds 1 to 3 are still unpinned
        // afterwards.
        for (int kind = 0; kind < 4; ++kind)
            c.setPanel (kind, true);
        EXPECT_EQ (pinnedKinds (c), k.pinned) << "a repeated restore changes nothing";
    }

    panelText = "open,num,level,";
    auto& c = makeContent();
    // The ids are 100 plus the kind: Loudness, Level, Spectrum, Stereo Field. The small spectrum
    // is enabled here because the Large view is off.
    const auto rows = rowsOf (c.panelsMenu());
    ASSERT_EQ (rows.size(), 4u);
    EXPECT_TRUE (rows.at (100).ticked && rows.at (101).ticked);
    EXPECT_FALSE (rows.at (102).ticked || rows.at (103).ticked);
    EXPECT_EQ (rows.at (100).text, "Loudness");
    EXPECT_EQ (rows.at (102).text, "Spectrum (small)");
    EXPECT_TRUE (rows.at (102).enabled);
}

TEST_F (Panels, theMenuPinsAndUnpinsAndTheStoredTextFollows)
{
    auto& c = makeContent();
    int widthCalls = 0;
    c.onWidthChanged = [&]
    { ++widthCalls; };
    // The result of a menu arrives later, when the content may have been deleted. The handler is
    // therefore static and takes a pointer that turns null with the component.
    const juce::Component::SafePointer<Content> safe (&c);

    Content::panelsMenuResult (safe, 103);
    EXPECT_TRUE (heard ("Stereo Field shown"));
    // The text starts with "open," and each pinned kind adds its token and a comma.
    EXPECT_EQ (panelText, "open,field,");
    EXPECT_TRUE (c.panelsButton.getToggleState());
    EXPECT_TRUE (c.panelColumn.isVisible());

    Content::panelsMenuResult (safe, 103);
    EXPECT_TRUE (heard ("Stereo Field hidden"));
    // Unpinning the last kind through the menu also closes the column, so the text becomes empty
    // and not "open,".
    EXPECT_EQ (panelText, "");
    EXPECT_FALSE (c.panelsButton.getToggleState());
    EXPECT_FALSE (c.panelColumn.isVisible());
    EXPECT_EQ (widthCalls, 2);

    // A dismissed menu, an unknown id, and a content that is gone do nothing.
    const auto writes = panelWrites;
    // Valid ids run from 100 to 103, so 99 and 104 are the nearest wrong ones. 0 is what a
    // dismissed menu returns.
    const auto heardBefore = sink.entries.size();
    for (int id : { 0, 99, 104, -1 })
        Content::panelsMenuResult (safe, id);
    // From here on c refers to a deleted object; the safe pointer is what may still be passed.
    content.reset();
    Content::panelsMenuResult (safe, 100);
    EXPECT_EQ (panelWrites, writes);
    EXPECT_EQ (sink.entries.size(), heardBefore);
}

TEST_F (Panels, aCardsOwnPinButtonStoresTheTextButLeavesThePanelsButton)
{
    panelText = "open,num,level,";
    auto& c = makeContent();
    auto& loudness = *c.panels[0];
    // triggerClick posts a message instead of clicking at once, so the result has to be awaited by
    // pumping the message loop.
    loudness.pinToggle.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return ! loudness.pinToggle.getToggleState(); }));
    EXPECT_TRUE (heard ("Loudness not pinned: the meter is hidden"));
    EXPECT_EQ (panelText, "open,level,");
    EXPECT_TRUE (c.panelsButton.getToggleState());

    // Unpinning the last one this way keeps the column marked open, with nothing to show.
    c.panels[1]->pinToggle.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return panelText == "open,"; }));
    EXPECT_TRUE (c.panelsShown);
    EXPECT_FALSE (c.panelColumn.isVisible());
    // An unpinned card is hidden but still exists, so its button can pin it again even though the
    // column is not visible.
    c.panels[1]->pinToggle.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return panelText == "open,level,"; }));
    EXPECT_TRUE (heard ("Level / VU pinned: the meter is shown"));
}

TEST_F (Panels, aCardShowsItsBodyOnlyWhenPinnedAndTallEnough)
{
    panelText = "open,num,";
    auto& c = makeContent();
    auto& card = *c.panels[0];
    // The body starts at 24 and ends 2 px above the card's bottom edge. 50 px would leave it 24
    // px, and 52 px leave 26, the first height tested that shows it.
    card.setSize (280, 50);
    EXPECT_FALSE (card.body->isVisible()) << "50 px: only the header";
    card.setSize (280, 52);
    EXPECT_TRUE (card.body->isVisible());
    EXPECT_EQ (card.body->getBounds(), juce::Rectangle<int> (4, 24, 272, 26));
    EXPECT_EQ (card.moveKey.getBounds(), juce::Rectangle<int> (252, 2, 22, 18));
    card.pinToggle.setToggleState (false, juce::dontSendNotification);
    // The pin was changed without a notification, so no handler lays the card out again and the
    // test has to.
    card.resized();
    EXPECT_FALSE (card.body->isVisible()) << "an unpinned card never shows its body";
}

TEST_F (Panels, aHeaderDragMovesAMovableCardOncePerDragTowardTheOtherRow)
{
    panelText = "open,level,";
    auto& c = makeContent();
    auto& card = *c.panels[1];
    std::vector<bool> moves;
    // Replaces the content's own handler, so a move is recorded and the card stays where the test
    // puts it.
    card.onMove = [&] (bool up)
    { moves.push_back (up); };
    card.setBounds (0, 100, 300, 200);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // A press and a single drag without a release. The next press must therefore be enough to
    // allow a new move.
    const auto drag = [&] (float fromY, float byY, juce::ModifierKeys mods)
    {
        card.mouseDown (mouseEvent (card, { 50, fromY }, { 50, fromY }, mods));
        card.mouseDrag (mouseEvent (card, { 50, fromY }, { 50, fromY + byY }, mods));
    };

    card.movable = true;
    // The key's flag tells which row the card is in, and so which direction of a drag counts.
    card.moveKey.up = false; // low: a drag upwards moves it up
    drag (10, -35, left);
    EXPECT_TRUE (moves.empty()) << "35 px is not enough";
    drag (10, -45, left);
    ASSERT_EQ (moves, std::vector<bool> { true });
    // Both drags go on from the same press at y = 10, which has already moved the card. Without
    // the once-per-press rule, 90 px upwards would move it again.
    card.mouseDrag (mouseEvent (card, { 50, 10 }, { 50, 10 + 60 }, left));
    card.mouseDrag (mouseEvent (card, { 50, 10 }, { 50, 10 - 90 }, left));
    EXPECT_EQ (moves.size(), 1u) << "once per drag, and never back";

    moves.clear();
    drag (10, 45, left);
    EXPECT_TRUE (moves.empty()) << "away from the other row";
    // y = 30 lies under the 22 px header, over the body, where a drag must not move the card.
    drag (30, -45, left);
    EXPECT_TRUE (moves.empty()) << "a press below the header";
    drag (10, -45, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (moves.empty()) << "the popup button";
    card.moveKey.up = true;
    drag (10, 45, left);
    // false asks for the lower row: the card is now in the upper one, so the same 45 px downwards
    // that did nothing before count as a move.
    EXPECT_EQ (moves, std::vector<bool> { false });
    card.movable = false;
    drag (10, 90, left);
    EXPECT_EQ (moves.size(), 1u) << "a card that is not movable stays";
}

TEST_F (Panels, theHeaderMenuOffersTheOtherRowAndOnlyOnAMovableCard)
{
    panelText = "open,field,";
    auto& c = makeContent();
    auto& card = *c.panels[3];
    // The flag says that the card is in the upper row, so the key's title offers the opposite
    // direction.
    card.moveKey.setDirection (true, card.name);
    auto rows = rowsOf (card.moveMenu());
    EXPECT_FALSE (rows.at (1).enabled) << "an upper-row card cannot move up";
    EXPECT_TRUE (rows.at (2).enabled);
    EXPECT_EQ (rows.at (1).text, "Move up");
    EXPECT_EQ (card.moveKey.getTitle(), "Stereo Field, move down");

    card.setBounds (0, 0, 300, 200);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    card.movable = false;
    card.mouseUp (mouseEvent (card, { 40, 8 }, { 40, 8 }, right));
    // dismissAllActiveMenus returns whether a menu was open. It answers the question and closes
    // the menu, so nothing is left behind for later tests.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu on a card that is not movable";
    card.movable = true;
    card.mouseUp (mouseEvent (card, { 40, 8 }, { 40, 8 }, right));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());

    std::vector<bool> moves;
    card.onMove = [&] (bool up)
    { moves.push_back (up); };
    const juce::Component::SafePointer<PanelBox> safe (&card);
    // Ids 2 and 1 mean down and up, passed on as false and true. 0 comes from a dismissed menu and
    // must not reach onMove, hence two moves from three calls.
    PanelBox::applyMoveChoice (safe, 2);
    PanelBox::applyMoveChoice (safe, 0);
    PanelBox::applyMoveChoice (safe, 1);
    EXPECT_EQ (moves, (std::vector<bool> { false, true }));
}

TEST_F (Panels, aMoveStoresTheRowAndAnnouncesIt)
{
    panelText = "open,field,";
    auto& c = makeContent();
    // This is the handler the content installed, so the call takes the same way as a drag or the
    // menu: change the row, store it, announce it.
    c.panels[3]->onMove (true);
    EXPECT_TRUE (c.panelUp[3]);
    EXPECT_TRUE (sizes.contains (";upf=1;"));
    EXPECT_TRUE (heard ("Stereo Field moved up"));
    const auto heardBefore = sink.entries.size();
    c.panels[3]->onMove (true);
    EXPECT_EQ (sink.entries.size(), heardBefore) << "already there: nothing happens";
}

TEST_F (Panels, withoutAnyMeterSuiteTheBodySaysHowToAddOne)
{
    // The body falls back on any living suite, so one left over from elsewhere would hide the hint
    // this test looks for.
    ASSERT_TRUE (meterSuiteInstances.empty());
    panelText = "open,num,";
    auto& c = makeContent();
    auto& body = *c.panels[0]->body;
    body.setSize (260, 120);
    // The timer callback looks for the suite and shows or hides the compact view. Calling it
    // directly avoids waiting for the timer.
    body.timerCallback();
    EXPECT_FALSE (body.compact.isVisible());
    juce::Image image (juce::Image::ARGB, 260, 120, true);
    {
        juce::Graphics g (image);
        body.paint (g);
    }
    // The image starts fully transparent, so each pixel with any alpha was painted by the body.
    int inked = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 260; ++x)
            inked += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (inked, 200) << "the hint is written";

    // Creating a suite is enough for the body to find it at its next tick; nothing hands it over.
    auto suite = preparedSuite();
    body.timerCallback();
    EXPECT_TRUE (body.compact.isVisible());
    EXPECT_EQ (body.compact.effect, suite.get());
    // Without clearing, the hint painted before would still be in the image. The paint call below
    // draws the body alone and not its child, so the centre stays transparent.
    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        body.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (130, 60).getAlpha(), 0) << "no hint once a suite exists";
}

TEST_F (Panels, theCurrentSuiteIsTheHostsThenThePinnedThenTheFirst)
{
    withSuite = true;
    auto& c = makeContent();
    // The host can have a suite but gives none yet, and no other exists. The result is then null,
    // which callers have to expect.
    EXPECT_EQ (c.currentSuite(), nullptr);
    auto first = preparedSuite(), second = preparedSuite(), monitor = preparedSuite();
    // With no pin and no suite from the host, the one created first wins.
    EXPECT_EQ (c.currentSuite(), first.get());
    second->setParamClamped (MeterSuiteMenus::pinToSidebar, 1.0f);
    EXPECT_EQ (c.currentSuite(), second.get());
    // The host's suite comes before a pinned one, although second still has its pin set.
    suite = monitor.get();
    EXPECT_EQ (c.currentSuite(), monitor.get());
}

TEST_F (Panels, thePickerListsNamedStripsByPositionAndSetsTheMonitor)
{
    withSuite = true;
    auto monitor = preparedSuite();
    suite = monitor.get();
    // Strips without a name are not listed but still count for the ids. An id is the strip's
    // position plus one, so "Mix" in third place has id 3 although it is the only entry.
    addStrip ("", 0);
    addStrip ("", 100);
    auto& mix = addStrip ("Mix", 200, ChannelStrip::Master);
    panelText = "open,num,";
    auto& c = makeContent();
    ASSERT_EQ (c.sourceCombo.getNumItems(), 1);
    EXPECT_EQ (c.sourceCombo.getItemId (0), 3);
    EXPECT_EQ (c.sourceCombo.getItemText (0), "Mix");
    EXPECT_TRUE (c.sourceCombo.isVisible());
    EXPECT_TRUE (c.sourceLabel.isVisible());

    // The synchronous notification runs the change handler before the next line, so the monitor
    // can be checked at once.
    c.sourceCombo.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (monitored, &mix);
    EXPECT_TRUE (heard ("Meter Suite input: Mix"));

    // The monitor changed elsewhere (the Visualiser's source menu): the 15th tick shows it.
    for (int i = 0; i < 15; ++i)
        c.timerCallback();
    EXPECT_EQ (c.shownMonitorStrip.getComponent(), &mix);
    // Changed behind the content's back. The picker looks at the monitor on every 15th tick, so
    // after 14 it still shows the old entry, and the next one clears the selection.
    monitored = nullptr;
    for (int i = 0; i < 14; ++i)
        c.timerCallback();
    EXPECT_EQ (c.sourceCombo.getSelectedId(), 3);
    c.timerCallback();
    EXPECT_EQ (c.sourceCombo.getSelectedId(), 0);

    // Pins the picker that kept a renamed channel's old name: the columns' rebuild renews it.
    mix.setChannelName ("Main");
    // Ten ticks are enough for the columns to notice the new name, sooner than the 15 ticks of the
    // monitor check.
    for (int i = 0; i < 10; ++i)
        c.timerCallback();
    // The columns include the two unnamed strips, so "Main" is the third name here and the first
    // entry in the picker.
    ASSERT_EQ (c.columnNames.size(), 3);
    EXPECT_EQ (c.columnNames[2], "Main");
    EXPECT_EQ (c.sourceCombo.getItemText (0), "Main");

    // An entry whose strip is gone does nothing and announces nothing.
    const auto heardBefore = sink.entries.size();
    strips.back().reset();
    // The selection was 0, so choosing 3 is a real change and runs the handler, which then has to
    // find that the strip is gone.
    c.sourceCombo.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (monitored, nullptr);
    EXPECT_EQ (sink.entries.size(), heardBefore);
}

TEST_F (Panels, thePickerHidesWithoutAPinnedPanelOrLargeViewOrHostSuite)
{
    addStrip ("Mix", 0);
    withSuite = true;
    auto& c = makeContent();
    EXPECT_FALSE (c.sourceCombo.isVisible()) << "nothing shows the suite";
    // Pinning a card gives the picker something to act on, and it appears without a new content
    // being built.
    Content::panelsMenuResult (&c, 100);
    EXPECT_TRUE (c.sourceCombo.isVisible());
    withSuite = false;
    panelText = "open,num,";
    auto& d = makeContent();
    // The pinned card may still show some other suite, but the picker sets the host's input and
    // has no purpose without the host's suite.
    EXPECT_FALSE (d.sourceCombo.isVisible()) << "no host suite";
}

TEST_F (Panels, theColumnStacksTheCardsAndItsGrabsMoveWeightBetweenTwo)
{
    // Loudness (20) over Stereo Field (30): total 50; a 594 px body leaves 562 px for the column,
    // 500 of them available after the headers and gaps.
    panelText = "open,num,field,";
    auto& c = makeContent (1000, 594);
    auto& a = *c.panels[0];
    auto& b = *c.panels[3];
    EXPECT_EQ (c.panelColumn.getBounds(), juce::Rectangle<int> (710, 0, 290, 562));
    // 562 px less two 22 px headers and three 6 px gaps leave 500. Loudness has 20 of 50 shares,
    // so it is 22 + 200 = 222 px high.
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (4, 6, 282, 22 + 20 * 500 / 50));
    EXPECT_EQ (b.getY(), a.getBottom() + 6);
    EXPECT_FALSE (a.moveKey.isVisible());
    ASSERT_FALSE (c.panelGrabs.empty());
    auto& grab = *c.panelGrabs[0];
    EXPECT_TRUE (grab.isVisible());
    // The grab fills exactly the gap between the two cards, so it takes no height from either.
    EXPECT_EQ (grab.getBounds(), juce::Rectangle<int> (4, a.getBottom(), 282, 6));
    EXPECT_EQ (grab.getTitle(), "Height between Loudness and Stereo Field");

    // A key press moves 2 shares from the lower card to the upper one, so 20 and 30 become 22 and
    // 28 and the total stays 50.
    EXPECT_TRUE (grab.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (a.heightShare, 22);
    EXPECT_EQ (b.heightShare, 28);
    // The stored list follows the order of the kinds and also holds those not pinned: Level keeps
    // 20 and the small spectrum 30 between the two changed values.
    EXPECT_TRUE (sizes.contains (";w=22,20,30,28,0;")) << sizes;

    struct Case
    {
        int startA, startB, drag, a, b;
    };
    const Case cases[] = {
        { 20, 30, -1000, 4, 46 }, // never below 4
        { 20, 30, 1000, 46, 4 },
        { 398, 30, 2, 400, 28 }, // capped at 400 while the other moves the full amount
    };
    for (const auto& k : cases)
    {
        a.heightShare = k.startA;
        b.heightShare = k.startB;
        // The shares were set directly, so the cards must be laid out again before a drag, or
        // their heights would still belong to the old shares.
        c.layoutPanels();
        auto& g = *c.panelGrabs[0];
        g.onStart();
        g.onDrag (k.drag);
        EXPECT_EQ (a.heightShare, k.a) << k.drag;
        EXPECT_EQ (b.heightShare, k.b) << k.drag;
    }
    // The reset gives both cards their own default shares and does not split the present total of
    // 428 between them.
    c.panelGrabs[0]->onReset();
    EXPECT_EQ (a.heightShare, 20);
    EXPECT_EQ (b.heightShare, 30);

    // An unsized card takes a header's height and no grab sits beside it.
    b.heightShare = 0;
    c.layoutPanels();
    EXPECT_EQ (b.getHeight(), 22);
    EXPECT_FALSE (c.panelGrabs[0]->isVisible());
    EXPECT_EQ (a.getHeight(), 22 + (562 - 22 - 56 - 6));
}

TEST_F (Panels, theLoudnessCardAndACompactViewOfTheSameSuiteAgree)
{
    withSuite = true;
    auto monitor = preparedSuite();
    suite = monitor.get();
    // Silence that is used for its length alone, one second of samples; the signal fed to the
    // suite is the sine below.
    const auto tone = testkit::constant ((int) rate, 0.0f);
    std::vector<float> sine (tone.size());
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.3f * std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * (float) i / (float) rate);
    run (*monitor, sine, sine);
    panelText = "open,num,";
    auto& c = makeContent();
    auto& card = c.panels[0]->body->compact;
    // The tick hands the suite to the card's compact view. Without it the effect would not yet be
    // set.
    c.panels[0]->body->timerCallback();
    ASSERT_EQ (card.effect, monitor.get());
    EXPECT_EQ (card.partsMask, 1);
    EXPECT_EQ (card.getTitle(), "Loudness");

    MeterSuiteCompact view;
    view.effect = monitor.get();
    // Both are refreshed the same number of times in turn on an unchanged suite, so a reading that
    // renews itself every few calls is equally fresh in each.
    for (int i = 0; i < 15; ++i)
    {
        card.refreshReadings (*monitor);
        view.refreshReadings (*monitor);
    }
    // Two empty descriptions would be equal as well, so the text must first be shown to hold a
    // reading.
    EXPECT_TRUE (card.getDescription().contains ("LUFS short term"));
    EXPECT_EQ (card.getDescription(), view.getDescription());
}
