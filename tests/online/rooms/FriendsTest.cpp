// Invitations, the banner and its bell, the friends card and the still-here
// prompt, over a recording stand-in of the client's actions and a fake clock.

#include "tests/online/rooms/PanelTestFakes.h"

#include "online/ui/rooms/OrvixLinkBanner.h"
#include "online/ui/rooms/OrvixLinkBell.h"
#include "online/ui/rooms/OrvixLinkCards.h"
#include "online/ui/rooms/OrvixLinkFriends.h"
#include "online/ui/rooms/OrvixLinkStillHere.h"
#include "platform/A11y.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace roomstest;

namespace
{
/** The stand-in, also forgetting invitations as the client does. */
struct Actions : FakeActions
{
    // The call is logged first, then each entry with this key is erased, so the next tick or
    // rebuild sees the shorter list. An unknown key leaves the list as it is but is still logged.
    void dropInvitation (const juce::String& key) override
    {
        calls.push_back ("dropInvitation(" + key + ")");
        auto& list = current.invitations;
        list.erase (std::remove_if (list.begin(), list.end(), [&key] (const auto& i)
                                    { return i.key == key; }),
                    list.end());
    }
};

// The banner reads its help state from here. The tests set the fields of status between ticks, and
// the other actions do nothing.
struct Help : OrvixLinkHelp::Actions
{
    OrvixLinkHelp::Status status;
    OrvixLinkHelp::Status helpStatus() override { return status; }
    void requestHelp() override {}
    void accept() override {}
    void decline() override {}
    void setPaused (bool) override {}
    void end() override {}
    void reset() override {}
};

// Notes each file and the latest gain instead of opening an audio device, so the number of rings
// is the size of played.
struct RecordingPlayer : platform::BellPlayer
{
    juce::StringArray played;
    float gain = 0;
    void play (const juce::File& file, float gainLinear) override
    {
        played.add (file.getFullPathName());
        gain = gainLinear;
    }
};

// expiresAt is a point on the same 32-bit millisecond counter as the clock, not a duration, hence
// the now + 30000 at the callers.
OrvixLinkModel::Invitation invitation (const juce::String& key, const juce::String& from, const juce::String& room, uint32_t expiresAt)
{
    OrvixLinkModel::Invitation i;
    // With key and link equal, the logged drop and join of one invitation carry the same text.
    i.key = i.link = key;
    i.fromName = from;
    i.roomName = room;
    i.expiresAt = expiresAt;
    return i;
}

// Text that does not parse gives a void value rather than an error, so a slip in a literal shows
// up as missing rows.
juce::var json (const juce::String& text) { return juce::JSON::parse (text); }

/** A home of its own, a recording announcement sink and the bell on a recording player. */
struct Online : ::testing::Test
{
    void SetUp() override
    {
        // The sink, the bell's player and the bell switch are shared by the whole process. They
        // are set here, before a derived fixture builds its component, so that nothing it does
        // reaches a real device or screen reader.
        A11y::setSink (&heard);
        previousPlayer = OrvixLinkBell::setPlayer (&player);
        orvixBellEnabled.store (true);
    }
    void TearDown() override
    {
        // The player and the sink are members of this fixture, so the global pointers to them must
        // be taken back before it is destroyed. TearDown also runs after a failed ASSERT, so the
        // next test starts clean with the bell on.
        OrvixLinkBell::setPlayer (previousPlayer);
        orvixBellEnabled.store (true);
        A11y::setSink (nullptr);
    }
    // Keeps the order in which the texts were announced, so that tests can compare the whole list
    // or look at one index.
    juce::StringArray announcements() const
    {
        juce::StringArray texts;
        for (auto& e : heard.entries)
            texts.add (e.text);
        return texts;
    }

    testkit::TempDataFolder home;
    A11y::RecordingSink heard;
    RecordingPlayer player;
    // The player that was set before this test. It is not owned here, just put back by TearDown.
    platform::BellPlayer* previousPlayer = nullptr;
};

// The image starts transparent and has the component's size, so the pixel checks below use the
// component's own coordinates.
juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

/** Pixels in the area close to the colour. */
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // The limit holds for the sum of the three channel differences: 7 + 7 + 7 = 21 counts
            // as close, while 10 + 10 + 10 = 30 does not. Alpha is ignored.
            if (std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen()) + std::abs (p.getBlue() - colour.getBlue()) < 24)
                ++n;
        }
    return n;
}

/** The open popup menu's window, or null. */
juce::Component* openMenuWindow()
{
    // JUCE keeps the class of its menu window to itself, so the window is found by a part of its
    // run-time type name. The walk goes from the topmost desktop component down, and the null
    // check must come before typeid looks at the object.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* c = juce::Desktop::getInstance().getComponent (i); c != nullptr && juce::String (typeid (*c).name()).contains ("MenuWindow"))
            return c;
    return nullptr;
}

/** Picks the item at index (0 first) of the open popup menu with the keys, and waits until the
    menu has gone and its action ran. */
bool pickMenuItem (int index)
{
    // The menu opens through the message loop, so it may not be there yet. If it does not appear
    // within 10 s the result is false, and the caller's ASSERT_TRUE ends the test.
    if (! testkit::pumpUntil ([]
                              { return openMenuWindow() != nullptr; },
                              10000))
        return false;
    auto* window = openMenuWindow();
    // Nothing is highlighted when the menu opens, so the first Down key lands on item 0. Index 1
    // therefore takes two presses, which is why the loop includes index itself.
    for (int i = 0; i <= index; ++i)
        window->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    window->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    testkit::pumpUntil ([]
                        { return openMenuWindow() == nullptr; },
                        10000);
    // The chosen action comes as a posted call once the window has closed, so the queue is run
    // once more before the caller checks what happened.
    return testkit::pumpPostedCalls();
}
} // namespace

//==================================================================================================
// The bell.

