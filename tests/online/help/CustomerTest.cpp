// The customer's side of remote help: the controller and its sheet, chip and
// pointer with fake actions; remote input applied through the program's own
// peers; another X client's window over the program; the capture of the
// program's windows on the fake library.

#include "document/RemoteHelpGate.h"
#include "online/OrvixLinkClient.h"
#include "online/ui/help/OrvixLinkHelpCustomer.h"
#include "online/ui/help/RemoteSession.h"
#include "platform/A11y.h"
#include "tests/online/FakeOrvixLink.h"
#include "tests/online/help/FakeHelpCustomer.h"
#include "tests/online/help/OtherXClient.h"
#include "tests/support/MessagePump.h"
#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using OrvixLinkHelp::Status;

// Runs the customer's half of remote help against fakes, in two layers. The Controller tests hand
// a status to OrvixLinkHelp::Customer through the fake actions, then read back the sheet, the
// chip, the shared gate and the recorded calls. The Remote and Capture tests add a real desktop
// window, queue events in FakeHelpCustomer and run RemoteSession::tick, which applies them,
// acknowledges their sequence numbers and offers a frame when one is due and the sender can take
// it. The gate and the announcement sink are shared by the whole process, so both fixtures hold a
// GateGuard that restores them.
class FakeActions : public OrvixLinkHelp::Actions
{
public:
    // What the controller is told the session looks like. The calls below only record and do not
    // change it: after "end" the state stays as it was until the test sets the next one.
    Status status;
    // Kept in call order with repeats, so a test can compare the whole sequence, such as
    // "reset,reset,request".
    juce::StringArray calls;

    Status helpStatus() override { return status; }
    void requestHelp() override { calls.add ("request"); }
    void accept() override { calls.add ("accept"); }
    void decline() override { calls.add ("decline"); }
    void setPaused (bool paused) override { calls.add (paused ? "pause" : "resume"); }
    void end() override { calls.add ("end"); }
    void reset() override { calls.add ("reset"); }
};

// The other fields keep their defaults. As the tests use the states, 0 is idle, 1 waits for a
// code, 2 shows it, 3 is a request to answer, 6 is connecting, 7 connected, 8 reconnecting and 9
// ended; the reason matters for the pages of state 9.
Status statusOf (int state, int reason = 0)
{
    Status s;
    s.state = state;
    s.reason = reason;
    return s;
}

/** Restores the gate and the announcement sink a test changed. */
struct GateGuard
{
    // All members exist before the body runs, so the sink's address can be handed out here.
    // setSink returns the sink it replaces, which the destructor installs again before the
    // recording one is gone.
    GateGuard() : saved (OrvixLinkHelp::gate()) { previousSink = A11y::setSink (&sink); }
    ~GateGuard()
    {
        OrvixLinkHelp::gate() = saved;
        A11y::setSink (previousSink);
    }
    // A copy of the whole gate, taken before a test or a controller changes it.
    OrvixLinkHelp::Gate saved;
    A11y::RecordingSink sink;
    A11y::Sink* previousSink = nullptr;
};

// Holds a controller on a host that is not on the desktop. Tests drive it by calling refresh and
// timerCallback directly, so they need not wait for real timer ticks. Button clicks are posted
// messages and take effect when the test pumps them.
struct Controller : ::testing::Test
{
    // Declared first and so destroyed last: the controller still changes the gate in its
    // destructor, and the restore has to come after that.
    GateGuard guard;
    FakeActions actions;
    juce::Component host;
    // A pointer, so that a test can start again with a fresh controller or destroy it in the
    // middle of a session. It comes after the actions and the host it is built on and is therefore
    // destroyed before them.
    std::unique_ptr<OrvixLinkHelp::Customer> customer;
    int resets = 0, relayouts = 0;

    void SetUp() override
    {
        host.setSize (1200, 800);
        customer = std::make_unique<OrvixLinkHelp::Customer> (actions, host);
        // The hooks are set on this controller only; a test that builds another one gets it
        // without them.
        customer->resetHook = [this]
        { ++resets; };
        customer->relayoutHook = [this]
        { ++relayouts; };
    }

    // Makes the controller take the status over at once instead of on a later tick.
    void show (const Status& s)
    {
        actions.status = s;
        customer->refresh();
    }

    // Null while no sheet is open. A tick can delete the sheet, so fetch it again afterwards
    // instead of keeping the pointer.
    OrvixLinkHelp::Sheet* sheet() const { return customer->sheet.get(); }

    // Lists the secondary button before the primary one, matching their order on screen: a request
    // gives "Decline|Allow", and a page with one visible button gives just its text. A sheet must
    // be open.
    juce::String visibleButtons() const
    {
        juce::StringArray shown;
        for (auto* b : { &sheet()->secondaryButton, &sheet()->primaryButton })
            if (b->isVisible())
                shown.add (b->getButtonText());
        return shown.joinIntoString ("|");
    }
};

//==================================================================================================
TEST_F (Controller, pagesFollowTheStateTheReasonAndTheTexts)
{
    // One row is a status and the page expected for it. The second line of strings goes into the
    // helper's name, the ended reason, the refused reason and the detail; the third is what the
    // sheet must show.
    struct Case
    {
        int state, reason;
        bool mirror;
        const char *name, *ended, *refused, *detail;
        const char *title, *body, *buttons;
    };
    // The rows for state 9 also pin the fallbacks. Reasons 1, 11, 12 and the unknown 99 share the
    // plain "Session ended" page. For reason 10 the refused reason "rate" gives "Slow down a
    // little.", but a detail of "Wait a minute." takes its place. An empty name becomes "The
    // helper" at the start of a sentence and "the helper" inside one.
    const Case cases[] = {
        { 1, 0, false, "", "", "", "", "Get help from Zantu Audio", "Getting your code...", "Cancel" },
        { 2, 0, false, "", "", "", "", "Get help from Zantu Audio", "Give this code to Zantu Audio support. Support sees and controls only this Zantu Mix window.", "Cancel" },
        { 3, 0, false, "Ayu", "", "", "", "Ayu wants to help", "They entered your code 482 913. Allow them to see and control this Zantu Mix window?", "Decline|Allow" },
        { 3, 0, true, "Studio Mac", "", "", "", "Studio Mac wants to control this Zantu Mix",
          "Allow Studio Mac to control this Zantu Mix? Only this Zantu Mix window is shared. The next time nobody is asked; you can remove the access in Orvix Link, Your devices.", "Not now|Allow" },
        { 6, 0, false, "Ayu", "", "", "", "Ayu wants to help", "Connecting to Ayu...", "Cancel" },
        { 6, 0, true, "Studio Mac", "", "", "", "Studio Mac is connecting", "Connecting to Studio Mac...", "Cancel" },
        { 9, 1, false, "Ayu", "", "", "", "Session ended", "Nobody can see or control Zantu Mix now.", "Close" },
        { 9, 2, false, "", "", "", "", "The helper ended the session", "The helper ended the session. Nobody can see or control Zantu Mix now.", "Close" },
        { 9, 2, false, "Ayu", "declined", "", "", "Ayu ended the session", "The request was cancelled.", "Close" },
        { 9, 3, false, "Ayu", "", "", "", "You declined", "You declined. Ayu was not given access to Zantu Mix.", "Close" },
        { 9, 4, false, "", "", "", "", "The request ran out", "The request ran out. The helper was not given access to Zantu Mix.", "Close|Get a new code" },
        { 9, 5, false, "", "", "", "", "The code ran out", "Codes work for 10 minutes. Get a new one if you still need help.", "Close|Get a new code" },
        { 9, 6, false, "Ayu", "", "", "", "The connection was lost", "Ayu can no longer see or control Zantu Mix. Check your internet connection and try again.", "Close|Get a new code" },
        { 9, 7, false, "", "", "", "", "Could not get a code", "Zantu Mix cannot reach the help service. Check your internet connection and that you are signed in, then try again.", "Close|Try again" },
        { 9, 8, false, "", "", "", "", "Could not connect", "No relay is available. Try again in a moment.", "Close|Get a new code" },
        { 9, 9, false, "", "", "", "", "Could not connect", "Zantu Mix could not connect to the helper. Try again.", "Close|Get a new code" },
        { 9, 10, false, "", "", "rate", "", "That did not work", "Slow down a little.", "Close" },
        { 9, 10, false, "", "", "other", "", "That did not work", "That did not work.", "Close" },
        { 9, 10, false, "", "", "rate", "Wait a minute.", "That did not work", "Wait a minute.", "Close" },
        { 9, 11, false, "", "", "", "", "Session ended", "Nobody can see or control Zantu Mix now.", "Close" },
        { 9, 12, false, "", "", "", "", "Session ended", "Nobody can see or control Zantu Mix now.", "Close" },
        { 9, 13, true, "", "", "", "", "Could not connect", "The two devices must be on the same network. Put both on the same Wi-Fi or cable, then try again.", "Close" },
        { 9, 13, true, "", "", "", "Both on cable.", "Could not connect", "Both on cable.", "Close" },
        { 9, 14, true, "", "", "", "",
          "Could not connect", "The system did not let Zantu Mix use the local network. Turn Zantu Mix on in Privacy & Security > Local Network, then try again.", "Close" },
        { 9, 99, false, "", "", "", "", "Session ended", "Nobody can see or control Zantu Mix now.", "Close" },
    };
    for (const auto& c : cases)
    {
        // A fresh controller for each row, so that the page and flags of the row before cannot
        // decide what this one shows.
        customer = std::make_unique<OrvixLinkHelp::Customer> (actions, host);
        // Set for all rows, so that none depends on whether its state opens the sheet by itself.
        customer->userOpened = true;
        auto s = statusOf (c.state, c.reason);
        s.mirror = c.mirror;
        s.helperName = c.name;
        s.endedReason = c.ended;
        s.refusedReason = c.refused;
        s.detail = c.detail;
        s.code = "482913";
        show (s);
        ASSERT_NE (sheet(), nullptr) << c.state << "/" << c.reason;
        EXPECT_EQ (sheet()->title, c.title) << c.state << "/" << c.reason;
        EXPECT_EQ (sheet()->body, c.body) << c.state << "/" << c.reason;
        EXPECT_EQ (visibleButtons(), c.buttons) << c.state << "/" << c.reason;
        EXPECT_TRUE (sheet()->closeButton.isVisible());
        // The code is filled in for every row, so this shows that the copy button follows the
        // state and not the presence of a code.
        EXPECT_EQ (sheet()->copyButton.isVisible(), c.state == 2);
        EXPECT_EQ (sheet()->getBounds(), host.getLocalBounds());
        // With one button there is nothing to compare. The strict comparison also asks for a gap
        // of at least one pixel, since getRight is already the first column past the button.
        if (sheet()->primaryButton.isVisible() && sheet()->secondaryButton.isVisible())
        {
            EXPECT_GT (sheet()->primaryButton.getX(), sheet()->secondaryButton.getRight()) << "the primary button is the right-most";
        }
    }
}

