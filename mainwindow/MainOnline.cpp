// The online client in the main window: its sign-in session, its creation
// with the library's configuration, the room audio bridge and the change
// callback that turns the room's members into channel inputs. Message thread.

#include "common/base/DataFolders.h"
#include "engine/core/RoomBridge.h"
#include "mainwindow/MainComponent.h"
#include "online/OrvixLinkLog.h"
#include "online/ui/rooms/OrvixLinkBell.h"
#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "update/Ota.h"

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
    const auto folder = makeDataFolders().libraryFolder;
    // Does nothing when the folder is already there. The mode is set on each call all the same, so
    // a folder that had wider rights is narrowed to its owner.
    folder.createDirectory();
    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
    return folder;
}

juce::String hostName()
{
    // The buffer starts zeroed and its last byte is never offered to gethostname, so a name cut to
    // fit still ends in a zero. A failed call gives an empty string.
    char name[256] {};
    return gethostname (name, sizeof (name) - 1) == 0 ? juce::String::fromUTF8 (name) : juce::String();
}
} // namespace

// Makes the session on first use and loads it once. The pointer is shared because the client holds
// the session too; the returned reference is good only until orvixSession is reset, as a failed
// client start does.
OrvixLinkAuth::Session& MainComponent::ensureOrvixSession()
{
    if (orvixSession == nullptr)
    {
        const auto* s = settings();
        orvixSession = std::make_shared<OrvixLinkAuth::Session> (platform::SecretStore::inKeyringOrFolder (keyringSchema, keyringAccount, appFolder(), secretFileName),
                                                                 s != nullptr ? s->getValue ("orvixSignInAddress") : juce::String(),
                                                                 s != nullptr ? s->getValue ("orvixServiceAddress") : juce::String());
        orvixSession->load();
    }
    return *orvixSession;
}

// Returns true once a client exists, at once if there already is one. With quiet set, a failed
// start is only logged and shows no message box.
bool MainComponent::ensureOrvixClient (bool quiet)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& session = ensureOrvixSession();
    if (orvixClient != nullptr)
        return true;

    // Kept in a local until the library has accepted it, so orvixClient is either null or a client
    // with a valid handle.
    auto client = std::make_unique<OrvixLinkClient> (orvixSession);
    const auto folder = appFolder();
    client->keyPath = folder.getChildFile (deviceKeyName).getFullPathName();
    client->clientVersion = OrvixLinkClient::clientVersionFor (Ota::runningVersion);
    client->deviceName = OrvixLinkClient::deviceNameFor (hostName());
    client->logFile = folder.getChildFile (OrvixLinkLog::fileName);
    client->mutableState().signedIn = session.signedIn();
    client->mutableState().serviceState = 1;

    // The library's TLS trust: a certificate bundle at the usual place when none is named.
    if (const char* named = std::getenv ("SSL_CERT_FILE"); (named == nullptr || *named == 0) && juce::File ("/etc/ssl/cert.pem").existsAsFile())
        ::setenv ("SSL_CERT_FILE", "/etc/ssl/cert.pem", 0);

    // Comes before the first log call, so the lines of this start are written after the rotation.
    OrvixLinkLog::rotate (folder);
    client->log ("==== Zantu Mix " + juce::String (Ota::runningVersion) + " " + juce::SystemStats::getOperatingSystemName()
                 + " | liborvixlink " + juce::String (orvixlink_version()) + " | " + client->clientVersion + " | config rate 48000");

    orvixlink_config config {};
    client->fillConfig (config, session.serviceAddress);
    client->adopt (orvixlink_create (&config));
    client->log (client->handle() != nullptr ? "orvixlink_create ok" : "orvixlink_create FAILED");
    if (client->handle() == nullptr)
    {
        // The session goes as well, so the next attempt makes a new one and loads it again. The
        // local session reference must not be used from here on.
        client.reset();
        orvixSession.reset();
        if (! quiet)
            juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                              .withIconType (juce::MessageBoxIconType::WarningIcon)
                                              .withTitle (tr ("Orvix Link"))
                                              .withMessage (tr ("Orvix Link could not start."))
                                              .withButton ("OK")
                                              .withAssociatedComponent (this),
                                          nullptr);
        return false;
    }
    orvixClient = std::move (client);

    auto& bridge = RoomBridge::get();
    // Both functions are taken out before the context changes and put in after it, so neither
    // stands in the bridge beside a context that is not its client. The context is a plain pointer
    // and does not keep the client alive.
    bridge.push.exchange (nullptr);
    bridge.pull.exchange (nullptr);
    bridge.context.exchange (orvixClient.get());
    bridge.push.exchange (&OrvixLinkClient::pushRoomAudio);
    bridge.pull.exchange (&OrvixLinkClient::pullRoomAudio);

    orvixClient->onChange = [safe = juce::Component::SafePointer<MainComponent> (this)]
    {
        if (safe != nullptr)
            safe->orvixChanged();
    };
    // Needs orvixClient in place, since the banner is built on a reference to it.
    attachOrvixBanner();
    orvixClient->onMirrorStarted = [safe = juce::Component::SafePointer<MainComponent> (this)]
    {
        if (safe != nullptr)
            safe->remoteHelpMirrorStarted();
    };
    if (ensureRemoteSession())
    {
        remoteSession->customer->keepPolling = true;
        remoteSession->customer->startTimerHz (OrvixLinkHelp::Customer::timerHz);
    }
    // Left to the end, when the bridge and the callbacks are set, so that what it brings about
    // finds its receivers.
    orvixlink_wake (orvixClient->handle());
    return true;
}