namespace
{
/** Reads a WAV file with Python's own wave module: format, peak, last sample and the two
    strongest spectral peaks between 600 and 1400 Hz (5 Hz steps, first 32768 samples). */
juce::StringArray readBackWithPython (const juce::File& wav)
{
    // Each frequency is measured with the Goertzel recurrence, which gives the power at one
    // frequency without a full transform; 600 to 1400 Hz in 5 Hz steps makes 161 of them. A peak
    // must exceed both neighbours, so the two ends of the range cannot count. The unpacking
    // expects one 16-bit value per frame: any other format raises an error, and its traceback then
    // fails the caller's check for two lines.
    const char* script = R"py(
import math, struct, sys, wave
w = wave.open(sys.argv[1], 'rb')
rate, channels, width, frames = w.getframerate(), w.getnchannels(), w.getsampwidth(), w.getnframes()
data = struct.unpack('<%dh' % frames, w.readframes(frames))
print(rate, channels, width * 8, frames, max(abs(s) for s in data), data[-1])
x = data[:32768]
power = []
for f in range(600, 1405, 5):
    k = 2 * math.cos(2 * math.pi * f / rate); a = b = 0.0
    for s in x:
        a, b = s + k * a - b, a
    power.append((a * a + b * b - k * a * b, f))
peaks = [p for i, p in enumerate(power) if 0 < i < len(power) - 1 and p[0] > power[i - 1][0] and p[0] > power[i + 1][0]]
peaks.sort(reverse=True)
print(sorted(f for _, f in peaks[:2]))
)py";
    juce::ChildProcess python;
    // The script and the path are passed as separate arguments, so neither needs quoting. If the
    // process cannot be started, the empty list fails the caller's size check.
    if (! python.start (juce::StringArray { "python3", "-c", script, wav.getFullPathName() }))
        return {};
    // The output is two short lines: the pipe never fills, so the wait comes first and has a bound.
    if (! python.waitForProcessToFinish (60000))
    {
        python.kill();
        return { "python3 did not finish within 60 s" };
    }
    // Trimming removes the last newline, which would otherwise count as a third, empty line.
    return juce::StringArray::fromLines (python.readAllProcessOutput().trim());
}
} // namespace

TEST_F (Online, BellFileIsTheTwoNoteChimeAsAnIndependentReaderSeesIt)
{
    // The folder does not exist yet; ring has to create it together with the file.
    const auto folder = home.root().getChildFile ("bell");
    OrvixLinkBell::ring (folder, player);
    // The name is spelled out here instead of being taken from OrvixLinkBell::fileName, so a
    // change of that constant is noticed.
    const auto file = folder.getChildFile ("orvixlink-invite-bell.wav");
    ASSERT_TRUE (file.existsAsFile());
    ASSERT_EQ (player.played, juce::StringArray (file.getFullPathName()));
    EXPECT_FLOAT_EQ (player.gain, 0.7f);

    const auto lines = readBackWithPython (file);
    ASSERT_EQ (lines.size(), 2) << lines.joinIntoString ("\n");
    // The fields come in the order the script prints them: rate, channels, bits, frames, peak and
    // last sample.
    auto fields = juce::StringArray::fromTokens (lines[0], " ", "");
    ASSERT_EQ (fields.size(), 6);
    EXPECT_EQ (fields[0], "48000");
    EXPECT_EQ (fields[1], "1") << "mono";
    EXPECT_EQ (fields[2], "16");
    // 76800 frames at 48000 per second are 1.6 seconds.
    EXPECT_EQ (fields[3], "76800");
    // 0.6 * 32767 is 19660.2, so a peak of 19660 or 19661 passes, whichever way the samples were
    // rounded.
    EXPECT_NEAR (fields[4].getIntValue(), 0.6 * 32767, 1.0) << "peak at 0.6 of full scale";
    EXPECT_EQ (fields[5], "0") << "the fade ends at silence";
    // The second line looks like [785, 1175]. Without brackets and commas two numbers are left,
    // the lower one first because the script sorts them.
    const auto peaks = juce::StringArray::fromTokens (lines[1].removeCharacters ("[],"), " ", "");
    ASSERT_EQ (peaks.size(), 2) << lines[1];
    // The scan moves in steps of 5 Hz, so 784 can be reported only as a neighbouring step such as
    // 785. The tolerance of one step allows for that.
    EXPECT_NEAR (peaks[0].getIntValue(), 784, 5);
    EXPECT_NEAR (peaks[1].getIntValue(), 1175, 5);
}

TEST_F (Online, BellOffMakesNoFileAndNoSoundAndADeletedFileIsWrittenAgain)
{
    const auto folder = home.root().getChildFile ("bell");
    const auto file = folder.getChildFile (OrvixLinkBell::fileName);
    // With the switch off, ring must return before it writes anything, so neither the file nor a
    // sound may appear.
    orvixBellEnabled.store (false);
    OrvixLinkBell::ring (folder, player);
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (player.played.isEmpty());

    orvixBellEnabled.store (true);
    OrvixLinkBell::ring (folder, player);
    ASSERT_TRUE (file.existsAsFile());
    // The size of a complete file, against which the rewritten and the repaired file are measured.
    const auto size = file.getSize();
    ASSERT_TRUE (file.deleteFile());
    OrvixLinkBell::ring (folder, player);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), size);
    EXPECT_EQ (player.played.size(), 2);

    // A file cut off by an earlier write (a full disk, say) is made whole again before it plays.
    {
        juce::MemoryBlock head;
        ASSERT_TRUE (file.loadFileAsData (head));
        // The first 1000 bytes leave a file that exists but is too short, so finding the file is
        // not enough to reuse it: ring must also notice that it is incomplete.
        head.setSize (1000);
        ASSERT_TRUE (file.replaceWithData (head.getData(), head.getSize()));
    }
    OrvixLinkBell::ring (folder, player);
    EXPECT_EQ (file.getSize(), size);
    EXPECT_EQ (player.played.size(), 3);

    // A directory in the file's place is no bell: nothing plays.
    ASSERT_TRUE (file.deleteFile());
    // Creating a file below this path turns the path itself into a directory. As the directory is
    // not empty, it cannot simply be replaced by a file either.
    ASSERT_TRUE (file.getChildFile ("inside").create());
    OrvixLinkBell::ring (folder, player);
    EXPECT_EQ (player.played.size(), 3);
}

TEST_F (Online, BellPathWithShellCharactersReachesNoShell)
{
    // With a shell anywhere between the bell and the sound, this folder name would run touch.
    const auto marker = home.root().getChildFile ("touched");
    // The name holds a double quote, a $( ) and a pair of backticks, so it would break out of a
    // quoted command as well as a bare one. The marker's full path makes touch work from any
    // working directory, and its slashes turn the name into nested folders that ring must create.
    const auto folder = home.root().getChildFile ("bell \"$(touch " + marker.getFullPathName() + ")\" `touch " + marker.getFullPathName() + "`");
    OrvixLinkBell::ring (folder, player);
    // The player has to receive the path exactly as built, with no character escaped or dropped.
    ASSERT_EQ (player.played, juce::StringArray (folder.getChildFile (OrvixLinkBell::fileName).getFullPathName()));

    EXPECT_FALSE (marker.exists());
    EXPECT_TRUE (folder.getChildFile (OrvixLinkBell::fileName).existsAsFile());

    // The program's own player given a file that is not there (deleted after it was looked
    // for) plays nothing and opens no device.
    platform::sharedOutputBellPlayer().play (folder.getChildFile ("gone.wav"), 0.7f);
    // Leaves a little time for anything the player may have posted before the marker is checked
    // again.
    testkit::pumpFor (50);
    EXPECT_FALSE (marker.exists());
}