// Escape does what closing means on that page: it ends a waiting or connecting session, declines a
// request and resets an ended one. The key is passed straight to the sheet, so no window or
// keyboard focus is needed, and the call is recorded before keyPressed returns.
TEST_F (Controller, escapeRunsTheCloseActionOfThePage)
{
    struct Case
    {
        Status status;
        const char* call;
    };
    auto request = statusOf (3);
    request.helperName = "Ayu";
    for (const auto& c : { Case { statusOf (2), "end" }, Case { request, "decline" }, Case { statusOf (6), "end" }, Case { statusOf (9, 5), "reset" } })
    {
        // Cleared so that the comparison and the size check below see the calls of this row alone.
        actions.calls.clear();
        // Closing a page clears this flag, and the row before has just closed one.
        customer->userOpened = true;
        show (c.status);
        ASSERT_NE (sheet(), nullptr);
        EXPECT_TRUE (sheet()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_EQ (actions.calls.joinIntoString (","), c.call) << c.status.state;
        // Returning true tells JUCE the key is used up; otherwise it would be offered to the
        // components around the sheet.
        EXPECT_TRUE (sheet()->keyPressed (juce::KeyPress ('q')));
        EXPECT_EQ (actions.calls.size(), 1) << "other keys are swallowed and do nothing";
    }
}

// Closing is done in two steps. The click reports "end", clears userOpened and marks the sheet as
// pending; the next tick deletes it. Deleting it within the click would destroy the button while
// JUCE is still running that button's own code.
TEST_F (Controller, aClosedSheetGoesOnTheNextTickAndTheEndedPageFollows)
{
    customer->userOpened = true;
    show (statusOf (2));
    // Kept to prove by address that the sheet after the click is the same object and not a new
    // one.
    auto* shown = sheet();
    // On the code page the single visible button, "Cancel", is the secondary one; on the ended
    // page below, "Close" is the primary one.
    shown->secondaryButton.triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_EQ (actions.calls.joinIntoString (","), "end");
    EXPECT_EQ (sheet(), shown) << "not deleted inside its own click";
    EXPECT_FALSE (customer->userOpened);
    EXPECT_TRUE (customer->closeSheetPending);

    // Stands in for the timer, so the deletion happens exactly here.
    customer->timerCallback();
    EXPECT_EQ (sheet(), nullptr);

    // The cancelled request ends: the ended page comes back although the user closed the sheet.
    actions.status = statusOf (9, 1);
    customer->timerCallback();
    ASSERT_NE (sheet(), nullptr) << "a state change shows within one tick";
    EXPECT_EQ (sheet()->title, "Session ended");
    EXPECT_TRUE (customer->userOpened);

    // "Close" dismisses: reset, and the idle state without keepPolling stops the timer.
    customer->startTimerHz (30);
    // The timer was started above because the tests otherwise call timerCallback by hand, and a
    // timer that had not been running could not show that the idle state stops it.
    sheet()->primaryButton.triggerClick();
    testkit::pumpPostedCalls();
    actions.status = statusOf (0);
    customer->timerCallback();
    EXPECT_EQ (sheet(), nullptr);
    EXPECT_FALSE (customer->isTimerRunning());
    EXPECT_TRUE (actions.calls.contains ("reset"));
}

// Only the seconds differ, 600 to 599, while the state stays 2. Such a change may take up to three
// ticks to show, whereas a change of state has to show on the first one, as the test above checks.
TEST_F (Controller, textChangesShowWithinThreeTicksAndStateChangesAtOnce)
{
    customer->userOpened = true;
    auto s = statusOf (2);
    s.codeSecondsLeft = 600;
    show (s);
    s.codeSecondsLeft = 599;
    actions.status = s;
    int ticksUntilSeen = 0;
    // The limit of ten ticks turns a change that is missed altogether into a failed check instead
    // of an endless loop.
    while (customer->lastStatus.codeSecondsLeft != 599 && ticksUntilSeen < 10)
    {
        customer->timerCallback();
        ++ticksUntilSeen;
    }
    EXPECT_LE (ticksUntilSeen, 3);
    // The controller's copy and the sheet's copy are separate; both must have moved on.
    EXPECT_EQ (sheet()->status.codeSecondsLeft, 599);
}

// Walks one session through the states 2, 6, 7, 8, 7, 9 and 0. The gate goes on at 6 and off at 9.
// The reset hook runs for 7 to 8, for 8 to 7 and for leaving to 9, which makes three; 6 to 7 adds
// nothing.
TEST_F (Controller, theGateIsOnExactlyInTheLiveStatesAndTheResetHookRunsOnLeavingAndAroundAReconnect)
{
    // A reference to the shared gate, so later reads see what the controller has changed.
    auto& gate = OrvixLinkHelp::gate();
    show (statusOf (2));
    EXPECT_FALSE (gate.on);
    // Leftovers set while the gate is off, as an earlier session might leave them. A new session
    // must not start with control already counted or a file dialog already allowed.
    gate.control = true;
    gate.fileDialogAllowedUntilMs = 5;
    show (statusOf (6));
    EXPECT_TRUE (gate.on);
    EXPECT_FALSE (gate.control) << "cleared when the gate goes on";
    EXPECT_EQ (gate.fileDialogAllowedUntilMs, 0);

    gate.control = true;
    // Control was set once before the loop and is not set again, so a change between live states
    // that cleared it would fail here.
    for (int state : { 7, 8, 7 })
    {
        show (statusOf (state));
        EXPECT_TRUE (gate.on && gate.control) << "kept while the session stays live (" << state << ")";
        EXPECT_TRUE (customer->chip.isVisible());
        // The chip stays up while reconnecting but offers no pause button then.
        EXPECT_EQ (customer->chip.pauseButton.isVisible(), state != 8);
    }
    // The drop to reconnecting and the way back each start the capture again whole (the
    // library's copy of the pictures went with the connection).
    EXPECT_EQ (resets, 2);

    show (statusOf (9, 2));
    EXPECT_FALSE (gate.on || gate.control);
    EXPECT_EQ (resets, 3);
    EXPECT_FALSE (customer->chip.isVisible());
    EXPECT_FALSE (customer->pointer.isVisible());
    // The same ended state again and then idle are both changes outside the live states, so the
    // hook must not run for them.
    show (statusOf (9, 2));
    show (statusOf (0));
    EXPECT_EQ (resets, 3) << "once on leaving";

    // The destructor has to close the gate by itself, because no further status will arrive to do
    // it.
    show (statusOf (7));
    gate.control = true;
    // The pointer is null from here on, so sheet() and show() may not be called in the rest of
    // this test.
    customer.reset();
    EXPECT_FALSE (gate.on || gate.control);
    // The hooks act on the controller that set them, so one left behind would be called on a
    // destroyed object.
    EXPECT_FALSE (gate.fileDialogHook || gate.blockedHook) << "the destructor removes both hooks";
}

// The status is 9 with reason 5 throughout, because the fake does not react to "reset". That keeps
// apart the two ways to open the sheet: a change into state 9, which happens once, and userOpened,
// which works again after the page was dismissed.
TEST_F (Controller, userOpenedBringsTheEndedPageBackInState9)
{
    show (statusOf (9, 5));
    ASSERT_NE (sheet(), nullptr);
    sheet()->closeButton.triggerClick(); // dismiss
    testkit::pumpPostedCalls();
    customer->timerCallback();
    EXPECT_EQ (sheet(), nullptr);

    // The state has not changed since the page was dismissed, so this refresh has no reason to
    // open it.
    customer->refresh();
    EXPECT_EQ (sheet(), nullptr) << "a session still ended does not open the sheet again by itself";
    customer->userOpened = true;
    customer->refresh();
    ASSERT_NE (sheet(), nullptr);
    EXPECT_EQ (sheet()->title, "The code ran out");
    sheet()->primaryButton.triggerClick(); // "Get a new code"
    testkit::pumpPostedCalls();
    // The first "reset" is the dismissal. "Get a new code" adds the other two in this order: the
    // ended session is cleared before a new one is requested.
    EXPECT_EQ (actions.calls.joinIntoString (","), "reset,reset,request");
}

// Calls the gate's hook the way the program would when the helper causes a file dialog. The
// question opens a sheet in state 7, where there is otherwise none, and allowing it sets a
// deadline in the gate instead of a lasting permission.
TEST_F (Controller, theFileDialogQuestionAllowsSixtySecondsAndKeepsUserOpened)
{
    auto& gate = OrvixLinkHelp::gate();
    auto s = statusOf (7);
    // With no name the title falls back to "The helper".
    s.helperName = "";
    show (s);
    EXPECT_EQ (sheet(), nullptr) << "no sheet while connected";
    ASSERT_TRUE (gate.fileDialogHook);
    gate.fileDialogHook();
    ASSERT_NE (sheet(), nullptr);
    EXPECT_EQ (sheet()->title, "The helper wants to open a file dialog");
    EXPECT_EQ (visibleButtons(), "Not now|Allow");

    // The click happens at an unknown moment between the two readings, so the deadline is checked
    // from both sides. With readings of 1000 and 1010 and a click at 1005 the deadline is 61005:
    // 60005 after the first reading and 59995 after the second.
    const auto before = OrvixLinkHelp::Gate::nowMs();
    sheet()->primaryButton.triggerClick();
    testkit::pumpPostedCalls();
    const auto after = OrvixLinkHelp::Gate::nowMs();
    EXPECT_GE (gate.fileDialogAllowedUntilMs - before, 60000);
    EXPECT_LE (gate.fileDialogAllowedUntilMs - after, 60000);
    EXPECT_FALSE (customer->fileDialogRequest);
    // As with the other pages, the answered sheet is deleted on the tick and not in the click.
    customer->timerCallback();
    EXPECT_EQ (sheet(), nullptr);

    // The question is dropped when the session stops.
    gate.fileDialogHook();
    show (statusOf (9, 1));
    EXPECT_FALSE (customer->fileDialogRequest);
}

// The hook has to reach the user in two ways, as a spoken announcement and as a notice on screen.
// The announcement is recorded by the time the hook returns; the notice may appear later, so the
// test waits for it.
TEST_F (Controller, theBlockedHookAnnouncesAndShowsTheNotice)
{
    guard.sink.active = true;
    A11y::setForegroundQuery (nullptr);
    juce::Component::SafePointer<juce::Component> modalBefore (juce::Component::getCurrentlyModalComponent());
    ASSERT_TRUE (OrvixLinkHelp::gate().blockedHook);
    OrvixLinkHelp::gate().blockedHook();
    ASSERT_FALSE (guard.sink.entries.empty());
    EXPECT_EQ (guard.sink.entries.back().text, "Not available while Remote Help is on. End the session first.");
    EXPECT_EQ (guard.sink.entries.back().priority, 50);
    // Any modal component counts here; the test does not look at the notice's own text.
    EXPECT_TRUE (testkit::pumpUntil ([]
                                     { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; },
                                     10000));
    // A notice left open would keep blocking input to other components in later tests. The manager
    // finishes the dismissal with a posted message, hence the pump after it.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    testkit::pumpPostedCalls();
}

// The chip's texts depend on the status fields together. This test changes a few at a time on the
// same status, so values set earlier, such as the name "Ayu", still apply further down.
TEST_F (Controller, theChipButtonsTheirTextsAndItsWidth)
{
    auto s = statusOf (7);
    s.helperName = "Ayu";
    s.paused = true;
    show (s);
    auto& chip = customer->chip;
    // The button names what a click will do, not the present state: while paused it reads "Allow
    // control", and its click is recorded as "resume".
    EXPECT_EQ (chip.pauseButton.getButtonText(), "Allow control");
    EXPECT_EQ (chip.endButton.getButtonText(), "End");
    chip.pauseButton.triggerClick();
    chip.endButton.triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_EQ (actions.calls.joinIntoString (","), "resume,end");

    // For the user's own device the chip says "Stop" instead of "End" and "Controlled from" before
    // the name, and the path "lan" is put into words.
    s.mirror = true;
    s.paused = false;
    s.path = "lan";
    show (s);
    EXPECT_EQ (chip.endButton.getButtonText(), "Stop");
    EXPECT_EQ (chip.pauseButton.getButtonText(), "Pause control");
    EXPECT_EQ (OrvixLinkHelp::statusLine (chip), "Controlled from Ayu");
    EXPECT_EQ (OrvixLinkHelp::pathText (chip), "On this network");
    EXPECT_EQ (chip.getTitle(), "Controlled from Ayu");

    // Not mirrored: the compact path text below 1100 pixels.
    s.mirror = false;
    for (auto [width, text] : { std::pair { 1200, "Only Zantu Mix is shared" }, { 1099, "Only Zantu Mix" } })
    {
        // The width of the host chooses the text, and the status is shown again so that the chip
        // is brought up to date.
        host.setSize (width, 800);
        show (s);
        EXPECT_EQ (OrvixLinkHelp::pathText (chip), text);
    }

    // In state 8 the line shows the time left instead of the name: 25 seconds become "00:25".
    s.reconnectSecondsLeft = 25;
    s.state = 8;
    show (s);
    EXPECT_EQ (OrvixLinkHelp::statusLine (chip), "Connection lost. Retrying 00:25");

    // A chip outside any controller, still with its default status. The width has a floor of 120
    // pixels for empty or short texts and grows with the name; 40 wide letters must push it past
    // 300, so a long name is not cut at the floor.
    OrvixLinkHelp::Chip empty (actions);
    EXPECT_GE (OrvixLinkHelp::chipWidth (empty), 120);
    empty.status.state = 8;
    EXPECT_GE (OrvixLinkHelp::chipWidth (empty), 120);
    empty.status.state = 7;
    empty.status.helperName = juce::String::repeatedString ("W", 40);
    EXPECT_GT (OrvixLinkHelp::chipWidth (empty), 300);
}

TEST (HelpTexts, clockAndCode)
{
    // Minutes are not split into hours, so 6000 seconds are 100 minutes and give "100:00". A
    // negative rest, as when the time has just run out, counts as zero.
    for (auto [seconds, text] : { std::pair { -5, "00:00" }, { 0, "00:00" }, { 45, "00:45" }, { 600, "10:00" }, { 6000, "100:00" } })
        EXPECT_EQ (OrvixLinkHelp::clockText (seconds), text) << seconds;
    // Only a code of six characters is split into two groups of three. Five, seven or none give
    // the dashes, so a partial code is not shown as if it could be used.
    for (auto [code, text] : { std::pair { "482913", "482 913" }, { "48291", "--- ---" }, { "", "--- ---" }, { "4829133", "--- ---" } })
        EXPECT_EQ (OrvixLinkHelp::formatCode (code), text) << code;
}

TEST (HelpSheetTexts, everyPageWrapsItsBodyAndPermissionLinesWholeAtOneSizeInsideTheCard)
{
    // The request from an own device once ended "...you can re..." and the long permission line
    // was squeezed smaller than the others and cut.
    struct Case
    {
        int state, reason;
        bool mirror, fileDialog;
    };
    // The pages with the longest or most varied texts. The row with state 0 shows the file dialog
    // question, which is chosen by its own flag and not by the state.
    const Case cases[] = { { 2, 0, false, false }, { 3, 0, false, false }, { 3, 0, true, false }, { 6, 0, true, false }, { 0, 0, false, true }, { 9, 6, false, false }, { 9, 7, false, false }, { 9, 13, false, false }, { 9, 14, false, false } };
    FakeActions actions;
    // A small and a usual window size, because a card that fits the larger one could be cut by the
    // smaller.
    for (const auto size : { juce::Point<int> (900, 620), juce::Point<int> (1200, 800) })
        for (const auto& c : cases)
        {
            // Adds the row and the size to the failures below, for example "3/0 mirror at 900".
            SCOPED_TRACE (juce::String (c.state) + "/" + juce::String (c.reason) + (c.mirror ? " mirror" : "") + (c.fileDialog ? " file" : "") + " at "
                          + juce::String (size.x));
            OrvixLinkHelp::Sheet sheet (actions);
            sheet.setSize (size.x, size.y);
            auto s = statusOf (c.state, c.reason);
            s.helperName = "Studio MacBook";
            s.mirror = c.mirror;
            s.code = "482913";
            sheet.update (s, c.fileDialog);

            // pageHeight is what the content asks for and cardBounds what it was given; a smaller
            // card would mean that content is cut.
            EXPECT_EQ (sheet.cardBounds().getHeight(), sheet.pageHeight()) << "the card is shown whole at the sheet's size";
            const auto texts = sheet.wrappedTexts();
            ASSERT_FALSE (texts.empty());
            EXPECT_EQ (texts.front().text, sheet.body);
            EXPECT_FLOAT_EQ (texts.front().font.getHeight(), 14.0f) << "the body text size";
            // Lays out each text again with its own font and width, independently of the sheet's
            // drawing, and compares the height it needs with the height reserved for it. A text
            // that would be shortened or squeezed needs more than it has.
            for (const auto& t : texts)
            {
                juce::AttributedString a;
                a.setWordWrap (juce::AttributedString::byWord);
                a.append (t.text, t.font);
                juce::TextLayout layout;
                layout.createLayout (a, (float) t.width);
                EXPECT_LE (layout.getHeight(), (float) t.height) << t.text;
                // Keeps a very narrow, tall box from passing the height check above.
                EXPECT_GT (t.width, 100) << t.text;
                // The first entry is the body, which has its own size. The comparison is by
                // address, so the entry at index 1 is read only when there is one.
                if (&t != &texts.front())
                {
                    EXPECT_FLOAT_EQ (t.font.getHeight(), texts[1].font.getHeight()) << t.text << ": every permission line at one size";
                }
            }
            if (c.state == 3 && c.mirror)
            {
                // This page carries the longest body. Its last words must be present, and at a
                // size of 14 a box over 40 high has room for more than two lines.
                EXPECT_TRUE (sheet.body.endsWith ("Your devices.")) << "the whole consent text is the body";
                EXPECT_GT (texts.front().height, 40) << "it takes three lines";
            }
        }
}

/** Pixels of exactly this colour inside the area. */
int pixelsOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // Only exact matches count, so the blended pixels at the edges of letters and shapes are left
    // out. Positions outside the image read as transparent and add nothing for an opaque colour.
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y) == colour ? 1 : 0;
    return n;
}

