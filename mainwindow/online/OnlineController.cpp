// The main window's online side: the sign-in session, the client's creation
// with the library's configuration, the room audio bridge and the change
// callback that turns the room's members into channel inputs; the invitation
// banner, the bell and the still-here prompt; the rooms dock in the right
// column and its tab's attention mark; the account button's answers;
// remote help, the customer's session with its three hooks, Get Help, the
// mirror callback and the chip's place in the toolbar, and the supporter's one
// window, kept and reused. Message thread.

#include "mainwindow/online/OnlineController.h"

#include "common/base/DataFolders.h"
#include "engine/core/RoomBridge.h"
#include "mainwindow/MainPanels.h"
#include "online/OrvixLinkLog.h"
#include "online/ui/rooms/OrvixLinkBell.h"
#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "update/Ota.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* secretFileName = "orvixlink-refresh-token";
constexpr const char* keyringSchema = "id.plovi.zantumixlite.orvixlink";
constexpr const char* keyringAccount = "refresh-token";
constexpr const char* deviceKeyName = "orvixlink-device.key";

/** The program's private folder (log, device key, kept token), owner-only. */
juce::File appFolder()
{
    // The folder is created before its mode is set, because chmod needs an existing path. Both run
    // on every call, so a folder whose mode was changed in between is put back to 0700.
    const auto folder = makeDataFolders().libraryFolder;
    folder.createDirectory();
    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
    return folder;
}

juce::String hostName()
{
    // The buffer starts zeroed and gethostname gets one byte less than its size, so the text stays
    // terminated even when a long name is cut. A failed call gives an empty string.
    char name[256] {};
    return gethostname (name, sizeof (name) - 1) == 0 ? juce::String::fromUTF8 (name) : juce::String();
}

// The two narrow values meet at 161: a free width of 160 gives the fixed 120, while 161 allows up
// to 161 - 40 = 121. So the chip doesn't become narrower than 120 as the row grows past the limit.
constexpr int chipHeight = 22, chipGap = 8, chipRoomKept = 40, chipNarrowFree = 161, chipNarrowWidth = 120;

/** Forwards to the controller's client of the moment; without one the status is idle. */
class CurrentClientActions : public OrvixLinkHelp::Actions
{
public:
    // Keeps a reference to the owner's pointer, not to the client it holds now. A client created
    // or replaced later is picked up at the next call, but the pointer itself must outlive this
    // object.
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
    // The return type picks the help interface of the client, which also serves as
    // OrvixLinkSupport::Actions in makeSupportWindow.
    OrvixLinkHelp::Actions& actions() { return *client; }
    template <typename Fn>
    void forward (Fn&& fn)
    {
        // Without a client the request is dropped, not kept for a later one.
        if (client != nullptr)
            fn (actions());
    }
    std::unique_ptr<OrvixLinkClient>& client;
};
} // namespace

// The other members are initialised from window, not from windowIn, which has been moved from by
// then. This relies on window being declared before them in the class.
OnlineController::OnlineController (Window windowIn)
    : window (std::move (windowIn)), component (window.component), panels (window.panels), rightBar (window.rightBar), orvixBanner (window.panels[PanelNames::invitationBanner]),
      stillHerePrompt (window.panels[PanelNames::stillHerePrompt]), supportWindow (window.panels[PanelNames::supportWindow])
{
}

// What the teardown has not yet released goes in reverse order of declaration: remoteSession, then
// remoteHelpActions, then the client and the session. The customer controller uses the actions,
// and they refer to orvixClient, so keep that order in the class.
OnlineController::~OnlineController() = default;

OrvixLinkAuth::Session& OnlineController::ensureOrvixSession()
{
    // Also true again after releaseSession or a failed client start; the next caller then gets a
    // new session loaded from the store.
    if (orvixSession == nullptr)
    {
        // The two addresses are read only here, so a changed setting takes effect with the next
        // session, not the current one.
        const auto* s = settings();
        orvixSession = std::make_shared<OrvixLinkAuth::Session> (platform::SecretStore::inKeyringOrFolder (keyringSchema, keyringAccount, appFolder(), secretFileName),
                                                                 s != nullptr ? s->getValue ("orvixSignInAddress") : juce::String(),
                                                                 s != nullptr ? s->getValue ("orvixServiceAddress") : juce::String());
        orvixSession->load();
    }
    return *orvixSession;
}

