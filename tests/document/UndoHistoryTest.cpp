// The undo history: when the change check makes a step, the 100-snapshot
// limit, undo of uncommitted changes, canRedo, the selection kept through a
// step, the fold of early changes after a reset, the check interval, the
// capture a still host stamp saves; then the window title and the selection
// commands.

#include "document/MixerDocument.h"
#include "tests/document/FakeMixerHost.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace
{
// Drives a mixer document with a fake host whose clock moves only when told to, so rest times,
// check intervals and the fold are exact and need no waiting. Tests change the host's strips
// directly; the document learns of it by capturing the mixer and comparing the result with its
// current snapshot. That happens either through timer ticks, which wait for the change to rest, or
// through a direct push, which commits at once. SetUp leaves one snapshot at index 0, with the
// fader at 0 dB.
struct UndoFixture : ::testing::Test
{
    testkit::TempDataFolder home;
    FakeMixerHost host;
    MixerDocument doc { host };

    void SetUp() override
    {
        host.addStrip (0, 1, "Audio 1");
        host.addStrip (4, 1, "Master 1");
        doc.resetUndoHistory();
        clickNow();
        host.advance (MixerDocument::baselineMs + 1); // past the fold
    }

    // Marks the user as active at the present moment. The document then checks at its short
    // interval instead of the idle one, and a change soon after a reset counts as the user's.
    void clickNow() { host.mouseDownWallMs = host.wallClockMs(); }

    /** Runs the main timer for the given time, 30 ticks a second. */
    void runTimer (double ms)
    {
        // A fifteenth of the 500 ms rest time is 33.3 ms, which gives the 30 ticks a second. The
        // tick comes before the advance, so the first one runs at the current time.
        for (double t = 0; t < ms; t += MixerDocument::stableForMs / 15.0)
        {
            doc.timerTick();
            host.advance (MixerDocument::stableForMs / 15.0);
        }
    }

    // Writes to the fake strip without telling the document, as a change made in the mixer would.
    void moveFader (double db) { host.strip (0).faderDb = db; }
};
} // namespace

TEST_F (UndoFixture, aHeldFaderMakesNoStepAndARestMakesOne)
{
    for (int i = 0; i < 40; ++i) // 4 s of a fader moving at every check
    {
        clickNow();
        // The last round has i = 39, so the fader comes to rest at -19.5 dB, the value the
        // snapshot must hold.
        moveFader (-i * 0.5);
        runTimer (100);
    }
    EXPECT_EQ (doc.undoSnapshots.size(), 1u);
    EXPECT_TRUE (host.undoEnabled) << "uncommitted changes can be undone";

    // Long enough for the 500 ms of rest plus the checks that notice it.
    runTimer (700);
    EXPECT_EQ (doc.undoSnapshots.size(), 2u);
    EXPECT_EQ (doc.undoIndex, 1);
    EXPECT_TRUE (doc.unsavedChanges);
    EXPECT_EQ ((double) doc.undoSnapshots[1]["strips"][0]["settings"]["fader"], -19.5);

    runTimer (3000);
    EXPECT_EQ (doc.undoSnapshots.size(), 2u) << "a resting mixer makes no more steps";
}

TEST_F (UndoFixture, theHundredAndFirstSnapshotDropsTheOldest)
{
    // With the snapshot from the reset this makes 101, one over the limit. The 0 dB one goes, so
    // the front is -1 and the last index stays 99.
    for (int i = 1; i <= 100; ++i)
    {
        moveFader (-i);
        doc.pushUndoIfChanged();
    }
    ASSERT_EQ (doc.undoSnapshots.size(), 100u);
    EXPECT_EQ (doc.undoIndex, 99);
    EXPECT_EQ ((double) doc.undoSnapshots.front()["strips"][0]["settings"]["fader"], -1.0);
    EXPECT_EQ ((double) doc.undoSnapshots.back()["strips"][0]["settings"]["fader"], -100.0);
}

