#pragma once

// The friends card's model: the friend entries read from the "friends"
// message, their presence order, texts and dots, and the invite rule of the
// user's room role. The card itself is OrvixLinkUi::Panel::buildFriends.
// Message thread.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace OrvixLinkUi
{
struct FriendEntry
{
    juce::String id, name, state, room, handle;
};

/** The entries of the "friends" array of a friends message, in service order (none when the
    array is missing); a missing "state" reads "offline". */
std::vector<FriendEntry> friendEntries (const juce::var& friendsMessage);

/** in_room 0, live 1, online 2, away 3, anything else 4. */
int presenceRank (const juce::String& state);

/** Stable: by presence rank, then by name in natural order ignoring case. */
void sortFriends (std::vector<FriendEntry>& entries);

/** The row's status line; inYourRoom wins over the state. */
juce::String presenceText (const FriendEntry& entry, bool inYourRoom);

/** The status dot, by state alone (theme colours as they are now). */
juce::Colour presenceColour (const juce::String& state);

/** Whether the user may invite, and the button's description. */
struct InviteRule
{
    bool allowed = false;
    juce::String description;
};
/** role: the "role" of the member marked "you" (empty when none is). */
InviteRule inviteRule (bool inRoom, const juce::String& role);
} // namespace OrvixLinkUi
