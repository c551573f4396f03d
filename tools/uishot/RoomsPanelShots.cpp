// Shots of the rooms panel outside a room: signed out, connecting, the
// service out of reach, the lobby (devices, the IN ROOM card with a pasted
// link, seven tagged public rooms, the footer), the new-room form with an
// error line, and a public room asking for its password.

#include "online/ui/rooms/OrvixLinkPanel.h"
#include "tools/uishot/StillRoomActions.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/text/Translation.h"

namespace
{
using uishot::Placement;

using StillActions = uishot::StillRoomActions;

/** The panel over its own still actions, the State filled by the shot before the first page. */
class PanelShot : public juce::Component
{
public:
    // The state is filled before the panel is built on it. The optional adjust step needs a
    // finished panel, since it sets the panel's own fields; those are set directly, so rebuild()
    // has to make the page again for them to show.
    explicit PanelShot (std::function<void (OrvixLinkModel::State&)> fill, std::function<void (OrvixLinkUi::Panel&)> adjust = {})
    {
        fill (actions.current);
        panel = std::make_unique<OrvixLinkUi::Panel> (actions);
        // An empty std::function tests false, so shots without an adjust step keep the page as
        // first built.
        if (adjust)
        {
            adjust (*panel);
            panel->rebuild();
        }
        addAndMakeVisible (*panel);
    }

    void resized() override { panel->setBounds (getLocalBounds()); }

private:
    // Declared before the panel, which works on these actions, so the panel is destroyed first.
    StillActions actions;
    std::unique_ptr<OrvixLinkUi::Panel> panel;
};

// The service state is the one thing that differs between the connecting shot (2) and the
// unreachable one (3); the lobby uses 4.
void signedIn (OrvixLinkModel::State& s, int serviceState)
{
    s.signedIn = true;
    s.serviceState = serviceState;
    s.account = juce::JSON::parse (R"({"name": "Mixing Desk", "username": "mixingdesk"})");
}

void lobby (OrvixLinkModel::State& s)
{
    signedIn (s, 4);
    // The first device gives four fields and leaves the rest at their defaults, while the other
    // two spell out all seven.
    s.devices.push_back ({ "this", "Front of house", true, true });
    s.devices.push_back ({ "studio-imac", "Studio iMac", false, true, true, false, 1 });
    s.devices.push_back ({ "tour-laptop", "Tour laptop", false, true, false, false, 0 });
    // The rooms differ on purpose: r-2 is full at 4 of 4, r-3 has a password, r-5 has limit 0, and
    // r-4 and r-5 name no quality. juce::JSON::parse returns an empty value on a syntax error, so
    // a typo here shows up as missing rooms, not as a failure.
    s.rooms = juce::JSON::parse (R"({"public": [
        {"id": "r-1", "name": "Sunday jam", "owner": "Ana", "people": 3, "limit": 6, "tags": ["Jam", "Rock"], "quality": "high"},
        {"id": "r-2", "name": "Late night jazz", "owner": "Budi", "people": 4, "limit": 4, "tags": ["Jazz"], "quality": "lossless"},
        {"id": "r-3", "name": "Podcast rehearsal", "owner": "Citra", "people": 1, "limit": 2, "password": true, "tags": ["Podcast"], "quality": "standard"},
        {"id": "r-4", "name": "Beat makers", "owner": "Dewi", "people": 5, "limit": 8, "tags": ["Electronic", "Hip hop"]},
        {"id": "r-5", "name": "Open stage", "owner": "Eko", "people": 2, "limit": 0, "tags": ["Other"]},
        {"id": "r-6", "name": "Choir warm-up", "owner": "Fajar", "people": 7, "limit": 12, "tags": ["Other"], "quality": "high"},
        {"id": "r-7", "name": "Garage rock", "owner": "Gita", "people": 2, "limit": 4, "tags": ["Rock"], "quality": "high"}
    ]})");
}

std::unique_ptr<juce::Component> signedOutShot()
{
    // Nothing is filled in, so the panel shows a default State.
    return std::make_unique<PanelShot> ([] (OrvixLinkModel::State&) {});
}

std::unique_ptr<juce::Component> connectingShot()
{
    return std::make_unique<PanelShot> ([] (OrvixLinkModel::State& s)
                                        { signedIn (s, 2); });
}

std::unique_ptr<juce::Component> unreachableShot()
{
    return std::make_unique<PanelShot> ([] (OrvixLinkModel::State& s)
                                        { signedIn (s, 3); });
}

std::unique_ptr<juce::Component> lobbyShot()
{
    // The link is typed into the panel's own editor, so it has to come through the rebuild() that
    // the constructor does afterwards.
    return std::make_unique<PanelShot> (lobby, [] (OrvixLinkUi::Panel& p)
                                        { p.inviteLinkEditor.setText ("https://link.orvix.invalid/i/7QX2"); });
}

std::unique_ptr<juce::Component> newRoomShot()
{
    return std::make_unique<PanelShot> (lobby, [] (OrvixLinkUi::Panel& p)
                                        {
        // The form is put straight into its failed state: the error text is set by hand, with no
        // attempt to create a room.
        p.formOpen = true;
        p.newRoomPublic = true;
        p.newRoomTags = { "Jam", "Rock" };
        p.newRoomError = tr ("Give the room a name."); });
}

std::unique_ptr<juce::Component> roomPasswordShot()
{
    // The id must match a room in lobby(); r-3 is the one there marked with a password.
    return std::make_unique<PanelShot> (lobby, [] (OrvixLinkUi::Panel& p)
                                        { p.pendingPasswordRoom = "r-3"; });
}

const uishot::Registration signedOut ({ "rooms.signed-out", { 320, 400 }, Placement::fill, signedOutShot });
const uishot::Registration connecting ({ "rooms.connecting", { 320, 400 }, Placement::fill, connectingShot });
const uishot::Registration unreachable ({ "rooms.unreachable", { 320, 400 }, Placement::fill, unreachableShot });
// resized() gives the panel the whole picture, so this height decides how much of the lobby page
// is seen at once. The three shots built on lobby() share it.
const uishot::Registration lobbyPage ({ "rooms.lobby", { 320, 1100 }, Placement::fill, lobbyShot });
const uishot::Registration newRoom ({ "rooms.new-room", { 320, 1100 }, Placement::fill, newRoomShot });
const uishot::Registration roomPassword ({ "rooms.room-password", { 320, 1100 }, Placement::fill, roomPasswordShot });
} // namespace
