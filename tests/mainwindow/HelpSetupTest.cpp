// The Help and Setup menus on a real window: their items as data, the help
// settings and the tooltip window, the manual's private copy, and the Setup
// choices with what they store.

#include "ChannelsFixture.h"

#include "common/base/DataFolders.h"
#include "control/ui/QrView.h"
#include "control/ui/WebRemoteWindow.h"
#include "engine/core/ProgramFlags.h"
#include "hardware/capture/AppCaptureManager.h"
#include "mainwindow/HelpMenu.h"
#include "mainwindow/LearnedKeys.h"
#include "mainwindow/MainSceneHost.h"
#include "online/ui/rooms/OrvixLinkBell.h"
#include "plugins/PluginHost.h"
#include "tests/support/MessagePump.h"
#include "ui/controls/HelpText.h"
#include "ui/controls/KnobFlags.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The tests here work in one pattern: capture() runs a menu builder without showing anything and
// leaves the menu's result callback in handler, then handler (id) does what clicking that row
// would do. handler is empty until the first capture, and calling an empty std::function throws.
// Dialog texts and started programs end up in boxes and opened, so no test waits for a person.
struct HelpSetup : ChannelsFixture
{
    void SetUp() override
    {
        ChannelsFixture::SetUp();
        // The sink is static and holds this, so TearDown has to clear it before the fixture goes.
        // Title and text are joined as "title: message", which is why the tests match a title with
        // startsWith and a path with endsWith.
        MainSceneHost::messageSink() = [this] (const juce::String& title, const juce::String& message)
        { boxes.add (title + ": " + message); };
        // This hook is stored inside main, so a test that destroys main and rebuilds it has to set
        // the hook again.
        main->setupControl.fileOpener = [this] (const juce::StringArray& argv)
        {
            opened.add (argv.joinIntoString (" "));
            return openerWorks;
        };
    }

    void TearDown() override
    {
        MainSceneHost::messageSink() = nullptr;
        // These flags are program-wide and outlive the fixture. They go back to fixed values, not
        // to the ones found in SetUp, and other tests count on them: the menu rows "> 90 English
        // *" and "> 106 -6.0 dB *" are expected without setting anything first.
        uiLanguage.store (0);
        helpBalloonsEnabled = true;
        ProgramFlags::panLawDb.store (-6.0f);
        ProgramFlags::processing64.store (true);
        ChannelsFixture::TearDown();
    }

    /** The menu a builder hands over: "id text", ticked items with "*", disabled in brackets,
        submenus walked (their own rows prefixed "> "). */
    juce::StringArray capture (void (CommandsController::*builder)())
    {
        // The menu lives in this stack frame, so both capture pointers are cleared before
        // returning; a menu built later would otherwise be written to a dead object. The handler
        // is a member and stays usable after the call.
        juce::PopupMenu menu;
        main->commandsControl.captureMenu = &menu;
        main->commandsControl.captureHandler = &handler;
        (main->commandsControl.*builder)();
        main->commandsControl.captureMenu = nullptr;
        main->commandsControl.captureHandler = nullptr;
        juce::StringArray rows;
        walk (menu, rows, {});
        return rows;
    }

    // Some results: a ticked top-level item 61 gives "61 Orvix Link notification sound *", and
    // item 103 one level down gives "> 103 -4.5 dB *". A row that opens a submenu has "sub" in
    // place of its id.
    static void walk (const juce::PopupMenu& menu, juce::StringArray& rows, const juce::String& indent)
    {
        // The iterator stays on one level unless told otherwise, so the recursion below is what
        // reaches submenus and gives their rows the deeper prefix.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& i = it.getItem();
            if (i.isSeparator)
                continue;
            auto text = indent + (i.subMenu != nullptr ? juce::String ("sub") : juce::String (i.itemID)) + " " + i.text + (i.isTicked ? " *" : "");
            // The brackets go round the finished row, prefix and tick included, so a disabled
            // submenu row begins with "(> ".
            rows.add (i.isEnabled ? text : "(" + text + ")");
            if (i.subMenu != nullptr)
                walk (*i.subMenu, rows, indent + "> ");
        }
    }

    // Builds the menu anew on each call, so the rows show the state of that moment; it also
    // replaces handler. The match is a case-sensitive substring: " dB *" finds just the ticked pan
    // law rows.
    juce::StringArray rowsWith (void (CommandsController::*builder)(), const juce::String& part)
    {
        juce::StringArray found;
        for (auto& row : capture (builder))
            if (row.contains (part))
                found.add (row);
        return found;
    }

    // Looked up through main on each call; a reference kept across a rebuild would dangle.
    juce::PropertiesFile& file() { return *main->appProperties; }

    // Ids have meaning only for the menu captured last: 1 switches the help balloons after
    // showHelpMenu but opens the hardware window after showSetupMenu.
    std::function<void (int)> handler;
    juce::StringArray boxes, opened;
    // What the opener hook reports back; false plays a system where the program could not be
    // started.
    bool openerWorks = true;
};
} // namespace

