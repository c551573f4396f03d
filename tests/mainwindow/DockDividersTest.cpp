// The dock divider control, the three dividers' size and fold rules with the
// settings they write, the rail and right-column callbacks and the key-command
// hook.

#include "ChannelsFixture.h"

#include "control/KeyCommandTable.h"
#include "control/LearnHost.h"
#include "effects/metering/MeteringEffects.h"
#include "mainwindow/KeyBindings.h"
#include "mainwindow/LearnedKeys.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "ui/meters/MeterSuiteMenus.h"
#include "ui/strip/StripInternals.h"

namespace
{
// The event gives its own position as the mouse-down position too, so its built-in drag distance
// reads 0. Any distance the divider reports must come from comparing this event with an earlier
// one. The y is fixed at 5, since these tests vary only x.
juce::MouseEvent event (juce::Component& c, float x, juce::ModifierKeys mods = {}, int clicks = 1)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, 5.0f }, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c,
                             &c, juce::Time::getCurrentTime(), { x, 5.0f }, juce::Time::getCurrentTime(), clicks, false);
}

/** Records the divider's callbacks as text. */
struct Recorder
{
    // Each callback captures this, so the recorder must outlive the last event sent to the divider
    // and must not be copied or moved. A copy would leave the divider writing into the first
    // recorder's list.
    explicit Recorder (PadDockDivider& d)
    {
        d.onDragStart = [this]
        { calls.add ("start"); };
        d.onDragEnd = [this]
        { calls.add ("end"); };
        d.onToggleFold = [this]
        { calls.add ("fold"); };
        d.onDrag = [this] (int dx)
        { calls.add ("drag " + juce::String (dx)); };
        d.onKeyStep = [this] (int s)
        { calls.add ("step " + juce::String (s)); };
    }
    // Joining the calls lets one comparison check their order, count and arguments together. No
    // calls at all gives an empty string.
    juce::String text() const { return calls.joinIntoString (","); }
    juce::StringArray calls;
};
} // namespace

TEST (PadDockDividerControl, pressesUnderFourPixelsAreClicksAndLaterDragsKeepReporting)
{
    PadDockDivider divider;
    divider.setBounds (0, 0, 6, 300);
    Recorder r (divider);

    divider.mouseDown (event (divider, 100.0f));
    // From 100 to 97 is 3 px, under the four that start a drag, so no drag is recorded and the
    // press still counts as a click.
    divider.mouseDrag (event (divider, 97.0f));
    divider.mouseUp (event (divider, 97.0f));
    EXPECT_EQ (r.text(), "start,end") << "an open divider does not toggle on a click";

    r.calls.clear();
    divider.folded = true;
    divider.mouseDown (event (divider, 100.0f));
    divider.mouseUp (event (divider, 100.0f));
    // The toggle falls between start and end, so the end callback already runs with the new fold
    // state requested.
    EXPECT_EQ (r.text(), "start,fold,end");

    r.calls.clear();
    divider.mouseDown (event (divider, 100.0f));
    divider.mouseDrag (event (divider, 95.0f));
    // The first move, 100 - 95 = 5, passed the threshold. From then on even 100 - 98 = 2 is
    // reported, so a panel can follow the pointer back to where the drag began. Movement to the
    // left counts as positive.
    divider.mouseDrag (event (divider, 98.0f));
    divider.mouseUp (event (divider, 98.0f));
    EXPECT_EQ (r.text(), "start,drag 5,drag 2,end") << "a drag never toggles, even folded";

    r.calls.clear();
    // The divider is still folded from the steps above, so this double-click must record nothing.
    // The single "fold" expected below comes from the second one, after the flag is cleared.
    divider.mouseDoubleClick (event (divider, 100.0f, {}, 2));
    divider.folded = false;
    divider.mouseDoubleClick (event (divider, 100.0f, {}, 2));
    EXPECT_EQ (r.text(), "fold") << "only the open divider folds on a double-click";
}

