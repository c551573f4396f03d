// The rooms panel frame: which page a State gives, when the page is rebuilt
// and what a rebuild keeps (editor text, focus, scroll), the attention call.

#include "tests/online/rooms/PanelTestFakes.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

using namespace roomstest;

namespace
{
// An untitled card adds an empty string, which is why the expected lists below end in "". cards()
// leaves out entries of panel.built that are not Cards, so an index into this list need not be an
// index into panel.built.
juce::StringArray cardTitles (OrvixLinkUi::Panel& panel)
{
    juce::StringArray titles;
    for (auto* card : cards (panel))
        titles.add (card->title);
    return titles;
}

// Takes labels depth first, a component before its own descendants, and does not look at
// visibility, so a hidden label counts too. Index 0 is therefore the first label in child order.
juce::StringArray wordsTexts (juce::Component& root)
{
    juce::StringArray texts;
    for (auto* w : findAll<OrvixLinkUi::Words> (root))
        texts.add (w->text);
    return texts;
}

/** Marks the page's first card, so a test can tell whether the page was built again. */
void markPage (OrvixLinkUi::Panel& panel)
{
    // The mark sits on the component itself, so it goes away with the card when a rebuild replaces
    // it. The result of getFirst() is used unchecked: the panel must have built at least one
    // entry.
    panel.built.getFirst()->getProperties().set ("seen", true);
}

bool pageWasRebuilt (OrvixLinkUi::Panel& panel)
{
    // A page that was never marked also reads as rebuilt, so markPage() has to run before the step
    // under test, and again after a rebuild that the test expects.
    return ! panel.built.getFirst()->getProperties().contains ("seen");
}

// Gives rooms r0 to r(n-1) under the key "public", the shape the State's rooms field has in these
// tests. publicRooms (3) holds r0, r1 and r2; zero gives an empty list.
juce::var publicRooms (int n)
{
    juce::Array<juce::var> list;
    for (int i = 0; i < n; ++i)
    {
        // The object is reference counted: the juce::var made from it at the end of the loop body
        // becomes its owner.
        auto* room = new juce::DynamicObject();
        room->setProperty ("id", "r" + juce::String (i));
        room->setProperty ("name", "Room " + juce::String (i));
        room->setProperty ("people", 1);
        room->setProperty ("limit", 4);
        list.add (juce::var (room));
    }
    auto* rooms = new juce::DynamicObject();
    rooms->setProperty ("public", list);
    return juce::var (rooms);
}
} // namespace

TEST (RoomsPanelPages, PageFollowsSignInAndServiceState)
{
    struct Case
    {
        bool signedIn;
        int serviceState;
        const char* message;
        bool footer;
    };
    // Being signed out wins over the service state: the first row has state 4, the connected one,
    // and still asks for a sign-in. States 1 and 2 share one text, and 0, 3 and 7 share the other.
    const Case table[] = {
        { false, 4, "Sign in with your Zantu Audio account to join or make a room.", false },
        { true, 1, "Connecting to Orvix Link...", true },
        { true, 2, "Connecting to Orvix Link...", true },
        { true, 0, "Orvix Link cannot be reached right now. Check your internet connection.", true },
        { true, 3, "Orvix Link cannot be reached right now. Check your internet connection.", true },
        { true, 7, "Orvix Link cannot be reached right now. Check your internet connection.", true },
    };
    for (auto& c : table)
    {
        FakeActions actions;
        // connect() has to come before the two assignments, because it sets signedIn and
        // serviceState itself. It also supplies the account name that the footer shows.
        actions.connect();
        actions.current.signedIn = c.signedIn;
        actions.current.serviceState = c.serviceState;
        // No tick or rebuild follows, so the page checked below comes from the State the panel
        // finds while it is constructed and sized.
        OrvixLinkUi::Panel panel (actions);
        panel.setSize (300, 600);

        auto page = cards (panel);
        // An ASSERT, because page[1] is read further down when a footer is expected.
        ASSERT_EQ (page.size(), c.footer ? 2u : 1u) << c.serviceState;
        EXPECT_TRUE (page[0]->flat);
        EXPECT_TRUE (page[0]->title.isEmpty());
        EXPECT_EQ (wordsTexts (*page[0])[0], c.message);
        EXPECT_EQ (button (*page[0], "Sign in") != nullptr, ! c.signedIn) << c.serviceState;
        if (c.footer)
        {
            EXPECT_TRUE (wordsTexts (*page[1])[0].startsWith ("Signed in as Mixing Desk"));
        }
    }
}