// Shows the same request twice, differing only in the mirror flag, and counts pixels of the
// badge's green in the place where the badge would be. The own device must have none at all, so
// nothing else in that band may use this colour.
TEST_F (Controller, theStaffBadgeIsDrawnForASupporterOnlyNeverForAnOwnDevice)
{
    for (bool mirror : { false, true })
    {
        customer = std::make_unique<OrvixLinkHelp::Customer> (actions, host);
        auto s = statusOf (3);
        s.helperName = "Ayu";
        s.mirror = mirror;
        s.answerSecondsLeft = 50;
        show (s);
        ASSERT_NE (sheet(), nullptr);
        // The snapshot paints the sheet into an image, which works although the host is not on the
        // desktop.
        const auto image = sheet()->createComponentSnapshot (sheet()->getLocalBounds(), true, 1.0f);
        // The badge sits under the title, right of the avatar: content top + header 22 + 10 + 28.
        const auto card = sheet()->cardBounds();
        // Taken from the card and not from the sheet, since the card sits inside it. The band
        // starts 78 pixels below the card's top (18 + 22 + 10 + 28) and leaves out the padding of
        // 18 on both sides and the 70 for the avatar.
        const juce::Rectangle<int> badgeBand (card.getX() + 18 + 70, card.getY() + 18 + 22 + 10 + 28, card.getWidth() - 36 - 70, 28);
        const int green = pixelsOf (image, badgeBand, juce::Colour (meterGreen));
        if (mirror)
            EXPECT_EQ (green, 0) << "no staff badge for one of the user's own devices";
        else
            EXPECT_GT (green, 40);
    }
}

