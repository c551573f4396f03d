// The public rooms list and joining by a pasted link.

#include "tests/online/rooms/PanelTestFakes.h"
#include "tests/support/MessagePump.h"

#include "ui/look/LookVariables.h"

#include <gtest/gtest.h>

using namespace roomstest;

namespace
{
// One room as a test describes it. The defaults make an open room with one person and space for
// three more, so a test writes out just the values it is about.
struct RoomRecord
{
    juce::String id, name;
    int people = 1, limit = 4;
    bool password = false;
    juce::StringArray tags;
    juce::String owner, quality;
};

// Builds the state the panel reads: an object whose "public" array holds the rooms in the given
// order. Password, tags, owner and quality are left out when they are false or empty, so short
// records also test how the panel treats absent keys.
juce::var roomsMessage (const std::vector<RoomRecord>& records)
{
    juce::Array<juce::var> list;
    for (auto& s : records)
    {
        // DynamicObject is reference counted, and the var made from it at the end of the loop
        // takes it over, so nothing is deleted here.
        auto* room = new juce::DynamicObject();
        room->setProperty ("id", s.id);
        room->setProperty ("name", s.name);
        room->setProperty ("people", s.people);
        room->setProperty ("limit", s.limit);
        if (s.password)
            room->setProperty ("password", true);
        // Just an empty list drops the key. A blank tag such as " " is still sent, which the test
        // of the second line needs.
        if (! s.tags.isEmpty())
        {
            juce::Array<juce::var> tags;
            for (auto& t : s.tags)
                tags.add (t);
            room->setProperty ("tags", tags);
        }
        if (s.owner.isNotEmpty())
            room->setProperty ("owner", s.owner);
        if (s.quality.isNotEmpty())
            room->setProperty ("quality", s.quality);
        list.add (juce::var (room));
    }
    auto* rooms = new juce::DynamicObject();
    rooms->setProperty ("public", list);
    return juce::var (rooms);
}

// Makes n open rooms: 2 gives "r0" and "r1", named "Room 0" and "Room 1". Zero or less gives an
// empty list.
std::vector<RoomRecord> plainRooms (int n)
{
    std::vector<RoomRecord> records;
    for (int i = 0; i < n; ++i)
        records.push_back ({ "r" + juce::String (i), "Room " + juce::String (i) });
    return records;
}

// The panel does not exist until show() is called, so show() must come first in every test; the
// finders below use the panel without a check. Calling show() again replaces the panel but keeps
// actions and the calls it has recorded.
struct PublicRooms : ::testing::Test
{
    FakeActions actions;
    std::unique_ptr<OrvixLinkUi::Panel> panel;

    void show (const std::vector<RoomRecord>& records)
    {
        actions.connect();
        actions.current.rooms = roomsMessage (records);
        panel = std::make_unique<OrvixLinkUi::Panel> (actions);
        panel->stopTimer();
        panel->setSize (308, 1200);
    }

    // Returns a reference, so a missing card cannot be reported as null. The exception ends the
    // test as a failure instead.
    OrvixLinkUi::Card& card()
    {
        for (auto* c : cards (*panel))
            if (c->title == "PUBLIC ROOMS")
                return *c;
        throw std::runtime_error ("no public rooms card");
    }

    // Takes the second card by its position, so the panel must be showing at least two.
    OrvixLinkUi::Card& inRoomCard() { return *cards (*panel)[1]; }

    std::vector<OrvixLinkUi::Person*> people() { return findAll<OrvixLinkUi::Person> (card()); }

    /** The join button of the listed room at index i (the third item of its row). */
    juce::TextButton* joinOf (int i)
    {
        // The order of the conditions matters: seen goes up just for rows with three items that
        // start with a Person, so the tag, password and Show all rows do not shift the index. For
        // i = 1 the first room compares 0 with 1 and the second matches.
        int seen = 0;
        for (auto& row : card().rows)
            if (row.items.size() == 3 && dynamic_cast<OrvixLinkUi::Person*> (row.items[0].first) != nullptr && seen++ == i)
                return dynamic_cast<juce::TextButton*> (row.items[2].first);
        return nullptr;
    }

    // Counts rows as joinOf does, so the same index means the same room, and returns the middle
    // item with the "people/limit" text.
    OrvixLinkUi::Words* figureOf (int i)
    {
        int seen = 0;
        for (auto& row : card().rows)
            if (row.items.size() == 3 && dynamic_cast<OrvixLinkUi::Person*> (row.items[0].first) != nullptr && seen++ == i)
                return dynamic_cast<OrvixLinkUi::Words*> (row.items[1].first);
        return nullptr;
    }

