// The main window's start-up steps on a seeded settings file, the strip host
// (view settings, the Output Router in a strip's output list), the hooks they
// fill (keys, lookups) and the CPU figures.

#include "MainFixture.h"
#include "media/ui/PlayerLib.h"
#include "platform/FolderLock.h"
#include "tests/control/FakeMidiPorts.h"
#include "tests/ui/strip/MenuDump.h"
#include "ui/look/Themes.h"
#include "ui/meters/CpuPanel.h"

#include "common/base/DataFolders.h"
#include "common/base/DefaultsInstaller.h"
#include "document/plist/Plist.h"
#include "engine/core/ProgramFlags.h"
#include "hardware/capture/AppCaptureManager.h"
#include "mainwindow/LearnedKeys.h"
#include "mixer/RouteNameSource.h"
#include "mixer/RouteNames.h"
#include "platform/A11y.h"
#include "ui/controls/BypassFrame.h"
#include "ui/controls/EffectWindow.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/OutputPickerHolder.h"
#include "ui/strip/PanKnob.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripHost.h"
#include "ui/strip/StripInternals.h"

namespace
{
// Writes values into the settings file that the next MainComponent reads while it is constructed,
// so it has to run before the window is built. Keys that are not listed keep what they had, which
// matters when a test seeds more than once.
juce::File seedSettings (std::initializer_list<std::pair<const char*, juce::String>> values)
{
    auto settings = openMainSettings();
    for (const auto& [key, value] : values)
        settings->setValue (key, value);
    // Saves at once, so that the returned file already holds these bytes when a test reads or
    // damages them.
    settings->saveIfNeeded();
    return settings->getFile();
}

// Runs the real main window on settings that a test seeds first. Restoring them changes values
// that belong to the process and not to the window, so the teardown puts the shared ones back; a
// test that changes others resets those itself.
struct StartupWindow : MainFixture
{
    void TearDown() override
    {
        // The fixture's own teardown comes first, so the resets below have the last word.
        MainFixture::TearDown();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        applyThemeLook ({});
        FaderMidi::keyMap().clear();
        FaderMidi::ccMap().clear();
        MidiPorts::disabledPorts().clear();
        KeyCommands::keyOverrides.clear();
        uiLanguage.store (0);
        defaultMasterOut = 10;
    }
};
} // namespace

TEST_F (StartupWindow, seededSettingsAreAppliedAndTheFileKeepsItsBytes)
{
    // Several values lie outside their range or hold bad entries, so the test shows that start-up
    // passes on the cleaned values and not the raw text.
    const auto file = seedSettings ({ { "tempoBpm", "500" },
                                      { "panLawDb", "-4.5" },
                                      { "stripWidth", "40" },
                                      { "helpLang", "id" },
                                      { "liveMode", "0" },
                                      { "playerOutIds", "3005,0,x,4005,-2" },
                                      { "playerVolumeDb", "10" },
                                      { "deviceOut2Gain", "20" },
                                      { "deviceOut3Delay", "5000" },
                                      { "faderCcMap", R"({"1:2": 7})" },
                                      { "midiDisabledPorts", "hw:1\n\nhw:2" },
                                      { "stripShowM / S / Safe", "0" },
                                      { "recentFiles", "/nonexistent/project.zmix" } });
    const auto before = file.loadFileAsString();

    main = std::make_unique<MainComponent>();
    // 500 is above the tempo limit of 300, and the clamped value has to reach both the tempo
    // control and the program flag.
    EXPECT_EQ (main->tempoControl.currentTempoBpm, 300.0);
    EXPECT_EQ (ProgramFlags::programTempo.load(), 300.0f);
    EXPECT_EQ (ProgramFlags::panLawDb.load(), -4.5f);
    EXPECT_EQ (stripWidth, 52);
    EXPECT_EQ (uiLanguage.load(), 1);
    EXPECT_FALSE (ProgramFlags::liveMode.load());
    // The zero and the x between the two ids are skipped, so 4005 lands in the second slot.
    EXPECT_EQ (main->engine.playerOutIds[0].load(), 3005);
    EXPECT_EQ (main->engine.playerOutIds[1].load(), 4005);
    EXPECT_EQ (main->engine.playerOutIds[2].load(), 0);
    // The stored 10 dB is capped at 6 dB, a factor of about 1.995.
    EXPECT_NEAR (main->engine.playerGainTarget.load(), 1.995f, 0.001f);
    // Settings count the outputs from 1 and routes counts from 0, so deviceOut2Gain arrives in
    // routes[1].
    EXPECT_EQ (main->deviceOuts.outputRouter.routes[1].gainDb.load(), 12.0f);
    EXPECT_EQ (main->deviceOuts.outputRouter.routes[2].delayMs.load(), 1000.0f);
    // The stored path was just 1:2; a path without a control name means the fader.
    EXPECT_EQ (FaderMidi::ccMap().at ("1:2/fader"), 7);
    EXPECT_EQ (FaderMidi::keyMap().size(), 10u) << "the default scene keys";
    EXPECT_EQ (MidiPorts::disabledPorts(), (std::set<juce::String> { "hw:1", "hw:2" }));
    EXPECT_FALSE (StripView::sectionShown[10]);
    EXPECT_EQ (main->startupControl.projectOpenRequest, juce::File()) << "a missing recent file is skipped";
    EXPECT_NE (main->appCaptureManager, nullptr);

    // The window goes before the file is compared, so anything written while it closes would show
    // up too.
    main.reset();
    EXPECT_EQ (file.loadFileAsString(), before) << "restoring writes nothing back";
    // These values are program-wide and not covered by the fixture's teardown, so they return to
    // their defaults here.
    StripView::sectionShown.fill (true);
    stripWidth = 100;
    ProgramFlags::liveMode.store (true);
    ProgramFlags::panLawDb.store (-6.0f);
}