TEST (HelpSheetLook, theTitleBesideTheAvatarReadsInEveryTheme)
{
    // The title was drawn in the colour just chosen for the avatar's letter: where the theme's
    // bright text did not read on the accent disc (Plovi, Classic, Midnight Blue), the letter went
    // dark and so did the title, at 1.1-2.2:1 on the card.
    FakeActions actions;
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
    {
        // Changes colours shared by the whole program, which is why they are put back after the
        // loop.
        applyThemeLook (theme.values);
        OrvixLinkHelp::Sheet sheet (actions);
        sheet.setSize (900, 620);
        auto s = statusOf (3);
        s.helperName = "Rina Wijaya";
        sheet.update (s, false);
        // Without an alpha channel the colours read below are what ends up on the opaque picture,
        // with no transparency left to account for.
        juce::Image image (juce::Image::RGB, sheet.getWidth(), sheet.getHeight(), true);
        {
            juce::Graphics g (image);
            sheet.paintEntireComponent (g, false);
        }
        // The title's box: right of the avatar, under the header (content top + 22 + 10), 28 high.
        const auto card = sheet.cardBounds();
        const juce::Rectangle<int> titleBox (card.getX() + 18 + 70, card.getY() + 18 + 32, 200, 28);
        // A point at the title's height, 120 pixels right of its box, gives the card's own colour
        // to compare with.
        const auto under = image.getPixelAt (titleBox.getRight() + 120, titleBox.getCentreY());
        // A contrast of 1 means two equal colours, the lowest possible value. The best pixel in
        // the box is taken because a letter's edges are blended with the card and only the middle
        // of its strokes has the full text colour.
        double best = 1.0;
        for (int y = titleBox.getY(); y < titleBox.getBottom(); ++y)
            for (int x = titleBox.getX(); x < titleBox.getRight(); ++x)
                best = std::max (best, colourContrast (image.getPixelAt (x, y), under));
        EXPECT_GE (best, captionTextContrast) << theme.name;
    }
    // The loop uses checks that do not leave the test, so this line is reached even when a theme
    // fails.
    themeDefaults.restore();
}

//==================================================================================================
/** Remembers what reached it through the program's event handling. */
struct Recorder : juce::Component
{
    // Without this JUCE would not give it the keyboard focus, and the key tests could not reach
    // it.
    Recorder() { setWantsKeyboardFocus (true); }
    // Positions are relative to the recorder. In the fixture below it sits at the window's origin,
    // so they equal the window's own coordinates.
    void mouseDown (const juce::MouseEvent& e) override { downs.push_back (e.position); }
    void mouseDrag (const juce::MouseEvent&) override { ++drags; }
    void mouseUp (const juce::MouseEvent& e) override { ups.push_back (e.position); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& w) override { wheels.push_back (w); }
    // Reports the key as used, so it is not passed on to the parent and counted by something else.
    bool keyPressed (const juce::KeyPress& k) override
    {
        keys.push_back (k);
        return true;
    }
    std::vector<juce::Point<float>> downs, ups;
    int drags = 0;
    std::vector<juce::MouseWheelDetails> wheels;
    std::vector<juce::KeyPress> keys;
};