    void clickAndSettle (juce::Button* b)
    {
        ASSERT_NE (b, nullptr);
        b->triggerClick();
        // The first pump runs the posted click, and the second runs what that click may have
        // posted in turn, such as a rebuild. A failed check here leaves this helper but not the
        // test that called it.
        ASSERT_TRUE (testkit::pumpPostedCalls());
        ASSERT_TRUE (testkit::pumpPostedCalls());
    }
};
} // namespace

TEST_F (PublicRooms, SixRoomsAreAllListedAndASeventhBringsShowAll)
{
    show (plainRooms (6));
    EXPECT_EQ (card().count, "6");
    EXPECT_EQ (people().size(), 6u);
    EXPECT_EQ (button (card(), "Show all 6"), nullptr);

    show (plainRooms (7));
    // The count gives all the rooms found, not the six that are listed until Show all is pressed.
    EXPECT_EQ (card().count, "7");
    EXPECT_EQ (people().size(), 6u);
    clickAndSettle (button (card(), "Show all 7"));
    EXPECT_EQ (people().size(), 7u);

    // Show all stays on for a later, longer list.
    actions.current.rooms = roomsMessage (plainRooms (20));
    panel->tick();
    EXPECT_EQ (people().size(), 20u);
    EXPECT_EQ (findAll<juce::TextButton> (card()).size(), 21u); // the tag button and 20 joins
}

TEST_F (PublicRooms, FullRoomsShowFullDisabledAndLimitZeroIsNeverFull)
{
    // The second room is over its limit and also has a password. "Full" wins over "Enter" there.
    // The third has people but limit 0, which stands for no limit, so 3/0 can still be joined.
    show ({ { "a", "Full one", 4, 4 }, { "b", "Full with password", 5, 4, true }, { "c", "Open", 3, 0 } });
    EXPECT_EQ (joinOf (0)->getButtonText(), "Full");
    EXPECT_FALSE (joinOf (0)->isEnabled());
    EXPECT_EQ (joinOf (1)->getButtonText(), "Full");
    EXPECT_EQ (figureOf (0)->text, "4/4");
    EXPECT_EQ (figureOf (0)->colour, juce::Colour (soloYellow));
    EXPECT_EQ (figureOf (2)->text, "3/0");
    EXPECT_EQ (figureOf (2)->colour, juce::Colour (textDim));
    EXPECT_EQ (joinOf (2)->getButtonText(), "Join");
    EXPECT_TRUE (joinOf (2)->isEnabled());
    EXPECT_EQ (people()[1]->name, "Full with password (password)");
    EXPECT_GE (joinOf (0)->getWidth(), 56);
}

TEST_F (PublicRooms, SecondLineDropsBlankPartsAndNamesTheQuality)
{
    // The parts are owner, tags and quality, joined by " - ". Room A has just the quality, and an
    // absent one reads "High". Room B loses its blank owner and its blank tag, which leaves "Jam -
    // Standard" without stray dashes.
    show ({ { "a", "A", 1, 4, false, {}, {}, {} },
            { "b", "B", 1, 4, false, { "Jam", " " }, "   ", "standard" },
            { "c", "C", 1, 4, false, { "Rock" }, "Ana", "lossless" } });
    auto rows = people();
    EXPECT_EQ (rows[0]->status, "High");
    EXPECT_EQ (rows[1]->status, "Jam - Standard");
    EXPECT_EQ (rows[2]->status, "Ana - Rock - Lossless");
    // Both lines are cut to the panel's width; the row's tooltip says them whole.
    EXPECT_EQ (rows[2]->getTooltip(), "C\nAna - Rock - Lossless");
}

