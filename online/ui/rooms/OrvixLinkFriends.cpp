// The friends card of the rooms panel: friends by presence with invite
// buttons, the friend and blocked menus, the friend request row, the friend
// link and the offline fold. Message thread.

#include "online/ui/rooms/OrvixLinkFriends.h"

#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>

namespace OrvixLinkUi
{
namespace
{
juce::String textOf (const juce::var& object, const char* key)
{
    const auto value = object.getProperty (key, {});
    return value.isVoid() ? juce::String() : value.toString();
}

juce::String handleOf (const juce::var& person)
{
    const auto username = textOf (person, "username").trim();
    return username.isEmpty() ? juce::String() : "@" + username;
}
} // namespace

std::vector<FriendEntry> friendEntries (const juce::var& friendsMessage)
{
    std::vector<FriendEntry> entries;
    if (const auto* list = friendsMessage.getProperty ("friends", {}).getArray())
        for (const auto& f : *list)
        {
            FriendEntry e { textOf (f, "id"), textOf (f, "name"), textOf (f, "state"), textOf (f, "room"), handleOf (f) };
            if (! f.hasProperty ("state"))
                e.state = "offline";
            entries.push_back (std::move (e));
        }
    return entries;
}

int presenceRank (const juce::String& state)
{
    static const char* const order[] = { "in_room", "live", "online", "away" };
    for (int i = 0; i < 4; ++i)
        if (state == order[i])
            return i;
    return 4;
}

void sortFriends (std::vector<FriendEntry>& entries)
{
    std::stable_sort (entries.begin(), entries.end(), [] (const FriendEntry& a, const FriendEntry& b)
                      {
                          const int ra = presenceRank (a.state), rb = presenceRank (b.state);
                          if (ra != rb)
                              return ra < rb;
                          return a.name.compareNatural (b.name, false) < 0; });
}

juce::String presenceText (const FriendEntry& entry, bool inYourRoom)
{
    if (inYourRoom)
        return tr ("In your room");
    if (entry.state == "in_room")
        return tr ("In Orvix Link") + (entry.room.isNotEmpty() ? " - " + entry.room : juce::String());
    if (entry.state == "live")
        return tr ("Live");
    if (entry.state == "online")
        return tr ("Online");
    if (entry.state == "away")
        return tr ("Away");
    return tr ("Offline");
}

juce::Colour presenceColour (const juce::String& state)
{
    switch (presenceRank (state))
    {
        case 0:
            return juce::Colour (accentBlue);
        case 1:
            return juce::Colour (muteRed);
        case 2:
            return juce::Colour (meterGreen);
        case 3:
            return juce::Colour (soloYellow);
        default:
            return juce::Colour (textDim);
    }
}

InviteRule inviteRule (bool inRoom, const juce::String& role)
{
    if (! inRoom)
        return { false, tr ("Join or make a room first.") };
    if (role == "owner" || role == "moderator")
        return { true, tr ("Invite this friend into your room.") };
    return { false, tr ("Only the owner or a moderator can invite.") };
}
} // namespace OrvixLinkUi