TEST (RoomsPanelPages, ConnectedPageOrdersItsCardsAndOpensTheFormInPlaceOfInRoom)
{
    FakeActions actions;
    actions.connect();
    OrvixLinkUi::Panel panel (actions);
    panel.setSize (300, 600);

    EXPECT_EQ (cardTitles (panel), juce::StringArray ({ "YOUR DEVICES", "IN ROOM", "ONLINE", "PUBLIC ROOMS", "" }));

    // The flag alone changes nothing on the page; the explicit rebuild makes the form appear.
    panel.formOpen = true;
    panel.rebuild();
    EXPECT_EQ (cardTitles (panel), juce::StringArray ({ "YOUR DEVICES", "NEW ROOM", "ONLINE", "PUBLIC ROOMS", "" }));

    // In a room the room view takes that place; the form flag does not matter there.
    actions.current.inRoom = true;
    // formOpen is still true here. The titles are the same as for the first page, so the absence
    // of "NEW ROOM" is what shows that the flag is ignored inside a room.
    panel.rebuild();
    EXPECT_FALSE (cardTitles (panel).contains ("NEW ROOM"));
    EXPECT_EQ (cardTitles (panel), juce::StringArray ({ "YOUR DEVICES", "IN ROOM", "ONLINE", "PUBLIC ROOMS", "" })) << "the room view's card";
}

TEST (RoomsPanelRebuild, OneSignatureChangeRebuildsOnceAndAHeldButtonDefersIt)
{
    FakeActions actions;
    actions.connect();
    OrvixLinkUi::Panel panel (actions);
    panel.stopTimer(); // the test steps the panel itself
    panel.setSize (300, 600);
    bool held = false;
    // Captured by reference, so later writes to held change what the panel sees at its next tick.
    panel.mouseButtonDown = [&held]
    { return held; };

    markPage (panel);
    panel.tick();
    EXPECT_FALSE (pageWasRebuilt (panel)) << "an unchanged State rebuilt the page";

    actions.current.notice = "Room is full";
    panel.tick();
    EXPECT_TRUE (pageWasRebuilt (panel));
    // The rebuild just replaced the marked card, so the new page needs its own mark before the
    // next two ticks can prove anything.
    markPage (panel);
    panel.tick();
    panel.tick();
    EXPECT_FALSE (pageWasRebuilt (panel)) << "one change rebuilt more than once";

    actions.current.rooms = publicRooms (3);
    // Three ticks pass with the change pending, and the first tick after the release must still
    // pick it up: the change is deferred, not dropped.
    held = true;
    for (int i = 0; i < 3; ++i)
        panel.tick();
    EXPECT_FALSE (pageWasRebuilt (panel)) << "rebuilt under a held mouse button";
    held = false;
    panel.tick();
    EXPECT_TRUE (pageWasRebuilt (panel));
    // Index 3 is the PUBLIC ROOMS card in the connected page's order, and its count is the number
    // of rooms in the State.
    EXPECT_EQ (cards (panel)[3]->count, "3");
    // Eight ticks have run by now, three of them under the held button. If held ticks skipped the
    // poll there would be about five, so the bound shows that only the rebuild waits, not the
    // polling.
    EXPECT_GE (actions.polls, 7);

    // An open menu or question (a modal component) holds the rebuild back the same way: the
    // rebuild would delete the button it belongs to.
    juce::Component question;
    question.enterModalState (false);
    markPage (panel);
    actions.current.rooms = publicRooms (5);
    panel.tick();
    EXPECT_FALSE (pageWasRebuilt (panel)) << "rebuilt under an open menu";
    question.exitModalState (0);
    // JUCE finishes a modal state through the message queue, so the queue is drained before the
    // next tick is expected to rebuild.
    ASSERT_TRUE (testkit::pumpPostedCalls());
    panel.tick();
    EXPECT_TRUE (pageWasRebuilt (panel));
}

TEST (RoomsPanelRebuild, ConnectingToConnectedAsksForTheRoomsOnce)
{
    FakeActions actions;
    actions.connect();
    actions.current.serviceState = 2;
    OrvixLinkUi::Panel panel (actions);
    panel.stopTimer();
    panel.setBounds (0, 0, 300, 600);
    // The panel must be on the desktop and visible, since a panel that is not on screen does not
    // ask for rooms, as the next test shows.
    panel.addToDesktop (0);
    panel.setVisible (true);
    // Set before the connection comes up, so the expected call proves that the current search text
    // is used as the query.
    panel.searchEditor.setText ("jazz");
    actions.calls.clear();

    actions.current.serviceState = 4;
    panel.tick();
    panel.tick();
    EXPECT_EQ (actions.calls, std::vector<juce::String> ({ "listRooms(jazz)" }));
    EXPECT_TRUE (cardTitles (panel).contains ("PUBLIC ROOMS"));
}