TEST_F (StartupWindow, theStoredDefaultMasterOutputIsTheProgramsFromTheStart)
{
    // Only the first Master took the stored output: the program-wide value stayed 10, so the
    // settings panel showed output 1/2 and a Master's Output reset went there.
    seedSettings ({ { "defaultMasterOut", "12" } });
    main = std::make_unique<MainComponent>();
    EXPECT_EQ (defaultMasterOut, 12);
    auto* master = findStrip (*main, ChannelStrip::Master, 1);
    ASSERT_NE (master, nullptr);
    EXPECT_EQ (master->outputIds()[0], 12);
    EXPECT_EQ (ChannelClipboard::resetSection (master->channel(), 2).outputId, 12) << "the Output section's reset";
}

TEST_F (StartupWindow, theProjectIsTheRecentFileThenTheDefaultProject)
{
    const auto recent = home->root().getChildFile ("recent.zmix");
    const auto installed = home->root().getChildFile ("default.zmix");
    // Two small projects of one empty scene each.
    const auto project = juce::JSON::parse ("{\"scenes\": [{\"name\": \"A\", \"state\": {\"strips\": []}}]}");
    ASSERT_TRUE (writePlistFile (recent, project) && writePlistFile (installed, project));

    // The default project has to be known before the window is built, because the choice of
    // project is made during construction.
    defaultProjectFile = installed;
    seedSettings ({ { "recentFiles", recent.getFullPathName() } });
    main = std::make_unique<MainComponent>();
    // Both files exist and can be read, so this shows the order of preference and not a fallback.
    EXPECT_EQ (main->startupControl.projectOpenRequest, recent);

    // The old window goes before the file is seeded again, since it holds its own copy of the
    // settings in memory.
    main.reset();
    seedSettings ({ { "recentFiles", "" } });
    main = std::make_unique<MainComponent>();
    EXPECT_EQ (main->startupControl.projectOpenRequest, installed);

    main.reset();
    // With neither a recent file nor a default project there is nothing to open, and the window
    // keeps the channels it starts with.
    defaultProjectFile = juce::File();
    seedSettings ({ { "recentFiles", "" } }); // the opened default project became a recent file
    main = std::make_unique<MainComponent>();
    EXPECT_EQ (main->startupControl.projectOpenRequest, juce::File());
    EXPECT_EQ (main->mixer.strips.size(), 8) << "the default channels stay";
}

TEST_F (StartupWindow, outputRouterSinksAndValueDialog)
{
    main = std::make_unique<MainComponent>();
    // setDevice counts from 0 while sink names count from 1, so device 0 is the name of sink 1
    // below. Sinks 0 and 5 lie outside 1..4 and have an empty name.
    main->deviceOuts.outputRouter.setDevice (0, "Some Device");
    auto& host = StripHost::current();
    EXPECT_TRUE (host.hasRouterSinks());
    auto& names = RouteNameSource::current();
    EXPECT_EQ (names.routerSinkNameHook (1), "Some Device");
    EXPECT_EQ (names.routerSinkNameHook (0), "");
    EXPECT_EQ (names.routerSinkNameHook (5), "");

    int done = 0;
    // The callback has to run even when there is nothing to edit, because the caller waits for it
    // to go on.
    host.routerSinkEditHook (5, [&done]
                             { ++done; });
    EXPECT_EQ (done, 1) << "an output outside 1..4 still finishes";

    // The arguments are the output number, gain (true) or delay (false), the dialog's result (1
    // for OK, 0 for Cancel), the typed text and the completion callback. -100 is clamped to -60
    // dB.
    main->deviceOuts.finishDeviceOutDialog (2, true, 1, "-100", [&done]
                                            { ++done; });
    EXPECT_EQ (main->deviceOuts.outputRouter.routes[1].gainDb.load(), -60.0f);
    // A null callback is accepted, and the unit after the number is ignored.
    main->deviceOuts.finishDeviceOutDialog (2, true, 1, "3.25 dB", nullptr);
    EXPECT_EQ (main->deviceOuts.outputRouter.routes[1].gainDb.load(), 3.25f);
    main->deviceOuts.finishDeviceOutDialog (2, false, 1, "1500", nullptr);
    EXPECT_EQ (main->deviceOuts.outputRouter.routes[1].delayMs.load(), 1000.0f);

    // 9 dB would be a valid gain, so an unchanged 3.25 can only come from the Cancel result.
    main->deviceOuts.finishDeviceOutDialog (2, true, 0, "9", [&done]
                                            { ++done; });
    EXPECT_EQ (main->deviceOuts.outputRouter.routes[1].gainDb.load(), 3.25f) << "Cancel keeps the gain";
    // One call came from the edit hook, one from the first dialog and one from the cancelled
    // dialog; the two dialogs with a null callback add nothing.
    EXPECT_EQ (done, 3) << "and still finishes";
    auto settings = openMainSettings();
    EXPECT_EQ (settings->getDoubleValue ("deviceOut2Gain"), 3.25) << "and still saves";
    EXPECT_EQ (settings->getValue ("deviceOut1Name"), "Some Device");

    // The hooks lead into the window, so they must be gone with it. Afterwards the same questions
    // get the answers of a program without a router.
    main.reset();
    EXPECT_FALSE (StripHost::current().hasRouterSinks());
    EXPECT_EQ (RouteNameSource::current().routerSinkNameHook (1), "");
}

