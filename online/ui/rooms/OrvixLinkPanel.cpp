/*
 * Drives the panel from construction to teardown. The constructor prepares the editors and builds
 * the first page; after that each timer tick polls the client, compares signatures and rebuilds if
 * they differ, while click handlers request a rebuild asynchronously. A rebuild takes the editors
 * out of the old cards, deletes those cards, lets the page builders fill new ones and stacks them.
 * Tickers run after either kind of rebuild, so live values are filled in straight away.
 */
#include "online/ui/rooms/OrvixLinkPanel.h"

#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>

namespace OrvixLinkUi
{
namespace
{
constexpr int scrollBarThickness = 8;
constexpr int minimumContentWidth = 200;
constexpr int gapBelowCard = 16; ///< 8 below the rows plus 8 between cards
constexpr int nameLimitChars = 40;

// The realtime query asks the system for the current buttons instead of relying on the last event
// received; the loop then covers the other pointer sources.
bool anyMouseButtonDown()
{
    if (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
        return true;
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.isDragging())
            return true;
    return false;
}

juce::String flag (bool b)
{
    return b ? "1" : "0";
}

bool hasIncomingFriendRequest (const OrvixLinkModel::State& state)
{
    // getArray gives null when the property is missing or is not an array, and both count as no
    // request.
    auto* incoming = state.friends.getProperty ("incoming", {}).getArray();
    return incoming != nullptr && ! incoming->isEmpty();
}
} // namespace

Panel::Panel (OrvixLinkModel::Actions& a) : actions (a), mouseButtonDown (anyMouseButtonDown)
{
    setTitle (tr ("Orvix Link"));

    // The false keeps the viewport from deleting content, which is a member of the panel.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    addAndMakeVisible (viewport);

    styleEditor (inviteLinkEditor, tr ("Paste an invite link"), tr ("The invite link a friend sent you. Return joins."), [this]
                 { joinPastedLink(); });
    styleEditor (friendEditor, tr ("Add a friend: username or link"), tr ("A username, a friend link or a friend code. Return adds."), [this]
                 { sendFriendRequest(); });
    styleEditor (searchEditor, tr ("Search"), tr ("Words in the room name. Return searches."), [this]
                 { actions.listRooms (searchEditor.getText()); });
    styleEditor (roomPasswordEditor, tr ("Password"), tr ("The password of the room. Return joins."), [this]
                 { joinWithPassword(); });
    styleEditor (roomNameEditor, tr ("Room name"), tr ("The name of the new room, up to 40 characters."), [this]
                 { submitNewRoom(); });
    styleEditor (newRoomPasswordEditor, tr ("Password (optional)"), tr ("Leave empty for a room without a password."), [this]
                 { submitNewRoom(); });

    roomPasswordEditor.setPasswordCharacter ((juce::juce_wchar) 0x2022);
    newRoomPasswordEditor.setPasswordCharacter ((juce::juce_wchar) 0x2022);
    roomNameEditor.setInputRestrictions (nameLimitChars);
    newRoomPasswordEditor.setInputRestrictions (nameLimitChars);

    // Typing switches the button directly, without a rebuild. The pointer is null whenever the
    // current page has no paste row.
    inviteLinkEditor.onTextChange = [this]
    {
        if (pasteJoinButton != nullptr)
            pasteJoinButton->setEnabled (inviteLinkEditor.getText().trim().isNotEmpty());
    };
    friendEditor.onTextChange = [this]
    {
        if (addFriendButton != nullptr)
            addFriendButton->setEnabled (friendEditor.getText().trim().isNotEmpty());
    };

    // The first page is built only after the editors are set up, since builders place them and
    // read their text. The timer starts last, so no tick can find a panel without a page.
    rebuild();
    startTimerHz (10);
}

// Stops both sources of later calls first, then takes the editors out of the cards: they are
// children of the cards but members of the panel.
Panel::~Panel()
{
    cancelPendingUpdate();
    stopTimer();
    for (auto* editor : editors)
        if (auto* parent = editor->getParentComponent())
            parent->removeChildComponent (editor);
}

void Panel::rebuild()
{
    // Focus has to be noted before the editors are detached, because a component removed from its
    // parent loses it. The focused component may also be a child inside the editor.
    juce::TextEditor* focused = nullptr;
    auto* focusOwner = juce::Component::getCurrentlyFocusedComponent();
    for (auto* editor : editors)
    {
        if (focusOwner != nullptr && (focusOwner == editor || editor->isParentOf (focusOwner)))
            focused = editor;
        if (auto* parent = editor->getParentComponent())
            parent->removeChildComponent (editor);
    }

    const auto& state = actions.state();
    // Outside a room the record of invited friends is dropped, so the next room starts with none.
    if (! state.inRoom)
        invitedFriends.clear();

    // Read before the content changes size and set again after layout, since replacing the cards
    // can move the scroll position.
    const auto viewPosition = viewport.getViewPosition();

    // Tickers and the two button pointers can refer to parts of the old cards, so they are dropped
    // before built.clear() deletes those cards.
    tickers.clear();
    pasteJoinButton = nullptr;
    addFriendButton = nullptr;
    built.clear();

    // Taken before the builders run, so a state change made during the build still shows as a
    // difference at the next tick.
    lastSignature = stateSignature();
    buildPage (state);
    layoutCards();
    viewport.setViewPosition (viewPosition);

    // The new page may not contain the editor that had focus; it then has no parent, and focus is
    // left alone.
    if (focused != nullptr && focused->getParentComponent() != nullptr && focused->isShowing())
        focused->grabKeyboardFocus();
}

void Panel::buildPage (const OrvixLinkModel::State& state)
{
    if (! state.signedIn)
    {
        buildMessage (tr ("Sign in with your Zantu Audio account to join or make a room."), true);
        return;
    }

    // State 4 is the connected one and gets the full page. Being in a room takes precedence over
    // an open new-room form.
    if (state.serviceState == 4)
    {
        buildInvitations (state);
        buildDevices (state);
        if (state.inRoom)
            buildRoom (state);
        else if (formOpen)
            buildForm (state);
        else
            buildNotInRoom (state);
        buildFriends (state);
        buildRooms (state);
        buildFooter (state);
        return;
    }

    if (state.serviceState == 1 || state.serviceState == 2)
        buildMessage (tr ("Connecting to Orvix Link..."), false);
    else
        buildMessage (tr ("Orvix Link cannot be reached right now. Check your internet connection."), false);
    buildFooter (state);
}

// Works out each card's height from its rows at the current width. A titled card with two rows of
// 40 and gaps of 6 gives 34 + 46 + 46 - 6 = 120; it is made 128 high and the next card starts 136
// further down.
void Panel::layoutCards()
{
    // The scroll bar's width is always subtracted, so cards keep their width when the bar appears
    // or goes.
    const int width = std::max (minimumContentWidth, viewport.getWidth() - viewport.getScrollBarThickness());
    int y = 0;
    for (auto* component : built)
    {
        auto* card = dynamic_cast<Card*> (component);
        int h = card != nullptr && card->title.isNotEmpty() ? 34 : 8;
        if (card != nullptr)
        {
            for (auto& row : card->rows)
                h += Card::rowHeightAt (row, width) + row.gap;
            if (! card->rows.empty())
                h -= card->rows.back().gap;
        }
        component->setBounds (0, y, width, h + 8);
        // setBounds calls resized only when the size changes; the direct call lays out the rows in
        // the other case too.
        component->resized();
        y += h + gapBelowCard;
    }
    content.setSize (width, std::max (y, 1));
}

// Fast-changing figures enter only as yes or no, so they do not cause a rebuild at each tick:
// spikes going from 3.2 to 7.9 ms leave the text alone, while 0.8 to 1.2 changes it. The panel's
// own members, such as tagFilter, are not part of it, which is why handlers that change them must
// request a rebuild themselves.
juce::String Panel::stateSignature() const
{
    const auto& s = actions.state();
    juce::String sig;
    sig << flag (s.signedIn) << flag (s.signingIn) << s.serviceState << flag (s.inRoom) << flag (s.privateMode);
    sig << "|" << accountName (s) << "|" << s.notice << "|" << flag (s.roomClosesIn > 0);
    sig << "|" << juce::JSON::toString (s.friends, true) << "|" << juce::JSON::toString (s.rooms, true) << "|" << juce::JSON::toString (s.room, true);
    sig << "|" << s.account.getProperty ("friendLink", {}).toString();
    for (auto& invitation : s.invitations)
        sig << "|i" << invitation.key;
    for (auto& d : s.devices)
        sig << "|d" << d.id << ":" << d.name << ":" << flag (d.online) << flag (d.canControl) << flag (d.controlsMe) << d.sameNetwork;
    for (auto& m : s.members)
        sig << "|l" << m.name << ":" << m.slot << ":" << m.linkState << ":" << flag (m.relayed) << flag (m.relayedOther) << flag (m.lowerQuality)
            << flag (m.spikesMs >= 1.0) << flag (m.hiccups > 0);
    return sig;
}

Card* Panel::addCard (const juce::String& title, const juce::String& count)
{
    auto* card = new Card (title, count);
    built.add (card);
    // An untitled card still gets a name for accessibility clients.
    card->setTitle (title.isNotEmpty() ? title : tr ("Orvix Link"));
    card->setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    content.addAndMakeVisible (card);
    return card;
}

void Panel::tick()
{
    actions.poll();
    const auto& state = actions.state();

    // The public rooms are asked for when the connection comes up while the panel is on screen,
    // and when the panel comes on screen while connected (its own visibility is not the only
    // way: a folded column unfolding or a restored window shows it too).
    const bool showing = isShowing();
    if (showing && state.serviceState == 4 && (lastServiceState != 4 || ! wasShowing))
        actions.listRooms (searchEditor.getText());
    lastServiceState = state.serviceState;
    wasShowing = showing;

    // A rebuild deletes the buttons an open menu or a question belongs to: it waits for them,
    // as it waits for a held mouse button.
    const bool menuOrQuestionOpen = juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
    // lastSignature changes only in rebuild, so a difference held back here remains and a later
    // tick picks it up.
    if (stateSignature() != lastSignature && ! (mouseButtonDown && mouseButtonDown()) && ! menuOrQuestionOpen)
        rebuild();

    // Runs even when the rebuild was put off, so live values on the old page keep moving.
    for (auto& ticker : tickers)
        ticker();

    if (onAttention)
    {
        const auto& now = actions.state();
        onAttention (! now.invitations.empty() || hasIncomingFriendRequest (now));
    }
}

void Panel::timerCallback()
{
    tick();
}

// Rebuilds without comparing signatures, because the click that asked for it may have changed only
// panel members. Several requests before this runs collapse into one call.
void Panel::handleAsyncUpdate()
{
    rebuild();
    for (auto& ticker : tickers)
        ticker();
}

void Panel::visibilityChanged()
{
    const auto& state = actions.state();
    if (isVisible() && state.serviceState == 4)
        actions.listRooms (searchEditor.getText());
    // The tick asks again only for what changes after this: a panel shown before its first
    // tick asks once, not again at that tick.
    lastServiceState = state.serviceState;
    wasShowing = isShowing();
}

void Panel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (bodyBg));
}

void Panel::resized()
{
    viewport.setBounds (getLocalBounds());
    // Row heights depend on the width, so the existing cards are measured and stacked again; no
    // page is rebuilt.
    layoutCards();
}

// Reached from the password row's button and from Return. The pending room stays set after the
// call, so the row is still there for another try if the join does not succeed, but the typed
// password is cleared.
void Panel::joinWithPassword()
{
    if (pendingPasswordRoom.isEmpty())
        return;
    actions.join (pendingPasswordRoom, roomPasswordEditor.getText());
    roomPasswordEditor.clear();
    triggerAsyncUpdate();
}
} // namespace OrvixLinkUi