TEST (RoomsPanelRebuild, APanelThatComesOnScreenWhileConnectedAsksForTheRooms)
{
    // The panel stays visible inside a hidden column (a folded right column): it is not on
    // screen when the connection comes up, and comes on screen when the column shows.
    FakeActions actions;
    actions.connect();
    actions.current.serviceState = 2;
    juce::Component column;
    column.setBounds (0, 0, 300, 600);
    column.addToDesktop (0);
    OrvixLinkUi::Panel panel (actions);
    panel.stopTimer();
    panel.setBounds (column.getLocalBounds());
    // This sets the panel's own visible flag, but the column around it has not been made visible,
    // so the panel is not showing on screen.
    column.addAndMakeVisible (panel);
    actions.calls.clear();

    actions.current.serviceState = 4;
    panel.tick();
    EXPECT_TRUE (actions.calls.empty()) << "asked while not on screen";
    // Only the parent changes here. The service state was already 4 at the tick before, so the
    // request cannot depend on seeing the state change alone.
    column.setVisible (true);
    panel.tick();
    panel.tick();
    EXPECT_EQ (actions.calls, std::vector<juce::String> ({ "listRooms()" }));
}

TEST (RoomsPanelRebuild, APanelShownWhileConnectedAsksForTheRoomsOnceNotAgainAtItsFirstTick)
{
    FakeActions actions;
    actions.connect();
    actions.current.serviceState = 4;
    OrvixLinkUi::Panel panel (actions);
    panel.stopTimer();
    panel.setBounds (100, 100, 300, 300);
    actions.calls.clear();

    panel.addToDesktop (0);
    // Both becoming visible and the first tick are occasions to ask. The single expected call
    // shows that the two do not add up.
    panel.setVisible (true);
    panel.tick();
    panel.tick();
    EXPECT_EQ (actions.calls, std::vector<juce::String> ({ "listRooms()" }));
}

TEST (RoomsPanelRebuild, SearchTextFocusAndScrollSurviveRebuilds)
{
    FakeActions actions;
    actions.connect();
    actions.current.rooms = publicRooms (12);
    OrvixLinkUi::Panel panel (actions);
    panel.stopTimer();
    panel.showAllRooms = true;
    panel.setBounds (100, 100, 300, 300);
    panel.addToDesktop (0);
    panel.setVisible (true);
    panel.toFront (true);
    panel.rebuild();
    // Window focus is granted by the system some time later, and the editor can take keyboard
    // focus only once its window has it, hence the wait of up to 5000 ms.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return panel.getPeer() != nullptr && panel.getPeer()->isFocused(); },
                                     5000));

    panel.searchEditor.grabKeyboardFocus();
    panel.searchEditor.setText ("late night");
    // With more than 600 px of content in a panel 300 px high, at least 300 px can be scrolled, so
    // the position 250 set next is not clamped.
    ASSERT_GT (panel.content.getHeight(), 600);
    panel.viewport.setViewPosition (0, 250);

    for (int i = 0; i < 10; ++i)
    {
        // A different text on each pass changes the signature each time, so the ten ticks are ten
        // rebuilds.
        actions.current.notice = "notice " + juce::String (i);
        panel.tick();
    }
    EXPECT_EQ (panel.searchEditor.getText(), "late night");
    EXPECT_TRUE (panel.searchEditor.hasKeyboardFocus (false));
    EXPECT_EQ (panel.viewport.getViewPositionY(), 250);
    EXPECT_NE (panel.searchEditor.getParentComponent(), nullptr);
}

TEST (RoomsPanelRebuild, AsyncUpdateRebuildsAndLeavingARoomForgetsInvitedFriends)
{
    FakeActions actions;
    actions.connect();
    actions.current.inRoom = true;
    OrvixLinkUi::Panel panel (actions);
    panel.stopTimer();
    panel.invitedFriends.insert ("f1");
    panel.rebuild();
    EXPECT_EQ (panel.invitedFriends.size(), 1u);

    actions.current.inRoom = false;
    markPage (panel);
    // The update is only posted here; the rebuild runs when the message loop is pumped. The timer
    // is stopped, so no tick can be the cause.
    panel.triggerAsyncUpdate();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return pageWasRebuilt (panel); }));
    EXPECT_TRUE (panel.invitedFriends.empty());
}