// Pins the Output Router entries of a strip's output list to the main window's router: the
// strip asked for menus and actions the window never answered, so the entries did nothing.
TEST_F (StartupWindow, aStripsOutputListOffersTheOutputRoutersMenusAndEditing)
{
    main = std::make_unique<MainComponent>();
    showInFront();
    main->deviceOuts.outputRouter.setDevice (0, "Some Device");
    auto& strip = *main->mixer.strips[0];
    // Asks the strip afresh on each call whether an output id is among its routed outputs, so it
    // can be used before and after a menu choice.
    const auto uses = [&strip] (int id)
    {
        const auto ids = StripInternals::of (strip).routingMenus.routedOutputIds();
        return std::find (ids.begin(), ids.end(), id) != ids.end();
    };
    ASSERT_TRUE (StripInternals::of (strip).routingMenus.showOutputMenu());
    // lastPicker is a weak reference. The shared pointer taken here keeps the picker alive after
    // its menu is dismissed, so the test can call its callbacks directly.
    const auto picker = StripInternals::of (strip).routingMenus.lastPicker.lock();
    ASSERT_NE (picker, nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    // Menus close through the message loop, so it has to run before the test goes on.
    testkit::pumpFor (20);

    // Output Router 1's submenu is the router's menu of sink 1, in the picker's submenu ids.
    ASSERT_TRUE (picker->hasSubmenu (9451));
    const auto submenu = picker->buildSubmenu (9451);
    ASSERT_NE (submenu, nullptr);
    // A dumped line holds the item id, the text and the enabled state, with a tick at the end
    // where there is one.
    const auto lines = dumpMenu (*submenu);
    EXPECT_TRUE (lines.contains ("3001005|Use on this channel|on|")) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines.contains ("3001001|- None (off) -|on|")) << lines.joinIntoString ("\n");
    bool deviceShown = false;
    for (const auto& line : lines)
    {
        if (line == "-")
            continue;
        // Reads the digits before the first bar. The ids of this submenu must stay between 3001000
        // and 3002000, so that the picker can tell a result of router 1 from its other entries;
        // 3001005 is item 5 of that router.
        const int id = line.upToFirstOccurrenceOf ("|", false, false).getIntValue();
        EXPECT_TRUE (id > 3001000 && id < 3002000) << line;
        deviceShown = deviceShown || (line.contains ("Some Device") && line.endsWith ("|ticked"));
    }
    EXPECT_TRUE (deviceShown) << "the sink's device, ticked";

    // Counts how often the picker asks for its list to be shown again, which is expected once
    // after each of the two choices below.
    int reopens = 0;
    const auto reopen = [&reopens]
    { ++reopens; };
    picker->onSubmenuResult (3001005, reopen);
    EXPECT_TRUE (uses (9451)) << "Use on this channel";
    // Turning the sink off acts on both sides: the router loses its device and the strip loses its
    // route to output 9451.
    picker->onSubmenuResult (3001001, reopen);
    EXPECT_EQ (main->deviceOuts.outputRouter.routes[0].deviceName, "") << "Off reaches the router";
    EXPECT_FALSE (uses (9451)) << "and takes the strip off the sink";
    // The fallback text tells a stored empty name from a key that was never written.
    EXPECT_EQ (openMainSettings()->getValue ("deviceOut1Name", "unset"), "");
    EXPECT_EQ (reopens, 2);

    // The edit entry of Output Router 2 opens that router's own menu; dismissing it finishes.
    const auto openMenuWindow = []() -> juce::Component*
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != nullptr && c->getName() == "menu" && c->isShowing())
                return c;
        return nullptr;
    };
    int done = 0;
    // 9452 is the output id of router 2. Its menu opens later through the message loop, so the
    // test waits for the window before it reads the items.
    picker->onRename (9452, [&done]
                      { ++done; });
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return openMenuWindow() != nullptr; }));
    juce::StringArray titles;
    // The item components are private to the framework, so their text is read through the titles
    // they give to accessibility.
    for (auto* item : openMenuWindow()->getChildren())
        if (auto* handler = item->getAccessibilityHandler())
            titles.add (handler->getTitle());
    EXPECT_TRUE (titles.contains ("Gain: 0.0 dB...")) << titles.joinIntoString ("\n");
    EXPECT_TRUE (titles.contains ("Delay: 0.0 ms...")) << titles.joinIntoString ("\n");
    juce::PopupMenu::dismissAllActiveMenus();
    // Dismissing is asynchronous as well, and the callback must run exactly once even though
    // nothing was chosen.
    EXPECT_TRUE (testkit::pumpUntil ([&done]
                                     { return done == 1; }));
}