TEST_F (HelpSetup, the_help_menu_and_its_settings)
{
    EXPECT_EQ (capture (&CommandsController::showHelpMenu).joinIntoString ("|"),
               "5 Manual (PDF)|1 " + helpText ("menu.helpBalloons") + " *|4 Third-Party Licenses|6 About Zantu Mix Duvu");
    EXPECT_TRUE (heard ("Help menu"));

    // Start-up applies without writing; each switch writes all three keys.
    file().clear();
    main->setupControl.applyHelpSettings (false);
    EXPECT_TRUE (file().getAllProperties().getAllKeys().isEmpty());
    ASSERT_NE (main->panels[PanelNames::helpBalloons], nullptr);
    // The balloons start ticked and each handler (1) flips them, so the turns run off, on, off, on
    // and leave them on for the checks that follow.
    for (bool expectedOn : { false, true, false, true })
    {
        handler (1);
        EXPECT_EQ (main->panels[PanelNames::helpBalloons] != nullptr, expectedOn) << "a tooltip window exactly while balloons are on";
        EXPECT_EQ (main->widgets.helpBalloonsButton.findColour (juce::TextButton::textColourOffId), juce::Colour (expectedOn ? accentBlue : textDim));
        // The fallback is the opposite of the expected value, so a key that was never written
        // fails the check instead of passing by default. The other getBoolValue checks in these
        // tests do the same.
        EXPECT_EQ (file().getBoolValue ("helpBalloons", ! expectedOn), expectedOn);
        EXPECT_EQ (file().getValue ("helpLang"), "en");
        EXPECT_TRUE (file().getBoolValue ("langChosen", false));
    }
    // Switching on twice must not leave an extra window behind. None at all is also fine, because
    // a juce::TooltipWindow without a parent is on the desktop only while it shows a tip.
    int tooltipWindows = 0;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        tooltipWindows += dynamic_cast<juce::TooltipWindow*> (juce::Desktop::getInstance().getComponent (i)) != nullptr ? 1 : 0;
    EXPECT_LE (tooltipWindows, 1);

    // Toolbar tooltips, accessible descriptions and the offered update follow the language.
    main->update.offeredUpdateVersion = "9.1";
    // Storing the language changes what helpText and tr return from now on, but widgets keep their
    // old texts until applyHelpSettings pushes new ones into them.
    uiLanguage.store (1);
    main->setupControl.applyHelpSettings (false);
    EXPECT_EQ (main->widgets.padsButton.getTooltip(), helpText ("h.tb.pads"));
    EXPECT_EQ (main->widgets.padsButton.getDescription(), main->widgets.padsButton.getTooltip());
    EXPECT_EQ (main->widgets.padsButton.getTitle(), tr ("Sample pads"));
    EXPECT_FALSE (main->widgets.padsButton.getMouseClickGrabsKeyboardFocus());
    EXPECT_TRUE (main->widgets.cpuMeter.getDescription().isEmpty()) << "the CPU meter gets its title only";
    EXPECT_EQ (main->widgets.updateNoticeLabel.getText(), helpTextWithValues ("update.available", "9.1", {}));
    EXPECT_TRUE (main->widgets.updateNoticeLabel.getText().contains ("9.1"));
    // Only the global goes back to English here, without another apply. The button still carries
    // the Indonesian tooltip, so the two texts can be compared.
    uiLanguage.store (0);
    EXPECT_NE (helpText ("h.tb.pads"), main->widgets.padsButton.getTooltip()) << "the key has an Indonesian text";
}

// Neither listener is registered by hand; constructing one is enough for applyHelpSettings to
// reach it. The test relies on the first made being called first, since that one destroys the
// other.
TEST_F (HelpSetup, help_listeners_that_go_during_the_walk_are_skipped)
{
    struct Listener : ZantuHelp::Listener
    {
        std::function<void()> onRefresh;
        int refreshed = 0;
        void refreshHelpTexts() override
        {
            ++refreshed;
            if (onRefresh)
                onRefresh();
        }
    };
    auto first = std::make_unique<Listener>();
    auto second = std::make_unique<Listener>();
    auto* secondSeen = second.get();
    // Counted outside the listener, because its own refreshed field can't be read once the object
    // is deleted.
    int secondCalls = 0;
    second->onRefresh = [&secondCalls]
    { ++secondCalls; };
    // Destroys the second listener while the walk is still under way. A walk over a plain list of
    // pointers would go on to call a dead object.
    first->onRefresh = [&second]
    { second.reset(); };
    main->setupControl.applyHelpSettings (false);
    EXPECT_EQ (first->refreshed, 1);
    EXPECT_EQ (secondCalls, 0) << "deleted by the first during the walk: " << (void*) secondSeen;
}