/** The program on the fake library: a main window with a button in its middle, a recorder on
    its left, the chip at the top right and an excluded panel at the bottom right. */
struct Remote : ::testing::Test
{
    // First member and so restored last, after the session and its controller are gone.
    GateGuard guard;
    FakeActions actions;
    std::unique_ptr<OrvixLinkClient> client;
    juce::Component main;
    juce::TextButton button { "Middle" };
    Recorder recorder;
    juce::Component excluded;
    RemoteSession session;
    int clicks = 0;
    // Counts up before use, so the first queued event has number 1. The fake's applied list holds
    // the numbers the session has acknowledged, and comparing its last entry with this value shows
    // that the newest event was handled.
    int32_t seq = 0;

    // Events carry fractions of this size, so 0.5 and 0.5 mean the point (400, 300).
    static constexpr int width = 800, height = 600;

    void SetUp() override
    {
        // The fakes keep their state between tests, so it is cleared before anything is created on
        // them.
        FakeOrvixLink::reset();
        FakeHelpCustomer::reset();
        // No frames are taken in the plain input tests; the capture fixture turns this on again.
        FakeHelpCustomer::setCanSend (false);
        client = std::make_unique<OrvixLinkClient>();
        orvixlink_config config {};
        config.size = sizeof (config);
        config.token = &OrvixLinkClient::tokenFn;
        // The library gets the bare pointer for its token callback, so the client has to live as
        // long as the handle may ask for a token.
        config.tokenUser = client.get();
        client->adopt (orvixlink_create (&config));
        ASSERT_NE (client->handle(), nullptr);

        main.setOpaque (true);
        // Placed away from the screen's corner, so a mix-up of screen and window coordinates gives
        // a wrong result instead of passing by chance.
        main.setBounds (100, 100, width, height);
        // The centre of the button is (400, 300), exactly the middle of the window.
        button.setBounds (350, 250, 100, 100);
        button.onClick = [this]
        { ++clicks; };
        recorder.setBounds (0, 0, 300, height);
        excluded.setBounds (600, 300, 200, 300);
        // This property is the mark by which a component is kept from the helper's input.
        excluded.getProperties().set ("noRemote", true);
        for (auto* c : std::initializer_list<juce::Component*> { &button, &recorder, &excluded })
            main.addAndMakeVisible (c);
        // The controller uses the main window as its host, so its chip and pointer lie inside the
        // same window the events go to.
        session.customer = std::make_unique<OrvixLinkHelp::Customer> (actions, main);
        // The connected state turns the gate on; the tests below start from a live session.
        actions.status = statusOf (7);
        actions.status.helperName = "Ayu";
        session.customer->refresh();
        // A fixed place, clear of the other components, so that a press on the chip can hit
        // nothing else.
        session.customer->chip.setBounds (600, 10, 150, 22);
        main.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        main.setVisible (true);
        // The events are delivered through the window's native peer, which must exist and be
        // showing first.
        ASSERT_TRUE (testkit::pumpUntil ([this]
                                         { return main.isShowing() && main.getPeer() != nullptr; },
                                         10000));
        testkit::pumpPostedCalls();
        // Lets each test see only the control that its own events cause.
        OrvixLinkHelp::gate().control = false;
    }

    void TearDown() override
    {
        // The controller goes first, while the window it is attached to still exists, and the
        // client last, when no tick can use it any more.
        session.customer.reset();
        main.removeFromDesktop();
        client.reset();
    }

    /** Queues one event at a fraction of the main window. */
    void queue (int kind, float x, float y, int buttons = 0, int mods = 0, int window = 0)
    {
        // The kinds in these tests are 1 for a move, 2 for a press, 3 for a release, 4 for the
        // wheel and 5 for a key. The buttons are those still held after the event, so an ordinary
        // release carries 0. Window 0 is the main window.
        orvixlink_help_input_event e {};
        e.sequence = ++seq;
        e.kind = kind;
        e.window = window;
        e.x = x;
        e.y = y;
        e.buttons = buttons;
        e.modifiers = mods;
        FakeHelpCustomer::queueInput (e);
    }

    // Index 0 means that the character decides the key; other indexes name a special key and need
    // no character. In the modifiers 1 is shift, 2 is ctrl and 8 is command.
    void queueKey (int keyIndex, int character, int mods = 0)
    {
        orvixlink_help_input_event e {};
        e.sequence = ++seq;
        e.kind = 5;
        e.keyClass = keyIndex;
        e.key = character;
        e.modifiers = mods;
        FakeHelpCustomer::queueInput (e);
    }

    void queueWheel (float x, float y, float deltaY)
    {
        // Zeroed, so the event goes to window 0 with no buttons and no modifiers.
        orvixlink_help_input_event e {};
        e.sequence = ++seq;
        e.kind = 4;
        e.x = x;
        e.y = y;
        e.wheelY = deltaY;
        FakeHelpCustomer::queueInput (e);
    }

    void tick() { session.tick (*client, main); }

    // Turns a point in the window into fractions: (400, 300) becomes (0.5, 0.5). The cast matters,
    // because dividing two integers would give 0 for every point inside the window.
    static juce::Point<float> at (juce::Point<int> windowPoint) { return { windowPoint.x / (float) width, windowPoint.y / (float) height }; }

    // The window system grants focus some time after it is asked for, so the request is repeated
    // until it holds. A failed wait ends this helper with a reported failure, but the calling test
    // goes on.
    void focus (juce::Component& c)
    {
        main.toFront (true);
        testkit::pumpUntil ([this]
                            { return main.getPeer()->isFocused(); },
                            5000);
        c.grabKeyboardFocus();
        ASSERT_TRUE (testkit::pumpUntil ([&c]
                                         { c.grabKeyboardFocus(); return c.hasKeyboardFocus (true); },
                                         10000));
    }
};

TEST_F (Remote, aPressAndReleaseInTheMiddleClickTheButtonThere)
{
    // Both events are queued before one tick, which must handle them in order for the pair to
    // count as a click.
    queue (2, 0.5f, 0.5f, 1);
    queue (3, 0.5f, 0.5f, 0);
    tick();
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (FakeHelpCustomer::applied(), (std::vector<int> { 1, 2 }));
    EXPECT_TRUE (OrvixLinkHelp::gate().control);
    auto& pointer = session.customer->pointer;
    EXPECT_TRUE (pointer.isVisible());
    // The pointer is placed in the window's pixels: 0.5 * 800 and 0.5 * 600.
    EXPECT_EQ (pointer.getPosition(), juce::Point<int> (400, 300));
    EXPECT_EQ (pointer.label, "Ayu");
    EXPECT_FALSE (pointer.pressed) << "the release carried no button";

    // An unknown window is dropped but acknowledged.
    queue (2, 0.5f, 0.5f, 1, 0, 9);
    // Event 3 names window 9, which does not exist. It is still acknowledged.
    tick();
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (FakeHelpCustomer::applied().back(), 3);
}

// A press on an excluded view starts a swallowed run, and the run does not end because the pointer
// has left the view or a release arrives. The release here still carries a button; only the move
// after it, with none, ends the run. Otherwise the helper could press on the chip and let go over
// the button.
TEST_F (Remote, aPressOnTheChipIsSwallowedUpToTheFirstEventWithoutButtons)
{
    const auto chip = at (session.customer->chip.getBounds().getCentre());
    const auto middle = at ({ 400, 300 });
    queue (2, chip.x, chip.y, 1);
    queue (1, middle.x, middle.y, 1);
    queue (3, middle.x, middle.y, 1);
    queue (1, middle.x, middle.y, 0);
    tick();
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (actions.calls.contains ("end"));
    EXPECT_FALSE (OrvixLinkHelp::gate().control);
    // Both flags must be clear, or the next ordinary press would be swallowed too.
    EXPECT_FALSE (session.pressOnExcluded || session.buttonsHeld);

    queue (2, middle.x, middle.y, 1);
    queue (3, middle.x, middle.y, 0);
    tick();
    EXPECT_EQ (clicks, 1) << "the next press elsewhere is delivered";
}