TEST_F (StartupWindow, keyOwnersPadKeysLearnWaitsAndTargetNames)
{
    main = std::make_unique<MainComponent>();
    // The window installs its own learn host as the current one, so the hooks tested here are the
    // ones the learn code reaches.
    ASSERT_EQ (&LearnHost::current(), &main->learnHost);
    auto& host = main->learnHost;
    const auto owner = [&host] (const juce::KeyPress& key)
    { return host.keyOwnerHook (learnKeyPress (key)); };
    // Takes the key from the command table, so the test still holds when the default shortcut
    // changes.
    const auto newKey = juce::KeyPress::createFromDescription (KeyCommands::defaultCommands[0].defaultKey);
    ASSERT_TRUE (newKey.isValid());
    EXPECT_EQ (owner (newKey), "Key Command: " + juce::String (KeyCommands::defaultCommands[0].id));

    // The pad stores a capital letter, yet a lower-case press matches. With Shift held the same
    // key has no owner, because a pad key is a plain key.
    main->engine.pads.pads[5].key = 'Q';
    EXPECT_EQ (owner (juce::KeyPress ('q')), "Sample Pad key");
    EXPECT_EQ (owner (juce::KeyPress ('Q', juce::ModifierKeys::shiftModifier, 0)), "");

    const juce::KeyPress plainY ('Y');
    EXPECT_FALSE (host.keyTakenHook (learnKeyPress (plainY)));
    // learnPending returns a reference to a program-wide flag. It is set back right after the
    // check, since a waiting learn claims keys that nobody owns.
    FaderMidi::learnPending() = true;
    EXPECT_TRUE (host.keyTakenHook (learnKeyPress (plainY))) << "every key while a learn waits";
    FaderMidi::learnPending() = false;

    // Releasing takes the shortcut from the command and reports true. For Y it reports false,
    // because there is no owner to take it from.
    EXPECT_TRUE (host.releaseKeyHook (learnKeyPress (newKey)));
    EXPECT_EQ (owner (newKey), "") << "the freed key is stored";
    EXPECT_FALSE (host.releaseKeyHook (learnKeyPress (plainY)));

    main->mixer.strips[0]->setChannelName ("Keys");
    const auto key = main->mixer.strips[0]->channelKey();
    // The part before the slash is looked up as a channel and replaced by its name. A path whose
    // channel does not exist comes back unchanged, so there is still something to show.
    EXPECT_EQ (host.nameResolver (key + "/fader"), "Keys - fader");
    EXPECT_EQ (host.nameResolver ("9:9/fader"), "9:9/fader");

    // The monitor hands a key on only when a learned target or a command has it.
    EXPECT_FALSE (main->startupControl.handleMonitorKey ('Y', 0));
    juce::TextEditor editor;
    main->addAndMakeVisible (editor);
    // Y now has a learned target, so a refusal below can only be due to the text editor's focus.
    FaderMidi::keyMap()["1:0/fader"] = "Y";
    editor.grabKeyboardFocus();
    // A display may refuse keyboard focus, and without it the check would say nothing about
    // typing.
    if (editor.hasKeyboardFocus (false))
    {
        EXPECT_FALSE (main->startupControl.handleMonitorKey ('Y', 0)) << "typing goes to the text editor";
    }
    // The editor lives on this function's stack, so it leaves the window before it is destroyed.
    main->removeChildComponent (&editor);
}

TEST_F (StartupWindow, cpuSnapshotAndReset)
{
    main = std::make_unique<MainComponent>();
    // The device stays open (the budget is read from it) but runs no more blocks: a block between
    // the reset and the reading would set the figures again.
    if (auto* device = main->deviceManager.getCurrentAudioDevice())
        device->stop();
    main->engine.overrunCount.store (3);
    main->engine.skippedBlockCount.store (2);
    main->engine.peakLoad.store (0.7f);
    auto snap = main->widgets.cpuMeter.getSnapshot();
    // The meter adds overruns and skipped blocks into one figure: 3 + 2 = 5.
    EXPECT_EQ (snap.xruns, 5);
    EXPECT_FLOAT_EQ (snap.worstBlock, 0.7f);
    EXPECT_TRUE (snap.serialText.isEmpty()) << "no helpers";
    EXPECT_GT (snap.budgetMs, 0.0f);

    // A reset has to clear the engine's counters and its peak, or the next snapshot would show the
    // old figures again.
    main->widgets.cpuMeter.onReset();
    snap = main->widgets.cpuMeter.getSnapshot();
    EXPECT_EQ (snap.xruns, 0);
    EXPECT_EQ (snap.worstBlock, 0.0f);

    // Copies the callback so that it outlives the window. Called afterwards, it must notice that
    // the window is gone and answer with zeros and empty text.
    const auto source = main->widgets.cpuMeter.getSnapshot;
    main.reset();
    snap = source();
    EXPECT_EQ (snap.xruns, 0);
    EXPECT_EQ (snap.budgetMs, 0.0f);
    EXPECT_TRUE (snap.statusText.isEmpty());
}

namespace
{
// Searches the open top-level windows for an alert by its title, which the framework keeps as the
// component name. Gives null when there is none, so it also serves to check that no box is
// showing.
juce::AlertWindow* findAlert (const juce::String& title)
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (alert->getName() == title)
                return alert;
    return nullptr;
}

// Looks through the alert's direct children, where its buttons sit, and compares the visible
// label. Gives null when no button has that text.
juce::Button* buttonOf (juce::AlertWindow& alert, const juce::String& text)
{
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}
} // namespace