TEST_F (UndoFixture, undoOfUncommittedChangesKeepsTheIndexThenStepsBack)
{
    moveFader (-3.0);
    doc.pushUndoIfChanged();
    moveFader (-9.0);
    EXPECT_FALSE (doc.canRedo());

    // The history is 0 and -3 with the index on -3, and the live fader is at -9. This undo only
    // returns to the current snapshot; the next one moves the index.
    doc.undo();
    EXPECT_EQ (doc.undoIndex, 1);
    EXPECT_EQ (host.strip (0).faderDb, -3.0);
    EXPECT_FALSE (doc.canRedo()) << "nothing later than the current snapshot";

    doc.undo();
    EXPECT_EQ (doc.undoIndex, 0);
    EXPECT_EQ (host.strip (0).faderDb, 0.0);
    EXPECT_TRUE (doc.canRedo());

    moveFader (-1.0); // an uncommitted change hides redo
    EXPECT_FALSE (doc.canRedo());
    doc.redo();
    EXPECT_EQ (doc.undoIndex, 0);
    // Back at the snapshot's own value the mixer no longer differs, so redo is available again:
    // the test is on content, not on whether something was touched.
    moveFader (0.0);

    doc.redo();
    EXPECT_EQ (doc.undoIndex, 1);
    EXPECT_EQ (host.strip (0).faderDb, -3.0);

    doc.undo();
    // The index is at 0 dB with -3 as the redo step. The push cuts -3 before it adds -5, so the
    // count stays at 2.
    moveFader (-5.0);
    doc.pushUndoIfChanged();
    EXPECT_FALSE (doc.canRedo()) << "a push drops the redo steps";
    EXPECT_EQ (doc.undoSnapshots.size(), 2u);
}

// Regression: an undo or redo deselected every channel, so the next edit of a channel that had
// been selected with others reached it alone.
TEST_F (UndoFixture, anUndoOrRedoKeepsTheSelectedChannelsThatStillStandInTheirOrder)
{
    using Keys = std::vector<MixerHost::ChannelKey>;
    host.addStrip (0, 2, "Audio 2");
    // Adding the strip becomes a step of its own, so the second undo below goes back to a mixer
    // without Audio 2.
    doc.pushUndoIfChanged();
    MixerHost::ChannelKey audio1 = host.find (0, 1), audio2 = host.find (0, 2);
    // The reverse of the strip order, so a restore that walked the strips would be noticed.
    host.selected = { audio2, audio1 };
    moveFader (-3.0);
    doc.pushUndoIfChanged();

    doc.undo();
    EXPECT_EQ (host.selected, (Keys { audio2, audio1 })) << "in the order they were chosen";
    doc.undo();
    ASSERT_TRUE (host.channelLeaving (audio2)) << "the step took Audio 2 away";
    EXPECT_EQ (host.selected, Keys { audio1 }) << "a channel on its way out is not chosen again";
    doc.redo();
    ASSERT_FALSE (host.channelLeaving (audio2));
    EXPECT_EQ (host.selected, Keys { audio1 }) << "only the channels chosen before the step";

    // An empty selection must stay empty through a step, even one that restores a fader.
    host.selected.clear();
    doc.redo();
    EXPECT_EQ (host.strip (0).faderDb, -3.0);
    EXPECT_TRUE (host.selected.empty());
}

TEST_F (UndoFixture, pooledPluginStatesAreHeldWhileASnapshotNamesThem)
{
    // A pool that evicted a snapshot's plug-in text would undo that plug-in to an empty state.
    auto holdsOf = [this] (int step)
    { return host.poolHolds[host.pool ("STATE" + juce::String (step))]; };
    // Gives each step its own state text, so the holds on it can be counted apart from the others.
    auto setPlugin = [this] (int step)
    { host.strip (0).inserts[0] = { 0x40000001, false, {}, "STATE" + juce::String (step) }; };

    for (int step = 1; step <= 3; ++step)
    {
        setPlugin (step);
        doc.pushUndoIfChanged();
    }
    EXPECT_EQ (holdsOf (1), 1);
    EXPECT_EQ (holdsOf (3), 1);

    // Two undos go from state 3 to state 1, leaving 2 and 3 as redo steps for the next push to
    // cut.
    doc.undo();
    doc.undo();
    setPlugin (4);
    doc.pushUndoIfChanged();
    EXPECT_EQ (holdsOf (2), 0) << "redo steps cut by a push let go of their states";
    EXPECT_EQ (holdsOf (3), 0);
    EXPECT_EQ (holdsOf (1), 1);
    EXPECT_EQ (holdsOf (4), 1);

    // The history holds the reset snapshot and states 1 and 4. These 101 pushes would make 104, so
    // the four oldest go: the reset one and states 1, 4 and 5.
    for (int step = 5; step <= 105; ++step)
    {
        setPlugin (step);
        doc.pushUndoIfChanged();
    }
    EXPECT_EQ (holdsOf (4), 0) << "a snapshot dropped off the end lets go";
    EXPECT_EQ (holdsOf (105), 1);

    {
        // A second document on the same host captures the live state 105, so two histories hold it
        // at once.
        MixerDocument other (host);
        other.resetUndoHistory();
        EXPECT_EQ (holdsOf (105), 2);
        // The new snapshot takes a hold and the old one gives its own back, so the count stays at
        // 2 rather than reaching 3.
        other.resetUndoHistory();
        EXPECT_EQ (holdsOf (105), 2) << "a reset lets go of the old history";
    }
    EXPECT_EQ (holdsOf (105), 1) << "a document that goes lets go of its history";
    // A count below zero would mean that a state was let go more often than it was held.
    for (auto& [reference, holds] : host.poolHolds)
        EXPECT_GE (holds, 0) << reference;
}