TEST_F (HelpSetup, help_text_values_fill_every_placeholder)
{
    EXPECT_EQ (helpTextWithValues ("update.available", "2.0", {}), helpText ("update.available").replace ("{v}", "2.0"));
    EXPECT_FALSE (helpTextWithValues ("update.available", "2.0", {}).contains ("{"));
    EXPECT_EQ (helpTextWithValues ("h.tb.pads", "x", "y"), helpText ("h.tb.pads")) << "no placeholders: unchanged";
    // An unknown key comes back as its own text and is then filled in: {v} becomes 1, {c} becomes
    // 2 and the second {v} becomes 1 again, giving "121".
    EXPECT_EQ (helpTextWithValues ("no.such.key {v}{c}{v}", "1", "2"), "no.such.key 121");
}

// openManual takes the document for the current language, makes sure an equal copy lies in the
// manual folder and hands that path to the opener. The steps below tamper with the copy between
// calls to see when it is written again.
TEST_F (HelpSetup, the_manual_is_a_private_copy_rewritten_only_when_it_differs)
{
    const auto folder = HelpManual::folder();
    const auto target = folder.getChildFile ("Zantu-Mix-Manual-en.pdf");
    const auto document = HelpManual::forLanguage (0);
    const auto expected = juce::MemoryBlock (document.data, (size_t) document.size);

    main->setupControl.openManual();
    ASSERT_TRUE (target.existsAsFile());
    EXPECT_EQ (opened.joinIntoString ("|"), "xdg-open " + target.getFullPathName());
    // The struct keyword is needed, as stat is also the name of the function called below.
    struct stat info
    {
    };
    ASSERT_EQ (::stat (folder.getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type bits that st_mode also holds. 0700 lets the owner alone list,
    // enter or change the folder.
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    // Reads the file afresh on each call; one that can't be read gives an empty block, which then
    // fails the comparison with the expected bytes.
    const auto contents = [&target]
    {
        juce::MemoryBlock read;
        return target.loadFileAsData (read) ? read : juce::MemoryBlock();
    };
    EXPECT_EQ (contents(), expected);

    // The same bytes are kept (same inode); a truncated copy is rewritten.
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    // A file renamed over the old one would give the path another inode number, so an unchanged
    // number after the second call shows that the copy was not swapped.
    const auto inode = info.st_ino;
    main->setupControl.openManual();
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_ino, inode);
    ASSERT_TRUE (target.replaceWithData (document.data, (size_t) document.size / 2));
    main->setupControl.openManual();
    EXPECT_EQ (contents(), expected);

    // A planted link is replaced, never written through.
    const auto victim = home->root().getChildFile ("victim.txt");
    ASSERT_TRUE (victim.replaceWithText ("keep me"));
    // symlink() fails when the path exists, so the good copy has to go first. The link then points
    // at a file with known text, and a write that followed the link would overwrite that text.
    ASSERT_TRUE (target.deleteFile());
    ASSERT_EQ (::symlink (victim.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()), 0);
    main->setupControl.openManual();
    EXPECT_EQ (victim.loadFileAsString(), "keep me");
    EXPECT_FALSE (target.isSymbolicLink());
    EXPECT_EQ (contents(), expected);

    // Indonesian gives the other document; an opener that fails shows where the file is.
    uiLanguage.store (1);
    openerWorks = false;
    main->setupControl.openManual();
    EXPECT_TRUE (folder.getChildFile ("Zantu-Mix-Manual-id.pdf").existsAsFile());
    // Exactly one box also shows that the earlier calls, whose opener worked, raised none.
    ASSERT_EQ (boxes.size(), 1);
    EXPECT_TRUE (boxes[0].endsWith (folder.getChildFile ("Zantu-Mix-Manual-id.pdf").getFullPathName()));
}

// writePrivateCopy reports a refusal by returning an empty juce::File. Two are tried: a folder
// that is really a link, and a file name that climbs out of its folder.
TEST_F (HelpSetup, a_folder_of_another_kind_is_not_used)
{
    const char bytes[] = "pdf";
    const auto parent = home->root().getChildFile ("lib");
    ASSERT_TRUE (parent.createDirectory());
    const auto real = parent.getChildFile ("elsewhere");
    ASSERT_TRUE (real.createDirectory());
    const auto linked = parent.getChildFile ("Manual");
    ASSERT_EQ (::symlink (real.getFullPathName().toRawUTF8(), linked.getFullPathName().toRawUTF8()), 0);
    // The length is 3, not sizeof (bytes), which would count the terminating zero. Checking the
    // link's destination afterwards shows that nothing was written before the refusal.
    EXPECT_EQ (HelpManual::writePrivateCopy (linked, "m.pdf", bytes, 3), juce::File()) << "a linked folder";
    EXPECT_FALSE (real.getChildFile ("m.pdf").exists());
    // With this name the file would land in parent, one level above the folder that was asked for.
    EXPECT_EQ (HelpManual::writePrivateCopy (parent.getChildFile ("ok"), "../m.pdf", bytes, 3), juce::File());
    // The test never creates the folder "ok"; it comes into being through writePrivateCopy, which
    // returns the file it wrote.
    const auto made = HelpManual::writePrivateCopy (parent.getChildFile ("ok"), "m.pdf", bytes, 3);
    EXPECT_EQ (made.loadFileAsString(), "pdf");
}

TEST_F (HelpSetup, licences_list_what_the_build_links)
{
    const auto text = Licences::text();
    EXPECT_TRUE (text.startsWith ("THIRD-PARTY SOFTWARE AND TRADEMARKS"));
    const auto rule = juce::String::repeatedString ("-", 60);
    for (const char* title : { "JUCE", "VST 3 SDK", "FLAC", "Ogg", "Vorbis", "zlib", "libpng", "Independent JPEG Group" })
        EXPECT_TRUE (text.contains (rule + "\n" + title) || text.contains (title)) << title;
    EXPECT_TRUE (text.contains ("GNU GENERAL PUBLIC LICENSE") && text.contains ("Version 3"));
    auto editor = Licences::makeEditor();
    EXPECT_EQ (editor->getBounds().getWidth(), 720);
    EXPECT_TRUE (editor->isReadOnly() && editor->isMultiLine());
    EXPECT_EQ (editor->getTitle(), "Third-party licenses");
    EXPECT_EQ (editor->getText(), text);
}

TEST_F (HelpSetup, the_notification_sound_item_flips_the_bell_and_stores_it)
{
    // StringArray::contains compares whole strings, so the row with " *" and the row without it
    // are different entries and the check tells ticked from unticked.
    EXPECT_TRUE (capture (&CommandsController::showSetupMenu).contains ("61 Orvix Link notification sound *"));
    handler (61);
    EXPECT_FALSE (orvixBellEnabled.load());
    EXPECT_FALSE (file().getBoolValue ("orvixBellOn", true));
    EXPECT_TRUE (capture (&CommandsController::showSetupMenu).contains ("61 Orvix Link notification sound"));
    handler (61);
    EXPECT_TRUE (orvixBellEnabled.load());
    EXPECT_TRUE (file().getBoolValue ("orvixBellOn", false));
    juce::StringArray said;
    // The sink holds other announcements too, so only those about this item are kept, in the order
    // they were made: off, then on.
    for (auto& e : sink.entries)
        if (e.text.startsWith ("Orvix Link notification sound"))
            said.add (e.text);
    EXPECT_EQ (said, juce::StringArray ({ "Orvix Link notification sound off", "Orvix Link notification sound on" }));

    // A stored "off" holds from the start, before any client is made.
    handler (61);
    rebuild();
    EXPECT_FALSE (orvixBellEnabled.load());
    EXPECT_TRUE (capture (&CommandsController::showSetupMenu).contains ("61 Orvix Link notification sound"));
    // The bell flag is global and TearDown does not touch it, so this test turns it on again
    // itself.
    orvixBellEnabled.store (true);
}

TEST_F (HelpSetup, setup_menu_items_follow_the_live_state)
{
    main->appCaptureManager.reset();
    // This is a snapshot from before any choice is made. The update check further down compares it
    // with a menu built after item 81 was chosen.
    const auto rows = capture (&CommandsController::showSetupMenu);
    EXPECT_TRUE (heard ("Setup menu"));
    EXPECT_TRUE (rows.contains ("(45 Mute applications while Zantu Mix captures them)")) << "no capture object: disabled, unticked";
    EXPECT_TRUE (rows.contains ("> 90 English *"));
    EXPECT_TRUE (rows.contains ("> 106 -6.0 dB *"));
    EXPECT_TRUE (rows.contains ("54 Web Remote"));
    EXPECT_TRUE (rows.contains ("53 Recording"));

    // LV2 stands where Audio Units would (there are none on Linux), under the same stored choices.
    for (const auto* text : { "Audio Units and VST3", "Audio Units only", "Prefer Audio Units" })
        EXPECT_FALSE (rows.joinIntoString ("|").contains (text)) << text;
    auto& plugins = PluginHost::instance();
    // The plugin host is a singleton that lives on after this test, so both values are kept here
    // and put back after the format checks.
    const int filter = plugins.formatFilter, prefer = plugins.prefer;
    // The ids carry the value in their last digit: 11 sets formatFilter to 1 and 21 sets prefer to
    // 1. That is also how 20 + prefer restores the old preference below.
    handler (11);
    handler (21);
    EXPECT_EQ (plugins.formatFilter, 1);
    EXPECT_EQ (plugins.prefer, 1);
    const auto formats = capture (&CommandsController::showSetupMenu);
    EXPECT_TRUE (formats.contains ("> 10 LV2 and VST3")) << formats.joinIntoString ("\n");
    EXPECT_TRUE (formats.contains ("> 11 LV2 only *"));
    EXPECT_TRUE (formats.contains ("> 21 Prefer LV2 *"));
    plugins.setFormatFilter (filter);
    handler (20 + prefer);

    // Pan law: the chosen item alone is ticked and stored.
    handler (103);
    // -4.5 has an exact binary form, so the float in the flag and the double in the file can both
    // be compared without a tolerance.
    EXPECT_EQ (ProgramFlags::panLawDb.load(), -4.5f);
    EXPECT_EQ (file().getDoubleValue ("panLawDb"), -4.5);
    EXPECT_EQ (rowsWith (&CommandsController::showSetupMenu, " dB *").joinIntoString ("|"), "> 103 -4.5 dB *");

    // Switches store their new value at once.
    const bool live = ProgramFlags::liveMode.load();
    handler (40);
    EXPECT_EQ (ProgramFlags::liveMode.load(), ! live);
    EXPECT_EQ (file().getBoolValue ("liveMode", live), ! live);
    // 57 and 56 are a pair of choices, not one switch: 57 selects vertical dragging and 56 leaves
    // it again.
    handler (57);
    EXPECT_TRUE (knobDragVertical);
    EXPECT_TRUE (file().getBoolValue ("knobDragVertical", false));
    EXPECT_TRUE (heard ("Knobs: drag up and down"));
    handler (56);
    EXPECT_FALSE (knobDragVertical);
    handler (81);
    EXPECT_FALSE (file().getBoolValue ("updateAuto", true));
    EXPECT_TRUE (rows.contains ("81 " + helpText ("menu.autoUpdate") + " *"));
    EXPECT_FALSE (capture (&CommandsController::showSetupMenu).contains ("81 " + helpText ("menu.autoUpdate") + " *"));

    // With Alt or Shift held the menu is the maintenance menu alone (Shift for window managers
    // that take Alt+click); Ctrl alone leaves the usual menu.
    const struct
    {
        juce::ModifierKeys mods;
        bool maintenance;
    } held[] = {
        { juce::ModifierKeys::altModifier, true },
        { juce::ModifierKeys::shiftModifier, true },
        { juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier, true },
        { juce::ModifierKeys::ctrlModifier, false },
    };
    const juce::StringArray maintenance ({ "4 Show Audio Glitch Log (clicks / pops)", "1950 Reset" });
    for (const auto& h : held)
    {
        // Stands in for the keys really held down. The modifiers are copied into the lambda
        // because the hook stays installed after this loop turn has ended.
        main->setupControl.setupMenuModifiers = [m = h.mods]
        { return m; };
        EXPECT_EQ (capture (&CommandsController::showSetupMenu) == maintenance, h.maintenance) << h.mods.getRawFlags();
    }
}

// 4 and 1950 are rows of the maintenance menu, yet the handler captured from the usual menu takes
// them as well, so no modifier has to be set here.
TEST_F (HelpSetup, setup_windows_open_from_their_items)
{
    // The glitch log: the report is written, then its folder goes to xdg-open as one argument.
    capture (&CommandsController::showSetupMenu); // the menu's result handler
    const auto report = SetupController::audioDiagnosticsFile();
    // With any earlier report gone, the file found below can only come from this choice. The count
    // of 7 set next has to turn up in its text.
    report.deleteFile();
    main->engine.insertResetCount.store (7);
    handler (4);
    ASSERT_TRUE (report.existsAsFile());
    const auto text = report.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("Zantu Mix audio diagnostics\r\ndevice: ")) << text;
    EXPECT_TRUE (text.contains ("\r\neffects reset after NaN / Inf output: 7\r\n")) << text;
    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0], "xdg-open " + report.getParentDirectory().getFullPathName());

    // The main timer hands a report to the writer once a dropout arrives (that it waits for one
    // is checked without a running device, in hardware_tests); written on the writer's thread,
    // right away here: the half-second turn after it sees no new dropout and lets it go.
    report.deleteFile();
    // One more than the present count, whatever that is: the writer reacts to a rise in the
    // number, not to the number itself.
    main->engine.dropoutCount.store (main->engine.dropoutCount.load() + 1);
    for (int i = 0; i < 30; ++i)
        main->heartbeat.timerCallback();
    // The file appears from another thread, so this polls for up to 300 times 10 ms, about three
    // seconds, and stops as soon as the report is there.
    for (int i = 0; i < 300 && ! report.existsAsFile(); ++i)
        juce::Thread::sleep (10);
    EXPECT_TRUE (report.existsAsFile());

    handler (53);
    ASSERT_NE (main->panels[PanelNames::recordingWindow], nullptr);
    EXPECT_TRUE (main->panels[PanelNames::recordingWindow]->isVisible());
    auto* page = main->panels[PanelNames::recordingWindow]->getSetupContent();
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->maxTimeCombo.getNumItems(), 5);
    // A change from elsewhere shows once the window opens again.
    main->setupControl.setRecorderMaxMinutes (120);
    EXPECT_TRUE (heard ("Maximum record time 120 minutes"));
    main->panels[PanelNames::recordingWindow]->closeButtonPressed();
    handler (53);
    EXPECT_EQ (page, main->panels[PanelNames::recordingWindow]->getSetupContent()) << "the same page";
    EXPECT_EQ (page->maxTimeCombo.getText(), "2 hours");
    // triggerClick only posts the click, so the posted calls have to run before the stored format
    // can change.
    page->aiffButton.triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_EQ (file().getValue ("retroFormat"), "aif");
    main->panels[PanelNames::recordingWindow]->setVisible (false);

    handler (1950);
    ASSERT_NE (main->panels[PanelNames::resetWindow], nullptr);
    EXPECT_TRUE (main->panels[PanelNames::resetWindow]->isVisible());
    main->panels[PanelNames::resetWindow]->closeButtonPressed();
}

