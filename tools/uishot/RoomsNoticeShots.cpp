// Shots of the rooms panel's invitations and friends, the invitation banner
// and the still-here prompt: an invitation with a friend request while in a
// room, friends in the room, live, online and away with the offline ones
// folded and two blocked, the banner with two invitations, and the prompt
// in its last half minute.

#include "online/ui/rooms/OrvixLinkBanner.h"
#include "online/ui/rooms/OrvixLinkBell.h"
#include "online/ui/rooms/OrvixLinkPanel.h"
#include "online/ui/rooms/OrvixLinkStillHere.h"
#include "tools/uishot/StillRoomActions.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace
{
using uishot::Placement;

constexpr uint32_t shotNow = 1000000;

/** Actions that change nothing: the State stays as the shot set it up. */
class StillActions : public uishot::StillRoomActions, public uishot::IdleHelpActions
{
};

OrvixLinkModel::Invitation invitation (const juce::String& from, const juce::String& room, uint32_t expiresAt)
{
    OrvixLinkModel::Invitation i;
    i.key = i.link = "https://orvix.link/i/" + from.toLowerCase();
    i.fromName = from;
    i.roomName = room;
    i.expiresAt = expiresAt;
    return i;
}

void signedInInRoom (OrvixLinkModel::State& s)
{
    s.signedIn = true;
    s.serviceState = 4;
    s.inRoom = true;
    s.account = juce::JSON::parse (R"({"name":"Mixing Desk","username":"desk","friendLink":"https://orvix.link/f/desk"})");
    s.room = juce::JSON::parse (R"({"name":"Friday Band Practice","members":[
        {"name":"Mixing Desk","you":true,"role":"owner"},{"name":"Sari Wulandari","role":"member"}]})");
}

/** The panel over still actions, scrolled so the card titled `title` stands at the top. */
class PanelShot : public juce::Component
{
public:
    PanelShot (std::function<void (OrvixLinkModel::State&)> fill, juce::String titleToShow)
        : title (std::move (titleToShow))
    {
        fill (actions.current);
        panel = std::make_unique<OrvixLinkUi::Panel> (actions);
        addAndMakeVisible (*panel);
    }

    void resized() override
    {
        panel->setBounds (getLocalBounds());
        for (auto* c : panel->built)
            if (auto* card = dynamic_cast<OrvixLinkUi::Card*> (c); card != nullptr && card->title == title)
                panel->viewport.setViewPosition (0, card->getY());
        for (auto& ticker : panel->tickers)
            ticker();
    }

private:
    StillActions actions;
    std::unique_ptr<OrvixLinkUi::Panel> panel;
    juce::String title;
};

std::unique_ptr<juce::Component> invitationsShot()
{
    return std::make_unique<PanelShot> (
        [] (OrvixLinkModel::State& s)
        {
            signedInInRoom (s);
            // The panel's countdown reads the real clock.
            s.invitations = { invitation ("Bayu Pratama", "Sunday Worship Team", juce::Time::getMillisecondCounter() + 24500) };
            s.friends = juce::JSON::parse (R"({"friends":[],"incoming":[{"id":"r1","name":"Rina Kusuma","username":"rina.k"}]})");
        },
        tr ("INVITATIONS"));
}

std::unique_ptr<juce::Component> friendsShot()
{
    return std::make_unique<PanelShot> (
        [] (OrvixLinkModel::State& s)
        {
            signedInInRoom (s);
            s.friends = juce::JSON::parse (R"({"friends":[
                {"id":"f1","name":"Sari Wulandari","username":"sari","state":"in_room","room":"Friday Band Practice"},
                {"id":"f2","name":"Dimas Saputra","username":"dimas","state":"live"},
                {"id":"f3","name":"Putri Anggraini","state":"online"},
                {"id":"f4","name":"Agus Setiawan","username":"agus.s","state":"away"},
                {"id":"f5","name":"Wawan","state":"offline"},
                {"id":"f6","name":"Lestari","state":"offline"}],
              "blocked":[{"id":"b1","name":"Spam Account"},{"id":"b2","name":"Joko"}]})");
        },
        tr ("ONLINE"));
}

/** The banner over still actions, shown as its first tick finds two invitations. */
class BannerShot : public juce::Component
{
public:
    BannerShot()
    {
        actions.current.invitations = { invitation ("Bayu Pratama", "Sunday Worship Team", shotNow + 24500), invitation ("Rina Kusuma", "", shotNow + 30000) };
        banner.clock = []
        { return shotNow; };
        addChildComponent (banner); // hidden, as the main window adds it, until its tick
    }
    void resized() override
    {
        banner.setBounds (getLocalBounds());
        if (! banner.isVisible())
        {
            // A picture makes no sound.
            const bool bell = orvixBellEnabled.exchange (false);
            banner.tick();
            orvixBellEnabled.store (bell);
        }
    }

private:
    StillActions actions;
    OrvixLinkBanner banner { static_cast<OrvixLinkModel::Actions&> (actions), static_cast<OrvixLinkHelp::Actions&> (actions) };
};

/** The prompt over a window picture, 24 seconds left. */
class StillHereShot : public juce::Component
{
public:
    StillHereShot()
    {
        actions.current.inRoom = true;
        actions.current.stillHereDeadline = shotNow + 24000;
        prompt.clock = []
        { return shotNow; };
        addAndMakeVisible (prompt);
    }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (bodyBg));
        g.setColour (juce::Colour (topbarBg));
        g.fillRect (0, 0, getWidth(), 32);
    }
    void resized() override { prompt.setBounds (getLocalBounds()); }

private:
    StillActions actions;
    OrvixLinkUi::StillHere prompt { actions };
};

const uishot::Registration invitations ({ "rooms.invitations", { 320, 420 }, Placement::fill, invitationsShot });
const uishot::Registration friends ({ "rooms.friends", { 320, 520 }, Placement::fill, friendsShot });
const uishot::Registration banner ({ "rooms.banner", { 900, 26 }, Placement::fill, []
                                     { return std::make_unique<BannerShot>(); } });
const uishot::Registration stillHere ({ "rooms.still-here", { 900, 600 }, Placement::fill, []
                                        { return std::make_unique<StillHereShot>(); } });
} // namespace