// The button goes down on the recorder at (100, 100) and is released over the excluded view at
// (700, 450). The component under the drag must learn that it has ended, but the excluded view
// must not be the place where it ends.
TEST_F (Remote, aDragThatEndsOverAnExcludedViewIsReleasedOutside)
{
    const auto start = at ({ 100, 100 });
    const auto over = at (excluded.getBounds().getCentre());
    queue (2, start.x, start.y, 1);
    queue (1, over.x, over.y, 1);
    queue (3, over.x, over.y, 0);
    tick();
    ASSERT_EQ (recorder.downs.size(), 1u);
    EXPECT_GT (recorder.drags, 0) << "drags are delivered, also over the excluded view";
    ASSERT_EQ (recorder.ups.size(), 1u);
    // The release is moved to a point outside the window. That ends the drag without letting go
    // over any of its components.
    EXPECT_EQ (recorder.ups[0], juce::Point<float> (-10.0f, -10.0f));
    EXPECT_FALSE (session.buttonsHeld);
}

TEST_F (Remote, onlyDeliveredPressesDragsWheelsAndKeysCountAsControl)
{
    auto& gate = OrvixLinkHelp::gate();
    const auto p = at ({ 100, 100 });
    // Three moves without a button, the last over the excluded view. They are acknowledged, but
    // pointing alone does not count as control.
    queue (1, p.x, p.y);
    queue (1, p.x + 0.01f, p.y);
    queue (1, at (excluded.getBounds().getCentre()).x, at (excluded.getBounds().getCentre()).y);
    tick();
    EXPECT_FALSE (gate.control) << "hover moves never count";
    EXPECT_EQ (FakeHelpCustomer::applied().size(), 3u);

    queueWheel (p.x, p.y, 0.5f);
    tick();
    EXPECT_TRUE (gate.control);
    ASSERT_EQ (recorder.wheels.size(), 1u);
    EXPECT_FLOAT_EQ (recorder.wheels[0].deltaY, 0.5f);

    // Set back by hand, because the delivered wheel turn has just switched it on.
    gate.control = false;
    queueWheel (at (excluded.getBounds().getCentre()).x, at (excluded.getBounds().getCentre()).y, 0.5f);
    tick();
    EXPECT_FALSE (gate.control) << "a wheel over an excluded view is dropped";
    EXPECT_EQ (recorder.wheels.size(), 1u);
}

// Each row is one key and what the component must receive. A letter becomes its upper-case key
// code, so 'a' gives 'A'. With ctrl or command it carries no text, as a shortcut; with shift the
// text is the character as it was sent. Among the special keys here only space also brings text.
TEST_F (Remote, keysReachTheFocusedComponentWithTheRightCodeAndCharacter)
{
    focus (recorder);
    struct Case
    {
        int keyIndex, character, mods;
        int code;
        juce::juce_wchar text;
        juce::ModifierKeys keyMods;
    };
    const Case cases[] = {
        { 0, 'a', 2, 'A', 0, juce::ModifierKeys::ctrlModifier },
        { 0, 'a', 8, 'A', 0, juce::ModifierKeys::commandModifier },
        { 0, 'b', 1, 'B', 'b', juce::ModifierKeys::shiftModifier },
        { 11, 0, 0, juce::KeyPress::backspaceKey, 0, 0 },
        { 15, 0, 0, juce::KeyPress::spaceKey, ' ', 0 },
        { 27, 0, 0, juce::KeyPress::F12Key, 0, 0 },
        { 1, 0, 0, juce::KeyPress::leftKey, 0, 0 },
    };
    for (const auto& c : cases)
    {
        // Cleared for each row, so the size check below also finds a key that was delivered twice.
        recorder.keys.clear();
        queueKey (c.keyIndex, c.character, c.mods);
        tick();
        ASSERT_EQ (recorder.keys.size(), 1u) << c.keyIndex << "/" << c.character;
        EXPECT_EQ (recorder.keys[0].getKeyCode(), c.code) << c.keyIndex << "/" << c.character;
        EXPECT_EQ (recorder.keys[0].getTextCharacter(), c.text) << c.keyIndex << "/" << c.character;
        EXPECT_EQ (recorder.keys[0].getModifiers(), c.keyMods) << c.keyIndex << "/" << c.character;
    }
    // The modifiers of a remote key are set for its delivery only. Left in place, they would make
    // the user's next click look like a ctrl or command click.
    EXPECT_EQ (juce::ModifierKeys::currentModifiers.withoutMouseButtons(), juce::ModifierKeys()) << "the saved flags are put back";

    // Index 0 without a character is dropped, acknowledged.
    recorder.keys.clear();
    OrvixLinkHelp::gate().control = false;
    queueKey (0, 0);
    tick();
    EXPECT_TRUE (recorder.keys.empty());
    EXPECT_EQ (FakeHelpCustomer::applied().back(), seq);
    EXPECT_FALSE (OrvixLinkHelp::gate().control);
}

TEST_F (Remote, aKeyWhileAnExcludedEditorHasFocusIsDroppedButAcknowledged)
{
    // Lies in the free strip between the recorder and the chip, so it covers neither.
    juce::TextEditor editor;
    editor.getProperties().set ("noRemote", true);
    editor.setBounds (310, 10, 200, 24);
    main.addAndMakeVisible (editor);
    // The editor has the focus, so the key would land in it if the mark were not checked.
    focus (editor);
    queueKey (0, 'x');
    tick();
    EXPECT_TRUE (editor.getText().isEmpty());
    EXPECT_EQ (FakeHelpCustomer::applied().back(), seq);
    EXPECT_FALSE (OrvixLinkHelp::gate().control);

    // The same editor without the mark takes the key.
    editor.getProperties().remove ("noRemote");
    // The same key with the same focus now arrives, which shows that the mark and not a missing
    // focus stopped the first one.
    queueKey (0, 'x');
    tick();
    EXPECT_EQ (editor.getText(), "x");
}

TEST_F (Remote, positionsAndWheelDeltasOutOfRangeAreDroppedOrClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Each value is tried once as x of a press and once as y of a release. Three values with two
    // events each give the six acknowledgements checked below.
    for (float bad : { nan, inf, -inf })
    {
        queue (2, bad, 0.5f, 1);
        queue (3, 0.5f, bad, 0);
        tick();
    }
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (session.customer->pointer.isVisible()) << "dropped events move no pointer";
    EXPECT_EQ (FakeHelpCustomer::applied().size(), 6u);

    // Far away: pulled back to twice the window, which is outside it.
    queue (2, 1e30f, 1e30f, 1);
    // The press was pulled back as well, so neither end of this pair lies over the button.
    queue (3, -1e30f, -1e30f, 0);
    tick();
    EXPECT_EQ (clicks, 0);
    // The lower limit is -1, so the release ends up at -1 * 800 and -1 * 600.
    EXPECT_EQ (session.customer->pointer.getPosition(), juce::Point<int> (-width, -height));

    const auto p = at ({ 100, 100 });
    // A NaN turn cannot be brought into a range and is dropped. The two huge ones are limited to a
    // size of at most 16 and delivered, which leaves two of the three.
    for (float delta : { nan, 1e30f, -1e30f })
        queueWheel (p.x, p.y, delta);
    tick();
    ASSERT_EQ (recorder.wheels.size(), 2u) << "the NaN turn is dropped";
    for (const auto& w : recorder.wheels)
        EXPECT_TRUE (std::isfinite (w.deltaY) && std::abs (w.deltaY) <= 16.0f) << w.deltaY;
}

//==================================================================================================
TEST_F (Remote, anotherProgramsWindowOverTheProgramGetsNothingAndTheProgramComesToTheFront)
{
    // A window of a separate X client, opened over the same part of the screen as the main window.
    OtherXClient other (main.getScreenBounds());
    ASSERT_TRUE (other.isOpen());
    auto* ours = main.getPeer()->getNativeHandle();
    // The stacking order changes some time after the window opens, and the test means nothing
    // until the other window is really on top.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return other.isAbove (ours); },
                                     10000));
    EXPECT_TRUE (RemoteSession::coveredByAnotherProgram (*main.getPeer(), main.getScreenBounds().getCentre()));

    // The middle of the main window is covered at this point. The session hands the event to the
    // program's own peer, so what lies above it on the screen does not matter.
    queue (2, 0.5f, 0.5f, 1);
    queue (3, 0.5f, 0.5f, 0);
    tick();
    EXPECT_EQ (clicks, 1) << "the program's own window takes the click";
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return ! other.isAbove (ours); },
                                     10000))
        << "and comes to the front";

    // The key goes to the component with the focus inside the program, so the recorder needs it
    // first.
    focus (recorder);
    queueKey (0, 'k');
    tick();
    ASSERT_EQ (recorder.keys.size(), 1u);
    EXPECT_EQ (recorder.keys[0].getKeyCode(), 'K');
    EXPECT_EQ (other.inputEvents(), 0) << "nothing was sent to the other program's window";
}