TEST_F (StartupWindow, theCpuWindowOpensWithTheRememberedDetailsAndStoresAChange)
{
    seedSettings ({ { "cpuDetails", "1" } });
    main = std::make_unique<MainComponent>();
    EXPECT_TRUE (main->widgets.cpuMeter.detailsShown);
    main->widgets.cpuMeter.openPanel();
    ASSERT_NE (main->widgets.cpuMeter.window, nullptr);
    auto* panel = dynamic_cast<CpuPanel*> (main->widgets.cpuMeter.window->getContentComponent());
    ASSERT_NE (panel, nullptr);
    // The stored choice has to shape the panel when it opens, not just set the flag.
    EXPECT_EQ (panel->getHeight(), CpuPanel::detailsHeight);
    // triggerClick posts the click to the message loop, so the result is waited for and not read
    // at once.
    panel->detailsButton.triggerClick();
    testkit::pumpUntil ([this]
                        { return ! main->widgets.cpuMeter.detailsShown; });
    EXPECT_FALSE (main->widgets.cpuMeter.detailsShown);
    // The fallback is true, so false can only come from a stored value.
    EXPECT_FALSE (main->appProperties->getBoolValue ("cpuDetails", true));
    EXPECT_FALSE (main->appProperties->needsToBeSaved()) << "and saved";
}

TEST_F (StartupWindow, captureErrorsShowOneApplicationAudioBox)
{
    main = std::make_unique<MainComponent>();
    ASSERT_NE (main->appCaptureManager, nullptr);
    // Without a PipeWire server nothing plays, so the pass captures nothing and shows nothing.
    EXPECT_FALSE (main->appCaptureManager->isSupported());
    main->heartbeat.startAppCapture();
    // Message boxes open asynchronously. Without running the loop first, finding no alert would
    // prove nothing.
    runMessages (50);
    EXPECT_EQ (findAlert ("Application audio"), nullptr);
    EXPECT_TRUE (main->appCaptureManager->running().empty());

    // Calls the manager's error callback directly, so the box can be tested without a capture that
    // really fails.
    main->appCaptureManager->onError ("The capture could not be started (error -2).");
    runMessages (50);
    auto* alert = findAlert ("Application audio");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getNumButtons(), 1);
    EXPECT_NE (buttonOf (*alert, "OK"), nullptr);
    // Closes the box before the window goes, so the last check cannot find this one by mistake.
    alert->exitModalState (0);
    runMessages (20);

    // Once the window is gone nothing is shown.
    auto onError = main->appCaptureManager->onError;
    main.reset();
    onError ("There is no output device to clock the capture.");
    runMessages (20);
    EXPECT_EQ (findAlert ("Application audio"), nullptr);
}

TEST_F (StartupWindow, replacingAKeyAsksFirstAndCancelChangesNothing)
{
    main = std::make_unique<MainComponent>();
    // Both answers run on the same window, so the second round also shows that a cancelled
    // question leaves the next one working.
    for (auto [button, replaced] : { std::pair<const char*, bool> { "Cancel", false }, { "Replace", true } })
    {
        bool ran = false;
        // The hook returns at once with true, meaning that it has taken on the question. The
        // action it was given runs later, and only after Replace.
        EXPECT_TRUE (LearnHost::current().confirmReplaceHook ("F", "Key Command: file.new", [&ran]
                                                              { ran = true; }));
        runMessages (30);
        auto* alert = findAlert ("Shortcut already used");
        ASSERT_NE (alert, nullptr);
        auto* choice = buttonOf (*alert, button);
        ASSERT_NE (choice, nullptr) << button;
        choice->triggerClick();
        runMessages (30);
        EXPECT_EQ (ran, replaced) << button;
        // Either answer closes the box.
        EXPECT_EQ (findAlert ("Shortcut already used"), nullptr);
    }
}

TEST (KeyMonitorKeys, theReplaceQuestionNamesTheKeyAndItsOwner)
{
    EXPECT_EQ (confirmReplaceMessage ("F", "Key Command: file.new"),
               "The key \"F\" is already used by:\n\nKey Command: file.new\n\nReplace it with this control?");
}

