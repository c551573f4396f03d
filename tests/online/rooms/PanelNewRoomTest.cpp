// The new-room form: what it sends, what it refuses, and how it opens.

#include "tests/online/rooms/PanelTestFakes.h"
#include "tests/support/MessagePump.h"

#include "platform/A11y.h"

#include <gtest/gtest.h>

using namespace roomstest;

namespace
{
// Each test starts connected, with the form open and the panel's timer stopped so that it cannot
// change anything between two steps. A test sets the panel's values or presses its buttons, then
// reads what was sent back out of actions through created(). The panel keeps using actions after
// it is built, so actions is declared first and outlives it.
struct NewRoomForm : ::testing::Test
{
    FakeActions actions;
    std::unique_ptr<OrvixLinkUi::Panel> panel;

    void SetUp() override
    {
        actions.connect();
        panel = std::make_unique<OrvixLinkUi::Panel> (actions);
        panel->stopTimer();
        panel->setSize (308, 900);
        open();
    }

    /** Presses "New room..." and waits for the form. */
    void open()
    {
        auto* newRoom = button (panel->content, "New room...");
        ASSERT_NE (newRoom, nullptr);
        // triggerClick posts the click instead of running it, so the form is there only once
        // messages have been pumped. If the wait fails during SetUp, the test body does not run.
        newRoom->triggerClick();
        ASSERT_TRUE (testkit::pumpUntil ([this]
                                         { return formCard() != nullptr; }));
    }

    // Searches by title on every call, so no card pointer has to survive a rebuild. Null means the
    // form is closed, and the waits in these tests rely on that.
    OrvixLinkUi::Card* formCard()
    {
        for (auto* card : cards (*panel))
            if (card->title == "NEW ROOM")
                return card;
        return nullptr;
    }

    // Gives the argument of each createRoom call in the order sent: "createRoom(abc)" becomes
    // "abc". The cut is at the first bracket and the last character, so brackets inside a room's
    // name would stay.
    juce::StringArray created() const
    {
        juce::StringArray sent;
        for (auto& call : actions.calls)
            if (call.startsWith ("createRoom("))
                sent.add (call.fromFirstOccurrenceOf ("(", false, false).dropLastCharacters (1));
        return sent;
    }

    // A closed form gives an empty array, so a wait can poll this while the form is being rebuilt.
    juce::StringArray formWords()
    {
        juce::StringArray texts;
        if (auto* card = formCard())
            for (auto* w : findAll<OrvixLinkUi::Words> (*card))
                texts.add (w->text);
        return texts;
    }
};
} // namespace

TEST_F (NewRoomForm, PrivateRoomSendsNoTagsAndTheNameTrimmed)
{
    panel->newRoomTags = { "Jam", "Rock" }; // chosen while public earlier
    panel->roomNameEditor.setText ("  Friday jam ");
    // Unlike the name, the password keeps its outer spaces, since they may be part of it.
    panel->newRoomPasswordEditor.setText (" pw ");
    panel->submitNewRoom();

    ASSERT_EQ (created().size(), 1);
    // The whole text is compared, so the order of the keys and the spacing count too. Limit 4 and
    // quality "high" are the values the form opened with.
    EXPECT_EQ (created()[0], "{\"name\": \"Friday jam\", \"visibility\": \"private\", \"password\": \" pw \", \"tags\": [], \"limit\": 4, "
                             "\"quality\": \"high\", \"kind\": \"quick\"}");
    EXPECT_FALSE (panel->formOpen);
    // Trimming is applied to the request; the stored name stays as typed.
    EXPECT_EQ (panel->newRoomName, "  Friday jam ");
}

