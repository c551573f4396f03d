// The two ways into a room from outside one: the IN ROOM card (a new room, or
// a pasted invite link) and the PUBLIC ROOMS list with its search, tag filter,
// password row and "Show all". Nothing here talks to the service except
// through the actions; the list is only as fresh as the State's last "rooms".

#include "online/ui/rooms/OrvixLinkPanel.h"

#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace OrvixLinkUi
{
namespace
{
constexpr int rowHeight = 30;
constexpr int roomRowHeight = 40;
constexpr int tagButtonWidth = 100;
constexpr int peopleWidth = 40;
constexpr int roomsShownFirst = 6;

/** A button's width from its translated label: the label width in font 15, at least 34, plus 22. */
int buttonWidthFor (const juce::String& label)
{
    // A label 20.4 wide gives 34 + 22 = 56, and one 50.2 wide gives 51 + 22 = 73.
    return std::max (34, (int) std::ceil (textWidth (font (false, 15.0f), label))) + 22;
}

struct PublicRoom
{
    juce::String id, name, owner, quality;
    int people = 0, limit = 0;
    bool password = false;
    juce::StringArray tags;

    // A limit of 0, which is also what a missing or unreadable one becomes, means the room never
    // counts as full.
    bool full() const { return limit > 0 && people >= limit; }
};

// Accepts numbers only: text, booleans and missing values give 0. Fractions are cut towards zero,
// so 3.9 gives 3, and the clamp keeps the cast within the range of int.
int readInt (const juce::var& v)
{
    if (! (v.isInt() || v.isInt64() || v.isDouble()))
        return 0;
    const double d = v;
    if (! std::isfinite (d))
        return 0;
    return (int) juce::jlimit (-1.0e9, 1.0e9, d);
}

// Copies one entry of the public list into plain fields. Missing properties become empty strings,
// zeros or no tags, so a malformed entry still gives a usable room.
PublicRoom readRoom (const juce::var& room)
{
    PublicRoom r;
    r.id = room.getProperty ("id", {}).toString();
    r.name = room.getProperty ("name", {}).toString();
    r.owner = room.getProperty ("owner", {}).toString();
    r.quality = room.getProperty ("quality", {}).toString();
    r.people = readInt (room.getProperty ("people", {}));
    r.limit = readInt (room.getProperty ("limit", {}));
    const auto password = room.getProperty ("password", false);
    // Only a real boolean true marks the room as protected; the number 1 or the text "true" does
    // not.
    r.password = password.isBool() && (bool) password;
    if (auto* tags = room.getProperty ("tags", {}).getArray())
        for (auto& tag : *tags)
            r.tags.add (tag.toString());
    return r;
}

juce::String qualityWord (const juce::String& quality)
{
    if (quality == "standard")
        return tr ("Standard");
    if (quality == "lossless")
        return tr ("Lossless");
    // An empty or unknown quality also reads as High.
    return tr ("High");
}

juce::String secondLine (const PublicRoom& room)
{
    juce::StringArray parts;
    parts.add (room.owner);
    parts.addArray (room.tags);
    parts.add (qualityWord (room.quality));
    // Blank parts are dropped so that no separator stands alone: no owner, the tag "jazz" and high
    // quality give "jazz - High".
    juce::StringArray kept;
    for (auto& part : parts)
        if (part.trim().isNotEmpty())
            kept.add (part);
    return kept.joinIntoString (" - ");
}
} // namespace

void Panel::buildNotInRoom (const OrvixLinkModel::State&)
{
    auto* card = addCard (tr ("IN ROOM"), {});
    auto* newRoom = card->addButton (
        tr ("New room..."), tr ("Make a room; you are in it as the owner."), [this]
        {
            // Each opening starts the form afresh with the same defaults the members have in the
            // header, so nothing from an earlier form is carried over. The form itself appears
            // with the rebuild requested at the end.
            formOpen = true;
            newRoomName = {};
            newRoomPassword = {};
            newRoomQuality = "high";
            newRoomTags.clear();
            newRoomPublic = false;
            newRoomSize = 4;
            newRoomError = {};
            roomNameEditor.clear();
            newRoomPasswordEditor.clear();
            // The notice belongs to the snapshot, which the client keeps writable on the
            // message thread; the actions only hand it out read-only.
            const_cast<OrvixLinkModel::State&> (actions.state()).notice = {};
            triggerAsyncUpdate(); },
        false, true);
    card->addRow ({ { newRoom, 0 } }, rowHeight);
    pasteRow (*card);
}

void Panel::pasteRow (Card& card)
{
    const auto label = tr ("Join");
    auto* join = card.addButton (
        label, tr ("Join the room of the pasted link."), [this]
        { joinPastedLink(); },
        false, inviteLinkEditor.getText().trim().isNotEmpty());
    // Kept so that the editor's onTextChange can switch the button while the user types. Its
    // starting state comes from the editor, whose text survives rebuilds.
    pasteJoinButton = join;
    card.addRow ({ { &inviteLinkEditor, 0 }, { join, buttonWidthFor (label) } }, rowHeight);
}

void Panel::joinPastedLink()
{
    // Return gets here even while the Join button is disabled, so blank text has to be refused
    // here as well.
    const auto link = inviteLinkEditor.getText().trim();
    if (link.isEmpty())
        return;
    actions.joinInvite (link);
    // The rebuild requested next works out the Join button's enabled state again from the emptied
    // editor.
    inviteLinkEditor.clear(); // text and undo history
    triggerAsyncUpdate();
}

juce::PopupMenu Panel::publicTagMenu (const juce::StringArray& knownTags)
{
    // Each item holds a SafePointer and its own copy of the tag. If the panel is deleted while the
    // menu is open, the pointer turns null and the choice does nothing.
    auto choose = [safe = juce::Component::SafePointer<Panel> (this)] (const juce::String& tag)
    {
        return [safe, tag]
        {
            if (auto* panel = safe.getComponent())
            {
                panel->tagFilter = tag;
                panel->triggerAsyncUpdate();
            }
        };
    };
    juce::PopupMenu menu;
    // An empty tag stands for no filter, so this item is ticked when no tag is chosen.
    menu.addItem (tr ("All tags"), true, tagFilter.isEmpty(), choose ({}));
    for (auto& tag : knownTags)
        menu.addItem (tag, true, tag == tagFilter, choose (tag));
    return menu;
}

// Reads the public list in one pass, keeping the rooms that pass the tag filter, then builds the
// search row, the room rows and the closing rows. A missing list is treated like an empty one and
// ends in "No rooms match."
void Panel::buildRooms (const OrvixLinkModel::State& state)
{
    std::vector<PublicRoom> passing;
    juce::StringArray knownTags;
    if (auto* list = state.rooms.getProperty ("public", {}).getArray())
    {
        for (auto& item : *list)
        {
            auto room = readRoom (item);
            // Tags are collected before the filter is applied; otherwise choosing one tag would
            // remove most others from the menu.
            for (auto& tag : room.tags)
                if (! knownTags.contains (tag))
                    knownTags.add (tag);
            if (tagFilter.isEmpty() || room.tags.contains (tagFilter))
                passing.push_back (std::move (room));
        }
    }

    const int passCount = (int) passing.size();
    auto* card = addCard (tr ("PUBLIC ROOMS"), juce::String (passCount));

    auto* tagButton = card->addButton (tagFilter.isNotEmpty() ? tagFilter : tr ("All tags"), tr ("Show only the rooms with one tag."), {}, false, true);
    // Set after creation because the handler needs the button itself as the menu's target. It
    // carries its own copy of the tags, as the local list is gone by the time of a click.
    tagButton->onClick = [this, tagButton, knownTags]
    {
        auto menu = publicTagMenu (knownTags);
        showMenu (menu, tagButton);
    };
    card->addRow ({ { &searchEditor, 0 }, { tagButton, tagButtonWidth } }, rowHeight);

    // With nine passing rooms and showAllRooms off, six rows are built and the button at the end
    // reads "Show all 9"; with six or fewer all are shown and there is no such button.
    const int shown = showAllRooms || passCount < roomsShownFirst ? passCount : roomsShownFirst;
    for (int i = 0; i < shown; ++i)
    {
        const auto& room = passing[(size_t) i];
        auto firstLine = room.name;
        if (room.password)
            firstLine << " (" << tr ("password") << ")";
        auto* person = card->own (new Person (firstLine, secondLine (room), avatarColour (room.id)));
        // The room's name and its owner, tags and quality are cut to the panel's width; the
        // tooltip gives them whole.
        person->setTooltip (firstLine + "\n" + secondLine (room));

        auto* people = card->own (new Words (juce::String (room.people) + "/" + juce::String (room.limit), juce::Colour (room.full() ? soloYellow : textDim)));
        people->justification = juce::Justification::centredRight;

        juce::String label, description = tr ("Join this room.");
        if (room.full())
        {
            label = tr ("Full");
            description = tr ("The room is full.");
        }
        else
        {
            label = room.password ? tr ("Enter") : tr ("Join");
        }
        // Copied for the click handler, because the room lives in a local vector that ends with
        // this function.
        const auto id = room.id;
        const bool asksPassword = room.password;
        auto* join = card->addButton (
            label, description, [this, id, asksPassword]
            {
                // For a protected room this click sends nothing: it only remembers the id, and the
                // rebuild then puts the password row under that room. The join goes out from
                // joinWithPassword. Clearing the editor keeps a password typed for another room
                // from being used here.
                if (asksPassword)
                {
                    pendingPasswordRoom = id;
                    roomPasswordEditor.clear();
                }
                else
                {
                    actions.join (id, {});
                }
                triggerAsyncUpdate(); },
            false, ! room.full() && ! state.inRoom);
        card->addRow ({ { person, 0 }, { people, peopleWidth }, { join, buttonWidthFor (label) } }, roomRowHeight);

        // The password editor is a single component and can sit in only one row, so it goes under
        // the room whose id is pending. The row is absent while that room is filtered out or not
        // among the rooms shown.
        if (room.password && room.id == pendingPasswordRoom && ! state.inRoom)
        {
            const auto joinLabel = tr ("Join");
            auto* withPassword = card->addButton (
                joinLabel, tr ("Join with this password."), [this]
                { joinWithPassword(); },
                false, true);
            card->addRow ({ { &roomPasswordEditor, 0 }, { withPassword, buttonWidthFor (joinLabel) } }, rowHeight);
        }
    }

    if (passCount == 0)
        card->addWords (new Words (tr ("No rooms match."), juce::Colour (textDim)), 6);

    if (shown < passCount)
    {
        auto* showAll = card->addButton (
            tr ("Show all ") + juce::String (passCount), tr ("Show every room."), [this]
            {
                // The flag is a panel member, so the longer list stays open through later
                // rebuilds.
                showAllRooms = true;
                triggerAsyncUpdate(); },
            false, true);
        card->addRow ({ { showAll, 0 } }, rowHeight);
    }
}
} // namespace OrvixLinkUi