bool OnlineController::ensureOrvixClient (bool quiet)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& session = ensureOrvixSession();
    if (orvixClient != nullptr)
        return true;

    // Built in a local and moved to orvixClient only once it has a library handle. The rest of the
    // class can therefore take a non-null orvixClient as a working one.
    auto client = std::make_unique<OrvixLinkClient> (orvixSession);
    const auto folder = appFolder();
    client->keyPath = folder.getChildFile (deviceKeyName).getFullPathName();
    client->clientVersion = OrvixLinkClient::clientVersionFor (Ota::runningVersion);
    client->deviceName = OrvixLinkClient::deviceNameFor (hostName());
    client->logFile = folder.getChildFile (OrvixLinkLog::fileName);
    client->mutableState().signedIn = session.signedIn();
    // With this start value onlineStateCode answers 1 for a signed-in user until the service state
    // becomes 4 or a room is joined.
    client->mutableState().serviceState = 1;

    // The library's TLS trust: a certificate bundle at the usual place when none is named.
    if (const char* named = std::getenv ("SSL_CERT_FILE"); (named == nullptr || *named == 0) && juce::File ("/etc/ssl/cert.pem").existsAsFile())
        ::setenv ("SSL_CERT_FILE", "/etc/ssl/cert.pem", 0);

    // Rotated before the first line is written, so this client's header line lands in the log
    // after the rotation.
    OrvixLinkLog::rotate (folder);
    client->log ("==== Zantu Mix " + juce::String (Ota::runningVersion) + " " + juce::SystemStats::getOperatingSystemName()
                 + " | liborvixlink " + juce::String (orvixlink_version()) + " | " + client->clientVersion + " | config rate 48000");

    // Zeroed first, so a field that fillConfig leaves alone reaches the library as zero and not as
    // stack contents.
    orvixlink_config config {};
    client->fillConfig (config, session.serviceAddress);
    client->adopt (orvixlink_create (&config));
    client->log (client->handle() != nullptr ? "orvixlink_create ok" : "orvixlink_create FAILED");
    // The result is logged above before this test, so a quiet failure still leaves a trace in the
    // log.
    if (client->handle() == nullptr)
    {
        client.reset();
        // The session goes too, and the next attempt loads it afresh. The local reference session
        // dangles from here on and must not be used in this branch.
        orvixSession.reset();
        if (! quiet)
            juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                              .withIconType (juce::MessageBoxIconType::WarningIcon)
                                              .withTitle (tr ("Orvix Link"))
                                              .withMessage (tr ("Orvix Link could not start."))
                                              .withButton ("OK")
                                              .withAssociatedComponent (&component),
                                          nullptr);
        return false;
    }
    orvixClient = std::move (client);

    auto& bridge = RoomBridge::get();
    // Both functions are cleared before the context changes and set again after it, so no function
    // is published while the context is being replaced. Setting them first would pair them with
    // the old context.
    bridge.push.exchange (nullptr);
    bridge.pull.exchange (nullptr);
    bridge.context.exchange (orvixClient.get());
    bridge.push.exchange (&OrvixLinkClient::pushRoomAudio);
    bridge.pull.exchange (&OrvixLinkClient::pullRoomAudio);

    // The weak reference turns a callback that arrives after the controller's end into a no-op.
    orvixClient->onChange = [safe = juce::WeakReference<OnlineController> (this)]
    {
        if (safe != nullptr)
            safe->orvixChanged();
    };
    // Has to follow the move into orvixClient, since makeInvitationBanner returns nothing while
    // that pointer is null.
    attachOrvixBanner();
    orvixClient->onMirrorStarted = [safe = juce::WeakReference<OnlineController> (this)]
    {
        if (safe != nullptr)
            safe->remoteHelpMirrorStarted();
    };
    // Also needs orvixClient to be set. The customer's timer starts with the client, not with the
    // first Get Help, so the session is polled from the beginning.
    if (ensureRemoteSession())
    {
        remoteSession->customer->keepPolling = true;
        remoteSession->customer->startTimerHz (OrvixLinkHelp::Customer::timerHz);
    }
    // Called last, when the bridge, the callbacks, the banner and the remote session are all in
    // place for whatever the wake brings.
    orvixlink_wake (orvixClient->handle());
    return true;
}