TEST_F (NewRoomForm, PublicRoomSendsUpToFiveTagsInChosenOrder)
{
    auto* publicButton = button (*formCard(), "Public");
    publicButton->triggerClick();
    // "None" is what the tag button reads while no tag is chosen, so its presence shows that the
    // public part of the form has been built.
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return formCard() != nullptr && button (*formCard(), "None") != nullptr; }));
    EXPECT_TRUE (button (*formCard(), "Public")->getToggleState());

    // Five tags are the limit. "Electronic" is the sixth and is dropped; it does not push out an
    // earlier one.
    for (auto tag : { "Rock", "Jam", "Jazz", "Other", "Podcast", "Electronic" })
        panel->toggleNewRoomTag (tag);
    EXPECT_EQ (panel->newRoomTags, juce::StringArray ({ "Rock", "Jam", "Jazz", "Other", "Podcast" }));
    panel->toggleNewRoomTag ("Jam"); // a chosen tag again removes it
    // Removing "Jam" left four tags, so this one fits. It goes to the end and does not take the
    // free place, and the tag button then shows the list in that order.
    panel->toggleNewRoomTag ("Hip hop");
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return formCard() != nullptr && button (*formCard(), "Rock, Jazz, Other, Podcast, Hip hop") != nullptr; }));

    panel->newRoomSize = 12;
    panel->newRoomQuality = "lossless";
    panel->roomNameEditor.setText (juce::String::fromUTF8 ("R\xc3\xa9union"));
    panel->submitNewRoom();
    ASSERT_EQ (created().size(), 1);
    // The framework's writer escapes what is not ASCII.
    EXPECT_EQ (created()[0], juce::String ("{\"name\": \"R\\u00e9union\", \"visibility\": \"public\", \"password\": \"\", "
                                           "\"tags\": [\"Rock\", \"Jazz\", \"Other\", \"Podcast\", \"Hip hop\"], \"limit\": 12, "
                                           "\"quality\": \"lossless\", \"kind\": \"quick\"}"));
}

TEST_F (NewRoomForm, BadInputGivesItsErrorLineAnnouncedAndSendsNothing)
{
    A11y::RecordingSink sink;
    A11y::setSink (&sink);
    // 40 characters but 80 bytes in UTF-8, so a limit that counted bytes would refuse it.
    const juce::String accented40 = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 40);
    struct Case
    {
        juce::String name;
        int size;
        juce::String error;
    };
    // The values lie just outside the limits: 41 characters against 40, and 1 and 17 people
    // against 2 to 16. The padded name is 43 characters long and still 41 when trimmed. All rows
    // use the same open form, so an error must also replace the one before it.
    const Case table[] = {
        { "", 4, "Give the room a name." },
        { "    ", 4, "Give the room a name." },
        { juce::String::repeatedString ("x", 41), 4, "The name is too long." },
        { " " + juce::String::repeatedString ("x", 41) + " ", 4, "The name is too long." },
        { "Room", 1, "A room holds 2 to 16 people." },
        { "Room", 17, "A room holds 2 to 16 people." },
    };
    for (auto& c : table)
    {
        panel->newRoomSize = c.size;
        // The editor stops typing at 40; the check behind it still holds for other routes.
        panel->roomNameEditor.setInputRestrictions (0);
        panel->roomNameEditor.setText (c.name);
        panel->submitNewRoom();
        EXPECT_EQ (panel->newRoomError, c.error) << c.name;
        EXPECT_TRUE (panel->formOpen);
        // newRoomError is set by the time submitNewRoom returns, but the line in the form appears
        // after a rebuild, so it has to be waited for.
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return formWords().contains (c.error); }))
            << c.name;
        ASSERT_FALSE (sink.entries.empty());
        EXPECT_EQ (sink.entries.back().text, c.error);
    }
    EXPECT_TRUE (created().isEmpty());

    // 40 characters pass, also when they take more bytes; the error line goes.
    panel->newRoomSize = 16;
    panel->roomNameEditor.setText (accented40);
    panel->submitNewRoom();
    EXPECT_EQ (created().size(), 1);
    EXPECT_TRUE (panel->newRoomError.isEmpty());
    A11y::setSink (nullptr);
}

