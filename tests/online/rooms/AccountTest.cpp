// The toolbar's account button and its panel, over a host filled by the test.

#include "online/ui/rooms/AccountUi.h"
#include "tests/support/MessagePump.h"
#include "ui/controls/GlassPopup.h"
#include "ui/look/LookVariables.h"

#include <gtest/gtest.h>

namespace
{
using AccountUi::Row;

// The name is captured by value, so the callback stays valid after the argument is gone. The other
// callbacks remain empty, and each test fills in those whose effect it checks.
AccountUi::Host signedInHost (const juce::String& name)
{
    AccountUi::Host host;
    host.isSignedIn = []
    { return true; };
    host.accountName = [name]
    { return name; };
    return host;
}

// Paints the component with its children off screen into a transparent image of the same size, so
// a pixel's position is the component's own coordinate. No window is needed, but the component
// must have been given its size before.
juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

// Each channel is compared on its own and alpha is left out. With the default tolerance a red of
// 100 matches 124 but not 125.
bool near (juce::Colour a, juce::uint32 b, int tolerance = 24)
{
    const juce::Colour c (b);
    return std::abs (a.getRed() - c.getRed()) <= tolerance && std::abs (a.getGreen() - c.getGreen()) <= tolerance
           && std::abs (a.getBlue() - c.getBlue()) <= tolerance;
}
} // namespace

TEST (AccountButton, LabelIsSignInTheFirstWordOfTheNameOrAccount)
{
    struct Case
    {
        bool signedIn;
        juce::String name, label;
    } cases[] = {
        { false, "Mixing Desk", "Sign in" },
        { true, "Mixing Desk", "Mixing" },
        { true, "Ayu", "Ayu" },
        { true, "", "Account" },
    };
    for (const auto& c : cases)
    {
        AccountUi::Button button;
        button.host = signedInHost (c.name);
        // Overrides the signed-in answer of the helper. The first case keeps a name while signed
        // out, which shows that the sign-in state is looked at before the name.
        button.host.isSignedIn = [signedIn = c.signedIn]
        { return signedIn; };
        EXPECT_EQ (button.currentText(), c.label) << c.name;
    }
    AccountUi::Button empty;
    EXPECT_EQ (empty.currentText(), "Sign in") << "an empty host counts as signed out";
}

TEST (AccountButton, InitialIsTheFirstCodePointOfTheNameOrItsFallback)
{
    // Leading blanks are skipped and the letter is put in upper case; the fallback does not matter
    // while the name has a letter.
    EXPECT_EQ (AccountUi::initialFor ("  mixing desk", "x"), "M");
    // A name of blanks counts as empty, and the fallback goes through the same trimming: " line"
    // gives "L".
    EXPECT_EQ (AccountUi::initialFor (" ", " line"), "L");
    // The bytes c3 a9 are one code point, so the initial must be cut and upper-cased by character.
    // Taking the first byte would leave broken UTF-8.
    EXPECT_EQ (AccountUi::initialFor (juce::String::fromUTF8 ("\xc3\xa9lan"), ""), juce::String::fromUTF8 ("\xc3\x89"));
    EXPECT_EQ (AccountUi::initialFor ("", "  "), "?");
}

TEST (AccountButton, LabelWatchCallsOnLabelChangeOncePerChange)
{
    AccountUi::Button button;
    juce::String name = "Mixing Desk";
    int state = 1, changes = 0;
    button.host = signedInHost ({});
    // Name and state are captured by reference, so the assignments further down reach the button
    // without a new host.
    button.host.accountName = [&name]
    { return name; };
    button.host.onlineState = [&state]
    { return state; };
    button.onLabelChange = [&changes]
    { ++changes; };

    // The timer callback is called by hand, so no message loop or waiting is involved. The first
    // pass reports a change and the next two find the same signature, which makes one call in
    // three passes.
    for (int i = 0; i < 3; ++i)
        button.timerCallback();
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (button.getDescription(), "Mixing");

    name = "Mixing Room"; // same first word: same label
    button.timerCallback();
    EXPECT_EQ (changes, 1);

    state = 3; // the online state alone changes the signature
    button.timerCallback();
    // The second pass shows that the new signature was stored, not just noticed.
    button.timerCallback();
    EXPECT_EQ (changes, 2);

    name = "Ayu Desk";
    button.timerCallback();
    EXPECT_EQ (changes, 3);
    EXPECT_EQ (button.getDescription(), "Ayu");
}