TEST_F (PublicRooms, EnterThenPasswordJoinsAndAnEmptyPasswordMeansNone)
{
    show ({ { "a", "Locked A", 1, 4, true }, { "b", "Locked B", 1, 4, true }, { "c", "Open", 1, 4 } });
    EXPECT_EQ (joinOf (0)->getButtonText(), "Enter");

    clickAndSettle (joinOf (0));
    EXPECT_EQ (panel->pendingPasswordRoom, "a");
    // The password editor belongs to the panel and lives on while it is hidden, so having a parent
    // is the sign that its row is on the page.
    EXPECT_NE (panel->roomPasswordEditor.getParentComponent(), nullptr);
    EXPECT_TRUE (actions.calls.empty()) << "Enter sends nothing";

    panel->roomPasswordEditor.setText ("secret");
    clickAndSettle (joinOf (1)); // the row moves to B and the password goes
    EXPECT_EQ (panel->pendingPasswordRoom, "b");
    EXPECT_TRUE (panel->roomPasswordEditor.isEmpty());

    panel->roomPasswordEditor.setText (" s3 ");
    // The two returns run with no pump between them. The first sends the password with its spaces
    // and clears the editor at once, so the second finds it empty while room b is still the
    // pending one.
    panel->roomPasswordEditor.onReturnKey();
    panel->roomPasswordEditor.onReturnKey(); // empty now: joins without a password
    ASSERT_TRUE (testkit::pumpPostedCalls());
    clickAndSettle (joinOf (2));
    // Of the two spaces before "s3", one is the fake's separator and the other belongs to the
    // password.
    EXPECT_EQ (actions.calls, std::vector<juce::String> ({ "join(b,  s3 )", "join(b, )", "join(c, )" }));

    // The row's own Join button does the same.
    const auto before = actions.calls.size();
    auto buttons = findAll<juce::TextButton> (card());
    juce::TextButton* withPassword = nullptr;
    // The tooltip identifies the button, since the join buttons of open rooms are in the same
    // card.
    for (auto* b : buttons)
        if (b->getTooltip() == "Join with this password.")
            withPassword = b;
    panel->roomPasswordEditor.setText ("pw");
    clickAndSettle (withPassword);
    ASSERT_EQ (actions.calls.size(), before + 1);
    EXPECT_EQ (actions.calls.back(), "join(b, pw)");
}

TEST_F (PublicRooms, InARoomJoinsAreDisabledAndNoPasswordRowShows)
{
    show ({ { "a", "Locked", 1, 4, true }, { "b", "Open", 1, 4 }, { "c", "Full", 2, 2 } });
    clickAndSettle (joinOf (0));
    ASSERT_NE (panel->roomPasswordEditor.getParentComponent(), nullptr);

    // Being in a room hides the password row but does not forget which room it was opened for, so
    // the row returns when inRoom goes back to false.
    actions.current.inRoom = true;
    panel->tick();
    EXPECT_FALSE (joinOf (0)->isEnabled());
    EXPECT_FALSE (joinOf (1)->isEnabled());
    EXPECT_EQ (joinOf (2)->getButtonText(), "Full");
    EXPECT_EQ (panel->roomPasswordEditor.getParentComponent(), nullptr);

    actions.current.inRoom = false;
    panel->tick();
    EXPECT_NE (panel->roomPasswordEditor.getParentComponent(), nullptr) << "the row comes back under the same room";
}

TEST_F (PublicRooms, TagFilterIsExactAndEveryRoomAddsItsTags)
{
    show ({ { "a", "A", 1, 4, false, { "Jazz" } }, { "b", "B", 1, 4, false, { "jazz", "Rock" } }, { "c", "C" } });
    EXPECT_EQ (button (card(), "All tags") != nullptr, true);

    // The filter compares tags with their case: "jazz" finds room B and not room A, which has
    // "Jazz". Setting the field directly does not redraw the page, so rebuild() has to follow.
    panel->tagFilter = "jazz";
    panel->rebuild();
    ASSERT_EQ (people().size(), 1u);
    EXPECT_EQ (people()[0]->name, "B");
    // The count follows the filter, so it is 1 here and not 3.
    EXPECT_EQ (card().count, "1");
    EXPECT_NE (button (card(), "jazz"), nullptr);

    panel->tagFilter = "Metal";
    panel->rebuild();
    EXPECT_TRUE (people().empty());
    EXPECT_EQ (card().count, "0");
    EXPECT_EQ (findAll<OrvixLinkUi::Words> (card()).back()->text, "No rooms match.");
}

TEST_F (PublicRooms, NoPublicArrayGivesCountZeroAndOddNumbersReadAsZero)
{
    show ({});
    // "public" is present but holds text instead of an array, which is treated like an empty list.
    actions.current.rooms = juce::JSON::parse ("{\"public\": \"nope\"}");
    panel->rebuild();
    EXPECT_EQ (card().count, "0");
    EXPECT_EQ (findAll<OrvixLinkUi::Words> (card()).back()->text, "No rooms match.");

    // None of the three values has the expected form: text for people, a limit far beyond an int,
    // and text for password. The room is still listed, and it counts as neither full nor locked:
    // its name has no "(password)" and its button reads "Join", not "Enter".
    actions.current.rooms = juce::JSON::parse ("{\"public\": [{\"id\": \"x\", \"name\": \"X\", \"people\": \"many\", \"limit\": 1e300, \"password\": \"yes\"}]}");
    panel->rebuild();
    ASSERT_EQ (people().size(), 1u);
    EXPECT_EQ (people()[0]->name, "X");
    EXPECT_EQ (joinOf (0)->getButtonText(), "Join");
    EXPECT_TRUE (joinOf (0)->isEnabled());
}