//==================================================================================================
// The banner.

namespace
{
struct Banner : Online
{
    void SetUp() override
    {
        Online::SetUp();
        banner = std::make_unique<OrvixLinkBanner> (actions, help);
        // The banner reads the time through this callback, so a test controls the countdown
        // through now and does not wait for real time.
        banner->clock = [this]
        { return now; };
        banner->onVisibilityChanged = [this]
        { ++visibilityChanges; };
        banner->setSize (900, 26);
    }
    void TearDown() override
    {
        // The banner goes first, while the recording player and sink are still installed and the
        // actions and help it was built on still exist.
        banner.reset();
        Online::TearDown();
    }
    Actions actions;
    Help help;
    std::unique_ptr<OrvixLinkBanner> banner;
    uint32_t now = 100000;
    int visibilityChanges = 0;
};
} // namespace

TEST_F (Banner, ShowsWithinOneTickOfAnInvitationAndHidesWhenItGoes)
{
    // The banner starts hidden, so a tick with nothing to show is no change and must not be
    // reported.
    banner->tick();
    EXPECT_FALSE (banner->isVisible());
    EXPECT_EQ (visibilityChanges, 0);

    actions.current.invitations.push_back (invitation ("L1", "Ayu", "Latihan", now + 30000));
    banner->tick();
    EXPECT_TRUE (banner->isVisible());
    EXPECT_TRUE (banner->joinLink.isVisible());
    EXPECT_TRUE (banner->declineLink.isVisible());
    EXPECT_EQ (visibilityChanges, 1);
    // Decline ends at 864, and the 36 px to its right are left for the count of further
    // invitations. Join stands 10 px to its left.
    EXPECT_EQ (banner->declineLink.getRight(), 900 - 36);
    EXPECT_EQ (banner->joinLink.getRight(), banner->declineLink.getX() - 10);
    EXPECT_EQ (banner->joinLink.getHeight(), 22);

    actions.current.invitations.clear();
    banner->tick();
    EXPECT_FALSE (banner->isVisible());
    EXPECT_EQ (visibilityChanges, 2);
}

TEST_F (Banner, RingsAndAnnouncesOncePerNewFirstInvitationAndOnTheHelpRequestEdge)
{
    actions.current.invitations = { invitation ("L1", "Ayu", "Latihan", now + 30000), invitation ("L2", "Budi", "", now + 30000) };
    // The second tick sees the same first key and stays silent. Budi's invitation waits behind
    // Ayu's and is neither rung nor announced yet.
    banner->tick();
    banner->tick();
    EXPECT_EQ (player.played.size(), 1);
    EXPECT_EQ (announcements(), juce::StringArray ("Ayu invited you to Latihan"));
    EXPECT_EQ (banner->getDescription(), "Ayu invited you to Latihan");

    // Dropping L1 moves L2 to the front, and the next tick treats it as new because the first key
    // has changed.
    banner->decline();
    EXPECT_EQ (actions.calls, std::vector<juce::String> { "dropInvitation(L1)" }) << "declining tells nobody";
    banner->tick();
    EXPECT_EQ (player.played.size(), 2) << "the second invitation rings as it becomes the first";
    // An invitation without a room name is announced with "Orvix Link" in the room's place.
    EXPECT_EQ (announcements()[1], "Budi invited you to Orvix Link");

    // A list that empties forgets the key: the same invitation coming back rings again.
    const auto budi = actions.current.invitations;
    actions.current.invitations.clear();
    banner->tick();
    actions.current.invitations = budi;
    banner->tick();
    EXPECT_EQ (player.played.size(), 3);

    // A request flagged by the library (its mirror flag) rings once while it waits, and again the next time.
    help.status.state = 3;
    // The ring follows the flag's change from false to true, not its level: three ticks with the
    // flag up add one ring, from 3 to 4.
    help.status.mirror = true;
    for (int i = 0; i < 3; ++i)
        banner->tick();
    EXPECT_EQ (player.played.size(), 4);
    help.status.mirror = false;
    // The banner learns of changes when it ticks, so it needs this tick to see the flag down.
    // Without it the flag would look as if it had stayed up, and the next request would be silent.
    banner->tick();
    help.status.mirror = true;
    banner->tick();
    EXPECT_EQ (player.played.size(), 5);

    orvixBellEnabled.store (false);
    actions.current.invitations.push_back (invitation ("L3", "Citra", "Jam", now + 30000));
    // Budi's invitation is dropped and Citra's becomes the first. With the bell on this would be
    // the sixth ring, so the count of 5 is due to the switch alone.
    banner->decline();
    banner->tick();
    EXPECT_EQ (player.played.size(), 5) << "bell off: silent";
}

TEST_F (Banner, JoinLeavesTheRoomFirstAndActsOnTheFirstInvitationOnly)
{
    // Called directly, as the links are hidden while no invitation is pending. Both must cope with
    // an empty list.
    banner->join();
    banner->decline();
    EXPECT_TRUE (actions.calls.empty()) << "nothing pending: nothing happens";

    actions.current.inRoom = true;
    actions.current.invitations = { invitation ("https://orvix.link/i/1", "Ayu", "Latihan", now + 30000), invitation ("L2", "Budi", "", now + 30000) };
    banner->joinLink.onClick();
    EXPECT_EQ (actions.calls, (std::vector<juce::String> { "dropInvitation(https://orvix.link/i/1)", "leave()", "joinInvite(https://orvix.link/i/1)" }));
    ASSERT_EQ (actions.current.invitations.size(), 1u);
    EXPECT_EQ (actions.current.invitations[0].key, "L2");
}