void OnlineController::orvixChanged()
{
    if (orvixClient == nullptr)
        return;
    const auto& state = orvixClient->state();
    // This and the still-here check come before the early return below, because either can change
    // while the members stay the same.
    RoomBridge::get().privateMode.store (state.inRoom && state.privateMode);
    orvixStillHere();

    // Slot 1 named Desk and slot 2 named Guitar give "1:Desk;2:Guitar;". A new name or a moved
    // slot changes the text, and so counts as a change of members.
    juce::String signature;
    for (const auto& [slot, name] : orvixClient->roomPeers())
        signature << slot << ":" << name << ";";
    // The flag is compared as well, because entering a room without other members leaves the
    // signature empty as before, yet the input lists must still be told.
    if (state.inRoom == roomPeersInRoom && signature == roomPeersSignature)
        return;
    // Both values are kept before the call out, so a change reported from inside
    // roomMembersChanged compares equal and does not repeat it.
    roomPeersInRoom = state.inRoom;
    roomPeersSignature = signature;
    window.roomMembersChanged();
}

void OnlineController::startOnline()
{
    const auto& session = ensureOrvixSession();
    // A dock that was open starts the client whether or not a sign-in is kept. Without the dock,
    // the client is made only for a signed-in session.
    if (settings() != nullptr && settings()->getBoolValue ("orvixDockShown", false))
    {
        if (! orvixDockShown)
            setOrvixDock (true, true);
        // Returns even when the dock could not be shown, so a failed quiet start is not tried a
        // second time here.
        return;
    }
    if (session.signedIn())
        ensureOrvixClient (true);
}

void OnlineController::releaseSession()
{
    // A running sign-in is asked to stop and ends on its own (it holds its share of the
    // session, so the reset alone would leave its listener waiting for the browser).
    if (orvixSession != nullptr)
    {
        // Raised before the stop request, so a worker that reacts to the stop already finds the
        // flag set.
        orvixSession->closing.store (true);
        orvixSession->signInWorker.stop (0);
    }
    orvixSession.reset();
}

//==================================================================================================
//==================================================================================================
// The rooms dock.

std::unique_ptr<OrvixLinkUi::Panel> OnlineController::makeRoomsPanel (OrvixLinkModel::Actions& actions)
{
    auto panel = std::make_unique<OrvixLinkUi::Panel> (actions);
    panel->onAttention = [safe = juce::WeakReference<OnlineController> (this)] (bool waiting)
    {
        if (safe != nullptr)
            safe->orvixAttention (waiting);
    };
    return panel;
}

