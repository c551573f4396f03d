// The friends card of the rooms panel: friends by presence with invite
// buttons, the friend and blocked menus, the friend request row, the friend
// link and the offline fold. Message thread.

#include "online/ui/rooms/OrvixLinkFriends.h"

#include "online/ui/rooms/OrvixLinkPanel.h"
#include "platform/A11y.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

namespace OrvixLinkUi
{
namespace
{
juce::String textOf (const juce::var& object, const char* key)
{
    // A missing key, or a value that is no object, gives an empty text; a number is turned into
    // text, so an id of 7 reads "7".
    const auto value = object.getProperty (key, {});
    return value.isVoid() ? juce::String() : value.toString();
}

/** Width of a card button: its label in the plain 15-point panel font, at least minText, + 22. */
int buttonWidth (const juce::String& label, int minText)
{
    // Rounded up so the label is not cut: a label 50.2 wide gives 51 + 22 = 73. With a minimum of
    // 44, one 30 wide gives 66.
    return juce::jmax (minText, (int) std::ceil (textWidth (font (false, 15.0f), label))) + 22;
}
} // namespace

std::vector<FriendEntry> friendEntries (const juce::var& friendsMessage)
{
    // A message without a "friends" array leaves this empty.
    std::vector<FriendEntry> entries;
    if (const auto* list = friendsMessage.getProperty ("friends", {}).getArray())
        for (const auto& f : *list)
        {
            // The values are matched by position, so their order has to follow the members of
            // FriendEntry.
            FriendEntry e { textOf (f, "id"), textOf (f, "name"), textOf (f, "state"), textOf (f, "room"), atUsername (f) };
            // Only an absent state is filled in; one that is present is kept as it came.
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
    // "offline" and any state not in the table sort last.
    return 4;
}

void sortFriends (std::vector<FriendEntry>& entries)
{
    // The sort is stable, so friends with equal rank and equal names keep the order of the message
    // and do not swap places between builds.
    std::stable_sort (entries.begin(), entries.end(), [] (const FriendEntry& a, const FriendEntry& b)
                      {
                          const int ra = presenceRank (a.state), rb = presenceRank (b.state);
                          if (ra != rb)
                              return ra < rb;
                          // Natural order without regard to case: "guest 2" comes before "Guest
                          // 10".
                          return a.name.compareNatural (b.name, false) < 0; });
}

juce::String presenceText (const FriendEntry& entry, bool inYourRoom)
{
    // Being in your room takes precedence over whatever state the server message gave.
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
    // The case numbers are positions in presenceRank's table, so a state moved or added there has
    // to be moved or added here.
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
    // The text is returned in both outcomes, as buildFriends uses it as the button's tooltip,
    // where a refusal explains why the button is disabled.
    if (! inRoom)
        return { false, tr ("Join or make a room first.") };
    if (role == "owner" || role == "moderator")
        return { true, tr ("Invite this friend into your room.") };
    return { false, tr ("Only the owner or a moderator can invite.") };
}

//==================================================================================================
void Panel::buildFriends (const OrvixLinkModel::State& state)
{
    auto entries = friendEntries (state.friends);
    sortFriends (entries);
    int online = 0, offline = 0;
    // Friends who are away count as online here.
    for (const auto& e : entries)
        ++(e.state == "offline" ? offline : online);

    auto* card = addCard (tr ("ONLINE"), juce::String (online));

    juce::StringArray memberNames;
    juce::String myRole;
    bool roleFound = false;
    if (state.inRoom)
        if (const auto* members = state.room.getProperty ("members", {}).getArray())
            for (const auto& m : *members)
            {
                memberNames.add (textOf (m, "name"));
                // The first member marked "you" supplies the role. If none is marked the role
                // stays empty, which inviteRule refuses.
                if (! roleFound && (bool) m.getProperty ("you", false))
                {
                    roleFound = true;
                    myRole = textOf (m, "role");
                }
            }
    const auto rule = inviteRule (state.inRoom, myRole);
    // Menu items are chosen after this method has returned, when the panel may be gone, so their
    // callbacks test this pointer first.
    juce::Component::SafePointer<Panel> safe (this);

    for (const auto& e : entries)
    {
        if (e.state == "offline" && ! showOfflineFriends)
            continue;
        const bool inYourRoom = state.inRoom && memberNames.contains (e.name);
        auto* person = card->own (new Person (e.name, presenceText (e, inYourRoom), avatarColour (e.id)));
        person->setTooltip (tr ("Right-click: remove or block."));
        person->extra = e.handle;
        person->dot = presenceColour (e.state);
        // Needed after extra is set, because the title made in the constructor did not include it.
        person->updateTitle();
        const auto id = e.id;
        // The id is copied because the entries end with this method. The plain person pointer is
        // valid, since the callback is stored in that same person.
        person->onMenu = [safe, person, id]
        {
            juce::PopupMenu menu;
            const auto send = [safe, id] (const char* type)
            {
                if (safe != nullptr)
                    safe->actions.sendMessage (appMessage (type, { { "id", id } }));
            };
            menu.addItem (tr ("Remove friend"), [send]
                          { send ("friendRemove"); });
            menu.addItem (tr ("Block"), [send]
                          { send ("friendBlock"); });
            showMenu (menu, person);
        };

        // There is nobody to invite in these cases, so the person takes the whole row.
        if (inYourRoom || e.state == "offline")
        {
            card->addRow ({ { person, 0 } }, 40);
            continue;
        }
        // The panel remembers the ids, so the button still reads as sent after the card is built
        // again.
        const bool invited = invitedFriends.count (id) > 0;
        const auto label = invited ? tr ("Invite sent") : tr ("Invite");
        // The id is stored before the refresh is requested, and the refresh comes in a later
        // message, after this handler has returned, so the button is not replaced while its own
        // click is running.
        auto* invite = card->addButton (
            label, rule.description, [this, id]
            {
                invitedFriends.insert (id);
                actions.invite (id);
                triggerAsyncUpdate(); },
            false, rule.allowed && ! invited);
        card->addRow ({ { person, 0 }, { invite, buttonWidth (label, 44) } }, 40);
    }

    // With the offline friends unfolded the list itself is the answer, so no hint is added.
    if (online == 0 && ! showOfflineFriends)
    {
        const auto text = entries.empty() ? tr ("No friends yet. Add someone below.") : tr ("Nobody is online.");
        card->addWords (new Words (text, juce::Colour (textDim)), 6);
    }

    const auto addLabel = tr ("Add");
    // The button's state reflects the editor's text at the time of building. The editor belongs to
    // the panel and not to the card, so typed text outlives the card.
    auto* add = card->addButton (
        addLabel, tr ("Send a friend request."), [this]
        { sendFriendRequest(); },
        false, friendEditor.getText().trim().isNotEmpty());
    card->addRow ({ { &friendEditor, 0 }, { add, buttonWidth (addLabel, 34) } }, 30);
    addFriendButton = add;

    const auto link = textOf (state.account, "friendLink");
    auto* copy = card->addButton (tr ("Copy my friend link"), tr ("Copy the link friends use to add you."), nullptr, false, link.isNotEmpty());
    // Assigned after creation because the handler needs the button itself. Each click copies the
    // link again, but the label changes only once and stays until the button is rebuilt.
    copy->onClick = [button = juce::Component::SafePointer<juce::TextButton> (copy), link]
    {
        juce::SystemClipboard::copyTextToClipboard (link);
        if (button != nullptr && button->getButtonText() != tr ("Copied"))
        {
            button->setButtonText (tr ("Copied"));
            button->repaint();
        }
        A11y::announce (tr ("Friend link copied"));
    };
    card->addRow ({ { copy, 0 } }, 30);

    std::vector<std::pair<juce::Component*, int>> lastRow;
    // Without blocked people there is no button, and the offline button gets the whole row.
    if (const auto* blocked = state.friends.getProperty ("blocked", {}).getArray(); blocked != nullptr && ! blocked->isEmpty())
    {
        std::vector<std::pair<juce::String, juce::String>> people; // (name, id)
        for (const auto& b : *blocked)
            people.emplace_back (textOf (b, "name"), textOf (b, "id"));
        auto* blockedButton = card->addButton (tr ("Blocked") + " (" + juce::String ((int) people.size()) + ")", tr ("The people you blocked."), nullptr, false, true);
        // The names and ids are copied, so the menu shows the list as it was when the card was
        // built.
        blockedButton->onClick = [safe, people, target = juce::Component::SafePointer<juce::TextButton> (blockedButton)]
        {
            juce::PopupMenu menu;
            // id = id makes a copy for the item, since a C++17 lambda cannot capture a structured
            // binding by its name.
            for (const auto& [name, id] : people)
                menu.addItem (tr ("Unblock ") + name, [safe, id = id]
                              {
                                  if (safe != nullptr)
                                      safe->actions.sendMessage (appMessage ("friendUnblock", { { "id", id } })); });
            showMenu (menu, target.getComponent());
        };
        lastRow.push_back ({ blockedButton, 0 });
    }
    // The toggle state mirrors the fold, and with no offline friends the button is disabled.
    auto* offlineButton = card->addButton (
        tr ("Offline") + " (" + juce::String (offline) + ")", tr ("Show or hide the offline friends."), [this]
        {
            showOfflineFriends = ! showOfflineFriends;
            triggerAsyncUpdate(); },
        showOfflineFriends, offline > 0);
    // Width 0 for both buttons shares the row: at 284 wide each gets (284 - 2) / 2 = 141.
    lastRow.push_back ({ offlineButton, 0 });
    card->addRow (std::move (lastRow), 30);
}

void Panel::sendFriendRequest()
{
    // Checked again here, since the text may have changed after the Add button was given its
    // state.
    const auto text = friendEditor.getText().trim();
    if (text.isEmpty())
        return;
    // What was typed is sent as the "id" with only the outer spaces removed.
    actions.sendMessage (appMessage ("friendRequest", { { "id", text } }));
    friendEditor.clear(); // the text and its undo history
    A11y::announce (tr ("Friend request sent"));
    // Requested after the editor is cleared, so a rebuilt Add button finds it empty and starts
    // disabled.
    triggerAsyncUpdate();
}
} // namespace OrvixLinkUi