TEST_F (Banner, LinksAnswerReturnAndSpaceWithoutModifiersOnly)
{
    int clicks = 0;
    // Replaces the banner's own action, so the clicks are counted and no invitation is needed.
    banner->joinLink.onClick = [&]
    { ++clicks; };
    EXPECT_TRUE (banner->joinLink.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (banner->joinLink.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    // A key that is not taken returns false, which leaves it to the other key handlers.
    EXPECT_FALSE (banner->joinLink.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (banner->joinLink.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (clicks, 2);
    // The handler is made by hand because the banner is in no window. Its press action must end in
    // the same onClick as the keys, which brings the count to 3.
    const auto handler = banner->joinLink.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (clicks, 3);
}

TEST_F (Banner, CountdownRoundsUpNeverGoesNegativeAndSurvivesTheCounterWrap)
{
    struct Case
    {
        uint32_t expiresAt, now;
        int seconds;
    };
    // The remaining milliseconds are rounded up: 29001 ms gives 30 and 29000 gives 29, so 0
    // appears only once the time has run out. The last two rows cross the wrap of the 32-bit
    // counter. From 0xffffffff - 499 to 500 is 1000 ms, hence 1 s, while 0xffffff00 seen from 200
    // lies 456 ms in the past, hence 0. Comparing the raw values instead of their difference would
    // get both wrong.
    const Case cases[] = {
        { 130000, 100000, 30 },
        { 129001, 100000, 30 },
        { 129000, 100000, 29 },
        { 100001, 100000, 1 },
        { 100000, 100000, 0 },
        { 99500, 100000, 0 },
        { 500, 0xffffffffu - 499, 1 },
        { 0xffffff00u, 200, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (OrvixLinkBanner::secondsLeft (c.expiresAt, c.now), c.seconds) << c.expiresAt << " at " << c.now;
}

TEST_F (Banner, PaintsTheLineAndACountOfTheOthers)
{
    actions.current.invitations = { invitation ("L1", "Ayu", "Latihan", now + 12500) };
    banner->tick();
    EXPECT_EQ (OrvixLinkBanner::line (actions.current.invitations[0], 13).getText(), "Orvix Link: Ayu invited you to Latihan  (13 s)");
    // The painted line leaves the room out when it has no name, whereas the announcement puts
    // "Orvix Link" there.
    EXPECT_EQ (OrvixLinkBanner::line (invitation ("L", "Budi", "", 0), 0).getText(), "Orvix Link: Budi invited you  (0 s)");

    // The area starts at 870, right of Decline's edge at 864, and ends at row 22, above the rule
    // in row 25, so that just the count can put text colour into it.
    const auto countArea = juce::Rectangle<int> (870, 4, 30, 18);
    const auto one = render (*banner);
    EXPECT_EQ (pixelsNear (one, countArea, juce::Colour (textDim)), 0);
    EXPECT_EQ (one.getPixelAt (1, 10), juce::Colour (accentBlue)) << "the bar along the left edge";
    EXPECT_EQ (one.getPixelAt (450, 25), juce::Colour (accentBlue)) << "the rule along the bottom";

    actions.current.invitations.push_back (invitation ("L2", "Budi", "", now + 30000));
    banner->tick();
    // Smoothed letters have few pixels in the full text colour, so a handful is enough as proof.
    // One invitation alone gave none.
    EXPECT_GT (pixelsNear (render (*banner), countArea, juce::Colour (textDim)), 3) << "+1 at the right";
}

//==================================================================================================
// The invitations section of the panel.

namespace
{
struct InvitationsPage : Online
{
    void SetUp() override
    {
        Online::SetUp();
        actions.connect();
    }
    // The panel is laid out from what actions holds at this moment, so a test sets up its state
    // first. The size comes before rebuild, which needs a width to place the rows.
    std::unique_ptr<OrvixLinkUi::Panel> makePanel()
    {
        auto panel = std::make_unique<OrvixLinkUi::Panel> (actions);
        panel->setSize (300, 900);
        panel->rebuild();
        return panel;
    }
    // Returns null when the section is absent, which the first test below relies on.
    OrvixLinkUi::Card* invitationsCard (OrvixLinkUi::Panel& panel)
    {
        for (auto* c : cards (panel))
            if (c->title == "INVITATIONS")
                return c;
        return nullptr;
    }
    Actions actions;
};
} // namespace

TEST_F (InvitationsPage, NoInvitationAndNoRequestAddsNoSection)
{
    auto panel = makePanel();
    EXPECT_EQ (invitationsCard (*panel), nullptr);
}

TEST_F (InvitationsPage, InvitationsAndRequestsWithTheirButtonsAndCountdowns)
{
    // The panel is given no clock here, so the expiry times are based on the real counter.
    const auto now = juce::Time::getMillisecondCounter();
    actions.current.inRoom = true;
    actions.current.room = json (R"({"name":"Studio B","members":[]})");
    actions.current.invitations = { invitation ("L1", "Ayu", "Latihan", now + 30000), invitation ("L2", "Budi", "", now + 5000) };
    // The blanks around Citra's username show that the handle is passed on as received, giving "@
    // citra ". Dewi has no username at all.
    actions.current.friends = json (R"({"incoming":[{"id":"r1","name":"Citra","username":" citra "},{"id":"r2","name":"Dewi"}]})");
    auto panel = makePanel();
    auto* card = invitationsCard (*panel);
    ASSERT_NE (card, nullptr);
    // The count covers both kinds: two invitations and two friend requests.
    EXPECT_EQ (card->count, "4");
    EXPECT_EQ (cards (*panel)[0], card) << "the section stands above all others";

    const auto people = findAll<OrvixLinkUi::Person> (*card);
    ASSERT_EQ (people.size(), 4u);
    EXPECT_EQ (people[0]->status, "invites you to Latihan");
    EXPECT_EQ (people[1]->status, "invites you to Orvix Link");
    EXPECT_EQ (people[2]->status, "wants to be your friend");
    EXPECT_EQ (people[2]->extra, "@ citra ");
    EXPECT_EQ (people[3]->extra, "") << "no username: no handle";

    // Runs the panel's periodic updates by hand, which brings the countdowns up to date without
    // waiting for a timer.
    for (auto& t : panel->tickers)
        t();
    juce::StringArray texts;
    for (auto* w : findAll<OrvixLinkUi::Words> (*card))
        texts.add (w->text);
    // The countdowns read the real clock: a loaded machine may have used up a second by now.
    ASSERT_EQ (texts.size(), 3);
    EXPECT_TRUE (texts[0] == "30 s" || texts[0] == "29 s") << texts[0];
    EXPECT_TRUE (texts[1] == "5 s" || texts[1] == "4 s") << texts[1];
    EXPECT_EQ (texts[2], "Joining leaves Studio B.");

    // Each row has two buttons, so row n owns the indices 2n and 2n + 1. Index 3 is therefore
    // Budi's Decline, 4 is Citra's Accept and 7 is Dewi's Decline.
    EXPECT_EQ (buttonTexts (*card), juce::StringArray ({ "Join", "Decline", "Join", "Decline", "Accept", "Decline", "Accept", "Decline" }));
    const auto buttons = findAll<juce::TextButton> (*card);
    // The toggle state sets the accepting button of a row apart from the declining one.
    EXPECT_TRUE (buttons[0]->getToggleState());
    EXPECT_FALSE (buttons[1]->getToggleState());
    EXPECT_EQ (buttons[1]->getTooltip(), "Do not join; the invitation goes away.");

    // triggerClick posts its click. All four are queued before the first one runs, so the pointers
    // collected above are not used after a click has changed the panel.
    buttons[3]->triggerClick(); // decline Budi
    buttons[0]->triggerClick(); // join Ayu, leaving the room first
    buttons[4]->triggerClick(); // accept Citra
    buttons[7]->triggerClick(); // turn Dewi down
    testkit::pumpPostedCalls();
    // Declining an invitation is a local drop with no message, while turning down a friend request
    // goes to the service as friendRemove. Joining shows the same order as the banner: drop,
    // leave, join.
    EXPECT_EQ (actions.calls, (std::vector<juce::String> { "dropInvitation(L2)", "dropInvitation(L1)", "leave()", "joinInvite(L1)",
                                                           R"(sendMessage({"type": "friendAccept", "id": "r1"}))", R"(sendMessage({"type": "friendRemove", "id": "r2"}))" }));
}

//==================================================================================================
// Friends.

TEST (FriendsModel, SortsByPresenceThenNaturalNameKeepingTheServiceOrderOfEquals)
{
    struct Case
    {
        const char* friends;
        const char* order;
    };
    // Presence is compared before the name: in_room, live, online, away, then the rest. Names that
    // differ only in case are equal and keep their order, which needs a stable sort. Digits count
    // as numbers, so Desk 9 precedes Desk 10. An unknown state ranks with a missing one, after
    // away.
    const Case cases[] = {
        { R"([{"name":"Ayu","state":"away"},{"name":"Budi","state":"online"}])", "Budi,Ayu" },
        { R"([{"name":"Zed","state":"live"},{"name":"Ayu","state":"online"},{"name":"Mia","state":"in_room"}])", "Mia,Zed,Ayu" },
        { R"([{"id":"1","name":"ayu","state":"online"},{"id":"2","name":"Ayu","state":"online"},{"id":"3","name":"AYU","state":"online"}])", "ayu,Ayu,AYU" },
        { R"([{"name":"Desk 10","state":"online"},{"name":"Desk 9","state":"online"}])", "Desk 9,Desk 10" },
        { R"([{"name":"Ayu","state":"dancing"},{"name":"Budi"},{"name":"Citra","state":"away"}])", "Citra,Ayu,Budi" },
    };
    for (const auto& c : cases)
    {
        auto entries = OrvixLinkUi::friendEntries (json (juce::String (R"({"friends":)") + c.friends + "}"));
        OrvixLinkUi::sortFriends (entries);
        juce::StringArray names;
        for (auto& e : entries)
            names.add (e.name);
        EXPECT_EQ (names.joinIntoString (","), c.order) << c.friends;
    }
    // A friends value that is not an array gives an empty list rather than an error.
    EXPECT_TRUE (OrvixLinkUi::friendEntries (json (R"({"friends":"none"})")).empty());
    EXPECT_EQ (OrvixLinkUi::friendEntries (json (R"({"friends":[{"name":"Budi"}]})"))[0].state, "offline");
}

TEST (FriendsModel, PresenceTextsAndDots)
{
    struct Case
    {
        const char* state;
        const char* room;
        bool inYourRoom;
        const char* text;
        juce::uint32 dot;
    };
    // An unknown state is treated as offline in both text and colour. Being in your room replaces
    // the text but not the dot: the last case reads "In your room" and keeps the yellow of away.
    const Case cases[] = {
        { "in_room", "Latihan", false, "In Orvix Link - Latihan", accentBlue },
        { "in_room", "", false, "In Orvix Link", accentBlue },
        { "live", "", false, "Live", muteRed },
        { "online", "", false, "Online", meterGreen },
        { "away", "", false, "Away", soloYellow },
        { "offline", "", false, "Offline", textDim },
        { "dancing", "", false, "Offline", textDim },
        { "away", "Latihan", true, "In your room", soloYellow },
    };
    for (const auto& c : cases)
    {
        const OrvixLinkUi::FriendEntry e { "id", "Ayu", c.state, c.room, {} };
        EXPECT_EQ (OrvixLinkUi::presenceText (e, c.inYourRoom), c.text) << c.state;
        EXPECT_EQ (OrvixLinkUi::presenceColour (c.state), juce::Colour (c.dot)) << c.state;
    }
}

namespace
{
struct FriendsCard : Online
{
    void SetUp() override
    {
        Online::SetUp();
        actions.connect();
    }
    // Changes the data alone; the panel shows it after the next build().
    void setFriends (const juce::String& text) { actions.current.friends = json (text); }
    // members is the text of a JSON array, placed unchanged into the room object.
    void enterRoom (const juce::String& members)
    {
        actions.current.inRoom = true;
        actions.current.room = json (R"({"name":"Studio B","members":)" + members + "}");
    }
    void build()
    {
        // The panel is made once and kept over later builds, so state of its own, such as the open
        // offline fold or the invitations already sent, lasts as it would in use.
        if (panel == nullptr)
        {
            panel = std::make_unique<OrvixLinkUi::Panel> (actions);
            panel->setSize (320, 1000);
        }
        panel->rebuild();
    }
    OrvixLinkUi::Card* card()
    {
        // Searched anew on each call, so the tests need not hold a card over a rebuild.
        for (auto* c : cards (*panel))
            if (c->title == "ONLINE")
                return c;
        return nullptr;
    }
    // Needs the card to exist. The result is null for someone who is not listed, such as an
    // offline friend while the fold is closed.
    OrvixLinkUi::Person* person (const juce::String& name)
    {
        for (auto* p : findAll<OrvixLinkUi::Person> (*card()))
            if (p->name == name)
                return p;
        return nullptr;
    }
    /** The button in the same row as the person, or null. */
    juce::TextButton* rowButton (const juce::String& name)
    {
        auto* p = person (name);
        // A row is not a component of its own, so the button is matched by position: it belongs to
        // the person when their vertical ranges overlap. Without such a person the result is null
        // too.
        for (auto* b : findAll<juce::TextButton> (*card()))
            if (p != nullptr && b->getY() < p->getBottom() && b->getBottom() > p->getY())
                return b;
        return nullptr;
    }
    Actions actions;
    // Declared after actions, so it is destroyed first; the panel works on actions for as long as
    // it lives.
    std::unique_ptr<OrvixLinkUi::Panel> panel;
};

// Four friends in four different states and two blocked people. That makes an online count of 3,
// an offline count of 1 and a blocked count of 2, numbers that cannot be mistaken for one another.
constexpr const char* someFriends = R"({"friends":[
    {"id":"f1","name":"Ayu","username":"ayu","state":"online"},
    {"id":"f2","name":"Budi","state":"away"},
    {"id":"f3","name":"Citra","state":"offline"},
    {"id":"f4","name":"Dewi","state":"in_room","room":"Jam"}],
  "blocked":[{"id":"b1","name":"Eko"},{"id":"b2","name":"Fajar"}]})";
} // namespace

TEST_F (FriendsCard, RowsFollowPresenceAndTheOfflineFold)
{
    setFriends (someFriends);
    build();
    ASSERT_NE (card(), nullptr);
    // The count leaves Citra out, since she is offline.
    EXPECT_EQ (card()->count, "3");
    juce::StringArray names;
    for (auto* p : findAll<OrvixLinkUi::Person> (*card()))
        names.add (p->name + ": " + p->status);
    EXPECT_EQ (names, juce::StringArray ({ "Dewi: In Orvix Link - Jam", "Ayu: Online", "Budi: Away" })) << "offline folded";
    EXPECT_EQ (person ("Ayu")->extra, "@ayu");
    // The title, which a screen reader speaks, joins the name, the handle and the presence that
    // are painted separately.
    EXPECT_EQ (person ("Ayu")->getTitle(), "Ayu @ayu, Online");
    EXPECT_EQ (person ("Ayu")->getTooltip(), "Right-click: remove or block.");
    EXPECT_EQ (person ("Dewi")->dot, juce::Colour (accentBlue));

    auto* offline = button (*card(), "Offline (1)");
    ASSERT_NE (offline, nullptr);
    EXPECT_TRUE (offline->isEnabled());
    EXPECT_FALSE (offline->getToggleState());
    EXPECT_NE (button (*card(), "Blocked (2)"), nullptr);
    // The click turns the panel's flag and lays the card out again, so Citra's row is there
    // without another build(). The button is looked up afresh afterwards.
    offline->triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_TRUE (panel->showOfflineFriends);
    EXPECT_NE (person ("Citra"), nullptr);
    EXPECT_EQ (rowButton ("Citra"), nullptr) << "an offline friend has no invite button";
    EXPECT_TRUE (button (*card(), "Offline (1)")->getToggleState());
}

TEST_F (FriendsCard, EmptyListsSayWhyAndTheBlockedButtonNeedsSomeone)
{
    // Here a friend exists but is offline, which calls for another message than an empty list
    // does.
    setFriends (R"({"friends":[{"id":"f3","name":"Citra","state":"offline"}]})");
    build();
    EXPECT_EQ (card()->count, "0");
    auto words = findAll<OrvixLinkUi::Words> (*card());
    ASSERT_EQ (words.size(), 1u);
    EXPECT_EQ (words[0]->text, "Nobody is online.");
    EXPECT_TRUE (button (*card(), "Offline (1)")->isEnabled());
    // With nobody blocked the button is missing altogether, while "Offline (0)" below stays in
    // place and is just disabled.
    EXPECT_EQ (button (*card(), "Blocked (0)"), nullptr);

    setFriends (R"({"friends":[],"blocked":[]})");
    build();
    words = findAll<OrvixLinkUi::Words> (*card());
    ASSERT_EQ (words.size(), 1u);
    EXPECT_EQ (words[0]->text, "No friends yet. Add someone below.");
    EXPECT_FALSE (button (*card(), "Offline (0)")->isEnabled());
    EXPECT_EQ (buttonTexts (*card()).joinIntoString ("|"), "Add|Copy my friend link|Offline (0)");

    panel->showOfflineFriends = true;
    build();
    EXPECT_TRUE (findAll<OrvixLinkUi::Words> (*card()).empty()) << "with offline shown, neither message";
}

TEST_F (FriendsCard, InviteButtonsFollowTheRoomRole)
{
    struct Case
    {
        bool inRoom;
        const char* members;
        bool enabled;
        const char* description;
    };
    // The role is read from the member marked as you: an owner or moderator may invite. Without
    // such a mark the owner's role in the list does not help. In the last case two members carry
    // the mark and the first one decides, so the user counts as a plain member.
    const Case cases[] = {
        { false, "[]", false, "Join or make a room first." },
        { true, R"([{"name":"Me","you":true,"role":"owner"}])", true, "Invite this friend into your room." },
        { true, R"([{"name":"Me","you":true,"role":"moderator"}])", true, "Invite this friend into your room." },
        { true, R"([{"name":"Me","you":true,"role":"member"}])", false, "Only the owner or a moderator can invite." },
        { true, R"([{"name":"Me","role":"owner"}])", false, "Only the owner or a moderator can invite." },
        { true, R"([{"name":"Me","you":true,"role":"member"},{"name":"X","you":true,"role":"owner"}])", false, "Only the owner or a moderator can invite." },
    };
    setFriends (someFriends);
    for (const auto& c : cases)
    {
        // The panel and the actions are kept over all cases, so the room of the case before is
        // cleared first.
        actions.current.inRoom = false;
        if (c.inRoom)
            enterRoom (c.members);
        build();
        auto* invite = rowButton ("Ayu");
        ASSERT_NE (invite, nullptr) << c.members;
        EXPECT_EQ (invite->getButtonText(), "Invite");
        EXPECT_EQ (invite->isEnabled(), c.enabled) << c.members;
        EXPECT_EQ (invite->getTooltip(), c.description) << c.members;
        EXPECT_GE (invite->getWidth(), 66);
    }
}

TEST_F (FriendsCard, InvitingMarksTheFriendUntilTheRoomIsLeftAndRoomMatesHaveNoButton)
{
    setFriends (someFriends);
    // The owner's role makes inviting possible. Budi is recognised as a room mate by his name,
    // since the members carry no id.
    enterRoom (R"([{"name":"Me","you":true,"role":"owner"},{"name":"Budi","role":"member"}])");
    build();
    EXPECT_EQ (person ("Budi")->status, "In your room");
    EXPECT_EQ (person ("Budi")->dot, juce::Colour (soloYellow)) << "the dot follows the state";
    EXPECT_EQ (rowButton ("Budi"), nullptr);

    rowButton ("Ayu")->triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_EQ (actions.calls, std::vector<juce::String> { "invite(f1)" });
    // No build() comes in between: the click itself refreshes the row. The button is then
    // disabled, so a second click cannot send the invitation again.
    EXPECT_EQ (rowButton ("Ayu")->getButtonText(), "Invite sent");
    EXPECT_FALSE (rowButton ("Ayu")->isEnabled());

    actions.current.inRoom = false;
    // The panel finds out that the room was left when it is rebuilt, and drops its list of invited
    // friends then.
    build();
    EXPECT_EQ (rowButton ("Ayu")->getButtonText(), "Invite") << "leaving the room forgets the invitations";
}

TEST_F (FriendsCard, EveryMessageCarriesTheRightTypeAndId)
{
    setFriends (someFriends);
    build();
    // The menus picked below open from a panel that is on the desktop. It is taken off again at
    // the end of the test.
    panel->addToDesktop (0);
    panel->setVisible (true);
    testkit::pumpPostedCalls();
    actions.calls.clear(); // the public rooms asked for as the panel shows

    // Return and Add send the trimmed text as typed, then clear the editor.
    panel->friendEditor.setText ("  https://orvix.link/f/ayu-77 \n", true);
    // The editor reports its new text through the message loop, and the Add button is enabled in
    // answer to that, so the queue has to run before the check.
    testkit::pumpPostedCalls();
    EXPECT_TRUE (panel->addFriendButton->isEnabled());
    panel->sendFriendRequest();
    EXPECT_TRUE (panel->friendEditor.isEmpty());
    // The editor is blank by now, so this second call must add nothing to the log.
    panel->sendFriendRequest();
    EXPECT_TRUE (announcements().contains ("Friend request sent"));

    // Stands in for the right-click. In a friend's menu item 0 removes and item 1 blocks.
    person ("Ayu")->onMenu();
    ASSERT_TRUE (pickMenuItem (0));
    person ("Budi")->onMenu();
    ASSERT_TRUE (pickMenuItem (1));
    button (*card(), "Blocked (2)")->triggerClick();
    // The menu lists the blocked people in the order received, so index 1 is Fajar with the id b2.
    ASSERT_TRUE (pickMenuItem (1));

    EXPECT_EQ (actions.calls, (std::vector<juce::String> {
                                  R"(sendMessage({"type": "friendRequest", "id": "https://orvix.link/f/ayu-77"}))",
                                  R"(sendMessage({"type": "friendRemove", "id": "f1"}))",
                                  R"(sendMessage({"type": "friendBlock", "id": "f2"}))",
                                  R"(sendMessage({"type": "friendUnblock", "id": "b2"}))",
                              }))
        << "a blank editor sends nothing";
    panel->removeFromDesktop();
}

TEST_F (FriendsCard, CopyingTheFriendLinkFillsTheClipboard)
{
    setFriends (someFriends);
    build();
    EXPECT_FALSE (button (*card(), "Copy my friend link")->isEnabled()) << "no link: nothing to copy";

    // The account value holds a shared object, so the property is set in place. The button follows
    // at the next build().
    actions.current.account.getDynamicObject()->setProperty ("friendLink", "https://orvix.link/f/desk");
    build();
    auto* copy = button (*card(), "Copy my friend link");
    ASSERT_TRUE (copy->isEnabled());
    copy->triggerClick();
    testkit::pumpPostedCalls();
    // Read back from the system clipboard, so the test replaces whatever was on it before.
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "https://orvix.link/f/desk");
    EXPECT_EQ (copy->getButtonText(), "Copied");
    EXPECT_TRUE (announcements().contains ("Friend link copied"));
    // Copying is local and sends no message to the service.
    EXPECT_TRUE (actions.calls.empty());
}

//==================================================================================================
// The still-here prompt.

namespace
{
struct StillHerePrompt : Online
{
    void SetUp() override
    {
        Online::SetUp();
        prompt = std::make_unique<OrvixLinkUi::StillHere> (actions);
        // The prompt takes its time from now, so the deadlines below are exact to the millisecond.
        prompt->clock = [this]
        { return now; };
        prompt->onClose = [this]
        { ++closes; };
        prompt->setSize (900, 600);
    }
    void TearDown() override
    {
        // The prompt goes before the base class takes the announcement sink away, and before the
        // actions it was built on.
        prompt.reset();
        Online::TearDown();
    }
    Actions actions;
    std::unique_ptr<OrvixLinkUi::StillHere> prompt;
    uint32_t now = 5000000;
    int closes = 0;
};
} // namespace

TEST_F (StillHerePrompt, CountdownTextUrgencyAndBar)
{
    struct Case
    {
        // The distance of the deadline from now, signed, so that a deadline in the past can be
        // written as a negative number.
        int32_t aheadMs;
        const char* text;
        bool urgent;
    };
    // The shown seconds are rounded up, so 29500 ms reads 00:30. Urgency starts when fewer than 30
    // are shown, which is why 29500 is calm and 29000 is urgent. Past deadlines stay at 00:00, and
    // minutes run on past an hour: 6000000 ms is 100:00.
    const Case cases[] = {
        { 125000, "02:05", false },
        { 29500, "00:30", false },
        { 29000, "00:29", true },
        { -500, "00:00", true },
        { -1500, "00:00", true },
        { 6000000, "100:00", false },
    };
    for (const auto& c : cases)
    {
        // The cast wraps a negative offset, and the unsigned addition then subtracts it: -500
        // gives 4999500.
        const uint32_t deadline = now + (uint32_t) c.aheadMs;
        EXPECT_EQ (OrvixLinkUi::StillHere::clockText (OrvixLinkUi::StillHere::shownSeconds (deadline, now)), c.text) << c.aheadMs;
        EXPECT_EQ (OrvixLinkUi::StillHere::isUrgent (deadline, now), c.urgent) << c.aheadMs;
    }
    // A deadline of 0 stands for no pending question, not for a point in time.
    EXPECT_TRUE (OrvixLinkUi::StillHere::isUrgent (0, now)) << "no question";
    // The bar is full at 120 s, so 60 s fills 384 * 60 / 120 = 192 px. Longer times are held at
    // the full width.
    EXPECT_EQ (OrvixLinkUi::StillHere::barFill (60, 384), 192);
    EXPECT_EQ (OrvixLinkUi::StillHere::barFill (600, 384), 384);
    EXPECT_EQ (OrvixLinkUi::StillHere::barFill (0, 384), 0);

    // 900 wide: card 420 at x 240, inner 384 at x 258; bar at card y 193 + 148.
    const auto geo = OrvixLinkUi::StillHere::geometryFor (900, 600);
    EXPECT_EQ (geo.cardX, 240);
    EXPECT_EQ (geo.innerX, 258);
    EXPECT_EQ (geo.innerWidth, 384);
    const auto narrow = OrvixLinkUi::StillHere::geometryFor (70, 600);
    // In a window too narrow for the margins the inner width stops at 0 instead of turning
    // negative.
    EXPECT_EQ (narrow.innerWidth, 0);

    // One row below the top of the bar, so the pixels are taken inside it and not on its edge.
    const int barY = geo.cardY + 148 + 1;
    actions.current.stillHereDeadline = now + 60000;
    auto picture = render (*prompt);
    // The fill ends 192 px into the bar. The samples at 190 and 194 lie on either side of that end
    // and keep clear of the edge itself.
    EXPECT_EQ (picture.getPixelAt (geo.innerX + 190, barY), juce::Colour (accentBlue)) << "half the bar at 60 s";
    EXPECT_EQ (picture.getPixelAt (geo.innerX + 194, barY), juce::Colour (topbarBg));
    EXPECT_EQ (prompt->continueButton.getBounds(), juce::Rectangle<int> (geo.innerX + 384 - 120, geo.cardY + 166, 120, 30));

    actions.current.stillHereDeadline = now + 29000;
    picture = render (*prompt);
    // At 29 s the fill is still about 92 px wide, so a sample at 10 px falls well inside it.
    EXPECT_EQ (picture.getPixelAt (geo.innerX + 10, barY), juce::Colour (soloYellow)) << "urgent bar";
}

TEST_F (StillHerePrompt, theExplanationWrapsOntoASecondLineInBothLanguagesInsteadOfBeingSqueezed)
{
    // It was squeezed into one line, narrow letters in English and worse in Indonesian.
    const auto geo = OrvixLinkUi::StillHere::geometryFor (900, 600);
    actions.current.stillHereDeadline = now + 60000;
    for (const int lang : { 0, 1 })
    {
        const int saved = uiLanguage.load();
        // The language is shared by the whole process. It is set just around the painting and the
        // measuring and put back at once, so a failed check cannot leave it changed.
        uiLanguage.store (lang);
        const auto picture = render (*prompt);
        uiLanguage.store (saved);
        // Rows of the second line (card y + 78 + 17 .. + 112): the glass runs top to bottom,
        // so a pixel unlike the row's far right end is ink.
        int ink = 0;
        for (int y = geo.cardY + 97; y < geo.cardY + 112; ++y)
        {
            // The brightness of the empty glass is taken anew for each row, because it changes
            // from top to bottom. A pixel counts as ink when it differs by more than a quarter of
            // the full range, which leaves out faint shading.
            const float plain = picture.getPixelAt (geo.innerX + geo.innerWidth - 1, y).getPerceivedBrightness();
            for (int x = geo.innerX; x < geo.innerX + geo.innerWidth - 2; ++x)
                ink += std::abs (picture.getPixelAt (x, y).getPerceivedBrightness() - plain) > 0.25f ? 1 : 0;
        }
        uiLanguage.store (lang);
        // The text's width at its natural size decides which result is right. The language has to
        // be set again here, since tr translates into the current one.
        const float words = OrvixLinkUi::font (false, 14.0f).getStringWidthFloat (tr ("You have been in this room for 5 hours. Press Continue to stay."));
        uiLanguage.store (saved);
        if (words > (float) geo.innerWidth)
            EXPECT_GT (ink, 60) << "a second line of text, language " << lang;
        else
            EXPECT_EQ (ink, 0) << "one line at its natural width, language " << lang;
        // English may fit on one line or need two, depending on the font, and both are accepted.
        // Indonesian must be too wide, or the wrap would go untested.
        EXPECT_TRUE (lang == 0 || words > (float) geo.innerWidth) << "the Indonesian text needs the second line";
    }
}

TEST_F (StillHerePrompt, ClosesByItselfWhenTheQuestionEndsWithoutAnswering)
{
    actions.current.stillHereDeadline = now + 60000;
    prompt->setVisible (true);
    prompt->tick();
    EXPECT_TRUE (prompt->isVisible());

    // The deadline is withdrawn from outside, as when the question was settled without this
    // prompt.
    actions.current.stillHereDeadline = 0;
    prompt->tick();
    EXPECT_FALSE (prompt->isVisible());
    EXPECT_EQ (closes, 0) << "the close is posted, never run inside the tick";
    // Runs the posted close, which is where onClose is called.
    testkit::pumpPostedCalls();
    EXPECT_EQ (closes, 1);
    EXPECT_TRUE (actions.calls.empty()) << "no answer sent";

    // The prompt's own 4 Hz timer finds it too.
    auto second = std::make_unique<OrvixLinkUi::StillHere> (actions);
    second->onClose = [&]
    { ++closes; };
    second->setVisible (true);
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return closes == 2; },
                                     10000));
    EXPECT_FALSE (second->isVisible());
}

TEST_F (StillHerePrompt, ReturnAnswersOnceAndEveryKeyIsConsumed)
{
    actions.current.stillHereDeadline = now + 60000;
    prompt->setVisible (true);
    // The prompt returns true for keys it has no use for, so they do not reach what lies behind
    // it. Escape neither answers nor closes it.
    EXPECT_TRUE (prompt->keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (prompt->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (actions.calls.empty());
    EXPECT_TRUE (prompt->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (actions.calls, std::vector<juce::String> { "stillHere()" });
    // The prompt hides as soon as it has answered, but onClose still comes through the message
    // queue, so it is counted after the pump.
    EXPECT_FALSE (prompt->isVisible());
    EXPECT_TRUE (announcements().contains ("You stay in the room"));
    testkit::pumpPostedCalls();
    EXPECT_EQ (closes, 1);
}