TEST_F (UndoFixture, undoAtTheOldestSnapshotDoesNothing)
{
    // Cleared first, so an undo that wrongly marked the document as changed would show.
    doc.unsavedChanges = false;
    const int titles = host.titleSets;
    doc.undo();
    EXPECT_EQ (doc.undoIndex, 0);
    EXPECT_FALSE (doc.unsavedChanges);
    EXPECT_EQ (host.titleSets, titles);
    EXPECT_EQ (host.totalRestores(), 0);
}

TEST_F (UndoFixture, earlyChangesAfterAResetAreFoldedUnlessTheUserActed)
{
    struct Case
    {
        const char* what;
        bool click, key;
        bool pushed;
    };
    const Case cases[] = {
        { "no input", false, false, false },
        { "a mouse press", true, false, true },
        { "a key edit", false, true, true },
    };
    for (const auto& c : cases)
    {
        doc.unsavedChanges = false;
        doc.resetUndoHistory();
        // Puts the input of this case later than the reset, so it counts as an act that followed
        // it.
        host.advance (10);
        if (c.click)
            clickNow();
        if (c.key)
            doc.noteUserInput();
        // Relative to the present value, so every case really changes the fader.
        moveFader (host.strip (0).faderDb - 1.0);
        runTimer (1000);
        EXPECT_EQ (doc.undoSnapshots.size(), c.pushed ? 2u : 1u) << c.what;
        EXPECT_EQ (doc.unsavedChanges, c.pushed) << c.what;
        // Holds for both outcomes: a pushed change is the newest snapshot, and a folded one is
        // taken into the baseline, so neither is left as a difference.
        EXPECT_EQ (doc.undoJson, MixerDocument::toJson (doc.captureMixerState (false))) << c.what;
        host.advance (MixerDocument::baselineMs);
    }
}

TEST_F (UndoFixture, checkIntervalFollowsTheCaptureTimeAndIdles)
{
    struct SlowHost : FakeMixerHost
    {
        double captureCostMs = 0.0;
        juce::var writeIdentity (ChannelKey s) override
        {
            // Each strip written moves the clock, so a capture appears to take time in proportion
            // to the strips.
            nowMs += captureCostMs;
            return FakeMixerHost::writeIdentity (s);
        }
    };
    struct Case
    {
        double costPerStripMs;
        bool idle;
        // Four times the capture time, kept between 100 and 5000 ms, and at least 3000 ms when
        // idle. At 2000 ms a strip, 2 x 2000 x 4 = 16000 is cut to 5000; at 500 ms idle, 2 x 500 x
        // 4 = 4000 is already above the idle minimum.
        double expectedMs;
    };
    // Two strips: the capture costs twice the per-strip time; four times that is the interval.
    const Case cases[] = { { 0.0, false, 100.0 }, { 100.0, false, 800.0 }, { 2000.0, false, 5000.0 }, { 0.0, true, 3000.0 }, { 500.0, true, 4000.0 } };
    for (const auto& c : cases)
    {
        SlowHost slow;
        slow.addStrip (0, 1);
        slow.addStrip (4, 1);
        MixerDocument d (slow);
        d.resetUndoHistory();
        // Set after the reset, so the first check is what measures the slow capture.
        slow.captureCostMs = c.costPerStripMs;
        d.runChangeCheck(); // the first check always runs: it measures the capture
        const auto first = d.lastCheckTime;
        // The limit of 600 steps of 10 ms covers 6 s, past the longest interval, so a check that
        // never comes fails the test instead of hanging it.
        for (int step = 0; step < 600 && d.lastCheckTime == first; ++step)
        {
            if (! c.idle)
                slow.mouseDownWallMs = slow.wallClockMs();
            slow.advance (10);
            d.runChangeCheck();
        }
        const double interval = (double) (juce::int32) (d.lastCheckTime - first);
        EXPECT_NEAR (interval, c.expectedMs + 10.0, 10.0) << c.costPerStripMs << " idle " << c.idle;
    }
}

