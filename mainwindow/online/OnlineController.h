#pragma once

// OnlineController: the main window's online side. It keeps the sign-in
// session and the online client (made with the library's configuration, the
// room audio bridge pointed at it), turns the room's members into channel
// inputs, shows the invitation banner, the bell flag and the still-here
// prompt, docks the rooms panel in the right column and marks its tab while
// something waits, answers the account button's questions, and runs remote
// help: the customer's session with its connection chip, and the supporter's
// window.
//
// The window owns it and hands it what it reaches: itself (the parent of the
// banner, the prompt and the chip, and the boxes' owner), the settings file,
// the registry that holds the banner, the prompt, the rooms panel and the
// supporter window (built by the controller's factories for their entries),
// the account button, the right column, and a few calls back (the channels'
// input lists, the right column's fold and the content's layout, storing a
// setting). The window's teardown gives up the panels, the
// remote session, the client and the session in its own order, through the
// members and releaseSession. Message thread; callbacks hold weak references.

#include "mainwindow/PanelRegistry.h"
#include "online/OrvixLinkClient.h"
#include "online/ui/help/OrvixLinkSupportWindow.h"
#include "online/ui/help/RemoteSession.h"
#include "online/ui/rooms/AccountUi.h"
#include "online/ui/rooms/OrvixLinkBanner.h"
#include "online/ui/rooms/OrvixLinkPanel.h"
#include "online/ui/rooms/OrvixLinkStillHere.h"
#include "ui/meters/SideDocks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class OnlineController
{
public:
    /** What the controller reaches in the window that owns it; the references outlive it. */
    struct Window
    {
        juce::Component& component;
        const std::unique_ptr<juce::PropertiesFile>& settingsFile;
        /** Holds the banner, the still-here prompt and the supporter's window. */
        PanelRegistry& panels;
        AccountUi::Button& accountButton;
        /** The room's members or the in-room flag changed: the channels' input lists are rebuilt. */
        std::function<void()> roomMembersChanged;
        /** The right column the rooms panel is docked in. */
        SideDocks::RightBar& rightBar;
        /** Opens the right column again when it is folded (quietly, its setting stored). */
        std::function<void()> unfoldRightBar;
        /** Lays the content area and the strips out again, while the window has one. */
        std::function<void()> layOutContent;
        /** Stores a setting and saves the settings at once. */
        std::function<void (const juce::String& key, const juce::var& value)> storeSetting;
    };

    explicit OnlineController (Window window);
    ~OnlineController();

    //==============================================================================================
    // The online client and its sign-in session.

    /** The sign-in session: made by the first that needs it, filled from the secret store. */
    std::shared_ptr<OrvixLinkAuth::Session> orvixSession;
    /** The online client; it exists only with a working library handle and goes once the room
        bridge is cut. */
    std::unique_ptr<OrvixLinkClient> orvixClient;
    /** The room's members as the change callback last saw them ("slot:name;" each). */
    juce::String roomPeersSignature;
    /** Makes the sign-in session when there is none and fills it from the secret store. */
    OrvixLinkAuth::Session& ensureOrvixSession();
    /** Creates the online client and the library handle behind it; true when a client exists
        afterwards. A failure tells the user unless quiet. */
    bool ensureOrvixClient (bool quiet);
    /** The client's change callback: private listening to the engine, room members as inputs. */
    void orvixChanged();
    /** The online start-up step, 2 s after the window was built: the sign-in session, then
        the rooms dock when it was open, else a quiet client when a sign-in is kept. */
    void startOnline();
    /** The teardown's last online step: a running sign-in is asked to stop, then the session
        goes. */
    void releaseSession();

    //==============================================================================================
    // Invitation banner, bell and still-here prompt.

    /** The bell flag as the settings keep it ("orvixBellOn", true without settings). */
    bool orvixBellSetting() const;
    /** The Setup menu's notification sound: flips the bell, stores and announces it. */
    void toggleOrvixBell();
    /** Gives a visible banner its row at the top of area (under the top strip), as wide as the
        window, and returns the height it took: min (26, the area's height), or 0 without a
        visible banner. */
    int layoutOrvixBanner (juce::Rectangle<int>& area);
    /** The banner's height in an area of that height, without placing it. */
    int orvixBannerHeight (int heightLeft) const;
    /** The factories of the banner's and the prompt's registry entries: each is made for the
        client there is now (none without one), not yet placed. */
    std::unique_ptr<OrvixLinkBanner> makeInvitationBanner();
    std::unique_ptr<OrvixLinkUi::StillHere> makeStillHerePrompt();

    //==============================================================================================
    // The rooms dock.

    /** Docks the rooms panel (show, making the online client first) or takes it out and
        destroys it. Unless quiet, showing brings its tab to the front and unfolds the right
        column, and both ways are announced. */
    void setOrvixDock (bool show, bool quiet);
    /** Builds the rooms panel on the client, its attention callback set. */
    std::unique_ptr<OrvixLinkUi::Panel> makeRoomsPanel (OrvixLinkModel::Actions& actions);
    /** The panel's attention callback: marks the dock's rooms tab while something waits. */
    void orvixAttention (bool waiting);
    bool orvixDockShown = false;
    /** How often the rooms tab's marker changed and the dock was repainted for it (tests). */
    int dockMarkRepaints = 0;

    //==============================================================================================
    // The account button's answers.

    /** Fills the online answers of the account button's host: the sign-in, the account and
        room names, the online state, Get Help, Remote support and the other devices. */
    void fillAccountHost (AccountUi::Host& host);

    //==============================================================================================
    // Remote help, the customer's side.

    /** The help actions of whichever client exists now (none: idle, nothing asked), so the
        help controller never holds on to a client that was replaced; declared before the
        session that uses them. */
    std::unique_ptr<OrvixLinkHelp::Actions> remoteHelpActions;
    /** The capture history and the customer's help controller; made with the first client. */
    std::unique_ptr<RemoteSession> remoteSession;
    /** Makes the remote session and its controller for the client; true when a client exists. */
    bool ensureRemoteSession();
    /** The account panel's Get Help: a new help code, or the running session's sheet. */
    void getRemoteHelp();
    /** The client's mirror callback: one of the account's own devices is to be controlled. */
    void remoteHelpMirrorStarted();
    /** Places the connection chip at the right end of the free toolbar row while it shows. */
    void layoutRemoteHelpChip (juce::Rectangle<int>& freeRow);

    //==============================================================================================
    // Remote help, the supporter's window.

    /** The account panel's Remote support: the supporter window, when this account may help. */
    void openRemoteSupport();
    /** Makes the supporter window once, shows it and brings it to the front with the focus. */
    void showSupportWindow();
    /** The factory of the supporter window's registry entry, for the client there is now. */
    std::unique_ptr<OrvixLinkSupport::Window> makeSupportWindow();

private:
    juce::PropertiesFile* settings() const { return window.settingsFile.get(); }
    /** The steps for a newly made client: the bell flag from "orvixBellOn", a new banner. */
    void attachOrvixBanner();
    /** Shows the still-here prompt when the snapshot asks and none is shown. */
    void orvixStillHere();
    /** The 0-3 online state code of the account button. */
    int onlineStateCode() const;
    /** The controller's tick hook while a session is live: input, window requests, picture. */
    void remoteSessionTick();
    /** The controller's reset hook: a session stopped, the capture starts again whole. */
    void resetRemoteCapture();

    /** The in-room flag the change callback last saw, with roomPeersSignature. */
    bool roomPeersInRoom = false;
    Window window;
    juce::Component& component;
    PanelRegistry& panels;
    SideDocks::RightBar& rightBar;
    PanelRegistry::Slot<OrvixLinkBanner> orvixBanner;
    PanelRegistry::Slot<OrvixLinkUi::StillHere> stillHerePrompt;
    PanelRegistry::Slot<OrvixLinkSupport::Window> supportWindow;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OnlineController)
};