TEST_F (HelpSetup, a_reset_request_that_cannot_be_written_keeps_the_program_running)
{
    int quits = 0;
    // Replaces the real quit, which would end the test process, with a counter.
    main->setupControl.quitApplication = [&quits]
    { ++quits; };
    // The library folder's place is taken by a file: the request cannot be written.
    const auto library = makeDataFolders().libraryFolder;
    // With a plain file where the folder should be, no child path can be created. That makes the
    // write fail for certain, without depending on access rights.
    library.deleteRecursively();
    ASSERT_TRUE (library.replaceWithText ("in the way"));
    main->setupControl.requestReset (128);
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return ! boxes.isEmpty(); },
                                     10000));
    EXPECT_EQ (quits, 0);
    EXPECT_TRUE (boxes[boxes.size() - 1].contains (library.getChildFile ("reset_request.txt").getFullPathName())) << boxes.joinIntoString ("|");

    // Clearing the obstacle lets the same call succeed. The request now carries 127 instead of
    // 128, so the text read back must come from this second request.
    library.deleteFile();
    main->setupControl.requestReset (127);
    ASSERT_TRUE (testkit::pumpUntil ([&quits]
                                     { return quits == 1; },
                                     10000));
    EXPECT_EQ (library.getChildFile ("reset_request.txt").loadFileAsString(), "127");
}