//==================================================================================================
/** A small plain window of the program, filled with one colour. */
struct Extra : juce::Component
{
    // Opaque and without a title bar, so the captured picture is the plain colour throughout. It
    // is on the desktop as a window of its own, not as a child of the main one.
    explicit Extra (juce::Rectangle<int> area, juce::Colour c = juce::Colours::darkgrey) : colour (c)
    {
        setOpaque (true);
        setBounds (area);
        addToDesktop (0);
        setVisible (true);
    }
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour;
};

// Adds pictures to the remote fixture: the sender can take frames, so a tick also captures the
// program's windows. The base set-up runs first because it resets the fakes and turns sending off.
struct Capture : Remote
{
    void SetUp() override
    {
        Remote::SetUp();
        FakeHelpCustomer::setCanSend (true);
    }

    /** A tick that is due for a frame (the last frame long ago). */
    const FakeHelpCustomer::Frame& frameTick()
    {
        // Moves the last frame a second into the past, well beyond the 66 ms that an idle frame
        // waits.
        client->lastFrameMs = (int32_t) juce::Time::getMillisecondCounter() - 1000;
        const auto before = FakeHelpCustomer::frames().size();
        tick();
        // Counts the frame as offered even when the fake is set to report a failed send.
        EXPECT_EQ (FakeHelpCustomer::frames().size(), before + 1);
        // Refers to the newest recorded frame. A test that compares it with later frames takes a
        // copy.
        return FakeHelpCustomer::frames().back();
    }

    // Looks up the id the session gave to a window. 0 means that it has none; 0 is also the id of
    // the main window, so do not use this to find that one. An entry whose window was deleted
    // matches nothing.
    int idOf (const juce::Component& window) const
    {
        for (const auto& w : session.windows)
            if (w.window.getComponent() == &window)
                return w.id;
        return 0;
    }
};

TEST_F (Capture, theSevenFrontMostWindowsKeepTheirIdsAndAClosedWindowsIdIsGivenAgain)
{
    std::vector<std::unique_ptr<Extra>> extras;
    // Each window opens in front of the ones before, so the last is front-most. They start at x
    // 950, right of the main window's edge at 900.
    for (int i = 0; i < 9; ++i)
        extras.push_back (std::make_unique<Extra> (juce::Rectangle<int> (950 + 20 * i, 120 + 20 * i, 120, 80)));
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return extras.back()->isShowing(); },
                                     10000));

    const auto& first = frameTick();
    // The main window and the seven front-most of the nine.
    ASSERT_EQ (first.surfaces.size(), 8u);
    EXPECT_EQ (first.surfaces[0].id, 0);
    EXPECT_EQ (first.surfaces[0].x, 0);
    EXPECT_EQ (first.surfaces[0].width, width);
    EXPECT_EQ (idOf (*extras[0]), 0) << "the two back-most are left out";
    EXPECT_EQ (idOf (*extras[1]), 0);
    std::vector<int> ids;
    for (size_t i = 2; i < extras.size(); ++i)
        ids.push_back (idOf (*extras[i]));
    EXPECT_EQ (ids, (std::vector<int> { 1, 2, 3, 4, 5, 6, 7 }));
    for (size_t layer = 0; layer < first.surfaces.size(); ++layer)
        EXPECT_EQ (first.surfaces[layer].order, (int) layer);
    // The back-most captured window is the third one, at x 950 + 2 * 20 = 990 on the screen. With
    // the main window at 100 that gives 890.
    EXPECT_EQ (first.surfaces[1].x, 950 + 40 - 100) << "positions are relative to the main window";

    frameTick();
    for (size_t i = 2; i < extras.size(); ++i)
        EXPECT_EQ (idOf (*extras[i]), ids[i - 2]) << "stable while open";

    // Closing the window with id 3 frees it; the window that now counts among the seven has
    // no id and takes the smallest free one.
    extras[4].reset();
    // The later windows move down one place in this list, so its indexes no longer match those in
    // ids.
    extras.erase (extras.begin() + 4);
    frameTick();
    EXPECT_EQ (idOf (*extras[1]), 3) << "the window that moved into the seven takes the freed id";
    // Opened in front of the others, so it is sure to be among the seven.
    auto fresh = std::make_unique<Extra> (juce::Rectangle<int> (1300, 700, 60, 60));
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return fresh->isShowing(); },
                                     10000));
    // This one held id 2. It is closed before the next frame, so that frame sees the new window
    // and the freed id together. The second window stays among the seven and keeps its 3.
    extras[3].reset();
    frameTick();
    EXPECT_EQ (idOf (*fresh), 2) << "the id of the closed window goes to the new one";
}

TEST_F (Capture, aResizedWindowIsSentWholeAndOnlyTheChangedRowsOtherwise)
{
    Extra extra ({ 950, 120, 120, 80 });
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return extra.isShowing(); },
                                     10000));
    // Copies, not references, because more frames are recorded while these are in use.
    const auto first = frameTick();
    ASSERT_EQ (first.surfaces.size(), 2u);
    for (const auto& s : first.surfaces)
    {
        EXPECT_TRUE (s.hasPixels);
        // The first frame has nothing to compare with, so one area covers the whole picture from
        // row 0 to its full height.
        ASSERT_EQ (s.changed.size(), 1u);
        EXPECT_EQ (s.changed[0].y, 0);
        EXPECT_EQ (s.changed[0].height, s.height);
        // Four bytes for a pixel and no padding at the end of a row.
        EXPECT_EQ (s.stride, 4 * s.width);
    }
    EXPECT_EQ (juce::Colour (first.surfaces[1].centre), juce::Colours::darkgrey);

    const auto idle = frameTick();
    for (const auto& s : idle.surfaces)
        EXPECT_TRUE (! s.hasPixels && s.changed.empty()) << s.id << ": unchanged pictures go without pixels";

    // A band of rows 40-49 of the main window changes.
    struct Band : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::orange); }
    } band;
    // Lies in the gap between the recorder, which ends at 300, and the button, which starts at
    // 350, so it changes these rows and nothing else.
    band.setBounds (320, 40, 20, 10);
    main.addAndMakeVisible (band);
    const auto banded = frameTick();
    ASSERT_EQ (banded.surfaces[0].changed.size(), 1u);
    const auto r = banded.surfaces[0].changed[0];
    // Changes are found by whole rows: a band 20 wide and 10 high is reported as 10 rows across
    // the full 800 pixels.
    EXPECT_EQ (std::tuple (r.x, r.y, r.width, r.height), std::tuple (0, 40, width, 10));
    EXPECT_FALSE (banded.surfaces[1].hasPixels);

    // Only the width changes, from 120 to 140. The old picture has another row length and cannot
    // be compared row by row, so all 80 rows are sent again.
    extra.setSize (140, 80);
    const auto resized = frameTick();
    ASSERT_EQ (resized.surfaces[1].changed.size(), 1u);
    EXPECT_EQ (resized.surfaces[1].changed[0].height, 80);
    EXPECT_EQ (resized.surfaces[1].width, 140);
}

// After a failed send it is unknown what the other side holds, so the saved pictures and the
// window ids are both thrown away. The next frame then has nothing to compare with and is sent
// whole.
TEST_F (Capture, aFailedSendResetsTheHistoryAndTheIds)
{
    Extra extra ({ 950, 120, 120, 80 });
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return extra.isShowing(); },
                                     10000));
    frameTick();
    EXPECT_EQ (idOf (extra), 1);
    FakeHelpCustomer::setSendResult (0);
    frameTick();
    EXPECT_TRUE (session.surfaces.empty() && session.windows.empty());
    FakeHelpCustomer::setSendResult (1);
    const auto again = frameTick();
    for (const auto& s : again.surfaces)
        EXPECT_TRUE (s.hasPixels) << "the next frame is sent whole";
}