void OnlineController::setOrvixDock (bool show, bool quiet)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto relayOutDock = [this]
    {
        rightBar.resized();
        if (rightBar.onLayoutChanged != nullptr)
            rightBar.onLayoutChanged();
    };
    if (show)
    {
        // Leaves before anything is changed or stored. If the client fails at start-up,
        // "orvixDockShown" stays true in the settings and the next start tries again.
        if (! ensureOrvixClient (quiet))
            return;
        panels.make (PanelNames::roomsPanel);
        orvixDockShown = true;
        // Another panel still docked is taken out before the pointer moves on, or it would stay in
        // the column with nothing referring to it. The parent check keeps a panel that sits
        // elsewhere untouched.
        if (auto* old = rightBar.linkPanel; old != nullptr && old != panels[PanelNames::roomsPanel].get() && old->getParentComponent() == &rightBar)
            rightBar.removeChildComponent (old);
        rightBar.linkPanel = panels[PanelNames::roomsPanel].get();
        // Showing a dock that is already shown passes through here too; the panel is then not
        // added twice.
        if (panels[PanelNames::roomsPanel]->getParentComponent() != &rightBar)
            rightBar.addAndMakeVisible (*panels[PanelNames::roomsPanel]);
        relayOutDock();
        if (! quiet)
        {
            // onPanelChanged is told only of a real switch, while the unfolding below happens even
            // when the tab was already in front.
            if (rightBar.requestedPanel != 2)
            {
                rightBar.requestedPanel = 2;
                rightBar.resized();
                if (rightBar.onPanelChanged != nullptr)
                    rightBar.onPanelChanged (2);
            }
            window.unfoldRightBar();
        }
    }
    else
    {
        orvixDockShown = false;
        // The panel that would clear the mark is about to be destroyed, so a mark left here would
        // stay on the tab.
        if (rightBar.linkBadge)
        {
            rightBar.setLinkAttention (false, {});
            ++dockMarkRepaints;
        }
        if (auto* old = rightBar.linkPanel; old != nullptr && old->getParentComponent() == &rightBar)
            rightBar.removeChildComponent (old);
        // The pointer is cleared and the column laid out again before the panel is destroyed
        // below, so the layout does not reach a deleted panel. Hiding leaves the online client
        // running.
        rightBar.linkPanel = nullptr;
        relayOutDock();
        panels[PanelNames::roomsPanel].reset();
    }
    // Stored on quiet calls as well; quiet only holds back the tab switch, the unfolding, the
    // announcement and the failure message.
    window.storeSetting ("orvixDockShown", orvixDockShown);
    window.layOutContent();
    if (! quiet)
        A11y::announce (show ? tr ("Orvix Link tab shown") : tr ("Orvix Link tab hidden"));
}

void OnlineController::orvixAttention (bool waiting)
{
    // Repeated reports of the same state neither repaint the tab nor raise the counter.
    if (waiting == rightBar.linkBadge)
        return;
    rightBar.setLinkAttention (waiting, waiting ? tr ("An invitation or a friend request is waiting") : juce::String());
    ++dockMarkRepaints;
}

bool OnlineController::orvixBellSetting() const
{
    return settings() == nullptr || settings()->getBoolValue ("orvixBellOn", true);
}

std::unique_ptr<OrvixLinkBanner> OnlineController::makeInvitationBanner()
{
    if (orvixClient == nullptr)
        return nullptr;
    auto banner = std::make_unique<OrvixLinkBanner> (*orvixClient);
    // The banner takes a row of the window, so showing or hiding it must lay out the whole window
    // again, which then reaches layoutOrvixBanner.
    banner->onVisibilityChanged = [safe = juce::Component::SafePointer<juce::Component> (&component)]
    {
        if (safe != nullptr)
            safe->resized();
    };
    return banner;
}

void OnlineController::attachOrvixBanner()
{
    // The shared flag is read back from the settings for each new client, so toggleOrvixBell has
    // to write both.
    orvixBellEnabled.store (orvixBellSetting());
    // The old banner was made for an earlier client, so it is taken out of the window and
    // destroyed before the factory builds one for the current client.
    if (orvixBanner != nullptr)
        component.removeChildComponent (orvixBanner.get());
    orvixBanner.reset();
    // A hidden child until an invitation waits: the banner shows itself.
    if (auto* banner = window.panels.make (PanelNames::invitationBanner))
        component.addChildComponent (*banner);
}

int OnlineController::orvixBannerHeight (int heightLeft) const
{
    // The limit keeps the banner inside a small area: with a full height of 26, 100 left gives 26,
    // 10 left gives 10 and 0 gives 0.
    return orvixBanner != nullptr && orvixBanner->isVisible() ? juce::jlimit (0, OrvixLinkBanner::height, heightLeft) : 0;
}

int OnlineController::layoutOrvixBanner (juce::Rectangle<int>& area)
{
    const int h = orvixBannerHeight (area.getHeight());
    if (h > 0)
        orvixBanner->setBounds (0, area.getY(), component.getWidth(), h);
    // An area at y 40 with height 600 ends up at y 66 with height 574, the banner having its 26
    // above. With h at 0 the area stays as it was.
    area.removeFromTop (h);
    return h;
}