// Two values are in play: the flag ProgramFlags::processing64 is the precision now running, and
// the property of the same name is the one stored for the next start. The tick follows the flag; "
// - after restart" appears on the other row when the property disagrees with it.
TEST_F (HelpSetup, a_pending_precision_shows_until_the_running_one_is_chosen_again)
{
    ProgramFlags::processing64.store (true);
    const auto processing = [this]
    { return rowsWith (&CommandsController::showSetupMenu, "-bit").joinIntoString ("|"); };
    EXPECT_EQ (processing(), "> 42 64-bit (best quality) *|> 43 32-bit (light CPU)");

    handler (43); // asks first; the test's message sink answers Cancel: nothing stored
    ASSERT_EQ (boxes.size(), 1);
    EXPECT_TRUE (boxes[0].startsWith ("Processing: 32-bit processing starts after a restart."));
    EXPECT_EQ (processing(), "> 42 64-bit (best quality) *|> 43 32-bit (light CPU)");

    // Changes the property alone and leaves the flag as it is, so the tick stays on 64-bit while
    // the 32-bit row gains its suffix.
    file().setValue ("processing64", false); // what "Later" stores
    EXPECT_EQ (processing(), "> 42 64-bit (best quality) *|> 43 32-bit (light CPU) - after restart");

    handler (42); // the running precision: stored without a question
    EXPECT_EQ (boxes.size(), 1);
    EXPECT_TRUE (file().getBoolValue ("processing64", false));
    EXPECT_TRUE (heard ("Processing: 64-bit (best quality)"));
    EXPECT_EQ (processing(), "> 42 64-bit (best quality) *|> 43 32-bit (light CPU)");
}

