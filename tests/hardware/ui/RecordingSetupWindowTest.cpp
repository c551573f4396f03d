// The Recording setup page: its layout at 640 wide, a refresh from the host
// (format, 32-bit float, a stored time that is not offered, the Retrospective
// Record toggle's text), what each button hands the host, the outputs menu,
// the folder reveal, and Ctrl+W hiding the window.

#include "hardware/ui/RecordingSetupWindow.h"

#include "tests/support/MessagePump.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

namespace
{
// Plays the host by keeping the settings and logging each setter call in order, so a test can
// check both what was called and in which order. The callbacks capture this object, so it must
// stay in place for as long as a page uses them.
struct FakeRecordingHost
{
    bool aif = false, f32 = true, retro = false, multitrack = true;
    int maxMinutes = 0, source = 0;
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("rec setup test");
    std::vector<juce::String> calls;
    std::vector<int> chosenOutputs;
    std::vector<juce::File> revealed;

    // Passing false leaves both multitrack functions unset, which is how a host without that
    // choice looks to the page.
    RecordingSetupHost host (bool withMultitrack = true)
    {
        RecordingSetupHost h;
        h.sourceItems = []
        { return std::vector<std::pair<juce::String, int>> { { "Master", 0 }, { "Vocal", 101 } }; };
        h.getSource = [this]
        { return source; };
        // Only logs the id; the stored source stays as it was, unlike the setters below, which
        // also update their value.
        h.setSource = [this] (int id)
        { calls.push_back ("source " + juce::String (id)); };
        h.formatIsAif = [this]
        { return aif; };
        h.setFormatAif = [this] (bool on)
        {
            aif = on;
            calls.push_back (on ? "aif" : "wav");
        };
        h.get32BitFloat = [this]
        { return f32; };
        h.set32BitFloat = [this] (bool on)
        {
            f32 = on;
            calls.push_back (on ? "f32" : "i24");
        };
        // These are minutes. The 0 at the head is shown as "No limit", and the combo box numbers
        // its items from 1, so item id 4 stands for 120.
        h.maxMinutesChoices = { 0, 30, 60, 120, 240 };
        h.getMaxMinutes = [this]
        { return maxMinutes; };
        h.setMaxMinutes = [this] (int m)
        {
            maxMinutes = m;
            calls.push_back ("max " + juce::String (m));
        };
        h.getFolder = [this]
        { return folder; };
        h.chooseFolder = [this]
        { calls.push_back ("choose"); };
        h.getRetroRecord = [this]
        { return retro; };
        h.setRetroRecord = [this] (bool on)
        {
            retro = on;
            calls.push_back (on ? "retro on" : "retro off");
        };
        // The ids given here come back through outputChosen, so a pick of "Master 1" must arrive
        // as 701.
        h.outputsMenu = []
        {
            juce::PopupMenu m;
            m.addItem (700, "Only through a channel (INPUT Media)");
            m.addItem (701, "Master 1");
            return m;
        };
        h.outputChosen = [this] (int id)
        { chosenOutputs.push_back (id); };
        if (withMultitrack)
        {
            h.getMultitrack = [this]
            { return multitrack; };
            h.setMultitrack = [this] (bool on)
            {
                multitrack = on;
                calls.push_back (on ? "multi" : "stereo");
            };
        }
        h.revealFolder = [this] (const juce::File& f)
        { revealed.push_back (f); };
        return h;
    }
};

// Sets the global UI language for one scope. The destructor puts the old value back even when a
// failed ASSERT leaves the test early, so later tests are not run in the wrong language.
struct LanguageGuard
{
    explicit LanguageGuard (int language) : before (uiLanguage.load()) { uiLanguage.store (language); }
    ~LanguageGuard() { uiLanguage.store (before); }
    int before;
};

// triggerClick() only posts the click; pumping delivers it, so the host's log is up to date when
// this returns.
void click (juce::Button& b)
{
    b.triggerClick();
    testkit::pumpPostedCalls();
}
} // namespace