// Runs on every change of the client but refreshes the strips only when the members changed.
// Private mode and the still-here prompt are dealt with before that test, as they can change while
// the members stay the same.
void MainComponent::orvixChanged()
{
    if (orvixClient == nullptr)
        return;
    const auto& state = orvixClient->state();
    RoomBridge::get().privateMode.store (state.inRoom && state.privateMode);
    orvixStillHere();

    // Slots and names are joined into one text, such as "1:Bass;2:Drums;", so a member who joins,
    // leaves, moves or is renamed changes it. An empty room and no room give the same text, which
    // is why inRoom is compared as well.
    juce::String signature;
    for (const auto& [slot, name] : orvixClient->roomPeers())
        signature << slot << ":" << name << ";";
    if (state.inRoom == roomPeersInRoom && signature == roomPeersSignature)
        return;
    // Stored before the strips are refreshed, so a further change with the same members returns
    // early.
    roomPeersInRoom = state.inRoom;
    roomPeersSignature = signature;
    for (auto* strip : strips)
        strip->refreshRoutingChoices (-1, -1, ChannelStrip::bulkApplyDepth > 0);
}

// A dock that was open last time is opened again, and the client is not asked for here. Otherwise
// a client is made only for a signed-in user, and quietly, so a failure puts no box in front of
// the user at start-up.
void MainComponent::startOnline()
{
    const auto& session = ensureOrvixSession();
    if (settings() != nullptr && settings()->getBoolValue ("orvixDockShown", false))
    {
        if (! orvixDockShown)
            setOrvixDock (true, true);
        return;
    }
    if (session.signedIn())
        ensureOrvixClient (true);
}

//==================================================================================================
bool MainComponent::orvixBellSetting() const
{
    // On when there are no settings or the user has not chosen yet.
    return settings() == nullptr || settings()->getBoolValue ("orvixBellOn", true);
}

