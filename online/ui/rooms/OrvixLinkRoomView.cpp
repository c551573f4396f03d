// The room card of the rooms panel: the room's name with its padlock and menu,
// the status line, the members (OrvixLinkMembers.cpp), private listening, the
// idle countdown, the mode by delay, quality and scope, the send line, the
// invite link and Leave / End for everyone. Built afresh on every rebuild;
// three tickers keep the status, countdown and mode current. Message thread.

#include "online/ui/rooms/OrvixLinkMembers.h"

#include "online/OrvixLinkClient.h"
#include "online/ui/rooms/OrvixLinkPanel.h"
#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace OrvixLinkUi
{
//==================================================================================================
Lock::Lock()
{
    // The padlock is only a drawing, so the mouse passes through it. The title below still gives
    // screen readers a name for it.
    setInterceptsMouseClicks (false, false);
    setTitle (tr ("Locked or private room"));
}

// Centres a figure 15 px high: 6 px for the shackle, then a body of 12 by 9. In a 20 by 30 space
// the body starts at x 4 and y 13.5 and ends at y 22.5.
void Lock::paint (juce::Graphics& g)
{
    const float x = ((float) getWidth() - 12.0f) / 2.0f;
    const float y = ((float) getHeight() - 15.0f) / 2.0f + 6.0f;
    g.setColour (juce::Colour (textDim));
    g.fillRoundedRectangle (x, y, 12.0f, 9.0f, 2.0f);
    juce::Path shackle;
    // JUCE measures arc angles clockwise from the top, so minus to plus half pi gives the upper
    // half of the ellipse. Its centre lies on the body's top edge, which makes both ends of the
    // shackle meet the body.
    shackle.addCentredArc (x + 6.0f, y, 3.5f, 5.0f, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
    g.strokePath (shackle, juce::PathStrokeType (1.8f));
}

//==================================================================================================
juce::String roomStatusText (const OrvixLinkModel::State& state)
{
    // Each flag means that at least one member is in that link state, and the choice below ranks
    // them. One live member outweighs the others, and states 0 and 3 together read
    // "Connecting...". With no members all three stay false and the line says there is no audio
    // link yet.
    bool live = false, connecting = false, failed = false;
    for (const auto& m : state.members)
    {
        live = live || m.linkState == 1 || m.linkState == 2;
        connecting = connecting || m.linkState == 0;
        failed = failed || m.linkState == 3;
    }
    const auto link = live ? tr ("Live") : connecting ? tr ("Connecting...")
                                       : failed       ? tr ("Couldn't connect")
                                                      : tr ("No audio link yet");

    // A missing or unknown visibility reads as Public.
    const auto visibility = state.room["visibility"].toString();
    const auto shown = visibility == "private" ? tr ("Private") : visibility == "friends" ? tr ("Friends")
                                                                                          : tr ("Public");

    // Either the saved kind or the keep flag is enough for the room to count as one that stays.
    const bool kept = state.room["kind"].toString() == "saved" || (bool) state.room["keep"];
    return link + " - " + shown + " - " + (kept ? tr ("stays when empty") : tr ("ends when empty"));
}

// Judges the room by its slowest member, because the largest finite round trip decides. Delays of
// 12 and 55 ms give Relaxed, and a third member at 130 ms turns that into Leader-follower. The
// limits are inclusive: exactly 40 is still Real-time and exactly 100 still Relaxed.
juce::String roomModeText (const OrvixLinkModel::State& state)
{
    double largest = 0.0;
    for (const auto& m : state.members)
        if (std::isfinite (m.roundTripMs))
            largest = std::max (largest, m.roundTripMs);
    // The search starts at 0, so an empty room, or one with only zero, negative or non-finite
    // delays, ends here with a dash instead of being called Real-time.
    if (! (largest > 0.0))
        return "-";
    if (largest <= 40.0)
        return tr ("Real-time");
    if (largest <= 100.0)
        return tr ("Relaxed");
    return tr ("Leader-follower");
}

// Ranks live above failed as roomStatusText does. Connecting has no colour of its own and stays
// dim unless another member is live or failed.
juce::Colour roomLinkColour (const OrvixLinkModel::State& state)
{
    bool live = false, failed = false;
    for (const auto& m : state.members)
    {
        live = live || m.linkState == 1 || m.linkState == 2;
        failed = failed || m.linkState == 3;
    }
    return juce::Colour (live ? meterGreen : failed ? muteRed
                                                    : textDim);
}
} // namespace OrvixLinkUi

//==================================================================================================
namespace OrvixLinkUi
{
namespace
{
constexpr int rowHeight = 30;
constexpr int lineGap = 6;
constexpr int lockWidth = 20;
constexpr int menuButtonWidth = 40;
constexpr int labelWidth = 70;

/** A full-width line of the card, dim unless told otherwise. */
Words* addLine (Card& card, const juce::String& text, juce::Colour colour)
{
    return card.addWords (new Words (text, colour), lineGap);
}

/** A whole number from the service's room record: 0 for anything missing or odd. */
int wholeNumber (const juce::var& v)
{
    // The value is clamped as 64 bits before it is narrowed, so 5000000000 becomes 1000000 and
    // does not wrap to an unrelated int. A bool counts as 0 or 1.
    if (v.isInt() || v.isInt64() || v.isBool())
        return (int) juce::jlimit ((juce::int64) -1000000, (juce::int64) 1000000, (juce::int64) v);
    // Clamping before the cast keeps the conversion to int within range, and the cast drops the
    // fraction: 8.9 gives 8. NaN and infinity fail the test and fall through to 0, as does a
    // number sent as text.
    if (v.isDouble() && std::isfinite ((double) v))
        return (int) juce::jlimit (-1.0e6, 1.0e6, (double) v);
    return 0;
}

/** Changes a live line only when its text or colour differs from what it shows. */
void showLook (Words& words, const juce::String& text, juce::Colour colour)
{
    // Tickers call this over and over, so the early return spares a repaint and a title change
    // when nothing is different.
    if (words.text == text && words.colour == colour)
        return;
    words.text = text;
    words.colour = colour;
    // The title follows the text, so that a screen reader reads what is painted.
    words.setTitle (text);
    words.repaint();
}

// Anything but the two named keys reads as High, which agrees with the "high" that buildRoom
// assumes when the room has no quality.
juce::String qualityName (const juce::String& quality)
{
    if (quality == "standard")
        return tr ("Standard");
    if (quality == "lossless")
        return tr ("Lossless");
    return tr ("High");
}

/** The values of one build that the room card's controls carry. */
struct RoomRoles
{
    // All three stay empty when the member list has no match: the first two without a member
    // marked "you", the last without one whose id equals "privateBy".
    juce::String myRole, myId, starterName;
    bool anyYou = false;
    bool canModerate = false, startedPrivate = false;
};

// Collects everything in one pass over the members. If "privateBy" is "a7" and the member marked
// "you" has the id "a7", startedPrivate is true and starterName is the user's own name.
RoomRoles rolesOf (const juce::var& room)
{
    RoomRoles r;
    const auto privateBy = room["privateBy"].toString();
    if (const auto* members = room["members"].getArray())
        for (const auto& m : *members)
        {
            if ((bool) m["you"])
            {
                r.anyYou = true;
                r.myRole = m["role"].toString();
                r.myId = m["id"].toString();
            }
            if (privateBy.isNotEmpty() && m["id"].toString() == privateBy)
                r.starterName = m["name"].toString();
        }
    // A user who is not in the list has an empty role and therefore cannot moderate.
    r.canModerate = r.myRole == "owner" || r.myRole == "moderator";
    // Nobody started private listening when the room names nobody: an empty id matching an
    // empty "privateBy" is no starter.
    r.startedPrivate = r.anyYou && privateBy.isNotEmpty() && r.myId == privateBy;
    return r;
}
} // namespace

// Adds the rows from top to bottom, so the order of the code is the order on the card. Button
// handlers keep the values of this build, while tickers ask for the state again on each run. The
// tickers hold plain pointers to lines of this card, so none of them may run after the card has
// been destroyed.
void Panel::buildRoom (const OrvixLinkModel::State& state)
{
    const auto& room = state.room;
    const auto roles = rolesOf (room);
    const auto* members = room["members"].getArray();
    // A room without a member array counts as empty.
    const int memberCount = members != nullptr ? members->size() : 0;
    // A missing, odd or non-positive limit leaves the card's count out. With 3 members and a limit
    // of 8 it reads "3 of 8".
    const int limit = wholeNumber (room["limit"]);

    auto* card = addCard (tr ("IN ROOM"), limit <= 0 ? juce::String() : juce::String (memberCount) + " " + tr ("of") + " " + juce::String (limit));

    // Name row.
    auto* name = card->own (new Words (room["name"].toString(), juce::Colour (textBright)));
    name->bold = true;
    name->size = 15.0f;
    name->justification = juce::Justification::centredLeft;
    auto* menuButton = card->addButton ("...", tr ("Room menu: invite link, lock, who may speak, Private mode."), {}, false, true);
    menuButton->setTitle (tr ("Room menu"));
    // The handler is set after the button exists because the menu needs the button as its anchor.
    // The two flags are copied, since roles is gone once buildRoom returns.
    menuButton->onClick = [this, menuButton, canModerate = roles.canModerate, startedPrivate = roles.startedPrivate]
    { roomMenu (menuButton, canModerate, startedPrivate); };
    // The padlock stands for any of three things: the lock, a password or private visibility. The
    // tick at "Lock room" in the menu follows the lock alone, so a room with only a password shows
    // the padlock and no tick.
    const bool locked = (bool) room["locked"] || (bool) room["password"] || room["visibility"].toString() == "private";
    if (locked)
        card->addRow ({ { name, 0 }, { card->own (new Lock()), lockWidth }, { menuButton, menuButtonWidth } }, rowHeight);
    else
        card->addRow ({ { name, 0 }, { menuButton, menuButtonWidth } }, rowHeight);

    // Status line and its ticker.
    auto* status = addLine (*card, roomStatusText (state), juce::Colour (textDim));
    // The dot starts dim and takes its real colour on the ticker's first run.
    status->dot = juce::Colour (textDim);
    tickers.push_back ([this, status]
                       {
                           // Asking for the state here, instead of capturing the one passed to
                           // buildRoom, lets link changes show without a rebuild.
                           const auto& now = actions.state();
                           const auto dot = roomLinkColour (now);
                           // The dot needs its own comparison, because showLook looks only at the
                           // text and its colour.
                           if (status->dot != dot)
                           {
                               status->dot = dot;
                               status->repaint();
                           }
                           showLook (*status, roomStatusText (now), juce::Colour (textDim)); });

    // Members: the user's own row first.
    const auto speak = room["speak"].toString();
    if (members != nullptr)
    {
        // The two passes test opposite conditions, so each member gets exactly one row and the
        // others keep the order of the room record.
        for (const auto& m : *members)
            if ((bool) m["you"])
                buildMember (*card, m, roles.myRole, speak);
        for (const auto& m : *members)
            if (! (bool) m["you"])
                buildMember (*card, m, roles.myRole, speak);
    }

    if (state.privateMode)
    {
        // "You" comes before the name lookup, so users do not see their own name here. A starter
        // who is no longer in the list, or has no name, becomes "somebody".
        const auto by = roles.startedPrivate ? tr ("you") : roles.starterName.isNotEmpty() ? roles.starterName
                                                                                           : tr ("somebody");
        addLine (*card, tr ("Private: off the air, started by ") + by, juce::Colour (soloYellow));
    }

    // Whether the countdown line exists is settled at this build. Its ticker only changes the
    // text, so the line appears or goes away with a rebuild.
    if (state.roomClosesIn > 0)
    {
        auto* countdown = addLine (*card, OrvixLinkClient::roomClosingText (state.roomClosesIn), juce::Colour (soloYellow));
        tickers.push_back ([this, countdown]
                           { showLook (*countdown, OrvixLinkClient::roomClosingText (actions.state().roomClosesIn), juce::Colour (soloYellow)); });
    }

    // Mode by the largest delay.
    auto* mode = card->own (new Words (juce::String(), juce::Colour (textNormal)));
    mode->justification = juce::Justification::centredLeft;
    card->addRow ({ { rowLabel (*card, tr ("Mode")), labelWidth }, { mode, 0 } }, rowHeight);
    // The mode line is created empty and gets its first text from this ticker.
    tickers.push_back ([this, mode]
                       { showLook (*mode, roomModeText (actions.state()), juce::Colour (textNormal)); });
    addLine (*card, tr ("picked from the delays"), juce::Colour (textDim));

    // Quality and scope, as the room has them at this build.
    const auto quality = room.hasProperty ("quality") ? room["quality"].toString() : juce::String ("high");
    // The defaults apply only when the property is absent; a property that is present but empty
    // stays empty. Any scope other than "each" is treated below as one quality for the room.
    const auto scope = room.hasProperty ("scope") ? room["scope"].toString() : juce::String ("room");
    addLine (*card, tr ("Quality"), juce::Colour (textDim));
    // Quality and scope are sent together, so each control sends its new value along with the
    // other one as captured at this build. Picking Lossless while the scope is "each" sends
    // "lossless" and "each".
    const auto pick = [this, scope] (const juce::String& key)
    {
        actions.setQuality (key, scope);
        rebuildSoon();
    };
    card->addRow ({ { qualityKey (*card, "standard", tr ("Standard"), quality, roles.canModerate, pick), 0 },
                    { qualityKey (*card, "high", tr ("High"), quality, roles.canModerate, pick), 0 },
                    { qualityKey (*card, "lossless", tr ("Lossless"), quality, roles.canModerate, pick), 0 } },
                  rowHeight);
    const bool each = scope == "each";
    // The counterpart of pick: the scope changes and the quality is sent back as it was.
    const auto setScope = [this, quality] (const juce::String& to)
    {
        actions.setQuality (quality, to);
        rebuildSoon();
    };
    // The handlers copy setScope, a local that ends with buildRoom. The two buttons get opposite
    // values of each, so they cannot both show as chosen.
    auto* roomScope = card->addButton (
        tr ("Room"), tr ("One quality for everybody."), [setScope]
        { setScope ("room"); },
        ! each, roles.canModerate);
    auto* eachScope = card->addButton (
        tr ("Each person"), tr ("Each person sends what they chose."), [setScope]
        { setScope ("each"); },
        each, roles.canModerate);
    card->addRow ({ { roomScope, 0 }, { eachScope, 0 } }, rowHeight);
    addLine (*card, each ? tr ("Each person sends what they chose.") : tr ("Everyone sends ") + qualityName (quality) + ".", juce::Colour (textDim));

    // Where the room's audio comes from.
    auto* sendTo = card->own (new Words (tr ("To Orvix Link"), juce::Colour (textNormal)));
    sendTo->justification = juce::Justification::centredLeft;
    card->addRow ({ { rowLabel (*card, tr ("Send")), labelWidth }, { sendTo, 0 } }, rowHeight);
    addLine (*card, tr ("The room hears the channels whose OUTPUT is Orvix Link."), juce::Colour (textDim));

    // The invite link.
    const auto link = room["invite"].toString();
    // Without a link the whole block is left out, and the copy item of the room menu is disabled
    // on the same condition.
    if (link.isNotEmpty())
    {
        addLine (*card, tr ("Invite link"), juce::Colour (textDim));
        auto* editor = card->own (new juce::TextEditor());
        editor->setReadOnly (true);
        editor->setFont (font (false, 14.0f));
        editor->setIndents (8, 0);
        editor->setJustification (juce::Justification::centredLeft);
        // The text is set without a change notification, and the caret then goes to the front so
        // that a long link shows its beginning.
        editor->setText (link, false);
        editor->setCaretPosition (0);
        editor->setTitle (tr ("Invite link"));
        auto* copy = card->addButton (tr ("Copy"), tr ("Copy the invite link of this room. It works for 7 days."), {}, false, true);
        // The link is captured by value, so the button copies the link of this build. The label
        // stays "Copied" until the card is built again.
        copy->onClick = [copy, link]
        {
            juce::SystemClipboard::copyTextToClipboard (link);
            if (copy->getButtonText() != tr ("Copied"))
                copy->setButtonText (tr ("Copied"));
            A11y::announce (tr ("Invite link copied"));
        };
        // The width is measured for "Copied" although the button starts as "Copy", so the longer
        // label fits without a new layout. The result is at least 48 + 22 = 70 px.
        const int copyWidth = std::max (48, (int) std::ceil (textWidth (font (false, 15.0f), tr ("Copied")))) + 22;
        card->addRow ({ { editor, 0 }, { copy, copyWidth } }, rowHeight);
    }

    // Leave and End for everyone.
    auto* leave = card->addButton (
        tr ("Leave"), tr ("Leave the room."), [this]
        {
                                       actions.leave();
                                       rebuildSoon(); },
        false, true);
    // Leave acts at once, but this button goes through confirmEnd first. For users who cannot
    // moderate the tooltip gives the reason.
    auto* end = card->addButton (
        tr ("End for everyone"),
        roles.canModerate ? tr ("End Orvix Link for everyone") : tr ("Only the owner or a moderator can end it for everyone"),
        [this]
        { confirmEnd(); },
        false, roles.canModerate);
    end->setColour (juce::TextButton::textColourOffId, juce::Colour (muteRed));
    card->addRow ({ { leave, 0 }, { end, 0 } }, rowHeight);
}

// Builds the menu without showing it. The room's values are read when the menu opens, while the
// two permission flags come from the build that made the menu button.
juce::PopupMenu Panel::roomMenuItems (bool canModerate, bool startedPrivate)
{
    const auto& state = actions.state();
    const auto link = state.room["invite"].toString();
    const bool locked = (bool) state.room["locked"];
    const auto speak = state.room.hasProperty ("speak") ? state.room["speak"].toString() : juce::String ("everyone");
    const bool privateMode = state.privateMode;
    // A menu item can be chosen after the panel has been destroyed, so the handlers that need the
    // panel check this pointer first. Copying the link needs only its string.
    juce::Component::SafePointer<Panel> safe (this);

    juce::PopupMenu menu;
    menu.addItem (tr ("Copy invite link"), link.isNotEmpty(), false, [link]
                  {
                      juce::SystemClipboard::copyTextToClipboard (link);
                      A11y::announce (tr ("Invite link copied")); });
    // The handler sends the opposite of the lock state the menu showed when it was built, so
    // choosing the ticked item unlocks the room.
    menu.addItem (tr ("Lock room"), canModerate, locked, [safe, locked]
                  {
                      if (safe != nullptr)
                          safe->actions.sendMessage (appMessage ("set", { { "locked", ! locked } })); });
    juce::PopupMenu who;
    const std::pair<const char*, const char*> speakers[] = {
        { "Everyone speaks", "everyone" }, { "Moderators speak", "moderators" }, { "Chosen people speak", "chosen" }
    };
    // The tick goes to the item whose key equals the room's value; an unknown value ticks none of
    // the three.
    for (const auto& [text, key] : speakers)
        who.addItem (tr (text), true, speak == key, [safe, key = juce::String (key)]
                     {
                         if (safe != nullptr)
                             safe->actions.sendMessage (appMessage ("set", { { "speak", key } })); });
    menu.addSubMenu (tr ("Who may speak"), who, canModerate);
    // Anybody may start Private mode, but only a moderator, the owner or the person who started it
    // may end it.
    menu.addItem (privateMode ? tr ("End Private mode") : tr ("Go Private"), ! privateMode || canModerate || startedPrivate, false,
                  [safe, privateMode]
                  {
                      if (safe != nullptr)
                          safe->actions.setPrivate (! privateMode); });
    return menu;
}

void Panel::roomMenu (juce::Component* button, bool canModerate, bool startedPrivate)
{
    auto menu = roomMenuItems (canModerate, startedPrivate);
    showMenu (menu, button);
}

void Panel::confirmEnd()
{
    // The window outlives this method. The final true passed to enterModalState makes JUCE delete
    // it once it is dismissed, so nothing here may delete it as well.
    auto* window = new juce::AlertWindow (tr ("End for everyone"), tr ("The room closes for every person in it."), juce::MessageBoxIconType::WarningIcon, this);
    window->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton (tr ("End"), 1);
    DialogUtil::placeNearMouseSoon (*window);
    // The panel can go away while the question is open, and the callback then does nothing.
    juce::Component::SafePointer<Panel> safe (this);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe] (int result)
                                                                        {
                                                                           // Only the End button returns 1. Cancel and Escape
                                                                           // both give 0 and leave the room as it is.
                                                                           if (result != 1 || safe == nullptr)
                                                                               return;
                                                                           safe->actions.endRoom();
                                                                           safe->rebuildSoon(); }),
                             true);
}
} // namespace OrvixLinkUi