TEST_F (NewRoomForm, ReturnInEitherEditorSubmitsAndNotWhenClosed)
{
    panel->roomNameEditor.setText ("One");
    // Calling the handler directly runs the submit at once, so no pump is needed before the count.
    panel->roomNameEditor.onReturnKey();
    ASSERT_EQ (created().size(), 1);

    panel->roomNameEditor.onReturnKey(); // the form closed with the submit
    EXPECT_EQ (created().size(), 1);
    ASSERT_TRUE (testkit::pumpPostedCalls());

    open();
    EXPECT_TRUE (panel->roomNameEditor.isEmpty()) << "New room... clears the editors";
    panel->roomNameEditor.setText ("Two");
    // Return in the password editor submits the whole form, with the name from the other editor.
    panel->newRoomPasswordEditor.onReturnKey();
    ASSERT_EQ (created().size(), 2);
    EXPECT_TRUE (created()[1].contains ("\"name\": \"Two\""));
}

TEST_F (NewRoomForm, NewRoomResetsTheValuesAndCancelKeepsThem)
{
    // The ids of the box are the sizes themselves, so id 4 means four people. getItemText takes an
    // index instead: 6 is the last of the seven items.
    auto* sizeBox = findAll<juce::ComboBox> (*formCard()).front();
    EXPECT_EQ (sizeBox->getSelectedId(), 4);
    EXPECT_EQ (sizeBox->getNumItems(), 7);
    EXPECT_EQ (sizeBox->getItemText (6), "16 people");
    // The synchronous notification runs the box's handler before the call returns, so newRoomSize
    // can be read on the next line.
    sizeBox->setSelectedId (8, juce::sendNotificationSync);
    EXPECT_EQ (panel->newRoomSize, 8);
    EXPECT_TRUE (button (*formCard(), "High")->getToggleState());
    button (*formCard(), "Standard")->triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return panel->newRoomQuality == "standard" && formCard() != nullptr && button (*formCard(), "Standard")->getToggleState(); }));

    // An old error and an old notice are planted here to show that opening the form again clears
    // both.
    panel->newRoomError = "old";
    actions.current.notice = "Room is gone.";
    button (*formCard(), "Cancel")->triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return formCard() == nullptr; }));
    EXPECT_EQ (panel->newRoomSize, 8);
    EXPECT_EQ (panel->newRoomQuality, "standard");

    open();
    EXPECT_EQ (panel->newRoomSize, 4);
    EXPECT_EQ (panel->newRoomQuality, "high");
    EXPECT_TRUE (panel->newRoomError.isEmpty());
    EXPECT_TRUE (actions.current.notice.isEmpty());
    EXPECT_FALSE (panel->newRoomPublic);
}

TEST_F (NewRoomForm, TagMenuTicksChosenTagsAndNameAndPasswordStopAtFortyCharacters)
{
    panel->newRoomTags = { "Jazz" };
    auto menu = panel->newRoomTagMenu();
    juce::StringArray texts, ticked;
    std::function<void()> rock;
    // The iterator starts before the first item, so next() must come before getItem().
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        texts.add (it.getItem().text);
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);
        if (it.getItem().text == "Rock")
            rock = it.getItem().action;
    }
    EXPECT_EQ (texts, OrvixLinkUi::newRoomTagChoices());
    EXPECT_EQ (ticked, juce::StringArray ({ "Jazz" }));
    rock();
    EXPECT_EQ (panel->newRoomTags, juce::StringArray ({ "Jazz", "Rock" }));
    // The action was copied out of the menu and outlives the panel. Calling it now must do
    // nothing, and the check is simply that the call returns.
    panel.reset();
    rock();

    OrvixLinkUi::Panel fresh (actions);
    for (auto* editor : { &fresh.roomNameEditor, &fresh.newRoomPasswordEditor })
    {
        // insertTextAtCaret applies the input limit as typing does, so 45 characters are cut to
        // 40.
        editor->insertTextAtCaret (juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 45));
        EXPECT_EQ (editor->getText().length(), 40);
    }
    EXPECT_EQ (fresh.newRoomPasswordEditor.getPasswordCharacter(), (juce::juce_wchar) 0x2022);
    EXPECT_EQ (fresh.roomPasswordEditor.getPasswordCharacter(), (juce::juce_wchar) 0x2022);
    EXPECT_EQ (fresh.searchEditor.getTextToShowWhenEmpty(), "Search");
}