// Called for each new client, because a banner refers to the client it was made with. The earlier
// one is taken out of the window before it is replaced.
void MainComponent::attachOrvixBanner()
{
    orvixBellEnabled.store (orvixBellSetting());
    if (panels[PanelNames::invitationBanner] != nullptr)
        removeChildComponent (panels[PanelNames::invitationBanner].get());
    panels[PanelNames::invitationBanner] = std::make_unique<OrvixLinkBanner> (*orvixClient);
    panels[PanelNames::invitationBanner]->onVisibilityChanged = [safe = juce::Component::SafePointer<MainComponent> (this)]
    {
        // The banner takes height only while it is visible, so the window is laid out again
        // whenever that changes.
        if (safe != nullptr)
            safe->resized();
    };
    addChildComponent (*panels[PanelNames::invitationBanner]);
}

// Gives 0 without a visible banner and never more than the height left: with 20 pixels left, a
// taller banner gets 20.
int MainComponent::orvixBannerHeight (int heightLeft) const
{
    return panels[PanelNames::invitationBanner] != nullptr && panels[PanelNames::invitationBanner]->isVisible() ? juce::jlimit (0, OrvixLinkBanner::height, heightLeft) : 0;
}

// Cuts the banner's strip off the top of the area, so the caller lays out the rest in what
// remains. The banner itself spans the full window width, whatever the area's sides are.
int MainComponent::layoutOrvixBanner (juce::Rectangle<int>& area)
{
    const int h = orvixBannerHeight (area.getHeight());
    if (h > 0)
        panels[PanelNames::invitationBanner]->setBounds (0, area.getY(), getWidth(), h);
    area.removeFromTop (h);
    return h;
}

void MainComponent::toggleOrvixBell()
{
    const bool wasOn = orvixBellEnabled.load();
    orvixBellEnabled.store (! wasOn);
    writeSetting ("orvixBellOn", ! wasOn, true);
    A11y::announce (wasOn ? tr ("Orvix Link notification sound off") : tr ("Orvix Link notification sound on"));
}

// Called on every client change, so it must do nothing while a prompt is already open or no
// deadline is set.
void MainComponent::orvixStillHere()
{
    if (orvixClient == nullptr || panels[PanelNames::stillHerePrompt] != nullptr || orvixClient->state().stillHereDeadline == 0)
        return;
    auto prompt = std::make_unique<OrvixLinkUi::StillHere> (*orvixClient);
    prompt->onClose = [safe = juce::Component::SafePointer<MainComponent> (this)]
    {
        if (safe != nullptr)
            safe->panels[PanelNames::stillHerePrompt].reset();
    };
    // Added and made visible before it asks for the keyboard focus, which a component that is not
    // showing cannot take.
    addAndMakeVisible (*prompt);
    prompt->setBounds (getLocalBounds());
    prompt->toFront (true);
    prompt->grabKeyboardFocus();
    A11y::announce (tr ("Still here?") + " " + tr ("You have been in this room for 5 hours. Press Continue to stay."));
    panels[PanelNames::stillHerePrompt] = std::move (prompt);
    if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
        top->toFront (true);
}

// 0 is signed out, 1 signed in, 2 signed in with service state 4, and 3 in a room. The room is
// tested first, so it gives 3 whatever the service state is.
int MainComponent::onlineStateCode() const
{
    if (orvixSession == nullptr || ! orvixSession->signedIn())
        return 0;
    if (orvixClient == nullptr)
        return 1;
    const auto& state = orvixClient->state();
    if (state.inRoom)
        return 3;
    return state.serviceState == 4 ? 2 : 1;
}

// An offered update takes the place of the version line. "Up to date" is added only when a found
// version is on record and is no newer than the running one; with none on record the line makes no
// such claim.
juce::String MainComponent::updateLine() const
{
    if (offeredUpdateVersion.isNotEmpty())
        return tr ("Update ") + offeredUpdateVersion + tr (" available");
    const juce::String running (Ota::runningVersion);
    auto text = tr ("Version ") + running;
    const auto found = settings() != nullptr ? settings()->getValue ("updateFound") : juce::String();
    if (found.isNotEmpty() && Ota::compareVersions (found, running) <= 0)
        text << tr (" - up to date");
    return text;
}