TEST_F (PublicRooms, PastedLinkJoinsTrimmedAndClearsTheEditor)
{
    show ({});
    auto* join = button (inRoomCard(), "Join");
    ASSERT_NE (join, nullptr);
    EXPECT_FALSE (join->isEnabled());

    // The editor reports a change through a posted message, so the button's state is checked after
    // a pump. Spaces alone do not enable it, and return sends nothing for them.
    panel->inviteLinkEditor.setText ("   ", true);
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_FALSE (join->isEnabled());
    panel->inviteLinkEditor.onReturnKey();
    EXPECT_TRUE (actions.calls.empty());

    panel->inviteLinkEditor.setText ("  https://link.example/i/abc \n", true);
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_TRUE (join->isEnabled());
    clickAndSettle (join);
    EXPECT_EQ (actions.calls, std::vector<juce::String> ({ "joinInvite(https://link.example/i/abc)" }));
    EXPECT_TRUE (panel->inviteLinkEditor.isEmpty());
    // The click emptied the editor, so the button is disabled again. It is looked up anew in case
    // the page was rebuilt.
    EXPECT_FALSE (button (inRoomCard(), "Join")->isEnabled());

    panel->inviteLinkEditor.setText ("orvix:xyz");
    // There is no pump after setText: return reads the editor's text itself and does not wait for
    // the change that enables the button.
    panel->inviteLinkEditor.onReturnKey();
    EXPECT_EQ (actions.calls.back(), "joinInvite(orvix:xyz)");
}

TEST_F (PublicRooms, SearchReturnListsWithTheTypedText)
{
    show ({});
    panel->searchEditor.setText ("late");
    panel->searchEditor.onReturnKey();
    EXPECT_EQ (actions.calls, std::vector<juce::String> ({ "listRooms(late)" }));
}

namespace
{
// A copy of what a test checks in a menu item, so the result does not depend on the menu or its
// iterator.
struct MenuItemView
{
    juce::String text;
    bool ticked;
};

std::vector<MenuItemView> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItemView> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back ({ it.getItem().text, it.getItem().isTicked });
    return items;
}

// Returns a copy of the action, which can be called after the menu is gone. When no item has this
// text the function is empty, and calling it would throw.
std::function<void()> actionOf (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem().action;
    return {};
}
} // namespace

TEST_F (PublicRooms, TagMenuListsKnownTagsInFirstSeenOrderAndIsSafeAfterThePanelGoes)
{
    show ({ { "a", "A", 1, 4, false, { "Rock", "Jam" } }, { "b", "B", 1, 4, false, { "jam", "Rock" } } });
    panel->tagFilter = "jam";
    const juce::StringArray known { "Rock", "Jam", "jam" };
    auto menu = panel->publicTagMenu (known);
    auto items = itemsOf (menu);
    // "All tags" comes first and the known tags follow in the given order: 1 is "Rock", 2 "Jam"
    // and 3 "jam". The tick compares case as the filter does, so just the last one has it.
    ASSERT_EQ (items.size(), 4u);
    EXPECT_EQ (items[0].text, "All tags");
    EXPECT_FALSE (items[0].ticked);
    EXPECT_EQ (items[2].text, "Jam");
    EXPECT_FALSE (items[2].ticked);
    EXPECT_TRUE (items[3].ticked);

    actionOf (menu, "Rock")();
    EXPECT_EQ (panel->tagFilter, "Rock");
    // The action sets tagFilter at once, but the tag button shows the new text after a posted
    // rebuild.
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_NE (button (card(), "Rock"), nullptr);
    actionOf (menu, "All tags")();
    EXPECT_TRUE (panel->tagFilter.isEmpty());

    // Taken while the panel exists and called after it is gone. The action must notice that by
    // itself; reaching the end of the test is the check.
    auto late = actionOf (menu, "Jam");
    panel.reset();
    late(); // the menu closed after the panel went: nothing happens
}