TEST_F (HelpSetup, the_language_in_use_shows_no_box_and_another_one_is_stored)
{
    capture (&CommandsController::showSetupMenu);
    // Emptied first, so that the keys read below can only come from choosing the language already
    // in use: that choice is silent but still stored.
    file().clear();
    handler (90);
    EXPECT_TRUE (boxes.isEmpty());
    EXPECT_EQ (file().getValue ("helpLang"), "en");
    EXPECT_TRUE (file().getBoolValue ("langChosen", false));

    handler (91);
    EXPECT_EQ (uiLanguage.load(), 1);
    EXPECT_EQ (file().getValue ("helpLang"), "id");
    // The language file, which start-up reads first, says the same.
    if (auto language = openLanguageSettings(); language != nullptr)
    {
        EXPECT_EQ (language->getValue ("helpLang"), "id");
        EXPECT_TRUE (language->getBoolValue ("langChosen", false));
    }
    else
        ADD_FAILURE() << "no language settings file";
    ASSERT_EQ (boxes.size(), 1);
    // tr runs after the switch, so the box is expected in the new language already, and the
    // tooltip checked next has changed without another call.
    EXPECT_TRUE (boxes[0].startsWith (tr ("Language changed")));
    EXPECT_EQ (main->widgets.padsButton.getTooltip(), helpText ("h.tb.pads"));
    EXPECT_TRUE (capture (&CommandsController::showSetupMenu).contains ("> 91 " + tr ("Bahasa Indonesia") + " *"));
}

