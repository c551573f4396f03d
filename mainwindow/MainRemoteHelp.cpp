// Remote help in the main window, the customer's side: the remote session
// with its controller made for the online client, its three hooks, the
// account panel's Get Help, the mirror callback and the chip's place in the
// toolbar. Message thread.

#include "mainwindow/MainComponent.h"

namespace
{
// At 161 free pixels the cap in layoutRemoteHelpChip, free minus chipRoomKept, is 121. The capped
// width therefore never falls below the fixed 120 used on narrower rows; change these three
// numbers together.
constexpr int chipHeight = 22, chipGap = 8, chipRoomKept = 40, chipNarrowFree = 161, chipNarrowWidth = 120;

/** Forwards to the main window's client of the moment; without one the status is idle. */
class CurrentClientActions : public OrvixLinkHelp::Actions
{
public:
    // Keeps a reference to the owner's pointer, not to the client, so a client made or replaced
    // later is used from the next call on. The pointer itself must outlive this object.
    explicit CurrentClientActions (std::unique_ptr<OrvixLinkClient>& c) : client (c) {}

    OrvixLinkHelp::Status helpStatus() override { return client != nullptr ? actions().helpStatus() : OrvixLinkHelp::Status(); }
    void requestHelp() override
    {
        forward ([] (auto& a)
                 { a.requestHelp(); });
    }
    void accept() override
    {
        forward ([] (auto& a)
                 { a.accept(); });
    }
    void decline() override
    {
        forward ([] (auto& a)
                 { a.decline(); });
    }
    void setPaused (bool paused) override
    {
        forward ([paused] (auto& a)
                 { a.setPaused (paused); });
    }
    void end() override
    {
        forward ([] (auto& a)
                 { a.end(); });
    }
    void reset() override
    {
        forward ([] (auto& a)
                 { a.reset(); });
    }

private:
    // Dereferences without a check; helpStatus and forward test the pointer first.
    OrvixLinkHelp::Actions& actions() { return *client; }
    template <typename Fn>
    void forward (Fn&& fn)
    {
        // Without a client the request is dropped silently, and the caller gets no sign of it.
        if (client != nullptr)
            fn (actions());
    }
    std::unique_ptr<OrvixLinkClient>& client;
};
} // namespace

// Makes the session on first use and returns true at once when it exists. False means there is no
// client, and nothing has been made.
bool MainComponent::ensureRemoteSession()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (orvixClient == nullptr)
        return false;
    if (remoteSession != nullptr)
        return true;
    // The customer is built on these actions, so they come first. They follow the client pointer,
    // so they need no remaking when the client changes.
    if (remoteHelpActions == nullptr)
        remoteHelpActions = std::make_unique<CurrentClientActions> (orvixClient);
    auto session = std::make_unique<RemoteSession>();
    session->customer = std::make_unique<OrvixLinkHelp::Customer> (*remoteHelpActions, *this);
    accountButton.getProperties().set ("noRemote", true);
    auto& customer = *session->customer;
    // The hooks are set before the session is published in the member. The reference stays valid
    // across the move, which hands over the pointer and leaves the object where it is.
    customer.relayoutHook = [this]
    { resized(); };
    customer.resetHook = [this]
    { resetRemoteCapture(); };
    customer.tickHook = [this]
    { remoteSessionTick(); };
    remoteSession = std::move (session);
    return true;
}

void MainComponent::remoteSessionTick()
{
    // The session can outlast the client, so both are tested on each tick.
    if (orvixClient == nullptr || remoteSession == nullptr)
        return;
    remoteSession->tick (*orvixClient, *this);
}

void MainComponent::resetRemoteCapture()
{
    if (remoteSession != nullptr)
        remoteSession->reset();
}

void MainComponent::getRemoteHelp()
{
    if (! ensureOrvixClient (false) || ! ensureRemoteSession())
        return;
    auto& customer = *remoteSession->customer;
    customer.userOpened = true;
    // The state is read once, before any reset. With 9 the session is reset and help requested in
    // the same call, with 0 help is only requested, and with another state a running request is
    // left alone and just the display is refreshed.
    const auto state = customer.actions.helpStatus().state;
    if (state == 9)
        customer.actions.reset();
    if (state == 0 || state == 9)
        customer.actions.requestHelp();
    customer.startTimerHz (OrvixLinkHelp::Customer::timerHz);
    customer.refresh();
}

void MainComponent::remoteHelpMirrorStarted()
{
    if (orvixClient == nullptr || blockedByRemoteHelp())
        return;
    showSupportWindow();
}

void MainComponent::layoutRemoteHelpChip (juce::Rectangle<int>& freeRow)
{
    // Without a visible chip the row is left untouched for the rest of the toolbar.
    if (remoteSession == nullptr || ! remoteSession->customer->chip.isVisible())
        return;
    auto& chip = remoteSession->customer->chip;
    const int free = freeRow.getWidth();
    const int width = free < chipNarrowFree ? chipNarrowWidth : juce::jmin (OrvixLinkHelp::chipWidth (chip), free - chipRoomKept);
    const int y = freeRow.getY() + (freeRow.getHeight() - chipHeight) / 2;
    // Happens just below 120 free pixels. With 100 free, the 120 wide chip is centred on the row
    // and reaches 10 pixels past each end; the row is then emptied so that nothing else is placed
    // in it.
    if (free < width)
    {
        chip.setBounds (freeRow.getCentreX() - width / 2, y, width, chipHeight);
        freeRow.setWidth (0);
        return;
    }
    // The chip takes the right end and the row shrinks by it and the gap: 130 free pixels leave 10
    // after the chip and 2 after the gap.
    chip.setBounds (freeRow.removeFromRight (width).withY (y).withHeight (chipHeight));
    freeRow.removeFromRight (juce::jmin (chipGap, freeRow.getWidth()));
}