TEST (KeyMonitorKeys, keypadEnterIsReturnAndModifierBitsMap)
{
    // Character code 3 is what the keypad's Enter key sends; it becomes the ordinary Return key so
    // that both match the same shortcuts.
    EXPECT_EQ (monitorKeyPress (3, 0), juce::KeyPress (juce::KeyPress::returnKey));
    // 8 stands for Command and 1 for Shift, so 8 | 1 is 9 with both held. Bits 4 and 2 together
    // give Option and Control in the next check.
    EXPECT_EQ (monitorKeyPress ('Z', 8 | 1), juce::KeyPress ('Z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (monitorKeyPress ('F', 4 | 2), juce::KeyPress ('F', juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (monitorKeyPress ('A', 16), juce::KeyPress ('A')) << "bits above Command are not modifiers";
}

TEST_F (StartupWindow, stripAndEffectWindowSettingsAndTheirSaveHooks)
{
    // Five keys are seeded here, and the later count of five relies on that: the hooks may
    // overwrite these keys but must not add others.
    seedSettings ({ { "playerWaveColour", "#FF00FF00" },
                    { "panSlider2", "0" },
                    { "fxWindowsOnTop", "0" },
                    { "fxChainHorizontal", "1" },
                    { "stripSizeFader", "12" } });
    main = std::make_unique<MainComponent>();
    // The leading # is accepted on reading; when the colour is stored again below, it has none.
    EXPECT_EQ (PlayerLib::waveColour().getARGB(), 0xff00ff00u);
    EXPECT_FALSE (panSlider2);
    EXPECT_FALSE (pluginWindowsOnTop);
    EXPECT_EQ (main->engine.workerCount, 0) << "start-up runs every channel on the audio thread";

    auto* host = &main->windowHost;
    ASSERT_EQ (&WindowHost::current(), host) << "the window host is installed";
    // From here on the changes go through the installed hooks, the way the user interface makes
    // them, and the settings are then opened separately to see what was stored.
    PlayerLib::chooseWaveColour (juce::Colour (0xff5b8fe0));
    WindowHost::current().onPluginWindowsOnTopChanged (true);
    WindowHost::current().fxChainLayoutHook (false);
    StripHost::current().onSectionSizeChanged (9, 30); // no key for this index: nothing stored
    auto settings = openMainSettings();
    EXPECT_EQ (settings->getValue ("playerWaveColour"), "ff5b8fe0");
    EXPECT_TRUE (settings->getBoolValue ("fxWindowsOnTop", false));
    EXPECT_FALSE (settings->getBoolValue ("fxChainHorizontal", true));
    EXPECT_EQ (settings->getAllProperties().size(), 5) << "only the hooks' own keys were written";

    main.reset();
    EXPECT_NE (&WindowHost::current(), host) << "the window host left with the window";
    // After the window has gone a new colour still takes effect in the program, but nothing is
    // left to write it to the settings.
    PlayerLib::chooseWaveColour (juce::Colour (0xff112233));
    EXPECT_EQ (PlayerLib::waveColour().getARGB(), 0xff112233u);
    EXPECT_EQ (openMainSettings()->getValue ("playerWaveColour"), "ff5b8fe0") << "the window that went stores no colour";
    // Puts back the program-wide values this test changed, since the fixture's teardown does not
    // reset them.
    panSlider2 = true;
    pluginWindowsOnTop = true;
    PlayerLib::waveColour() = juce::Colour (0xff5b8fe0);
    StripView::resetAllSectionSizes();
}

TEST_F (StartupWindow, theStripsViewSettingsAndPanStyleAreKeptAfterTheyWereRestored)
{
    seedSettings ({ { "stripFaderKnob", "0" } });
    main = std::make_unique<MainComponent>();
    PanKnob knob;
    // Each case names a settings key, the change that should write it and the text expected
    // afterwards. The expected text is a function because it reads the live value, which is right
    // only after the change has been made.
    const struct
    {
        const char* key;
        std::function<void()> change;
        std::function<juce::String()> expected;
    } cases[] = {
        { "stripFaderKnob", []
          { StripView::setFadersAsKnobs (true); },
          []
          { return juce::String ("1"); } },
        { "stripShowPan", []
          { StripView::setSectionShown (7, false); },
          []
          { return juce::String ("0"); } },
        { "stripSectionOrder4", []
          { StripView::moveSection (6, 2); },
          []
          { return StripView::sectionOrderText(); } },
        { "stripSizeFader", []
          { StripView::setSectionSize (2, 20); },
          []
          { return juce::String (StripView::sectionSizes[2]); } },
        { "insertSendsSplit", []
          { StripView::setInsertSendsSplit (StripView::insertSendsSplit - 4); },
          []
          { return juce::String (StripView::insertSendsSplit); } },
        { "panSlider2", [&knob]
          { knob.handleMenuResult (5); },
          []
          { return juce::String (panSlider2 ? "1" : "0"); } },
    };
    for (const auto& c : cases)
    {
        c.change();
        // Opens the settings again for each case, so a change that was not saved at once would
        // show. The fallback "unset" tells a missing key from an empty value.
        EXPECT_EQ (openMainSettings()->getValue (c.key, "unset"), c.expected()) << c.key;
    }

    // The window goes first, because its save hooks would otherwise store the resets below as if
    // the user had made them.
    main.reset();
    StripView::setFadersAsKnobs (false);
    StripView::showAllSections();
    StripView::moveSection (0, 0);
    StripView::resetAllSectionSizes();
    StripView::insertSendsSplit = 10;
    panSlider2 = true;
}

TEST_F (StartupWindow, commandZInAnActiveEffectWindowStepsThatEffectsUndo)
{
    main = std::make_unique<MainComponent>();
    // Records spoken announcements, which is how the test sees which undo answered. The foreground
    // query is replaced by one that says yes, so it does not depend on the display.
    A11y::RecordingSink sink;
    auto* previous = A11y::setSink (&sink);
    auto previousQuery = A11y::setForegroundQuery ([]
                                                   { return true; });
    {
        // The inner block destroys the effect window before the sink, a local object, is taken out
        // of use.
        EffectWindow window ("Effect", [] {});
        auto editor = std::make_unique<juce::Component>();
        editor->setSize (300, 120);
        // The window owns the frame and takes its size from it.
        window.setContentOwned (new BypassFrame (
                                    std::move (editor), nullptr, []
                                    { return false; },
                                    [] (bool) {}),
                                true);
        window.setVisible (true);
        window.toFront (true);
        // Bringing a window to the front is carried out by the window system, so the loop runs
        // before the test asks whether it is active.
        runMessages (100);
        if (window.isActiveWindow())
        {
            // False asks for undo. The effect window is active, so the request must go to the
            // effect and not to the project.
            main->startupControl.handleMonitorUndo (false);
            ASSERT_FALSE (sink.entries.empty());
            EXPECT_EQ (sink.entries.back().text, "Nothing to undo") << "the effect's own undo answered";
            // A window without a peer has no native handle, so null is used then.
            const void* native = window.getPeer() != nullptr ? window.getPeer()->getNativeHandle() : nullptr;
            EXPECT_TRUE (WindowHost::current().isOwnWindowHook (const_cast<void*> (native)));
            EXPECT_TRUE (PluginWindowHost::current().windowHook (const_cast<void*> (native))) << "and the hosted plug-ins hear so";
            EXPECT_FALSE (WindowHost::current().mainWindowTest (const_cast<void*> (native))) << "an effect window is not the main one";
        }
        else
        {
            ADD_FAILURE() << "the effect window did not become active on this display";
        }
    }
    A11y::setSink (previous);
    A11y::setForegroundQuery (previousQuery);
}

TEST_F (StartupWindow, theWindowsRoutesOpenTheirPortsAndFeedLearnAndTheSyncPort)
{
    seedSettings ({ { "midiDisabledPorts", "id-off" } });
    main = std::make_unique<MainComponent>();
    auto fake = std::make_unique<miditest::FakePorts>();
    // Ownership moves to the window below. The raw pointer stays usable as long as the window
    // keeps these ports, and lets the test read what was opened.
    auto* ports = fake.get();
    ports->devices = { juce::MidiDeviceInfo ("Keys", "id-keys"), juce::MidiDeviceInfo ("Off", "id-off"),
                       juce::MidiDeviceInfo ("Clock", "id-clock") };
    main->midiPorts = std::move (fake);

    // The window built its routes with the real ports at the start, so they have to be rebuilt
    // before the fake ones are used.
    main->startupControl.rebuildMidiRoutes();
    EXPECT_EQ (ports->opened, (std::set<juce::String> { "id-keys", "id-clock" })) << "the disabled port stays closed";
    EXPECT_EQ (main->midiRouter.routeCount(), 2u) << "pads and learn";

    auto& table = MidiLearnTable::instance();
    const int sequence = table.sequence.load();
    main->midiRouter.dispatch ("id-keys", "Keys", juce::MidiMessage::noteOn (1, 61, (juce::uint8) 90));
    // Notes have their own part of the table, starting at 128: note 61 lands at 189, with its
    // velocity as the value. The counter goes up by one for the message.
    EXPECT_EQ (table.value[128 + 61].load(), 90);
    EXPECT_EQ (table.sequence.load(), sequence + 1);

    main->engine.syncPort.store (std::make_shared<const juce::String> ("id-clock"));
    main->engine.externalSync.store (true);
    // The sync route exists only after a rebuild with external sync switched on, which brings the
    // count from two to three.
    main->startupControl.rebuildMidiRoutes();
    EXPECT_EQ (main->midiRouter.routeCount(), 3u);
    main->midiRouter.dispatch ("id-keys", "Keys", juce::MidiMessage::midiStart());
    EXPECT_FALSE (main->engine.clockRunning.load()) << "only the chosen sync port drives the clock";
    main->midiRouter.dispatch ("id-clock", "Clock", juce::MidiMessage::midiStart());
    EXPECT_TRUE (main->engine.clockRunning.load());
}

TEST_F (StartupWindow, theStripsOfferTheDeviceChannelsFromTheStart)
{
    // The device opens before the window listens to it; the lists must not wait for a device change.
    StripRoutingLists::setDeviceChannels (0, 0, {}, {});
    main = std::make_unique<MainComponent>();
    auto* device = main->deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    // The lists count the channels that are active on the device, not all those it has.
    EXPECT_EQ (deviceInputCount, device->getActiveInputChannels().countNumberOfSetBits());
    EXPECT_EQ (deviceOutputCount, device->getActiveOutputChannels().countNumberOfSetBits());
    EXPECT_GE (deviceOutputCount, 2);
}

TEST_F (StartupWindow, aDamagedSettingsFileIsKeptAsideAndTheUserToldOnce)
{
    // Each entry turns the bytes of a good settings file into a damaged one; both kinds must lead
    // to the same outcome below.
    const struct
    {
        const char* what;
        std::function<std::string (const std::string&)> damage;
    } damages[] = {
        // The framework's own reader would take the values before the damaged byte and save
        // that over the file three seconds later.
        { "one damaged byte", [] (std::string bytes)
          { bytes[bytes.find ("<VALUE name=\"theme\"")] = '?'; return bytes; } },
        // Read as an empty text before: nothing was set aside and the defaults were saved over
        // the file at quit, the recent projects and the theme with them.
        { "a NUL before the document", [] (const std::string& bytes)
          { return std::string (1, '\0') + bytes; } },
    };
    for (const auto& d : damages)
    {
        SCOPED_TRACE (d.what);
        // Seeds a whole file in each round, because the round before damaged it and left a new one
        // behind.
        const auto file = seedSettings ({ { "tempoBpm", "97" }, { "theme", "Light" }, { "stripWidth", "140" } });
        // Removes files set aside earlier, so that exactly one is expected after the start.
        for (const auto& old : file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.damaged-*"))
            old.deleteFile();
        juce::MemoryBlock seeded;
        ASSERT_TRUE (file.loadFileAsData (seeded));
        const auto bytes = d.damage (seeded.toString().toStdString());
        // Writes raw bytes with an explicit size, since text functions would stop at a NUL.
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

        juce::StringArray told;
        // Takes the messages meant for the user and collects them instead. The function refers to
        // a local list, so it is removed again as soon as the start is over.
        MainSceneHost::messageSink() = [&] (const juce::String& title, const juce::String& message)
        { told.add (title + ": " + message); };
        main = std::make_unique<MainComponent>();
        MainSceneHost::messageSink() = nullptr;

        const auto aside = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.damaged-*");
        // The counts are asserted, not just expected, because the first element of each list is
        // read next.
        ASSERT_EQ (aside.size(), 1);
        ASSERT_EQ (told.size(), 1) << told.joinIntoString ("\n");
        EXPECT_TRUE (told[0].startsWith ("Settings Not Read: ")) << told[0];
        EXPECT_TRUE (told[0].contains (aside[0].getFullPathName())) << told[0];
        // The seeded 97 could still be found in the damaged text, so 120 shows that no part of it
        // was used.
        EXPECT_EQ (main->tempoControl.currentTempoBpm, 120.0) << "the defaults are in force";
        EXPECT_EQ (stripWidth, 100);

        // Quit: the user's file is still kept byte for byte, and the next start finds a whole
        // file and says nothing.
        main.reset();
        juce::MemoryBlock kept;
        ASSERT_TRUE (aside[0].loadFileAsData (kept));
        EXPECT_EQ (kept.getSize(), bytes.size());
        // The comparison is with the damaged bytes, since those are what the user had at the
        // start.
        EXPECT_TRUE (kept.matches (bytes.data(), bytes.size())) << "the user's file is kept byte for byte";
        told.clear();
        MainSceneHost::messageSink() = [&] (const juce::String& title, const juce::String&)
        { told.add (title); };
        main = std::make_unique<MainComponent>();
        MainSceneHost::messageSink() = nullptr;
        EXPECT_TRUE (told.isEmpty()) << told.joinIntoString ("\n");
        main.reset();
    }
}

TEST_F (StartupWindow, aSecondProgramOnTheSameSettingsSaysSoAndSavesNothing)
{
    const auto file = seedSettings ({ { "tempoBpm", "97" } });
    const auto before = file.loadFileAsString();
    juce::StringArray told;
    MainSceneHost::messageSink() = [&] (const juce::String& title, const juce::String&)
    { told.add (title); };
    {
        // The first program, holding the settings folder.
        platform::FolderLock first (file.getParentDirectory());
        ASSERT_TRUE (first.held());
        main = std::make_unique<MainComponent>();
        EXPECT_EQ (main->tempoControl.currentTempoBpm, 97.0) << "the settings are read";
        EXPECT_EQ (told, juce::StringArray ("Settings Not Saved"));
        // Makes a change that closing would normally write to the file, so the unchanged text
        // below shows that saving was really held back.
        main->appProperties->setValue ("tempoBpm", "131");
        main.reset();
        EXPECT_EQ (file.loadFileAsString(), before) << "the first program's settings are left to it";
    }
    // Alone again: nothing is said and changes are saved.
    told.clear();
    main = std::make_unique<MainComponent>();
    MainSceneHost::messageSink() = nullptr;
    EXPECT_TRUE (told.isEmpty()) << told.joinIntoString (", ");
    // The same change as before, now without a lock held elsewhere: closing the window has to
    // write it.
    main->appProperties->setValue ("tempoBpm", "131");
    main.reset();
    EXPECT_EQ (openMainSettings()->getValue ("tempoBpm"), "131");
}

TEST_F (StartupWindow, temporariesLeftBesideTheProjectAndTheSettingsGoAtTheStart)
{
    const auto project = home->root().getChildFile ("shows/Show.zantumix");
    ASSERT_TRUE (writePlistFile (project, juce::JSON::parse ("{\"scenes\": [{\"name\": \"A\", \"state\": {\"strips\": []}}]}")));
    const auto settingsFile = seedSettings ({ { "recentFiles", project.getFullPathName() } });
    const auto hourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    // Both names follow the pattern of a temporary file: a leading dot, the target's name, _temp
    // with hexadecimal digits, and the target's ending. They lie beside the recent project and
    // beside the settings.
    const juce::File leftovers[] = { project.getSiblingFile (".Show_temp5e1f00aa.zantumix"),
                                     settingsFile.getSiblingFile (".Zantu Mix Duvu_temp0badf00d.settings") };
    for (const auto& f : leftovers)
    {
        ASSERT_TRUE (f.replaceWithText ("cut off"));
        // The time is set after the text, because writing renews it.
        f.setLastModificationTime (hourAgo);
    }
    main = std::make_unique<MainComponent>();
    for (const auto& f : leftovers)
        EXPECT_FALSE (f.exists()) << f.getFullPathName();
    // The clean-up must go by the temporary name, so the project in the same folder stays.
    EXPECT_TRUE (project.existsAsFile());
}

TEST_F (StartupWindow, aMessageOfTheStartWaitsUntilTheSplashHasGone)
{
    main = std::make_unique<MainComponent>();
    auto splash = std::make_unique<DialogUtil::StartupScreen>();
    showInFront();
    main->sceneHost.tell (SceneQuestion::warning, "Open Failed", "\"x.zantumix\" is not a valid Zantu Mix file.");
    // While the splash is up (above every window) the box does not open beneath it.
    testkit::pumpUntil ([]
                        { return findAlert ("Open Failed") != nullptr; },
                        600);
    EXPECT_EQ (findAlert ("Open Failed"), nullptr);

    splash.reset();
    ASSERT_TRUE (testkit::pumpUntil ([]
                                     { return findAlert ("Open Failed") != nullptr; },
                                     5000))
        << "the box opens once the splash has gone";
    auto* ok = buttonOf (*findAlert ("Open Failed"), "OK");
    ASSERT_NE (ok, nullptr);
    // The click is handled later by the message loop, so the test waits for the box to go before
    // the fixture takes the window down.
    ok->triggerClick();
    testkit::pumpUntil ([]
                        { return findAlert ("Open Failed") == nullptr; },
                        5000);
}