TEST_F (HelpSetup, setup_windows_open_once_and_the_rooms_panel_follows_its_item)
{
    // Counts by class and by window name, so another window of the same class with a different
    // title is left out.
    const auto dialogs = []
    {
        int count = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* dialog = dynamic_cast<HardwareSetupWindow*> (juce::Desktop::getInstance().getComponent (i)))
                count += dialog->getName() == tr ("Hardware") ? 1 : 0;
        return count;
    };
    capture (&CommandsController::showSetupMenu);
    handler (1);
    handler (1);
    runMessages (20);
    EXPECT_EQ (dialogs(), 1) << "a second choice brings the open one to the front";
    ASSERT_NE (main->panels[PanelNames::hardwareWindow], nullptr);
    EXPECT_TRUE (main->panels[PanelNames::hardwareWindow]->isVisible());
    // Everything reached through main dies here, and the callback in handler belongs to that old
    // object. The menu is captured again after the rebuild before handler is used.
    main.reset();
    runMessages (20);
    EXPECT_EQ (dialogs(), 0) << "the window's teardown closes it";
    rebuild();
    main->setupControl.fileOpener = [] (const juce::StringArray&)
    { return true; };

    EXPECT_FALSE (main->online.orvixDockShown);
    EXPECT_TRUE (capture (&CommandsController::showSetupMenu).contains ("59 Orvix Link"));
    handler (59);
    EXPECT_TRUE (main->online.orvixDockShown);
    // The right bar holds a plain pointer to the panel that main->panels owns. Switching the item
    // off must set that pointer back to null.
    EXPECT_EQ (main->rightBar.linkPanel, main->panels[PanelNames::roomsPanel].get());
    EXPECT_TRUE (capture (&CommandsController::showSetupMenu).contains ("59 Orvix Link *"));
    handler (59);
    EXPECT_EQ (main->rightBar.linkPanel, nullptr);
}

namespace
{
// The modal check matters while one box gives way to the next: a box on its way out may still be
// listed but no longer counts. Returns null when none is open, and the pointer is good only as
// long as that box lives.
juce::AlertWindow* webRemoteBox()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (alert->getName() == "Web Remote" && alert->isCurrentlyModal())
                return alert;
    return nullptr;
}

juce::StringArray buttonTexts (juce::AlertWindow& box)
{
    juce::StringArray texts;
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());
    return texts;
}