void OnlineController::toggleOrvixBell()
{
    const bool wasOn = orvixBellEnabled.load();
    orvixBellEnabled.store (! wasOn);
    window.storeSetting ("orvixBellOn", ! wasOn);
    A11y::announce (wasOn ? tr ("Orvix Link notification sound off") : tr ("Orvix Link notification sound on"));
}

std::unique_ptr<OrvixLinkUi::StillHere> OnlineController::makeStillHerePrompt()
{
    if (orvixClient == nullptr)
        return nullptr;
    auto prompt = std::make_unique<OrvixLinkUi::StillHere> (*orvixClient);
    // Closing destroys the prompt from inside its own callback, so the prompt must not use its
    // members after calling onClose. The emptied slot lets orvixStillHere show a new one.
    prompt->onClose = [safe = juce::WeakReference<OnlineController> (this)]
    {
        if (safe != nullptr)
            safe->stillHerePrompt.reset();
    };
    return prompt;
}

void OnlineController::orvixStillHere()
{
    // Runs on each client change, so a prompt already shown is left alone. Once closed, it appears
    // again at the next change unless the deadline is back at 0.
    if (orvixClient == nullptr || stillHerePrompt != nullptr || orvixClient->state().stillHereDeadline == 0)
        return;
    // Placed as a child of the window, over all of it.
    auto* prompt = window.panels.place (PanelNames::stillHerePrompt);
    if (prompt == nullptr)
        return;
    prompt->setBounds (component.getLocalBounds());
    prompt->toFront (true);
    prompt->grabKeyboardFocus();
    A11y::announce (tr ("Still here?") + " " + tr ("You have been in this room for 5 hours. Press Continue to stay."));
    // Needed only when the component sits inside another window; that outer window is then raised
    // so the prompt can be seen.
    if (auto* top = component.getTopLevelComponent(); top != nullptr && top != &component)
        top->toFront (true);
}

void OnlineController::fillAccountHost (AccountUi::Host& host)
{
    // These answers capture the controller directly, so the host must not ask after its end. They
    // read the session and client at the time of the question, so a replaced client needs no
    // refill.
    host.isSignedIn = [this]
    { return orvixSession != nullptr && orvixSession->signedIn(); };
    host.accountName = [this]
    { return orvixClient != nullptr ? orvixClient->state().account.getProperty ("name", {}).toString() : juce::String(); };
    host.accountLine = [this]
    { return orvixClient != nullptr ? orvixClient->state().accountLabel : juce::String(); };
    host.onlineState = [this]
    { return onlineStateCode(); };
    host.roomName = [this]
    { return orvixClient != nullptr ? orvixClient->state().room.getProperty ("name", {}).toString() : juce::String(); };
    host.getHelp = [this]
    { getRemoteHelp(); };
    host.canGiveSupport = [this]
    { return orvixClient != nullptr && orvixlink_help_is_supporter (orvixClient->handle()) != 0; };
    host.openSupport = [this]
    { openRemoteSupport(); };
    host.devicesOnline = [this]
    {
        if (orvixClient == nullptr)
            return 0;
        const auto& devices = orvixClient->state().devices;
        // This device is left out: with this one and one other online and a third offline, the
        // answer is 1.
        return (int) std::count_if (devices.begin(), devices.end(), [] (const OrvixLinkModel::Device& d)
                                    { return ! d.isThis && d.online; });
    };
}

int OnlineController::onlineStateCode() const
{
    // The tests run from the weakest state up: 0 without a sign-in, 1 signed in but without a
    // client or with the service not at 4, 2 with it at 4. A room gives 3 whatever the service
    // state.
    if (orvixSession == nullptr || ! orvixSession->signedIn())
        return 0;
    if (orvixClient == nullptr)
        return 1;
    const auto& state = orvixClient->state();
    if (state.inRoom)
        return 3;
    return state.serviceState == 4 ? 2 : 1;
}