TEST (AccountButton, AvatarIsBlueWhenSignedInAndGreyWhenNot)
{
    for (const bool signedIn : { false, true })
    {
        AccountUi::Button button;
        button.host = signedInHost ("Mixing Desk");
        button.host.isSignedIn = [signedIn]
        { return signedIn; };
        // The size fixes the pixels tested below: at 180 px the arrow's field runs from 162 to
        // 174, so its centre is 168, or 180 - 12.
        button.setSize (180, 24);
        const auto image = render (button);
        // The avatar's edge, clear of its letter: x = 6 + 2, the vertical middle.
        EXPECT_TRUE (near (image.getPixelAt (8, 12), signedIn ? accentBlue : buttonBg)) << signedIn;
        // The arrow: an upward triangle centred in the 12-px field that ends 6 px before the edge.
        EXPECT_TRUE (near (image.getPixelAt (180 - 12, 13), textDim)) << "arrow " << signedIn;
    }
}

TEST (AccountPanel, OnlineCodesGiveTheirDotAndDetail)
{
    struct Case
    {
        int code;
        juce::String room;
        int dot;
        juce::String detail;
    } cases[] = {
        { 0, "", Row::grey, "Not signed in" },
        { 1, "", Row::amber, "Connecting" },
        { 2, "Jam", Row::grey, "Not in a session" },
        { 3, "Friday Jam", Row::green, "Friday Jam" },
        { 3, "", Row::green, "In a room" },
    };
    // The room name counts for code 3 alone: code 2 comes with "Jam" and still reads "Not in a
    // session". Code 3 without a name falls back to "In a room".
    for (const auto& c : cases)
    {
        auto host = signedInHost ("Mixing Desk");
        host.onlineState = [code = c.code]
        { return code; };
        host.roomName = [room = c.room]
        { return room; };
        // The host must be complete before this line, because the rows are checked straight after
        // construction with no timer pass in between.
        AccountUi::Panel panel (host);
        EXPECT_EQ (panel.roomsRow.statusDot, c.dot) << c.code;
        EXPECT_EQ (panel.roomsRow.detailText, c.detail) << c.code;
        EXPECT_EQ (panel.roomsRow.getDescription(), c.detail) << c.code;
    }
}