TEST_F (UndoFixture, aStillStampSkipsTheCaptureAndAMovedOneStillMakesItsStep)
{
    // Trusting a stamp the edit had not moved would lose the step; ignoring a still stamp would
    // capture the whole mixer every few seconds for nothing.
    host.stamp = 1;
    doc.pushUndoIfChanged(); // the latest capture, at this stamp
    const int captures = doc.changeCheckCaptures;
    const int writes = host.identityWrites;
    // Several idle intervals of 3 s pass here, so checks do fall due and only the still stamp
    // keeps them from capturing.
    runTimer (10000);
    EXPECT_EQ (doc.changeCheckCaptures, captures) << "idle with nothing moved";
    EXPECT_EQ (host.identityWrites, writes);

    moveFader (-6.0);
    *host.stamp += 1;
    // Without a click the checks could be 3 s apart, and the step would not be made within the 1.5
    // s that follow.
    clickNow();
    runTimer (1500);
    EXPECT_EQ (doc.changeCheckCaptures, captures + 1) << "one capture sees the change, the later checks take its text";
    ASSERT_EQ (doc.undoSnapshots.size(), 2u) << "the change rested for half a second without the stamp moving again";
    EXPECT_EQ ((double) doc.undoSnapshots[1]["strips"][0]["settings"]["fader"], -6.0);
    EXPECT_TRUE (host.undoEnabled);

    doc.undo();
    EXPECT_EQ (host.strip (0).faderDb, 0.0);
    runTimer (10000);
    EXPECT_EQ (doc.undoSnapshots.size(), 2u) << "the check compares with the text the undo left";
    EXPECT_FALSE (doc.differsFromUndo);
    EXPECT_TRUE (host.redoEnabled);
    // The undo renews the comparison text without a change-check capture, so the count is still
    // the one from the fader move.
    EXPECT_EQ (doc.changeCheckCaptures, captures + 1);
}

TEST_F (UndoFixture, anUnknownOrUnsteadyStampCapturesAsBefore)
{
    struct MovingHost : FakeMixerHost
    {
        bool captureMovesStamp = false;
        juce::var writeIdentity (ChannelKey s) override
        {
            // The stamp is optional and is moved only if it has a value. Since it changes while
            // the strips are being written, it never stands still across a capture.
            if (captureMovesStamp && stamp.has_value())
                ++*stamp;
            return FakeMixerHost::writeIdentity (s);
        }
    };
    struct Case
    {
        const char* what;
        bool known, captureMovesStamp;
    };
    const Case cases[] = { { "no stamp", false, false }, { "a stamp the capture itself moves", true, true } };
    for (const auto& c : cases)
    {
        MovingHost h;
        h.addStrip (0, 1);
        h.addStrip (4, 1);
        if (c.known)
            h.stamp = 5;
        h.captureMovesStamp = c.captureMovesStamp;
        MixerDocument d (h);
        d.resetUndoHistory();
        for (int tick = 0; tick < 300; ++tick) // 10 s idle: a check every 3 s
        {
            d.timerTick();
            h.advance (1000.0 / 30.0);
        }
        // Ten idle seconds hold at least three checks, and each must capture because no steady
        // stamp vouches for the last text.
        EXPECT_GE (d.changeCheckCaptures, 3) << c.what;
    }
}