bool OnlineController::ensureRemoteSession()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (orvixClient == nullptr)
        return false;
    // An existing session is kept when the client is replaced, because its actions look up the
    // current client at each call.
    if (remoteSession != nullptr)
        return true;
    // Made before the customer controller, which takes a reference to it.
    if (remoteHelpActions == nullptr)
        remoteHelpActions = std::make_unique<CurrentClientActions> (orvixClient);
    auto session = std::make_unique<RemoteSession>();
    session->customer = std::make_unique<OrvixLinkHelp::Customer> (*remoteHelpActions, component);
    window.accountButton.getProperties().set ("noRemote", true);
    auto& customer = *session->customer;
    // The hooks can use the controller directly because it owns the session that holds them.
    customer.relayoutHook = [this]
    { component.resized(); };
    customer.resetHook = [this]
    { resetRemoteCapture(); };
    customer.tickHook = [this]
    { remoteSessionTick(); };
    remoteSession = std::move (session);
    return true;
}

void OnlineController::remoteSessionTick()
{
    // The customer's timer can still tick when the client has already gone, so both are checked
    // each time.
    if (orvixClient == nullptr || remoteSession == nullptr)
        return;
    remoteSession->tick (*orvixClient, component);
}

void OnlineController::resetRemoteCapture()
{
    if (remoteSession != nullptr)
        remoteSession->reset();
}

void OnlineController::getRemoteHelp()
{
    if (! ensureOrvixClient (false) || ! ensureRemoteSession())
        return;
    auto& customer = *remoteSession->customer;
    customer.userOpened = true;
    // Read once, before the reset, so an ended session (9) is both reset and asked for anew. State
    // 0 only asks, and any other state just brings up the running session's sheet.
    const auto state = customer.actions.helpStatus().state;
    if (state == 9)
        customer.actions.reset();
    if (state == 0 || state == 9)
        customer.actions.requestHelp();
    customer.startTimerHz (OrvixLinkHelp::Customer::timerHz);
    customer.refresh();
}

void OnlineController::remoteHelpMirrorStarted()
{
    // Unlike openRemoteSupport, this path doesn't ask whether the account is a supporter, as it
    // serves the user's own devices.
    if (orvixClient == nullptr || blockedByRemoteHelp())
        return;
    showSupportWindow();
}

void OnlineController::layoutRemoteHelpChip (juce::Rectangle<int>& freeRow)
{
    if (remoteSession == nullptr || ! remoteSession->customer->chip.isVisible())
        return;
    auto& chip = remoteSession->customer->chip;
    const int free = freeRow.getWidth();
    // With 300 free and a chip of 150, the chip keeps 150. With 180 free and a chip of 200 it gets
    // 140, so 40 stay for the rest of the row.
    const int width = free < chipNarrowFree ? chipNarrowWidth : juce::jmin (OrvixLinkHelp::chipWidth (chip), free - chipRoomKept);
    const int y = freeRow.getY() + (freeRow.getHeight() - chipHeight) / 2;
    // Only the fixed narrow width can exceed the row: at 100 free, the 120 chip is centred and
    // overhangs by 10 on each side. The row is then used up, so nothing else is placed in it.
    if (free < width)
    {
        chip.setBounds (freeRow.getCentreX() - width / 2, y, width, chipHeight);
        freeRow.setWidth (0);
        return;
    }
    chip.setBounds (freeRow.removeFromRight (width).withY (y).withHeight (chipHeight));
    // The gap is cut to what is left: 130 free minus the 120 chip leaves 10, and 2 after the gap.
    freeRow.removeFromRight (juce::jmin (chipGap, freeRow.getWidth()));
}

void OnlineController::openRemoteSupport()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! ensureOrvixClient (false) || orvixClient == nullptr || orvixlink_help_is_supporter (orvixClient->handle()) == 0
        || blockedByRemoteHelp())
        return;
    showSupportWindow();
}

void OnlineController::showSupportWindow()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (orvixClient == nullptr)
        return;
    // The registry builds the window through makeSupportWindow, which needs the client checked
    // above.
    window.panels.place (PanelNames::supportWindow);
}

std::unique_ptr<OrvixLinkSupport::Window> OnlineController::makeSupportWindow()
{
    if (orvixClient == nullptr)
        return nullptr;
    OrvixLinkSupport::Actions& actions = *orvixClient;
    return std::make_unique<OrvixLinkSupport::Window> (actions);
}
