// The message page, the account footer and the devices card.

#include "tests/online/rooms/PanelTestFakes.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

using namespace roomstest;

namespace
{
// Returns the first card with this title, or null. Look the card up again after a rebuild, as the
// tests below do, because the old pointer may no longer belong to the page.
OrvixLinkUi::Card* cardTitled (OrvixLinkUi::Panel& panel, const juce::String& title)
{
    for (auto* card : cards (panel))
        if (card->title == title)
            return card;
    return nullptr;
}

// The footer is found by its place as the last card, so the panel must have at least one card. The
// reference is good until the next rebuild.
OrvixLinkUi::Card& footer (OrvixLinkUi::Panel& panel)
{
    return *cards (panel).back();
}
} // namespace

TEST (RoomsPanelSignIn, SignInButtonIsCentredAndDisabledWhileSigningInAndTheNoticeSitsBetween)
{
    FakeActions actions;
    OrvixLinkUi::Panel panel (actions);
    panel.stopTimer();
    panel.setSize (308, 600);

    auto* signIn = button (panel.content, "Sign in");
    ASSERT_NE (signIn, nullptr);
    EXPECT_EQ (signIn->getWidth(), 160);
    // Half of the 160 width added to the left edge gives the centre. At 150 it is the middle of a
    // content area 300 wide, 8 less than the panel, so the button runs from 70 to 230.
    EXPECT_EQ (signIn->getX() + 80, 150);
    EXPECT_TRUE (signIn->isEnabled());
    signIn->triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return ! actions.calls.empty(); }));
    EXPECT_EQ (actions.calls, std::vector<juce::String> ({ "signIn()" }));

    actions.current.signingIn = true;
    actions.current.notice = "The browser sign-in was cancelled.";
    // The timer is stopped, so calling tick() by hand is what makes the panel take in the changed
    // state.
    panel.tick();
    // The button is looked up again because the tick may have replaced it.
    signIn = button (panel.content, "Sign in");
    EXPECT_FALSE (signIn->isEnabled());
    auto words = findAll<OrvixLinkUi::Words> (panel.content);
    // With a notice set there are two texts, and the notice is the second. The two comparisons
    // below put it under the first text and above the button without fixing exact heights.
    ASSERT_EQ (words.size(), 2u);
    EXPECT_EQ (words[1]->text, actions.current.notice);
    EXPECT_LT (words[1]->getBottom(), signIn->getY());
    EXPECT_GT (words[1]->getY(), words[0]->getBottom());
}

TEST (RoomsPanelSignIn, FooterIsOneLineWithoutAUsernameAndTwoWithOne)
{
    FakeActions actions;
    // The second argument is the username. Left empty, it gives no "@" line and the footer text
    // stays 30 high.
    actions.connect ("Mixing Desk", "");
    OrvixLinkUi::Panel panel (actions);
    panel.stopTimer();
    panel.setSize (308, 600);

    auto* line = findAll<OrvixLinkUi::Words> (footer (panel)).front();
    EXPECT_EQ (line->text, "Signed in as Mixing Desk");
    EXPECT_EQ (line->getHeight(), 30);
    EXPECT_TRUE (footer (panel).flat);

    // The spaces around the username are trimmed before "@" is put in front, so " desk " shows as
    // "@desk" on a second line.
    actions.connect ("Mixing Desk", " desk ");
    panel.rebuild();
    line = findAll<OrvixLinkUi::Words> (footer (panel)).front();
    EXPECT_EQ (line->text, "Signed in as Mixing Desk\n@desk");
    EXPECT_EQ (line->getHeight(), 40);

    auto* signOut = button (footer (panel), "Sign out");
    ASSERT_NE (signOut, nullptr);
    EXPECT_GE (signOut->getWidth(), 34);
    // The content is 300 wide and the button keeps 8 from its right edge, so it ends at 292.
    EXPECT_EQ (signOut->getRight(), 300 - 8);
    signOut->triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return ! actions.calls.empty(); }));
    EXPECT_EQ (actions.calls.back(), "signOut()");
}

TEST (RoomsPanelDevices, OnlyThisComputerGivesCountZeroAndTheHint)
{
    FakeActions actions;
    actions.connect();
    // The third value marks this computer. The entry is also online, paired and on the same
    // network, so it is that mark alone that keeps it out of the count and the list.
    actions.current.devices.push_back ({ "me", "This Mac", true, true, true, true, 1 });
    OrvixLinkUi::Panel panel (actions);
    panel.stopTimer();
    auto* card = cardTitled (panel, "YOUR DEVICES");
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->count, "0");
    EXPECT_TRUE (findAll<OrvixLinkUi::Person> (*card).empty());
    EXPECT_EQ (findAll<OrvixLinkUi::Words> (*card).front()->text, "None online. Sign in to Zantu Mix on your other device with this account.");
}

