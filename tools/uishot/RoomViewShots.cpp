// Shots of the rooms panel in a room: the owner's view with four members
// (levels, volume sliders, a busy link with its lower-quality, slow-path and
// figures lines, hiccups), and a plain member's view in private listening
// with the idle-room countdown. A still snapshot stands in for the client.

#include "online/ui/rooms/OrvixLinkPanel.h"
#include "tools/uishot/StillRoomActions.h"
#include "tools/uishot/UiShotRegistry.h"

#include <map>

namespace
{
using uishot::Placement;

/** A client that holds one snapshot, fixed volumes and fixed peaks per slot. */
class StillClient : public uishot::StillRoomActions
{
public:
    std::map<juce::String, std::pair<float, bool>> volumes; ///< id -> (dB, muted)
    std::map<int, float> peaks; ///< slot (-1: the room send) -> peak

    float memberVolume (const juce::String& m) const override
    {
        const auto it = volumes.find (m);
        return it != volumes.end() ? it->second.first : 0.0f;
    }
    bool memberMuted (const juce::String& m) const override
    {
        const auto it = volumes.find (m);
        return it != volumes.end() && it->second.second;
    }
    void setMemberVolume (const juce::String& m, bool muted, float db) override { volumes[m] = { db, muted }; }
    float takePeerLevel (int slot) override
    {
        const auto it = peaks.find (slot);
        return it != peaks.end() ? it->second : 0.0f;
    }
};

OrvixLinkModel::Member link (const char* id, int slot, int state, double roundTripMs)
{
    OrvixLinkModel::Member m;
    m.name = id;
    m.slot = slot;
    m.linkState = state;
    m.roundTripMs = roundTripMs;
    m.networkMs = roundTripMs * 0.5;
    m.bufferMs = 10.0;
    m.codecMs = 5.0;
    return m;
}

/** The panel owns nothing of its client: this holds both, the client first. */
class RoomShot : public juce::Component
{
public:
    explicit RoomShot (std::unique_ptr<StillClient> c) : client (std::move (c)), panel (*client)
    {
        panel.stopTimer();
        panel.tick(); // tickers: levels, status, mode
        addAndMakeVisible (panel);
    }
    void resized() override
    {
        panel.setBounds (getLocalBounds());
        panel.tick();
    }

private:
    std::unique_ptr<StillClient> client;
    OrvixLinkUi::Panel panel;
};

std::unique_ptr<StillClient> connected (const juce::String& roomJson)
{
    auto c = std::make_unique<StillClient>();
    c->current.signedIn = true;
    c->current.serviceState = 4;
    c->current.inRoom = true;
    c->current.account = juce::JSON::parse (R"({"name":"Ayu Lestari","username":"ayu"})");
    c->current.room = juce::JSON::parse (roomJson);
    c->current.members = { link ("budi", 0, 1, 28.0), link ("citra", 1, 2, 85.0), link ("dewi", 2, 0, 0.0) };
    auto& busy = c->current.members[1];
    busy.relayedOther = true;
    busy.lowerQuality = true;
    busy.spikesMs = 4.2;
    busy.hiccups = 3;
    busy.filledMs = 46.0;
    c->current.members[0].hiccups = 1;
    c->peaks = { { -1, 0.5f }, { 0, 0.7f }, { 1, 0.2f }, { 2, 0.0f } };
    c->volumes["budi"] = { -4.5f, false };
    c->volumes["citra"] = { 3.0f, false };
    c->volumes["dewi"] = { 0.0f, true };
    return c;
}

constexpr const char* ownerRoom = R"({"name":"Friday Night Jam","locked":true,"limit":8,"visibility":"friends",
    "invite":"https://link.orvix.invalid/r/k7Qp2x","quality":"high","scope":"room","speak":"everyone","members":[
    {"id":"ayu","name":"Ayu Lestari","username":"ayu","role":"owner","you":true},
    {"id":"budi","name":"Budi Santoso","username":"budi","role":"moderator"},
    {"id":"citra","name":"Citra Dewi","role":"member"},
    {"id":"dewi","name":"Dewi Kusuma","role":"member","muted":true}]})";

constexpr const char* memberRoom = R"({"name":"Sunday Session","kind":"saved","limit":6,"privateBy":"budi",
    "invite":"https://link.orvix.invalid/r/m3Zt8w","quality":"lossless","scope":"each","members":[
    {"id":"budi","name":"Budi Santoso","role":"owner"},
    {"id":"ayu","name":"Ayu Lestari","username":"ayu","role":"member","you":true},
    {"id":"citra","name":"Citra Dewi","role":"moderator"}]})";

const uishot::Registration inRoomOwner ({ "rooms.in-room-owner", { 340, 1120 }, Placement::fill, []
                                          { return std::make_unique<RoomShot> (connected (ownerRoom)); } });

const uishot::Registration inRoomMember ({ "rooms.in-room-member", { 340, 1000 }, Placement::fill, []
                                           {
                                               auto c = connected (memberRoom);
                                               c->current.privateMode = true;
                                               c->current.roomClosesIn = 40;
                                               c->current.members.pop_back();
                                               return std::make_unique<RoomShot> (std::move (c)); } });
} // namespace