TEST (AccountPanel, HeightsFollowTheRowsShown)
{
    // Captured by reference below, so one host gives new answers to the next panel. Each panel is
    // built afresh to pick them up.
    int devices = 0;
    bool maySupport = false;
    auto host = signedInHost ("Mixing Desk");
    host.devicesOnline = [&devices]
    { return devices; };
    host.getHelp = [] {};
    host.openSupport = [] {};
    host.canGiveSupport = [&maySupport]
    { return maySupport; };

    {
        AccountUi::Panel panel (host);
        EXPECT_EQ (panel.getHeight(), 240) << "devices and Get Help";
        EXPECT_EQ (panel.getWidth(), 330);
        EXPECT_EQ (panel.devicesRow.detailText, "None online");
        EXPECT_FALSE (panel.supportRow.isVisible());
        EXPECT_FALSE (panel.signInButton.isVisible());
    }
    devices = 3;
    maySupport = true;
    {
        AccountUi::Panel panel (host);
        // The support row adds one row of 30 px to the 240 px above.
        EXPECT_EQ (panel.getHeight(), 270);
        EXPECT_EQ (panel.devicesRow.detailText, "3 online");
        ASSERT_TRUE (panel.supportRow.isVisible());
        EXPECT_EQ (panel.supportRow.getButtonText(), "Remote support");
        EXPECT_EQ (panel.supportRow.detailText, "Helper");
        // Rows stack under the 54-px header and its 14-px gap, Get Help and Updates each after 8 px.
        EXPECT_EQ (panel.roomsRow.getBounds(), juce::Rectangle<int> (10, 76, 310, 30));
        EXPECT_EQ (panel.helpRow.getY(), 76 + 60 + 8);
        EXPECT_EQ (panel.updatesRow.getY(), 76 + 120 + 16);
        // Both separators lie in the middle of their 8-px gap, 4 px above the row they belong to:
        // 144 - 4 and 212 - 4.
        EXPECT_EQ (panel.helpSeparatorY, 140);
        EXPECT_EQ (panel.updatesSeparatorY, 208);
    }

    // Signed out: only the Orvix Link and Updates rows and the Sign In button, whatever the
    // host offers.
    host.isSignedIn = []
    { return false; };
    AccountUi::Panel panel (host);
    // Two rows and one gap end at 76 + 30 + 8 + 30 = 144. Another 28 px follow, as in the taller
    // panel, where Updates ends at 242 of 270.
    EXPECT_EQ (panel.getHeight(), 172);
    EXPECT_FALSE (panel.showDevices || panel.showHelp || panel.showSupport);
    ASSERT_TRUE (panel.signInButton.isVisible());
    EXPECT_EQ (panel.signInButton.getButtonText(), "Sign In");
    // The right edge is 230 + 90 = 320, the same as that of the rows (10 + 310).
    EXPECT_EQ (panel.signInButton.getBounds(), juce::Rectangle<int> (230, 21, 90, 28));
    EXPECT_EQ (panel.roomsRow.detailText, "Not signed in");

    // The separators are drawn in the section border colour, above the Orvix Link and Updates rows.
    const auto image = render (panel);
    EXPECT_TRUE (near (image.getPixelAt (150, panel.roomsSeparatorY), sectionBorder, 4));
    EXPECT_TRUE (near (image.getPixelAt (150, panel.updatesSeparatorY), sectionBorder, 4));
}

TEST (AccountPanel, AClickClosesThePopupThenRunsTheCopiedCallback)
{
    AccountUi::Host host;
    juce::StringArray ran;
    // Makes a callback that notes, at the moment it runs, whether a modal popup is still current.
    // The recorded text thus proves the order of closing and running.
    auto remember = [&ran] (const char* what)
    {
        return [&ran, what]
        {
            auto* popup = GlassPopup::current();
            ran.add (juce::String (what) + (popup != nullptr && popup->isCurrentlyModal() ? " inside the popup" : " after it closed"));
        };
    };
    host.signIn = remember ("signIn");
    host.checkUpdates = remember ("checkUpdates");

    auto launch = [&host]
    {
        // The popup takes ownership of the panel, so the test gets it back through the current
        // popup's content. Content of another type would give null.
        GlassPopup::launch (std::make_unique<AccountUi::Panel> (host), { 400, 300, 120, 24 });
        return dynamic_cast<AccountUi::Panel*> (GlassPopup::current()->getContent());
    };
    // A SafePointer turns null when its component is deleted, which lets the waits below watch for
    // the end of the panel without touching freed memory.
    juce::Component::SafePointer<AccountUi::Panel> panel (launch());
    ASSERT_NE (panel, nullptr);
    panel->signInButton.triggerClick();
    // triggerClick only posts the click, so messages must be pumped. The list is compared right
    // after the panel has gone, so the callback must have run by then.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return panel == nullptr; },
                                     10000))
        << "the popup goes with its panel";
    EXPECT_EQ (ran, juce::StringArray ({ "signIn after it closed" }));

    panel = launch();
    panel->updatesRow.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return panel == nullptr; },
                                     10000));
    EXPECT_EQ (ran[1], "checkUpdates after it closed");

    // An empty callback only closes the popup.
    panel = launch();
    // The host has no callback for this row, so the list must keep its two entries.
    panel->roomsRow.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return panel == nullptr; },
                                     10000));
    EXPECT_EQ (ran.size(), 2);
}
