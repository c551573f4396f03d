// Remote help in the main window: the account panel's Get Help asks for a
// code only when no session runs, the controller's chip takes its place in
// the toolbar while connected, and the remote session is made once per window.

#include "MainFixture.h"

#include "document/RemoteHelpGate.h"

namespace
{
/** A client on no library handle whose help status the test sets. */
struct HelpClient : OrvixLinkClient
{
    OrvixLinkHelp::Status status;
    // Keeps the calls in order, so a test can tell "reset,request" from the reverse.
    juce::StringArray asked;
    // Hands out the status as it stands now, so a change made by a test is seen at the next read.
    OrvixLinkHelp::Status helpStatus() override { return status; }
    void requestHelp() override { asked.add ("request"); }
    void helpReset() override { asked.add ("reset"); }
};

struct MainRemoteHelp : MainFixture
{
    void SetUp() override
    {
        MainFixture::SetUp();
        main = std::make_unique<MainComponent>();
        main->setBounds (0, 0, 1400, 800);
        auto owned = std::make_unique<HelpClient>();
        // The window takes ownership below; this plain pointer is only for setting the status and
        // reading the calls, and it dangles once main is reset.
        client = owned.get();
        main->online.orvixClient = std::move (owned);
    }
    HelpClient* client = nullptr;
};
} // namespace

TEST_F (MainRemoteHelp, getHelpAsksForACodeOnlyWhenNoSessionRuns)
{
    struct Case
    {
        int state;
        const char* asked;
    };
    // State 0 has no session, so a code is requested. State 9 is a finished one, which has to be
    // reset before the request. In states 2 and 7 a session is under way, so nothing is asked of
    // the client.
    for (const auto& c : { Case { 0, "request" }, Case { 9, "reset,request" }, Case { 2, "" }, Case { 7, "" } })
    {
        client->asked.clear();
        client->status.state = c.state;
        main->online.getRemoteHelp();
        ASSERT_NE (main->online.remoteSession, nullptr);
        auto& customer = *main->online.remoteSession->customer;
        EXPECT_EQ (client->asked.joinIntoString (","), c.asked) << c.state;
        // Whatever the state, Get Help opens the customer side and keeps its timer running, even
        // when no request goes out.
        EXPECT_TRUE (customer.userOpened);
        EXPECT_TRUE (customer.isTimerRunning());
        // Cleared so that the next case has to set it again by itself.
        customer.userOpened = false;
    }
    auto* session = main->online.remoteSession.get();
    // The session already exists after the loop, so this must report success and leave the same
    // object in place.
    EXPECT_TRUE (main->online.ensureRemoteSession());
    EXPECT_EQ (main->online.remoteSession.get(), session) << "made once";
    EXPECT_TRUE ((bool) main->widgets.accountButton.getProperties()["noRemote"]);
    // The chip and the pointer are children of the main window itself, so their bounds are in its
    // coordinates, which the toolbar test relies on.
    EXPECT_EQ (session->customer->chip.getParentComponent(), main.get());
    EXPECT_EQ (session->customer->pointer.getParentComponent(), main.get());
}

TEST_F (MainRemoteHelp, theChipTakesItsPlaceInTheToolbarWhileConnected)
{
    // Makes the session without going through Get Help, so no code is requested.
    ASSERT_TRUE (main->online.ensureRemoteSession());
    auto& customer = *main->online.remoteSession->customer;
    client->status.state = 7;
    client->status.helperName = "Ayu";
    // The state and name have to be set first, because refresh reads them from the client. Calling
    // it directly spares the test from waiting for the timer.
    customer.refresh();
    auto& chip = customer.chip;
    ASSERT_TRUE (chip.isVisible());
    EXPECT_EQ (chip.getHeight(), 22);
    EXPECT_EQ (chip.getWidth(), OrvixLinkHelp::chipWidth (chip));
    EXPECT_TRUE (main->getLocalBounds().contains (chip.getBounds()));
    EXPECT_FALSE (chip.getBounds().intersects (main->widgets.accountButton.getBounds()));
    // The gate is shared by the whole program and follows the connection: on in state 7, off again
    // in state 9.
    EXPECT_TRUE (OrvixLinkHelp::gate().on);

    client->status.state = 9;
    customer.refresh();
    EXPECT_FALSE (chip.isVisible());
    EXPECT_FALSE (OrvixLinkHelp::gate().on);

    // The window goes with its session: the gate keeps no hook into it.
    main.reset();
    EXPECT_FALSE (OrvixLinkHelp::gate().blockedHook || OrvixLinkHelp::gate().fileDialogHook);
}

TEST_F (MainRemoteHelp, theUpdateNoticeDoesNothingWhileRemoteHelpIsOn)
{
    auto& gate = OrvixLinkHelp::gate();
    // The gate outlives this test and the hook set below captures a local by reference, so the
    // saved copy must go back at the end. The checks in between are EXPECTs, which do not return
    // early, so that line is reached even when one fails.
    const auto saved = gate;
    int blocked = 0;
    gate.on = true;
    gate.blockedHook = [&blocked]
    { ++blocked; };
    // A left click whose event component is the notice label, handed straight to the window's
    // mouseDown, so no real pointer is needed.
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &main->widgets.updateNoticeLabel, &main->widgets.updateNoticeLabel, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    main->mouseDown (click);
    EXPECT_FALSE (main->update.hasFlow()) << "no update check starts";
    EXPECT_EQ (blocked, 0) << "and no notice: the click is simply not taken";
    gate = saved;
}
