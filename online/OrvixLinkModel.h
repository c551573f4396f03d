#pragma once

// The online snapshot every online screen draws from, and the actions those
// screens call. The snapshot is assembled on the message thread from the
// networking library's events (OrvixLinkClient); screens read it there
// between event pumps, so it needs no lock. Message thread.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace OrvixLinkModel
{
struct Invitation
{
    juce::String key; ///< always the link: invitations are told apart by it
    juce::String fromName, roomName, link;
    uint32_t expiresAt = 0; ///< millisecond counter; gone once reached
};

/** One member of the current room, copied from the library's peer record. */
struct Member
{
    juce::String name; ///< the member's id in the room
    juce::String displayName;
    int32_t slot = -1; ///< 0-15: the room audio slot (gains, levels)
    int32_t linkState = 0; ///< 0 connecting, 1 connected, 2 degraded, 3 failed, 4 closed
    double roundTripMs = 0, spikesMs = 0;
    int32_t hiccups = 0;
    double filledMs = 0, networkMs = 0, bufferMs = 0, codecMs = 0;
    bool lowerQuality = false, relayed = false, relayedOther = false;
    int64_t lateFramesSkipped = 0;
};

struct Device
{
    juce::String id, name;
    bool isThis = false, online = false, canControl = false, controlsMe = false;
    int32_t sameNetwork = 0;
};

struct State
{
    bool signedIn = false, signingIn = false, privateMode = false, inRoom = false;
    int32_t serviceState = 0;
    juce::String accountLabel;
    juce::var account, friends, rooms, room;
    std::vector<Invitation> invitations;
    std::vector<Device> devices;
    std::vector<Member> members;
    juce::String notice;
    uint32_t stillHereDeadline = 0; ///< millisecond counter; 0: no question open
    int32_t roomClosesIn = 0; ///< seconds; 0: no warning
};

/** What the rooms panel, the banner and the still-here prompt may do online. Each call reaches
    one library function; the answers come back later as events. Message thread. */
class Actions
{
public:
    virtual ~Actions() = default;
    virtual const State& state() const = 0;
    virtual void poll() = 0;
    virtual void signIn() = 0;
    virtual void signOut() = 0;
    virtual void listRooms (const juce::String& query) = 0;
    virtual void createRoom (const juce::String& json) = 0;
    virtual void join (const juce::String& roomId, const juce::String& password) = 0;
    virtual void joinInvite (const juce::String& link) = 0;
    /** Forgets every pending invitation with this key (declined, or taken up by a join);
        nothing is sent, the inviter is not told. */
    virtual void dropInvitation (const juce::String& key) { juce::ignoreUnused (key); }
    virtual void leave() = 0;
    virtual void endRoom() = 0;
    virtual void setPrivate (bool on) = 0;
    virtual void setQuality (const juce::String& quality, const juce::String& scope) = 0;
    virtual void sendMessage (const juce::String& json) = 0;
    virtual void invite (const juce::String& friendId) = 0;
    virtual void stillHere() = 0;
    virtual void mirrorStart (const juce::String& deviceId) = 0;
    virtual void mirrorRevoke (const juce::String& deviceId) = 0;
    virtual float memberVolume (const juce::String& member) const = 0;
    virtual bool memberMuted (const juce::String& member) const = 0;
    virtual void setMemberVolume (const juce::String& member, bool muted, float volumeDb) = 0;
    /** The peak since the last call of slot 0-15; a negative slot: the room send. */
    virtual float takePeerLevel (int slot) = 0;
};
} // namespace OrvixLinkModel