TEST (PadDockDividerControl, keysStepOrOpenAndModifiedKeysPassOn)
{
    using K = juce::KeyPress;
    const struct
    {
        // When folded, the arrow pointing away from the panel's side opens it: right for a panel
        // on the left, left for one on the right. The other arrow still steps. A step has the sign
        // of a drag, so left is +20 and right is -20 whichever side the panel is on, and the owner
        // decides whether that grows or shrinks it.
        bool folded, panelOnLeft;
        K key;
        bool handled;
        // A key step records a start but no end. The start comes first because the owner takes its
        // base size there. An unhandled key must record nothing, not even the start.
        const char* calls;
    } rows[] = {
        { true, true, K (K::rightKey), true, "fold" },
        { true, false, K (K::leftKey), true, "fold" },
        { true, true, K (K::leftKey), true, "start,step 20" },
        { true, false, K (K::rightKey), true, "start,step -20" },
        { true, true, K (K::returnKey), true, "fold" },
        { true, false, K (K::spaceKey), true, "fold" },
        { false, true, K (K::rightKey), true, "start,step -20" },
        { false, false, K (K::leftKey), true, "start,step 20" },
        { false, false, K (K::returnKey), false, "" },
        { false, false, K (K::leftKey, juce::ModifierKeys::shiftModifier, 0), false, "" },
        { true, true, K (K::rightKey, juce::ModifierKeys::commandModifier, 0), false, "" },
        { true, true, K (K::spaceKey, juce::ModifierKeys::altModifier, 0), false, "" },
        { false, false, K ('a'), false, "" },
    };
    for (auto& row : rows)
    {
        // A new divider for each row keeps the state left by one key from reaching the next.
        PadDockDivider divider;
        Recorder r (divider);
        divider.folded = row.folded;
        divider.panelOnLeft = row.panelOnLeft;
        EXPECT_EQ (divider.keyPressed (row.key), row.handled) << row.key.getTextDescription();
        EXPECT_EQ (r.text(), row.calls) << row.key.getTextDescription();
    }
}

TEST (PadDockDividerControl, withoutCallbacksEveryEventIsHarmlessAndItPaints)
{
    PadDockDivider divider;
    divider.setBounds (0, 0, 12, 200);
    for (bool folded : { false, true })
    {
        divider.folded = folded;
        divider.mouseDown (event (divider, 50.0f));
        // A 40 px move is well past the click threshold, so the drag path runs with its callback
        // empty as well. Calling an empty std::function would throw.
        divider.mouseDrag (event (divider, 10.0f));
        divider.mouseUp (event (divider, 10.0f));
        divider.mouseDoubleClick (event (divider, 10.0f));
        divider.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
        juce::Image image (juce::Image::RGB, 12, 200, true);
        juce::Graphics g (image);
        // This draws straight into the image, so the divider needs no window. The image has the
        // divider's size, which puts the corner pixel on the background and (5, 100) at the
        // middle.
        divider.paintEntireComponent (g, false);
        EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xFF0C0C0D));
        EXPECT_EQ (image.getPixelAt (5, 100), juce::Colour (0xFF555555)) << "grip or arrow in the middle";
    }
}

using DockDividers = ChannelsFixture;