TEST_F (Capture, framesAreOfferedEvery66MsOrAtOnceAfterInputAndOnlyWhenTheSenderCanTake)
{
    // A frame counted as sent just now, so the tick right after it is not yet due for another.
    client->lastFrameMs = (int32_t) juce::Time::getMillisecondCounter();
    tick();
    EXPECT_TRUE (FakeHelpCustomer::frames().empty()) << "an idle frame waits 66 ms";
    EXPECT_GT (FakeHelpCustomer::pointer().calls, 0) << "the pointer is reported every tick";

    queue (1, 0.1f, 0.1f);
    // Less than 66 ms may have passed, but the helper should see the effect of an action without
    // that wait.
    tick();
    EXPECT_EQ (FakeHelpCustomer::frames().size(), 1u) << "input brings a frame at once";

    FakeHelpCustomer::setCanSend (false);
    // Makes a frame due by time as well as by the new input, so the sender's refusal is the one
    // thing left that holds it back.
    client->lastFrameMs -= 1000;
    queue (1, 0.2f, 0.1f);
    tick();
    EXPECT_EQ (FakeHelpCustomer::frames().size(), 1u);
    EXPECT_EQ (FakeHelpCustomer::applied().size(), 2u) << "input goes on while no frame can go";
}

TEST_F (Capture, windowTitlesPopupsAndNativeViewsAreHandledAsTheHelperMaySee)
{
    // The two windows differ in the mark set on the second. Both are captured, but the marked one
    // takes no window requests.
    juce::DocumentWindow titled ("Mixer settings", juce::Colours::black, juce::DocumentWindow::allButtons);
    titled.setUsingNativeTitleBar (true);
    titled.setBounds (950, 120, 200, 150);
    titled.setVisible (true);
    juce::DocumentWindow kept ("Licence", juce::Colours::black, juce::DocumentWindow::allButtons);
    kept.setUsingNativeTitleBar (true);
    kept.getProperties().set ("noRemote", true);
    kept.setBounds (950, 320, 200, 150);
    kept.setVisible (true);

    // A native view inside the main window, 200 by 150 at (320, 380). Its contents belong to a
    // separate native window, so the capture covers its area with a notice.
    juce::XEmbedComponent embed (true, true);
    embed.setBounds (320, 380, 200, 150);
    main.addAndMakeVisible (embed);

    juce::PopupMenu menu;
    menu.addItem (1, "One");
    menu.addItem (2, "Two");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 1300, 500, 10, 10 }));
    // Four desktop windows are the main one, these two and the menu. The menu opened last, so the
    // last component on the desktop is the one to wait for.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return titled.isShowing() && kept.isShowing() && juce::Desktop::getInstance().getNumComponents() >= 4 && juce::Desktop::getInstance().getComponent (juce::Desktop::getInstance().getNumComponents() - 1)->isShowing(); },
                                     10000));
    testkit::pumpPostedCalls();

    const auto frame = frameTick();
    ASSERT_EQ (frame.surfaces.size(), 4u);
    // A later call for the same id replaces an earlier one, so the map holds the latest title and
    // flags of each window.
    std::map<int, FakeHelpCustomer::WindowCall> registered;
    for (const auto& c : FakeHelpCustomer::windowCalls())
        registered[c.id] = c;
    const int titledId = idOf (titled), keptId = idOf (kept);
    ASSERT_TRUE (titledId > 0 && keptId > 0);
    EXPECT_EQ (registered[titledId].title.value_or ("<null>"), "Mixer settings");
    // Both permissions are set for the ordinary window, to be moved and to be closed.
    EXPECT_EQ (registered[titledId].flags, 3);
    EXPECT_EQ (registered[keptId].flags, 0) << "an excluded window may be neither moved nor closed";
    int popupId = 0;
    // The menu's window cannot be reached from here to look up its id, so it is found as the
    // surface that is none of the known ones.
    for (const auto& s : frame.surfaces)
        if (s.id != 0 && s.id != titledId && s.id != keptId)
            popupId = s.id;
    ASSERT_GT (popupId, 0) << "the popup is captured with an id";
    EXPECT_FALSE (registered[popupId].title.has_value()) << "and a null title";

    // The native view's area: filled and labelled, the rest of the window as it is.
    const auto& picture = frame.surfaces[0];
    // The pixels are stored row after row without gaps, so y * width + x is the index.
    auto pixel = [&picture] (int x, int y)
    { return juce::Colour (picture.pixels[(size_t) y * (size_t) picture.width + (size_t) x]); };
    // Two pixels inside the area's corner, clear of the text.
    EXPECT_EQ (pixel (322, 382), juce::Colour (topbarBg));
    // Counts whatever differs from the fill in the whole area, which is the text drawn on it.
    int labelled = 0;
    for (int y = 380; y < 530; ++y)
        for (int x = 320; x < 520; ++x)
            labelled += pixel (x, y) != juce::Colour (topbarBg) ? 1 : 0;
    EXPECT_GT (labelled, 50) << "the notice text is drawn in the area";
    // A point in the recorder, outside the area, shows that the fill did not spread.
    EXPECT_NE (pixel (150, 300), juce::Colour (topbarBg));

    // Window requests: a move of the titled window, none of the excluded one, none of id 0.
    const auto before = kept.getScreenPosition();
    // Request kind 2 is a move to a place relative to the main window. With that window at (100,
    // 100), the offset (40, -30) means (140, 70) on the screen.
    for (int id : { titledId, keptId, 0 })
        FakeHelpCustomer::queueWindowRequest ({ 2, id, 40, -30 });
    OrvixLinkHelp::gate().control = false;
    frameTick();
    EXPECT_EQ (titled.getScreenPosition(), main.getScreenPosition() + juce::Point<int> (40, -30));
    EXPECT_EQ (kept.getScreenPosition(), before);
    // A window request that was carried out counts as control, like a delivered press.
    EXPECT_TRUE (OrvixLinkHelp::gate().control);
    // An open menu would stay on the desktop and be captured in the next test.
    juce::PopupMenu::dismissAllActiveMenus();
    testkit::pumpPostedCalls();
}

// A file chooser would show the helper the user's files, so it is left out of the pictures and
// gets no keys. The plain window beside it shows that leaving it out uses up no id: that window
// still gets 1.
TEST_F (Capture, aFileChooserIsNeitherCapturedNorReachable)
{
    juce::WildcardFileFilter filter ("*", "*", "Any");
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, juce::File::getSpecialLocation (juce::File::tempDirectory), &filter, nullptr);
    juce::FileChooserDialogBox chooser ("Open", {}, browser, false, juce::Colours::black);
    chooser.setBounds (950, 120, 500, 400);
    chooser.addToDesktop (0);
    chooser.setVisible (true);
    Extra extra ({ 1500, 120, 100, 80 });
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return chooser.isShowing() && extra.isShowing(); },
                                     10000));

    const auto frame = frameTick();
    EXPECT_EQ (frame.surfaces.size(), 2u) << "main and the plain window only";
    EXPECT_EQ (idOf (chooser), 0);
    EXPECT_EQ (idOf (extra), 1);

    // Keys while the chooser has the focus go nowhere.
    juce::TextEditor* name = nullptr;
    // A std::function, because the lambda has to call itself. It goes down the tree depth first
    // and keeps the first text editor it meets.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        if (auto* e = dynamic_cast<juce::TextEditor*> (&c); e != nullptr && name == nullptr)
            name = e;
        for (auto* child : c.getChildren())
            find (*child);
    };
    find (browser);
    ASSERT_NE (name, nullptr);
    chooser.toFront (true);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { name->grabKeyboardFocus(); return name->hasKeyboardFocus (true); },
                                     10000));
    // The field may already hold a name, so the test checks that it is unchanged and not that it
    // is empty.
    const auto before = name->getText();
    queueKey (0, 'z');
    tick();
    EXPECT_EQ (name->getText(), before);
    EXPECT_EQ (FakeHelpCustomer::applied().back(), seq);

    // With nothing focused (the program in the background) a key would go to the modal
    // component: a modal chooser gets none either.
    struct KeyCount : juce::KeyListener
    {
        int keys = 0;
        // Counts the key and always returns true, so it goes no further than this listener.
        bool keyPressed (const juce::KeyPress&, juce::Component*) override { return ++keys > 0; }
    } counted;
    chooser.addKeyListener (&counted);
    chooser.enterModalState (false);
    // With no focused component JUCE hands a key to the modal one, and this is the only way left
    // to the chooser.
    juce::Component::unfocusAllComponents();
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
    queueKey (0, 'z');
    tick();
    EXPECT_EQ (counted.keys, 0);
    EXPECT_EQ (name->getText(), before);
    EXPECT_EQ (FakeHelpCustomer::applied().back(), seq) << "dropped, and still acknowledged";
    chooser.exitModalState (0);
    // The listener is declared after the chooser and is destroyed before it, so it must be taken
    // off first.
    chooser.removeKeyListener (&counted);
}
} // namespace