// Posts the click instead of running it, so the box is not closed in the middle of the loop over
// its children, and callers must pump messages to see the effect. Does nothing when no button has
// that text.
void press (juce::AlertWindow& box, const juce::String& text)
{
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            button->triggerClick();
}
} // namespace

TEST_F (HelpSetup, the_web_remote_window_turns_the_remote_on_and_shows_a_pairing_code)
{
    auto& remote = *main->webRemoteControl.server();
    remote.bindAddress = "127.0.0.1";
    remote.port = 0; // a free port: another server may hold the default one
    // A fixed address keeps the window's content independent of the network the tests run on.
    main->webRemoteControl.localAddressesHook = [] (int port)
    { return juce::StringArray ({ "http://192.168.0.7:" + juce::String (port) + "/" }); };

    capture (&CommandsController::showSetupMenu);
    handler (54);
    ASSERT_TRUE (testkit::pumpUntil ([]
                                     { return webRemoteBox() != nullptr; },
                                     10000));
    EXPECT_EQ (buttonTexts (*webRemoteBox()), juce::StringArray ({ "Close", "Turn on", "New PIN", "Forget phones" }));

    press (*webRemoteBox(), "Turn on");
    // The box closes and a fresh one opens with the QR code.
    ASSERT_TRUE (testkit::pumpUntil ([]
                                     { return webRemoteBox() != nullptr && WebRemoteUi::qrOf (*webRemoteBox()) != nullptr; },
                                     10000));
    EXPECT_TRUE (remote.isRunning());
    auto* box = webRemoteBox();
    EXPECT_EQ (buttonTexts (*box), juce::StringArray ({ "Close", "New code", "Turn off", "New PIN", "Forget phones" }));
    {
        // pairCode is guarded by the server's lock. Each scope ends before messages are pumped
        // again, so the lock is never held while the window or the server needs it.
        const juce::ScopedLock sl (remote.lock);
        EXPECT_EQ (remote.pairCode.length(), 20);
    }
    auto* qr = WebRemoteUi::qrOf (*box);
    ASSERT_NE (qr, nullptr);
    EXPECT_TRUE (qr->getComponentID().isEmpty()) << "the code is kept out of the component tree";
    EXPECT_EQ (qr->getWidth(), 240);

    // A phone pairs with the shown code: the open window counts it and shows a fresh code.
    EXPECT_TRUE (WebRemoteUi::shownMessage (*box).endsWith ("Phones signed in: 0"));
    juce::String spentCode;
    {
        const juce::ScopedLock sl (remote.lock);
        spentCode = remote.pairCode;
    }
    {
        juce::StreamingSocket phone;
        // Port 0 asked the system for a free port, so the real number has to be read from the
        // running server.
        const int port = remote.listeningPort();
        ASSERT_TRUE (phone.connect ("127.0.0.1", port, 5000));
        const juce::String body = "{\"code\":\"" + spentCode + "\"}";
        // Content-Length must count bytes; length() counts characters, which is the same for plain
        // ASCII text such as this body.
        const juce::String request = "POST /api/auth HTTP/1.1\r\nHost: 127.0.0.1:" + juce::String (port)
                                     + "\r\nContent-Type: application/json\r\nContent-Length: " + juce::String (body.length()) + "\r\n\r\n" + body;
        phone.write (request.toRawUTF8(), (int) request.getNumBytesAsUTF8());
        char reply[512] = {};
        // "HTTP/1.1 200" is exactly 12 characters, so one blocking read of 12 bytes covers the
        // status. The zero-filled buffer ends the string.
        ASSERT_GT (phone.read (reply, 12, true), 0);
        EXPECT_TRUE (juce::String (reply).startsWith ("HTTP/1.1 200")) << reply;
    }
    // Comparing with the same box pointer shows that the open window was updated in place and not
    // closed and opened again.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return webRemoteBox() == box && WebRemoteUi::shownMessage (*box).endsWith ("Phones signed in: 1"); },
                                     10000));
    {
        const juce::ScopedLock sl (remote.lock);
        EXPECT_EQ (remote.pairCode.length(), 20);
        EXPECT_NE (remote.pairCode, spentCode) << "the spent code is not shown again";
    }

    press (*box, "Close");
    ASSERT_TRUE (testkit::pumpUntil ([]
                                     { return webRemoteBox() == nullptr; },
                                     10000));
    // Runs whatever the closing may have posted, so a box opened again a moment later would be
    // caught.
    testkit::pumpPostedCalls();
    EXPECT_EQ (webRemoteBox(), nullptr) << "Close does not open it again";
    {
        const juce::ScopedLock sl (remote.lock);
        EXPECT_TRUE (remote.pairCode.isEmpty()) << "the shown code ends with the window";
    }
    remote.stop();
}