TEST_F (DockDividers, theChannelsListFoldsOnlyBelow110AndOpensAtItsFloor)
{
    auto* s = main->appProperties.get();
    auto& d = main->docks.channelsDivider;
    const struct
    {
        // An open list starts from its 220 px, a folded one from 0. So -109 gives 109 and stays
        // folded, -110 gives 110 and opens at the 150 floor, and -300 gives 300.
        bool foldedBefore;
        int drag; // mouse-down x minus current x
        bool folded;
        int width;
    } rows[] = {
        { false, 111, true, 220 }, // 220 - 111 = 109: folds, keeps its width
        { false, 110, false, 150 }, // 110 px gives the 150 floor
        { false, 80, false, 150 }, // 140
        { false, -500, false, 600 }, // the upper limit
        { true, -109, true, 220 }, // a folded list needs 110 to open
        { true, -110, false, 150 },
        { true, -300, false, 300 },
    };
    for (auto& row : rows)
    {
        main->docks.channelDockWidth = 220;
        main->docks.updateChannelsDivider (row.foldedBefore);
        // Setting up the row can itself announce a fold change, so the list is emptied here and
        // only the drag's announcements are left to check.
        sink.entries.clear();
        d.onDragStart();
        d.onDrag (row.drag);
        d.onDragEnd();
        EXPECT_EQ (main->docks.channelDockCollapsed, row.folded) << row.drag;
        EXPECT_EQ (d.folded, row.folded) << row.drag;
        EXPECT_EQ (main->docks.channelDockWidth, row.width) << row.drag;
        // A fold leaves the width setting at 220, apart from the fold flag, so the size from
        // before the fold is not lost.
        EXPECT_EQ (s->getIntValue ("channelDockWidth"), row.width) << row.drag;
        EXPECT_EQ (s->getBoolValue ("channelDockCollapsed"), row.folded) << row.drag;
        if (row.folded != row.foldedBefore)
        {
            EXPECT_TRUE (heard (row.folded ? "Channels list folded" : "Channels list open"));
        }
    }
    EXPECT_EQ (d.getTitle(), "Channels list width");

    // Key steps never fold and are announced with the width.
    main->docks.channelDockWidth = 150;
    // The last row left the list open. The left key takes 20 px off this list, 150 - 20 = 130, and
    // the floor brings it back to 150.
    d.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    EXPECT_FALSE (main->docks.channelDockCollapsed);
    EXPECT_EQ (main->docks.channelDockWidth, 150);
    d.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (main->docks.channelDockWidth, 170);
    EXPECT_TRUE (heard ("Channels list width 170"));

    // The same state again changes nothing at all.
    sink.entries.clear();
    main->docks.updateChannelsDivider (false);
    EXPECT_TRUE (sink.entries.empty());
}

TEST_F (DockDividers, theRightSidebarStopsAtHalfTheWindowAndKeysNeverFoldIt)
{
    auto* s = main->appProperties.get();
    auto& d = main->docks.rightBarDivider;
    main->setSize (1000, 800);
    d.onDragStart();
    // 260 + 900 = 1160 is cut to half of the 1000 px window. The bar is on the right, so a
    // positive drag widens it, the reverse of the channels list.
    d.onDrag (900);
    EXPECT_EQ (main->docks.padDockWidth, 500);
    // Each drag value counts from the width at the drag's start, not from the 500 the previous
    // call reached. The fold then leaves that 500 in place.
    d.onDrag (-200); // 260 - 200 = 60: folds
    EXPECT_TRUE (main->docks.rightBarCollapsed);
    EXPECT_EQ (main->docks.padDockWidth, 500);
    EXPECT_EQ (d.getTitle(), "Right sidebar (folded)");
    main->docks.updateRightBarDivider (false);

    main->setSize (250, 800);
    d.onDragStart();
    // Half of 250 is 125, which would put the upper limit below the 140 minimum, so the minimum
    // wins.
    d.onDrag (900);
    EXPECT_EQ (main->docks.padDockWidth, 140) << "below 280 px the limit is 140";

    main->setSize (1000, 800);
    main->docks.padDockWidth = 140;
    d.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    EXPECT_EQ (main->docks.padDockWidth, 160);
    main->docks.padDockWidth = 140;
    // The width stays at 140 through the next step, so only a removed setting can show that the
    // step wrote it.
    s->removeValue ("padDockWidth");
    d.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (main->docks.padDockWidth, 140);
    EXPECT_FALSE (main->docks.rightBarCollapsed);
    EXPECT_EQ (s->getIntValue ("padDockWidth"), 140);
}

