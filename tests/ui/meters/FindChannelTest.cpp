// The Find Channel popup's content over strips owned by the test.

#include "ui/meters/FindChannel.h"
#include "platform/A11y.h"
#include "tests/support/MessagePump.h"
#include "ui/controls/GlassPopup.h"
#include "ui/strip/ChannelStrip.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using FindChannelUi::Panel;

// Each test starts with a fresh panel over four named strips. Announcements land in the recording
// sink and chosen strips in a vector, so a test can check both without a screen reader or a mixer.
struct FindChannel : ::testing::Test
{
    void SetUp() override
    {
        // Both hooks are global to the process, so the previous values are kept here and put back
        // in TearDown. Otherwise later tests would announce into a destroyed sink.
        previousSink = A11y::setSink (&sink);
        previousQuery = A11y::setForegroundQuery (nullptr);
        for (auto* name : { "KICK", "LEAD VOCAL", "Vocal Double", "MASTER BUS" })
        {
            // The size is read before the new element goes in, so the second argument runs 1 to 4:
            // KICK gets 1, MASTER BUS 4. The reference stays good when the vector grows, because
            // the strips live on the heap.
            auto& s = *owned.emplace_back (std::make_unique<ChannelStrip> (ChannelStrip::Audio, (int) owned.size() + 1));
            s.setChannelName (name);
        }
        // The panel gets plain pointers in mixer order, while ownership stays with the fixture.
        std::vector<ChannelStrip*> list;
        for (auto& s : owned)
            list.push_back (s.get());
        panel = std::make_unique<Panel> (list, [this] (ChannelStrip* s)
                                         { chosen.push_back (s); });
        panel->setSize (Panel::width, Panel::height);
        panel->installFieldKeys();
    }
    // The panel goes before the strips it points at, and the sink is unhooked last, so anything
    // announced during teardown still has a live target. After a test that moved the panel away,
    // the reset does nothing.
    void TearDown() override
    {
        panel.reset();
        owned.clear();
        A11y::setForegroundQuery (previousQuery);
        A11y::setSink (previousSink);
    }

    juce::StringArray names()
    {
        juce::StringArray out;
        for (int r = 0; r < panel->getNumRows(); ++r)
            out.add (panel->getNameForRow (r));
        return out;
    }