TEST_F (UndoFixture, aNewStripForcesTheCheck)
{
    doc.runChangeCheck();
    // Less than the shortest interval of 100 ms, yet enough that a check run now records a
    // different time.
    host.advance (10);
    const auto before = doc.lastCheckTime;
    doc.runChangeCheck();
    EXPECT_EQ (doc.lastCheckTime, before) << "inside the interval nothing is checked";
    // The clock does not move from here on, so only the new strip can bring the check about.
    host.addStrip (1, 1);
    doc.runChangeCheck();
    EXPECT_NE (doc.lastCheckTime, before);
    EXPECT_TRUE (doc.differsFromUndo);
}

TEST_F (UndoFixture, windowTitleShowsTheFileAndUnsavedMark)
{
    struct Case
    {
        const char* file;
        bool unsaved;
        const char* title;
    };
    const Case cases[] = { { "", false, "Zantu Mix Duvu - Untitled" },
                           { "", true, "Zantu Mix Duvu - Untitled *" },
                           { "Live Show.zantulite", false, "Zantu Mix Duvu - Live Show" },
                           { "Live Show.zantulite", true, "Zantu Mix Duvu - Live Show *" } };
    for (const auto& c : cases)
    {
        doc.currentFile = *c.file ? home.root().getChildFile (c.file) : juce::File();
        doc.unsavedChanges = c.unsaved;
        doc.updateWindowTitle();
        EXPECT_EQ (host.title, c.title);
    }
    const int sets = host.titleSets;
    doc.updateWindowTitle();
    EXPECT_EQ (host.titleSets, sets) << "an unchanged title is not set again";

    // The title changes while there is no window to take it. If the document remembered it as set,
    // the next update would see no change and the old title with its mark would stay.
    host.hasWindow = false;
    doc.unsavedChanges = false;
    doc.updateWindowTitle();
    host.hasWindow = true;
    doc.updateWindowTitle();
    EXPECT_EQ (host.title, "Zantu Mix Duvu - Live Show") << "a title that found no window is set later";

    // The fake now puts brackets around translated text. File and unsaved mark are the same as
    // before, so the update has to compare the translated title.
    host.marksTranslations = true;
    doc.updateWindowTitle();
    EXPECT_EQ (host.title, "[Zantu Mix Duvu - ]Live Show") << "a switch of language shows on the next tick";
    doc.currentFile = home.root().getChildFile ("Encore.zantulite");
    doc.updateWindowTitle();
    EXPECT_EQ (host.title, "[Zantu Mix Duvu - ]Encore") << "as does another file";
}

TEST_F (UndoFixture, selectAllAnchorsTheFirstStripAndGroupCommandsNeedASelection)
{
    host.addStrip (0, 2);
    // Chosen out of order, to show that selecting all replaces the selection with the channel
    // order and puts the anchor on the first one.
    host.selected = { host.channels()[2], host.channels()[0] };
    doc.selectAllChannels();
    EXPECT_EQ (host.selected, host.channels());
    EXPECT_EQ (host.anchor, host.channels().front());

    host.selected.clear();
    // With nothing selected, neither form reaches the host: no prompt and no assignment.
    doc.groupSelectedChannels (false);
    doc.groupSelectedChannels (true);
    EXPECT_EQ (host.groupPrompts, 0);
    EXPECT_TRUE (host.groupAssignments.empty());

    host.groupList = { { 1, "Pair", 0xff00ff00, false }, { 2, "Other", 0, false } };
    host.strip (0).group = 1;
    host.strip (2).group = 1;
    host.strip (1).group = 2;
    host.selected = { host.channels()[2], host.channels()[0] };
    // With true the selection goes to the host as one assignment without a prompt. Group 1 loses
    // both its members and is removed; group 2 keeps strip 1 and stays.
    doc.groupSelectedChannels (true);
    ASSERT_EQ (host.groupAssignments.size(), 1u);
    EXPECT_EQ (host.groupAssignments[0], host.selected) << "in selection order";
    ASSERT_EQ (host.groupList.size(), 1u);
    EXPECT_EQ (host.groupList[0].id, 2) << "the emptied group is pruned";

    doc.groupSelectedChannels (false);
    EXPECT_EQ (host.groupPrompts, 1);

    // With no strips there is no first channel, so the old selection is cleared and the anchor
    // becomes null.
    host.stripList.clear();
    doc.selectAllChannels();
    EXPECT_TRUE (host.selected.empty());
    EXPECT_EQ (host.anchor, nullptr);
}