TEST_F (DockDividers, theMeterStripSplitterKeepsItsRangeAndIgnoresKeysWhileFolded)
{
    auto* s = main->appProperties.get();
    auto& m = main->docks.meterSplitter;
    m.onDragStart();
    m.onDrag (-5000); // up
    EXPECT_EQ (main->docks.meterDockHeight, 2000);
    // This is also measured from the drag's start. Pulling far down stops at the 160 floor and
    // does not fold the strip, unlike the two side panels.
    m.onDrag (5000);
    EXPECT_EQ (main->docks.meterDockHeight, 160);
    m.onDragEnd();
    EXPECT_EQ (s->getIntValue ("meterDockHeight"), 160);

    main->docks.updateMeterStripDivider (true);
    EXPECT_EQ (m.getTitle(), "Meter Strip (folded)");
    EXPECT_TRUE (heard ("Meter Strip folded"));
    // With the key removed, its absence after the step proves that a folded strip neither resizes
    // nor saves.
    s->removeValue ("meterDockHeight");
    m.onStep (-20);
    EXPECT_FALSE (s->containsKey ("meterDockHeight"));
    m.onDragStart();
    m.onDrag (4); // down does nothing while folded
    EXPECT_TRUE (main->docks.meterDockCollapsed);
    m.onDrag (-4);
    EXPECT_FALSE (main->docks.meterDockCollapsed);
    EXPECT_EQ (main->docks.meterDockHeight, 160);
    EXPECT_EQ (m.getTitle(), "Meter Strip height");

    sink.entries.clear();
    main->docks.updateMeterStripDivider (false); // the same state still announces
    EXPECT_TRUE (heard ("Meter Strip open"));
}

TEST_F (DockDividers, savedSizesAreClampedWhenRestored)
{
    auto* s = main->appProperties.get();
    // Each saved size lies outside its range, two above and one below, so both ends of the
    // clamping are covered.
    s->setValue ("channelDockWidth", 1000);
    s->setValue ("padDockWidth", 50);
    s->setValue ("meterDockHeight", 3000);
    s->setValue ("channelDockCollapsed", true);
    main->docks.restoreDockSettings();
    EXPECT_EQ (main->docks.channelDockWidth, 600);
    EXPECT_EQ (main->docks.padDockWidth, 140);
    EXPECT_EQ (main->docks.meterDockHeight, 2000);
    EXPECT_TRUE (main->docks.channelsDivider.folded);
    EXPECT_EQ (main->docks.channelsDivider.getTitle(), "Channels list (folded)");
}

TEST_F (DockDividers, theRailAndRightColumnCallbacksReadTheMixerAndStoreTheirLayout)
{
    auto* s = main->appProperties.get();
    // This has to stop the test, because calling an empty callback on the next lines would throw.
    ASSERT_NE (main->stripRail.referenceStrip, nullptr);
    EXPECT_EQ (main->stripRail.referenceStrip(), &at (0));
    at (0).setVisible (false);
    EXPECT_EQ (main->stripRail.referenceStrip(), &at (1));
    for (auto* strip : main->mixer.strips)
        strip->setVisible (false);
    // With each strip hidden there is no reference, so callers of this callback must be ready for
    // null.
    EXPECT_EQ (main->stripRail.referenceStrip(), nullptr);

    main->rightBar.onShareChanged (1, 0.4f);
    EXPECT_FLOAT_EQ ((float) s->getDoubleValue ("rightBarSplit1"), 0.4f);
    main->rightBar.onPanelChanged (2);
    EXPECT_EQ (s->getIntValue ("rightBarPage"), 2);
    main->stripRail.setCollapsed (true);
    EXPECT_TRUE (s->getBoolValue ("stripRailFolded"));
    EXPECT_EQ (main->stripRail.getWidth(), SideDocks::StripRail::collapsedWidth);
}