    /** The editor tells its listeners on a later turn. */
    void type (const juce::String& text)
    {
        // The second argument asks for a change message, which is delivered asynchronously.
        // Without the loop below, the list would still show the matches for the old text.
        panel->nameField.setText (text, true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    juce::String said() const { return sink.entries.empty() ? juce::String() : sink.entries.back().text; }

    A11y::RecordingSink sink;
    A11y::Sink* previousSink = nullptr;
    A11y::ForegroundQuery previousQuery = nullptr;
    std::vector<std::unique_ptr<ChannelStrip>> owned;
    std::unique_ptr<Panel> panel;
    std::vector<ChannelStrip*> chosen;
};

TEST_F (FindChannel, fieldAndListShareThePopup)
{
    EXPECT_EQ (panel->nameField.getBounds(), juce::Rectangle<int> (6, 6, 308, 28));
    EXPECT_EQ (panel->matchList.getBounds(), juce::Rectangle<int> (6, 38, 308, 242));
    EXPECT_EQ (panel->matchList.getSelectedRow(), 0);
}

TEST_F (FindChannel, matchesTrimmedTextInAnyCaseInMixerOrder)
{
    struct Case
    {
        const char* text;
        juce::StringArray names;
        const char* announced;
    };
    // "zzz" has to stay last: the checks after the loop rely on the list it leaves empty.
    const Case cases[] = {
        { "   ", { "KICK", "LEAD VOCAL", "Vocal Double", "MASTER BUS" }, "4 channels" },
        { "voc", { "LEAD VOCAL", "Vocal Double" }, "2 channels" },
        { "voc ", { "LEAD VOCAL", "Vocal Double" }, "2 channels" },
        { "bus", { "MASTER BUS" }, "1 channel" },
        { "ki", { "KICK" }, "1 channel" },
        { "zzz", {}, "0 channels" },
    };
    for (const auto& c : cases)
    {
        type (c.text);
        EXPECT_EQ (names(), c.names) << c.text;
        EXPECT_EQ (said(), c.announced) << c.text;
        // -1 is the list box's value for no selected row.
        EXPECT_EQ (panel->matchList.getSelectedRow(), c.names.isEmpty() ? -1 : 0) << c.text;
    }
    panel->chooseSelected();
    panel->moveSelection (1);
    EXPECT_TRUE (chosen.empty()) << "no match: nothing is chosen";
}

TEST_F (FindChannel, arrowsMoveTheListAndReturnChooses)
{
    const juce::KeyPress up (juce::KeyPress::upKey), down (juce::KeyPress::downKey);
    EXPECT_TRUE (panel->nameField.keyPressed (up));
    EXPECT_EQ (panel->matchList.getSelectedRow(), 0);
    EXPECT_EQ (said(), "KICK") << "Up on the first row names it again";
    EXPECT_TRUE (panel->nameField.keyPressed (down));
    EXPECT_EQ (said(), "LEAD VOCAL");
    // With the modifier the handler declines the key, so the selection stays on row 1.
    const juce::KeyPress shiftDown (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0);
    EXPECT_FALSE (panel->nameField.keyHandler (shiftDown)) << "Shift+Down is the editor's";
    EXPECT_EQ (panel->matchList.getSelectedRow(), 1);

    // Row 1 was selected until here, so getting KICK below shows that the choice falls back to row
    // 0 and not to the last selection.
    panel->matchList.deselectAllRows();
    panel->chooseSelected();
    ASSERT_EQ (chosen.size(), 1u);
    EXPECT_EQ (chosen[0], owned[0].get()) << "nothing selected: the first match";
}

TEST_F (FindChannel, aChannelDeletedWhileOpenIsNeitherPaintedNorChosen)
{
    type ("voc");
    // Index 1 is LEAD VOCAL, the first of the two "voc" matches. The strip is destroyed while row
    // 0 still stands for it.
    owned.erase (owned.begin() + 1);
    EXPECT_EQ (panel->getNameForRow (0), "");
    // The image starts fully transparent, so zero alpha at the probe means nothing was painted
    // there, not even a highlight, although the row is passed as selected.
    juce::Image image (juce::Image::ARGB, 300, Panel::rowHeight, true);
    {
        juce::Graphics g (image);
        panel->paintListBoxItem (0, g, 300, Panel::rowHeight, true);
    }
    EXPECT_EQ (image.getPixelAt (150, 15).getAlpha(), 0);
    // The first call meets the dead row and chooses nothing. Only afterwards does the list hold
    // Vocal Double alone, which the second call then chooses.
    panel->chooseSelected();
    EXPECT_TRUE (chosen.empty());
    EXPECT_EQ (names(), juce::StringArray ("Vocal Double")) << "the list drops it";
    panel->chooseSelected();
    ASSERT_EQ (chosen.size(), 1u);
    EXPECT_EQ (chosen[0]->channel().identity().name, "Vocal Double");
}
} // namespace

// Regression: the popup took the keyboard focus itself, so typing went nowhere until the field
// was clicked. Real X key events, into whatever has the focus once the popup is up.
TEST_F (FindChannel, typingGoesIntoTheFieldAsSoonAsThePopupIsUp)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    // The window it opens over, in front.
    juce::Component mixer;
    mixer.setBounds (100, 100, 600, 400);
    mixer.setWantsKeyboardFocus (true);
    mixer.addToDesktop (0);
    mixer.setVisible (true);
    mixer.toFront (true);
    // The window system grants focus asynchronously, so the test waits for it before opening the
    // popup.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return mixer.hasKeyboardFocus (true); },
                                     5000));

    // Launching moves the panel out of the fixture and leaves that pointer null, so the addresses
    // are taken first.
    auto* shown = panel.get();
    auto* field = &shown->nameField;
    // The anchor is a 2 x 2 square at the window's centre: for bounds (100, 100, 600, 400) it
    // starts at (399, 299).
    GlassPopup::launch (std::move (panel), mixer.getScreenBounds().withSizeKeepingCentre (2, 2));
    auto* popup = GlassPopup::current();
    ASSERT_NE (popup, nullptr);
    // The key events go to whichever window has the X focus, so typing must wait until the popup's
    // own window has it.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return popup->isShowing() && popup->getPeer() != nullptr && popup->getPeer()->isFocused(); },
                                     5000));
    juce::ChildProcess p;
    // Waiting for the process blocks this thread, so the typed keys are handled in the pumping
    // that follows.
    ASSERT_TRUE (p.start (juce::StringArray { "xdotool", "type", "--delay", "30", "voc" }) && p.waitForProcessToFinish (10000));
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return field->getText() == "voc"; },
                                     5000))
        << "typed: \"" << field->getText() << "\"";
    // The list follows the field on a later turn.
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return shown->getNumRows() == 2; },
                                     5000));
    EXPECT_EQ (shown->getNameForRow (0), "LEAD VOCAL");
    // The posted calls run here, while the strips still exist, because TearDown destroys them next
    // and no longer owns the panel.
    popup->exitModalState (0);
    testkit::pumpPostedCalls();
}