TEST (RecordingSetup, layoutAt640FollowsTheTable)
{
    FakeRecordingHost fake;
    // No size is set here: the page takes its 640 by 408 by itself.
    RecordingSetupWindow::Content page (fake.host());
    page.resized();
    EXPECT_EQ (page.getWidth(), 640);
    EXPECT_EQ (page.getHeight(), 408);
    // The controls in the main column start at 220 and end at 610, 390 wide. The track buttons
    // halve it into 195 each, and the formats split it 156, 117 and 117. The folder label ends at
    // 502, 8 before the Choose button, and the toggle ends at 290, 12 before its note. The button
    // that shows the folder reaches further right, to 624.
    const struct
    {
        juce::Component* c;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { &page.perChannelButton, { 220, 42, 195, 30 } },
        { &page.stereoButton, { 415, 42, 195, 30 } },
        { &page.wav32Button, { 220, 76, 156, 30 } },
        { &page.wav24Button, { 376, 76, 117, 30 } },
        { &page.aiffButton, { 493, 76, 117, 30 } },
        { &page.chooseButton, { 510, 144, 100, 30 } },
        { &page.folderLabel, { 220, 144, 282, 30 } },
        { &page.retroToggle, { 220, 222, 70, 30 } },
        { &page.retroNote, { 302, 220, 308, 34 } },
        { &page.outputsButton, { 220, 300, 390, 30 } },
        { &page.showFolderButton, { 434, 352, 190, 30 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.c->getBounds(), c.bounds) << c.c->getTitle() << " / " << c.c->getName();
    EXPECT_TRUE (page.sourceCombo.getBounds().isEmpty()) << "kept in step, given no room";
    EXPECT_EQ (page.retroPanel.getY(), 196);
    EXPECT_EQ (page.playerPanel.getY(), 274);
}

TEST (RecordingSetup, refreshShowsTheHostsValuesAndWritesNothingBack)
{
    FakeRecordingHost fake;
    fake.aif = true;
    fake.f32 = true;
    // Neither 45 minutes nor source 999 is among the choices offered, so both combo boxes fall
    // back to their first item.
    fake.maxMinutes = 45;
    fake.source = 999;
    RecordingSetupWindow::Content page (fake.host());
    EXPECT_TRUE (page.aiffButton.getToggleState());
    EXPECT_FALSE (page.wav32Button.getToggleState()) << "AIFF with 32-bit float set turns only AIFF on";
    EXPECT_FALSE (page.wav24Button.getToggleState());
    EXPECT_EQ (page.maxTimeCombo.getText(), "No limit (until the disk is down to 20 GB free)");
    EXPECT_EQ (page.sourceCombo.getText(), "Master") << "a source not offered shows the first item";
    EXPECT_EQ (page.maxTimeCombo.getNumItems(), 5);
    EXPECT_EQ (page.maxTimeCombo.getItemText (1), "30 minutes");
    EXPECT_EQ (page.maxTimeCombo.getItemText (2), "1 hour");
    EXPECT_EQ (page.maxTimeCombo.getItemText (4), "4 hours");
    EXPECT_EQ (page.folderLabel.getText(), fake.folder.getFullPathName());
    EXPECT_TRUE (fake.calls.empty()) << "a refresh writes nothing";
    // The box shows "No limit", but the host keeps its 45: showing a fallback must not overwrite
    // the stored value.
    EXPECT_EQ (fake.maxMinutes, 45);

    // Changing the host's values does nothing to the page by itself; refresh() has to read them
    // again.
    fake.aif = false;
    fake.f32 = false;
    page.refresh();
    EXPECT_TRUE (page.wav24Button.getToggleState());
    EXPECT_FALSE (page.aiffButton.getToggleState());

    // Without the optional members: 32-bit float counts as on, multitrack as off and disabled.
    FakeRecordingHost bare;
    auto h = bare.host (false);
    h.get32BitFloat = nullptr;
    h.set32BitFloat = nullptr;
    RecordingSetupWindow::Content plain (std::move (h));
    EXPECT_TRUE (plain.wav32Button.getToggleState());
    EXPECT_TRUE (plain.stereoButton.getToggleState());
    EXPECT_FALSE (plain.perChannelButton.isEnabled());
    // Neither click may call a missing function. Stereo has no setter and logs nothing, and the
    // 24-bit button skips the float setter, so "wav" is the only call left.
    click (plain.stereoButton);
    click (plain.wav24Button);
    EXPECT_EQ (bare.calls, std::vector<juce::String> { "wav" });
}

TEST (RecordingSetup, buttonsHandTheHostTheirChoice)
{
    FakeRecordingHost fake;
    fake.aif = true;
    RecordingSetupWindow::Content page (fake.host());
    click (page.wav24Button);
    // The bit depth is handed over before the format, and the log checks that order too.
    EXPECT_EQ (fake.calls, (std::vector<juce::String> { "i24", "wav" }));
    fake.calls.clear();
    click (page.aiffButton);
    EXPECT_EQ (fake.calls, std::vector<juce::String> { "aif" }) << "AIFF never sets 32-bit float";
    fake.calls.clear();
    click (page.wav32Button);
    EXPECT_EQ (fake.calls, (std::vector<juce::String> { "f32", "wav" }));
    fake.calls.clear();

    click (page.stereoButton);
    // Combo box ids are positions and not the host's values: id 4 is the fourth time, 120 minutes,
    // and id 2 is the second source, "Vocal", whose host id is 101.
    page.maxTimeCombo.setSelectedId (4, juce::sendNotificationSync);
    page.sourceCombo.setSelectedId (2, juce::sendNotificationSync);
    click (page.chooseButton);
    EXPECT_EQ (fake.calls, (std::vector<juce::String> { "stereo", "max 120", "source 101", "choose" }));

    // The reveal goes to the fake's callback, so no file browser opens during the test.
    click (page.showFolderButton);
    ASSERT_EQ (fake.revealed.size(), 1u);
    EXPECT_EQ (fake.revealed[0], fake.folder);
    EXPECT_TRUE (fake.folder.isDirectory()) << "made before it is shown";
    // Removes the folder that the click made, so the next run again starts without it.
    fake.folder.deleteRecursively();
}

TEST (RecordingSetup, retroToggleReadsOnOrOffAndFollowsChangesMadeElsewhere)
{
    // Declared first, so the window is built with language 1 set and is destroyed before the old
    // language comes back.
    LanguageGuard indonesian (1);
    FakeRecordingHost fake;
    RecordingSetupWindow window (fake.host());
    auto& page = *window.getSetupContent();
    EXPECT_EQ (page.retroToggle.getButtonText(), tr ("Off"));
    // Without this check the line above would also pass if tr() gave the English text back
    // unchanged.
    EXPECT_NE (page.retroToggle.getButtonText(), "Off") << "translated";
    click (page.retroToggle);
    EXPECT_EQ (fake.calls, std::vector<juce::String> { "retro on" });
    EXPECT_EQ (page.retroToggle.getButtonText(), "Nyala") << "in the window's language, as Off is";

    // A change from the Setup menu shows at the next twice-a-second refresh while the window shows.
    window.setVisible (true);
    // The value changes without the page being told, so only its repeated refresh can pick it up.
    // Ten seconds leave room for many refreshes on a slow machine.
    fake.retro = false;
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return ! page.retroToggle.getToggleState(); },
                                     10000));
    EXPECT_EQ (page.retroToggle.getButtonText(), tr ("Off"));
    // The one entry is the "retro on" of the click. A refresh that set the toggle with a
    // notification would add a second.
    EXPECT_EQ (fake.calls.size(), 1u) << "the refresh calls nothing back";
}