TEST_F (DockDividers, theKeyCommandHookAnswersWithTheUsersKeys)
{
    ASSERT_EQ (&LearnHost::current(), &main->learnHost);
    const auto hook = [] (const juce::KeyPress& key)
    { return LearnHost::current().commandForKeyHook (learnKeyPress (key)); };
    const auto undoKey = juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0);
    EXPECT_EQ (hook (undoKey), "edit.undo");
    EXPECT_EQ (hook (juce::KeyPress ('q', juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier, 0)), "");

    // The window read the setting once; the keys changed since are the ones that count.
    setCommandKey ("edit.undo", "");
    setCommandKey ("edit.redo", "command + Z");
    EXPECT_EQ (hook (undoKey), "edit.redo");
    // With no overrides left, the lookup falls back to the built-in keys.
    KeyCommands::keyOverrides.clear();
    EXPECT_EQ (hook (undoKey), "edit.undo");
}

TEST_F (DockDividers, aPinnedMeterSuiteShowsUnderThePadsAndTheLayoutComesBack)
{
    main->setSize (1600, 900);
    main->padsControl.setPadsPinned (true);
    main->padsControl.showPadDock (true);
    at (0).setChannelName ("LEAD VOCAL");
    // The slot's chooser makes the suite, as the insert menu does.
    constexpr int meterSuiteCode = 115;
    StripInternals::of (at (0)).insertsSection.suppressEditorOpen[0] = true;
    ChannelModelTestAccess::setInsertChoice (at (0).channel().model(), 0, meterSuiteCode);
    // The effect is made on a later turn of the message loop. A timeout must end the test here,
    // since the next line dereferences the slot.
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return at (0).channel().effects()[0] != nullptr; },
                                     10000));
    // The slot keeps ownership. This pointer is good only until the slot's choice changes at the
    // end of the test.
    auto* effect = at (0).channel().effects()[0].get();
    effect->setParamClamped (MeterSuiteMenus::pinToSidebar, 1.0f);
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return main->rightBar.meterPanels.size() == 1; },
                                     10000))
        << "the sidebar's poll finds it";
    auto& panel = *main->rightBar.meterPanels[0];
    EXPECT_EQ (panel.compact.pinnedEffect(), effect);
    EXPECT_EQ (effect->typeCode(), meterSuiteCode);
    EXPECT_EQ (main->rightBar.placementOf (panel), 1);
    EXPECT_TRUE (main->rightBar.isVisible());
    EXPECT_TRUE (panel.isVisible());
    EXPECT_GE (panel.getY(), main->panels[PanelNames::padDock]->getBottom()) << "under the pads";
    EXPECT_EQ (panel.heading.caption, "Hide Meter Suite - LEAD VOCAL");

    // The Visualiser tab pins a Visualiser on a later turn.
    main->rightBar.visualiserTab.onClick();
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return main->rightBar.visualiser != nullptr; },
                                     10000));
    EXPECT_EQ (main->rightBar.bottomTab, 1);
    EXPECT_TRUE (main->rightBar.visualiser->isVisible());

    // The saved UI layout brings back the shares, the bottom tab and the bar's fold.
    main->rightBar.shares[1] = 0.3f;
    main->stripRail.setCollapsed (true);
    const auto layout = main->docks.captureUiLayout();
    // Both values are moved away from the captured ones, so the checks below pass only if applying
    // the layout really restores them.
    main->rightBar.shares[1] = 0.5f;
    main->stripRail.setCollapsed (false);
    // The juce::var made below holds the object by reference count and frees it, so it must not be
    // deleted here.
    auto* set = new juce::DynamicObject();
    set->setProperty ("ui", layout);
    main->docks.applyUiLayout (juce::var (set));
    EXPECT_FLOAT_EQ (main->rightBar.shares[1], 0.3f);
    EXPECT_TRUE (main->stripRail.collapsed);
    EXPECT_EQ ((int) layout["rightBottomTab"], 1);
    // Another choice replaces the suite, and its panel goes once the sidebar notices. Neither the
    // effect pointer nor the panel reference may be used after this.
    ChannelModelTestAccess::setInsertChoice (at (0).channel().model(), 0, 1);
    EXPECT_TRUE (testkit::pumpUntil ([this]
                                     { return main->rightBar.meterPanels.empty(); },
                                     10000));
}