TEST (RoomsPanelDevices, ButtonsFollowOnlineNetworkAndPairing)
{
    struct Case
    {
        bool online;
        int sameNetwork;
        bool canControl, controlsMe;
        const char* status;
        juce::StringArray buttons;
    };
    // Control needs the device online and sameNetwork other than 0, so both 1 and -1 allow it.
    // Remove access needs canControl or controlsMe and shows even when the device is switched off.
    // The status names another network just for an online device with 0.
    const Case table[] = {
        { true, 1, false, false, "online", { "Control" } },
        { true, 1, true, false, "online", { "Control", "Remove access" } },
        { true, 1, false, true, "online", { "Control", "Remove access" } },
        { true, -1, false, false, "online", { "Control" } },
        { true, -1, true, true, "online", { "Control", "Remove access" } },
        { true, 0, false, false, "online, on another network", {} },
        { true, 0, true, false, "online, on another network", { "Remove access" } },
        { false, 1, false, false, "switched off", {} },
        { false, 1, false, true, "switched off", { "Remove access" } },
        { false, 0, true, true, "switched off", { "Remove access" } },
    };
    for (auto& c : table)
    {
        // A new fake and a new panel for each row keep the devices of one case out of the next.
        FakeActions actions;
        actions.connect();
        actions.current.devices.push_back ({ "me", "This Mac", true, true });
        // sameNetwork comes last in the device but second in the table, so the values are not in
        // the same order here.
        actions.current.devices.push_back ({ "d1", "Studio", false, c.online, c.canControl, c.controlsMe, c.sameNetwork });
        OrvixLinkUi::Panel panel (actions);
        panel.stopTimer();
        panel.setSize (308, 600);
        auto* card = cardTitled (panel, "YOUR DEVICES");
        ASSERT_NE (card, nullptr);

        // Names the failing row: the case online, 0, true, false reads "online 0 paired".
        const auto where = juce::String (c.online ? "online " : "off ") + juce::String (c.sameNetwork) + (c.canControl || c.controlsMe ? " paired" : "");
        EXPECT_EQ (card->count, "1");
        auto people = findAll<OrvixLinkUi::Person> (*card);
        ASSERT_EQ (people.size(), 1u);
        EXPECT_EQ (people[0]->status, c.status) << where;
        EXPECT_EQ (buttonTexts (*card), c.buttons) << where;
        // person row, an optional button row, then the divider
        ASSERT_EQ (card->rows.size(), c.buttons.isEmpty() ? 2u : 3u) << where;
        EXPECT_TRUE (card->rows.back().divider);
        // Either button may be absent, so its state is checked just when it exists. Control is
        // drawn as toggled on and Remove access is not.
        if (auto* control = button (*card, "Control"))
        {
            EXPECT_TRUE (control->getToggleState());
        }
        if (auto* remove = button (*card, "Remove access"))
        {
            EXPECT_FALSE (remove->getToggleState());
        }
    }
}

TEST (RoomsPanelDevices, ClicksUseTheIdTakenWhenThePageWasBuilt)
{
    FakeActions actions;
    actions.connect();
    actions.current.devices.push_back ({ "dev-a", "Studio", false, true, true, false, 1 });
    actions.current.devices.push_back ({ "dev-b", "Laptop", false, true, false, true, 1 });
    OrvixLinkUi::Panel panel (actions);
    panel.stopTimer();
    auto* card = cardTitled (panel, "YOUR DEVICES");
    ASSERT_NE (card, nullptr);
    // Both devices are online and paired, so each has two buttons. They come in page order: 0 and
    // 1 are Control and Remove access of dev-a, 2 and 3 those of dev-b.
    auto buttons = findAll<juce::TextButton> (*card);
    ASSERT_EQ (buttons.size(), 4u);
    const auto colourA = findAll<OrvixLinkUi::Person> (*card)[0]->avatar;

    // The State moves on before the click; the buttons still name their own device.
    actions.current.devices.clear();
    // The clicks are posted and run in this order, last button first, so the calls below also show
    // that each button acts on its own device and not on a position.
    buttons[3]->triggerClick();
    buttons[0]->triggerClick();
    buttons[1]->triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return actions.calls.size() == 3; }));
    EXPECT_EQ (actions.calls, std::vector<juce::String> ({ "mirrorRevoke(dev-b)", "mirrorStart(dev-a)", "mirrorRevoke(dev-a)" }));

    // The same id comes back with another name. The equal colour shows that the avatar's colour
    // does not follow the name.
    actions.current.devices.push_back ({ "dev-a", "Studio renamed", false, true, true, false, 1 });
    panel.rebuild();
    card = cardTitled (panel, "YOUR DEVICES");
    EXPECT_EQ (findAll<OrvixLinkUi::Person> (*card)[0]->avatar, colourA);
}