TEST (RecordingSetup, outputsMenuPicksReachTheHostAndCtrlWHides)
{
    FakeRecordingHost fake;
    RecordingSetupWindow window (fake.host());
    window.setVisible (true);
    auto& page = *window.getSetupContent();
    click (page.outputsButton);
    juce::Component* menu = nullptr;
    // The menu opens through the message loop and becomes the modal component, which gives the
    // test a handle on it without knowing its class.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     {
                                         menu = juce::Component::getCurrentlyModalComponent();
                                         return menu != nullptr; },
                                     10000));
    // The second item is "Master 1" (id 701): pick it with the keys.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    // The first press highlights the first item and this one moves on to the second.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The choice is reported after the menu has closed, again through the message loop, so the
    // result has to be waited for.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return ! fake.chosenOutputs.empty(); },
                                     10000));
    EXPECT_EQ (fake.chosenOutputs, std::vector<int> { 701 });

    using M = juce::ModifierKeys;
    // With Alt held the key is not taken and the window stays visible; Ctrl alone is taken and
    // hides it.
    EXPECT_FALSE (window.keyPressed (juce::KeyPress ('w', M::ctrlModifier | M::altModifier, 0)));
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.keyPressed (juce::KeyPress ('w', M::ctrlModifier, 0)));
    EXPECT_FALSE (window.isVisible());
}