TEST (RoomsPanelRebuild, AttentionFollowsInvitationsAndIncomingRequests)
{
    FakeActions actions;
    actions.connect();
    OrvixLinkUi::Panel panel (actions);
    panel.stopTimer();
    std::vector<bool> told;
    panel.onAttention = [&told] (bool on)
    { told.push_back (on); };

    panel.tick();
    actions.current.invitations.push_back ({ "link1", "Ana", "Jam", "link1", 0 });
    panel.tick();
    actions.current.invitations.clear();
    auto* friends = new juce::DynamicObject();
    friends->setProperty ("incoming", juce::Array<juce::var> { juce::var ("someone") });
    actions.current.friends = juce::var (friends);
    panel.tick();
    panel.tick();
    actions.current.friends = juce::var();
    panel.tick();
    // Five ticks give five calls, so the callback runs on each tick and not just on a change. The
    // third value stays true because the incoming request arrives as the invitation goes.
    EXPECT_EQ (told, std::vector<bool> ({ false, true, true, true, false }));
}

TEST (RoomsPanelMessages, AppMessageIsOneLineWithTypeFirst)
{
    const auto text = OrvixLinkUi::appMessage ("friendRequest", { { "id", "abc" } });
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    // Spaces are taken out because the JSON writer may put blanks after colons and commas. What is
    // fixed is the order, with type before the caller's own properties.
    EXPECT_EQ (text.removeCharacters (" "), "{\"type\":\"friendRequest\",\"id\":\"abc\"}");

    const auto parsed = juce::JSON::parse (OrvixLinkUi::appMessage ("mod", { { "id", "m1" }, { "role", "moderator" }, { "on", true } }));
    auto& props = parsed.getDynamicObject()->getProperties();
    ASSERT_EQ (props.size(), 4);
    EXPECT_EQ (props.getName (0).toString(), "type");
    EXPECT_EQ (props.getName (1).toString(), "id");
    EXPECT_EQ (props.getName (2).toString(), "role");
    EXPECT_TRUE ((bool) props.getValueAt (3));
}

TEST (RoomsPanelMessages, AccountNameFallsBackToTheLabelOnlyWithoutAName)
{
    OrvixLinkModel::State s;
    s.accountLabel = "label";
    EXPECT_EQ (OrvixLinkUi::accountName (s), "label");
    auto* account = new juce::DynamicObject();
    account->setProperty ("username", "u");
    s.account = juce::var (account);
    EXPECT_EQ (OrvixLinkUi::accountName (s), "label");
    // A name that is present but empty is still used, so the label does not return. The var shares
    // this object, so the edit is seen through s.account.
    account->setProperty ("name", "");
    EXPECT_EQ (OrvixLinkUi::accountName (s), "");
    account->setProperty ("name", 42);
    EXPECT_EQ (OrvixLinkUi::accountName (s), "42");
}

TEST (RoomsPanelRebuild, SignatureChangesWithEveryShownPart)
{
    FakeActions actions;
    actions.connect();
    OrvixLinkUi::Panel panel (actions);
    panel.stopTimer();

    // The changes build on each other: the entries that call back() need the push_back before
    // them. Keep the order when adding one.
    std::vector<std::function<void (OrvixLinkModel::State&)>> changes {
        [] (auto& s)
        { s.signingIn = true; },
        [] (auto& s)
        { s.privateMode = true; },
        [] (auto& s)
        { s.roomClosesIn = 30; },
        [] (auto& s)
        { s.room = juce::JSON::parse ("{\"name\":\"x\"}"); },
        [] (auto& s)
        { s.account.getDynamicObject()->setProperty ("friendLink", "fl"); },
        [] (auto& s)
        { s.devices.push_back ({ "d", "Laptop" }); },
        [] (auto& s)
        { s.devices.back().sameNetwork = 1; },
        [] (auto& s)
        { s.members.push_back ({ "m" }); },
        [] (auto& s)
        { s.members.back().hiccups = 2; },
        [] (auto& s)
        { s.members.back().spikesMs = 1.0; },
    };
    auto last = panel.stateSignature();
    for (size_t i = 0; i < changes.size(); ++i)
    {
        changes[i](actions.current);
        auto now = panel.stateSignature();
        EXPECT_NE (now, last) << "change " << i;
        last = now;
    }
    // Values below the shown thresholds do not count.
    actions.current.members.back().spikesMs = 1.5;
    // The countdown was 30, so going to 12 leaves the signature alone, and a running countdown
    // does not rebuild the page at each second.
    actions.current.roomClosesIn = 12;
    EXPECT_EQ (panel.stateSignature(), last);
}
