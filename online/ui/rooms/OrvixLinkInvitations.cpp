// The invitations section of the rooms panel: one block per pending room
// invitation (Join, Decline, a live countdown) and one per incoming friend
// request (Accept, Decline). It stands above every other section of the
// signed-in page. Message thread.

#include "online/ui/rooms/OrvixLinkBanner.h"
#include "online/ui/rooms/OrvixLinkPanel.h"

#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace OrvixLinkUi
{
namespace
{
// Every countdown gets the same fixed width, so the person beside it keeps its place as the number
// of digits shrinks.
constexpr int countdownWidth = 40;

// A property that is absent falls back to the void default and comes out as an empty string, so
// callers can test the text with isNotEmpty and need no type check.
juce::String textOf (const juce::var& object, const char* key)
{
    const auto value = object.getProperty (key, {});
    return value.isVoid() ? juce::String() : value.toString();
}
} // namespace

// Counts invitations and friend requests first and returns before making a card, so an empty
// section leaves no heading behind. Invitations come before requests, and the heading's number is
// the sum: two invitations and one request show 3.
void Panel::buildInvitations (const OrvixLinkModel::State& state)
{
    // getArray gives null when "incoming" is absent or no array; requests is then 0 and the
    // request loop below never dereferences the pointer.
    const auto* incoming = state.friends.getProperty ("incoming", {}).getArray();
    const int requests = incoming != nullptr ? incoming->size() : 0;
    const int count = (int) state.invitations.size() + requests;
    if (count == 0)
        return;

    auto* card = addCard (tr ("INVITATIONS"), juce::String (count));
    for (const auto& invitation : state.invitations)
    {
        const auto status = invitation.roomName.isNotEmpty() ? tr ("invites you to ") + invitation.roomName : tr ("invites you to Orvix Link");
        auto* person = card->own (new Person (invitation.fromName, status, avatarColour (invitation.fromName)));
        // A long room name is cut in the row; the tooltip gives it whole.
        person->setTooltip (invitation.fromName + "\n" + status);
        auto* countdown = card->own (new Words ({}, juce::Colour (textDim)));
        countdown->justification = juce::Justification::centredRight;
        card->addRow ({ { person, 0 }, { countdown, countdownWidth } }, 40);

        const auto expiresAt = invitation.expiresAt;
        // The ticker runs long after this call, so it copies the expiry instead of referring to
        // the snapshot. It holds the label by raw pointer and must therefore not outlive the
        // card's widgets.
        tickers.push_back ([countdown, expiresAt]
                           {
                               const auto text = juce::String (OrvixLinkBanner::secondsLeft (expiresAt, juce::Time::getMillisecondCounter())) + " s";
                               // Ticks that fall within the same second produce the same text and
                               // cost no repaint.
                               if (countdown->text != text)
                               {
                                   countdown->text = text;
                                   countdown->repaint();
                               } });

        // Key and link are copied because the click comes later and the handler itself drops the
        // invitation before it uses the link.
        const auto key = invitation.key, link = invitation.link;
        auto* joinButton = card->addButton (
            tr ("Join"), tr ("Join the room you are invited to."), [this, key, link]
            {
                // The invitation goes first, then the current room if there is one, and only then
                // comes the join. The room is looked up at click time, since the user may have
                // entered or left one after the card was built.
                actions.dropInvitation (key);
                if (actions.state().inRoom)
                    actions.leave();
                actions.joinInvite (link);
                triggerAsyncUpdate(); },
            true, true);
        auto* declineButton = card->addButton (
            tr ("Decline"), tr ("Do not join; the invitation goes away."), [this, key]
            {
                actions.dropInvitation (key);
                triggerAsyncUpdate(); },
            false, true);
        card->addRow ({ { joinButton, 0 }, { declineButton, 0 } }, 30);
        card->addDivider();
    }

    // One note serves all the invitations above it; a card holding only friend requests doesn't
    // get it.
    if (state.inRoom && ! state.invitations.empty())
        card->addWords (new Words (tr ("Joining leaves ") + textOf (state.room, "name") + ".", juce::Colour (textDim)), 6);

    for (int i = 0; i < requests; ++i)
    {
        const auto& request = incoming->getReference (i);
        const auto name = textOf (request, "name"), id = textOf (request, "id");
        auto* person = card->own (new Person (name, tr ("wants to be your friend"), avatarColour (name)));
        if (textOf (request, "username").isNotEmpty())
        {
            person->extra = "@" + textOf (request, "username");
            person->updateTitle();
        }
        card->addRow ({ { person, 0 } }, 40);

        // Shared by both buttons: each handler keeps its own copy with the request's id, and only
        // the message type differs. The update is merely posted, so it runs after the click
        // handler has returned.
        const auto answer = [this, id] (const char* type)
        {
            actions.sendMessage (appMessage (type, { { "id", id } }));
            triggerAsyncUpdate();
        };
        auto* accept = card->addButton (
            tr ("Accept"), tr ("Become friends."), [answer]
            { answer ("friendAccept"); },
            true, true);
        // Turning a request down sends "friendRemove" with the request's id; there is no separate
        // message type for declining.
        auto* decline = card->addButton (
            tr ("Decline"), tr ("Turn the friend request down."), [answer]
            { answer ("friendRemove"); },
            false, true);
        card->addRow ({ { accept, 0 }, { decline, 0 } }, 30);
        card->addDivider();
    }
}
} // namespace OrvixLinkUi
