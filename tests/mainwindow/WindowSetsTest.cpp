// Window sets and the UI layout object: the bounds parser, the saved list
// (name matching, deletion), capture and apply of the layout settings, recall
// on a later turn, older sets, and the player's and pads' places.

#include "MainFixture.h"

#include "common/base/DataFolders.h"
#include "control/KeyCommandTable.h"
#include "mainwindow/KeyBindings.h"
#include "mainwindow/WindowSets.h"
#include "media/ui/RecorderContent.h"
#include "platform/A11y.h"
#include "ui/meters/CpuPanel.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"

namespace
{
// The file lies in the folder passed in, so the real settings stay untouched. The object writes
// unsaved changes when it is destroyed, so the folder has to outlive it.
std::unique_ptr<juce::PropertiesFile> settingsIn (const juce::File& folder)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "sets";
    options.filenameSuffix = ".settings";
    return std::make_unique<juce::PropertiesFile> (folder.getChildFile ("sets.settings"), options);
}

// The returned var shares ownership of the object, and copies of it refer to the same one:
// changing a nested "ui" object changes it for every holder.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> values)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : values)
        o->setProperty (key, value);
    return juce::var (o);
}

// Turns each entry into "name=set", such as "LIVE=C", so that one comparison covers order, names
// and contents. A missing property reads as empty text.
juce::StringArray names (const juce::Array<juce::var>& list)
{
    juce::StringArray result;
    for (const auto& entry : list)
        result.add (entry.getProperty ("name", {}).toString() + "=" + entry.getProperty ("set", {}).toString());
    return result;
}
} // namespace

// Works on the list functions alone, with a settings file of its own and no main component.
TEST (WindowSetList, boundsTextNamesAndDeletion)
{
    // Four whole numbers are read in order and the rest is dropped: "1  2 3 4" splits into 1,
    // empty, 2, 3, 4 and gives 1 0 2 3. Leading blanks do not count as an empty token. Text that
    // is no number gives 0, "3e2" stops at the e and gives 3, and a number too large stays at the
    // int maximum.
    const struct
    {
        const char* text;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { "10 20 300 200", { 10, 20, 300, 200 } },
        { "10,20;300\t200", { 10, 20, 300, 200 } },
        { "  10 20 300 200", { 10, 20, 300, 200 } },
        { "1  2 3 4", { 1, 0, 2, 3 } }, // two separators in a row give an empty token
        { "", {} },
        { "a b c d", {} },
        { "-5 x 3e2 9", { -5, 0, 3, 9 } },
        { "99999999999 0 1 1", { std::numeric_limits<int>::max(), 0, 1, 1 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (WindowSets::parseBounds (c.text), c.bounds) << c.text;

    // Declared before the settings so that it is destroyed after them and the folder is still
    // there for their last write.
    testkit::TempDataFolder home;
    auto settings = settingsIn (home.root());
    EXPECT_TRUE (WindowSets::store (settings.get(), "Live", "A"));
    EXPECT_TRUE (WindowSets::store (settings.get(), " Rehearsal ", "B"));
    // The entry keeps its place in the list but takes the new spelling. The place matters because
    // recalling, deleting and the key commands go by position.
    EXPECT_TRUE (WindowSets::store (settings.get(), "LIVE", "C")) << "a match ignoring case is replaced in place";
    EXPECT_EQ (names (WindowSets::load (settings.get())), (juce::StringArray { "LIVE=C", "Rehearsal=B" }));
    EXPECT_FALSE (settings->getValue ("windowSets").containsChar ('\n'));

    // A name is trimmed before it is judged, so blanks alone count as empty and store nothing.
    for (const char* empty : { "", "   " })
        EXPECT_FALSE (WindowSets::store (settings.get(), empty, "D"));
    // Null settings are refused with false instead of being dereferenced.
    EXPECT_FALSE (WindowSets::store (nullptr, "Live", "D"));
    EXPECT_EQ (WindowSets::load (settings.get()).size(), 2);

    // Of two matching entries the later one is replaced.
    settings->setValue ("windowSets", R"([{"name":"x","set":1},{"name":"X","set":2},{"name":"y","set":3}])");
    // Both "x" and "X" match; the entry at index 1 is replaced and takes the name as given, while
    // the one at index 0 keeps its 1.
    WindowSets::store (settings.get(), "x", "new");
    EXPECT_EQ (names (WindowSets::load (settings.get())), (juce::StringArray { "x=1", "x=new", "y=3" }));

    EXPECT_TRUE (WindowSets::remove (settings.get(), 0));
    EXPECT_EQ (names (WindowSets::load (settings.get())), (juce::StringArray { "x=new", "y=3" }));
    // Two sets are left, so 2 is the first index past the end; it and -1 are refused and the list
    // stays as it is.
    EXPECT_FALSE (WindowSets::remove (settings.get(), 2));
    EXPECT_FALSE (WindowSets::remove (settings.get(), -1));

    // Text that does not parse, an object where a list belongs, nothing at all, and a list without
    // a single object: each loads as an empty list.
    for (const char* bad : { "not json", R"({"name":"x"})", "", "[7, null, \"x\", []]" })
    {
        settings->setValue ("windowSets", bad);
        EXPECT_TRUE (WindowSets::load (settings.get()).isEmpty()) << bad;
    }
    // Entries that are no sets are left out, and deleting goes by the sets alone.
    settings->setValue ("windowSets", R"([7, {"name":"a","set":1}, null, {"name":"b","set":2}])");
    EXPECT_EQ (names (WindowSets::load (settings.get())), (juce::StringArray { "a=1", "b=2" }));
    // Index 1 means "b", which sits at position 3 of the raw list. Counting raw entries would
    // delete "a" instead.
    EXPECT_TRUE (WindowSets::remove (settings.get(), 1));
    EXPECT_EQ (names (WindowSets::load (settings.get())), (juce::StringArray { "a=1" }));
}

// The layout object travels as JSON and may come back with numbers as text or as booleans, so
// reading is lenient and writing uses one form.
TEST (UiLayoutObject, keysAndLenientNumbers)
{
    // The count and the three positions pin the list down: a key added, dropped or moved shows up
    // here. Sets are stored under these names, so a renamed key no longer finds its value in a
    // saved set.
    ASSERT_EQ (uiLayoutKeys().size(), 59);
    EXPECT_EQ (uiLayoutKeys()[42], "stripShowInput");
    EXPECT_EQ (uiLayoutKeys()[52], "stripShowM / S / Safe");
    EXPECT_EQ (uiLayoutKeys()[58], "stripSizeFilter");

    // The fallback of 7 serves only a missing key. A value that is there but is no number, like
    // "abc" or the text "true", reads as 0, while a real true reads as 1.
    auto ui = object ({ { "n", 1 }, { "t", "1" }, { "f", 1.0 }, { "b", true }, { "q", "true" }, { "x", "abc" } });
    for (const char* key : { "n", "t", "f", "b" })
        EXPECT_EQ (layoutNumber (ui, key, 7.0), 1.0) << key;
    EXPECT_EQ (layoutNumber (ui, "q", 7.0), 0.0);
    EXPECT_EQ (layoutNumber (ui, "x", 7.0), 0.0);
    EXPECT_EQ (layoutNumber (ui, "absent", 7.0), 7.0);

    // A boolean is stored as an int, so the JSON shows 0 or 1 and not true or false.
    setLayoutValue (*ui.getDynamicObject(), "flag", true);
    EXPECT_TRUE (ui["flag"].isInt());
    EXPECT_EQ ((int) ui["flag"], 1);
}

//==================================================================================================
namespace
{
// Fixture with a main component and a recording sink, which also undoes the process-wide values
// that applying a layout changes.
struct WindowSetWindow : MainFixture
{
    void SetUp() override
    {
        MainFixture::SetUp();
        main = std::make_unique<MainComponent>();
        // Set after construction, so the list of entries starts empty and a test can check that
        // nothing at all was said.
        A11y::setSink (&sink);
        previousQuery = A11y::setForegroundQuery ([]
                                                  { return true; });
    }

    void TearDown() override
    {
        // The window does not own the component, so it must drop it before either of them is
        // destroyed.
        if (holder != nullptr)
            holder->clearContentComponent();
        holder.reset();
        MainFixture::TearDown();
        A11y::setForegroundQuery (previousQuery);
        A11y::setSink (nullptr);
        // The scale factor, the strip width and the inserts offset belong to the process and not
        // to the component; left as a test set them, they would change the layout in the next one.
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        stripWidth = 100;
        StripView::setInsertSendsSplit (0);
    }

    juce::PropertiesFile& settings() { return *main->appProperties; }

    A11y::RecordingSink sink;
    A11y::ForegroundQuery previousQuery = nullptr;
    std::unique_ptr<juce::DocumentWindow> holder;
};
} // namespace

// First the capture, with its order and number form, then the apply: clamping, defaults for what a
// set leaves out, and what the settings hold afterwards.
TEST_F (WindowSetWindow, theLayoutObjectCarriesTheSettingsAndApplyClampsThem)
{
    settings().setValue ("toolbarOrder", "scenes,tempo");
    settings().setValue ("stripWidth", "90");
    const auto ui = main->docks.captureUiLayout();
    // The properties keep the order in which they were added, so they can be checked by index.
    const auto& properties = ui.getDynamicObject()->getProperties();
    ASSERT_GE (properties.size(), 3);
    // "stripWidth" comes first although it was set second: the order is that of the key list and
    // not of the settings.
    EXPECT_EQ (properties.getName (0).toString(), "stripWidth") << "settings-held keys first, in list order";
    EXPECT_EQ (properties.getName (1).toString(), "toolbarOrder");
    EXPECT_EQ (properties.getName (2).toString(), "channelsDocked");
    EXPECT_TRUE (ui["channelsDocked"].isInt()) << "booleans as 0/1";
    EXPECT_TRUE (juce::JSON::toString (ui, true).contains ("\"padsPinned\": 0"));
    EXPECT_EQ (ui["toolbarOrder"].toString(), "scenes,tempo");

    // With the key gone, the reload gives the built-in order, which is kept for comparison. The
    // custom order is then stored again, though not reloaded, so that applying a set without the
    // key has something to remove.
    settings().removeValue ("toolbarOrder");
    main->toolbarControl.loadToolbarLayout();
    const auto defaultOrder = main->toolbarControl.toolbarOrder;
    settings().setValue ("toolbarOrder", "scenes,tempo");
    settings().setValue ("insertSendsSplit", 30);
    StripView::setInsertSendsSplit (30);

    // The strip width is held between 52 and 180, and a fraction is cut off: 120.5 becomes 120.
    const struct
    {
        double stripWidth;
        int expected;
    } widths[] = { { 10, 52 }, { 500, 180 }, { 120.5, 120 } };
    for (const auto& w : widths)
    {
        // Apart from the strip width and the pin, each value lies outside its range: 100 is raised
        // to 150, 5000 lowered to 2000, 0.95 to 0.9, and 0.01 raised to 0.1.
        const auto set = object ({ { "ui", object ({ { "stripWidth", w.stripWidth },
                                                     { "channelDockWidth", 100 },
                                                     { "meterDockHeight", 5000 },
                                                     { "rightBarSplit0", 0.95 },
                                                     { "rightBarSplit1", 0.01 },
                                                     { "padsPinned", true } }) } });
        main->docks.applyWindowSet (set);
        EXPECT_EQ (stripWidth, w.expected) << w.stripWidth;
    }
    EXPECT_EQ (main->docks.channelDockWidth, 150);
    EXPECT_EQ (main->docks.meterDockHeight, 2000);
    EXPECT_DOUBLE_EQ (settings().getDoubleValue ("rightBarSplit0"), 0.9);
    EXPECT_DOUBLE_EQ (settings().getDoubleValue ("rightBarSplit1"), 0.1);
    EXPECT_TRUE (main->padsControl.padsPinned);
    EXPECT_EQ (StripView::insertSendsSplit, 0) << "no offset in the set";
    // A key the set does not have is removed from the settings instead of keeping its old value,
    // otherwise the offset of 30 would return at the next start.
    EXPECT_FALSE (settings().containsKey ("insertSendsSplit"));
    EXPECT_FALSE (settings().containsKey ("toolbarOrder"));
    EXPECT_EQ (main->toolbarControl.toolbarOrder, defaultOrder) << "the default order is back";

    // The settings hold exactly the set's keys, and the sidebar page and tab now in force.
    const juce::StringArray kept { "stripWidth", "channelDockWidth", "meterDockHeight", "rightBarSplit0", "rightBarSplit1", "padsPinned",
                                   "rightBarPage", "rightBottomTab" };
    // Checks both directions over the whole key list: the set's six keys and the two sidebar keys
    // must be there, and every other key must be gone.
    for (const auto& key : uiLayoutKeys())
        EXPECT_EQ (settings().containsKey (key), kept.contains (key)) << key << " = " << settings().getValue (key);

    // Folded docks take their dividers' folded titles.
    EXPECT_EQ (main->docks.rightBarDivider.getTitle(), "Sample Pads panel width");
    // One flag is a number and the other text; both are read leniently and fold their dock.
    main->docks.applyWindowSet (object ({ { "ui", object ({ { "rightBarCollapsed", 1 }, { "channelDockCollapsed", "1" } }) } }));
    EXPECT_TRUE (main->docks.rightBarCollapsed && main->docks.channelDockCollapsed);
    EXPECT_EQ (main->docks.rightBarDivider.getTitle(), "Right sidebar (folded)");
    EXPECT_EQ (main->docks.channelsDivider.getTitle(), "Channels list (folded)");
}

// Saving takes effect at once, while a recall announces the set within the call and applies it
// from the message loop.
TEST_F (WindowSetWindow, savedSetsAreRecalledOnALaterTurn)
{
    main->docks.saveWindowSet ("  ");
    EXPECT_TRUE (sink.entries.empty()) << "an empty name stores and says nothing";

    main->keysControl.showKeyCommands();
    ASSERT_NE (main->panels[PanelNames::keyCommandsWindow], nullptr);
    main->panels[PanelNames::keyCommandsWindow]->setBounds (120, 110, 700, 540);
    main->docks.saveWindowSet ("Show");
    ASSERT_FALSE (sink.entries.empty());
    EXPECT_EQ (sink.entries.back().text, "Window Set saved: Show");
    const auto saved = WindowSets::load (main->appProperties.get());
    ASSERT_EQ (saved.size(), 1);
    // Each window is kept as bounds text under a short key of its own; empty text stands for a
    // closed window, as used further down.
    EXPECT_EQ (saved[0]["set"]["keys"].toString(), "120 110 700 540");
    EXPECT_EQ (saved[0]["set"]["v"], juce::var (2));

    // Without settings nothing is saved and nothing is announced.
    auto kept = std::move (main->appProperties);
    // Emptied so that the next check sees only what this save attempt says.
    sink.entries.clear();
    main->docks.saveWindowSet ("Other");
    EXPECT_TRUE (sink.entries.empty());
    // The recalls below read the stored list through these settings, so they have to be back
    // first.
    main->appProperties = std::move (kept);

    // Removed so that the recall has to build the window again, which a move alone would not show.
    main->panels[PanelNames::keyCommandsWindow].reset();
    // One set is stored, so -1 lies before the list, 1 just past its end and 5 far beyond it.
    for (int index : { -1, 1, 5 })
        main->docks.recallWindowSet (index);
    // Run before the checks, so that a recall wrongly posted would have had its turn.
    runMessages (30);
    EXPECT_TRUE (sink.entries.empty()) << "a set that is not there is silent";
    EXPECT_EQ (main->panels[PanelNames::keyCommandsWindow], nullptr);

    main->docks.recallWindowSet (0);
    EXPECT_EQ (sink.entries.back().text, "Window Set Show");
    EXPECT_EQ (main->panels[PanelNames::keyCommandsWindow], nullptr) << "applied on a later turn";
    runMessages (50);
    ASSERT_NE (main->panels[PanelNames::keyCommandsWindow], nullptr);
    EXPECT_EQ (main->panels[PanelNames::keyCommandsWindow]->getBounds(), juce::Rectangle<int> (120, 110, 700, 540));

    // A set without the window closes it; a page beyond the sidebar's is its last.
    auto set = saved[0]["set"];
    // This changes the list loaded above, whose objects are shared with this var; the text in the
    // settings stays as saved.
    set.getDynamicObject()->setProperty ("keys", "");
    // The sidebar's pages run from 0 to 2, so 7 becomes 2, in the settings as well as in the
    // sidebar, and the -1 further down becomes 0.
    set["ui"].getDynamicObject()->setProperty ("rightBarPage", 7);
    main->docks.applyWindowSet (set);
    EXPECT_EQ (main->rightBar.requestedPanel, 2);
    EXPECT_EQ (settings().getIntValue ("rightBarPage"), 2);
    // The closing is checked only after the loop has turned, as the window need not go within the
    // call.
    runMessages (50);
    EXPECT_EQ (main->panels[PanelNames::keyCommandsWindow], nullptr);
    set["ui"].getDynamicObject()->setProperty ("rightBarPage", -1);
    main->docks.applyWindowSet (set);
    EXPECT_EQ (main->rightBar.requestedPanel, 0);
}

// A set without a "ui" object is an older one and is applied by narrower rules, so both kinds are
// tried on the same component.
TEST_F (WindowSetWindow, pinnedPanelsNeverOpenTheirWindowsAndOlderSetsMoveOnlyWindows)
{
    main->docks.applyWindowSet (object ({ { "ui", object ({ { "padsPinned", 1 }, { "channelsDocked", 1 } }) },
                                          { "pads", "10 10 300 300" },
                                          { "channels", "10 10 300 300" } }));
    EXPECT_EQ (main->panels[PanelNames::padWindow], nullptr) << "pinned pads never show their window";
    EXPECT_EQ (main->panels[PanelNames::channelsWindow], nullptr);

    // An older set: placement flags, the main window and the seven windows; the CPU window and
    // the sidebar page stay as they are.
    main->widgets.cpuMeter.openPanel();
    ASSERT_NE (main->widgets.cpuMeter.window, nullptr);
    // Neither the first page nor the last, so a set that reset or clamped the page would be
    // noticed.
    main->rightBar.requestedPanel = 1;
    // "pPin" takes the part that "padsPinned" has in a layout object. The empty "cpu" is passed
    // over, so the open CPU window stays.
    main->docks.applyWindowSet (object ({ { "pPin", false }, { "pads", "40 50 360 280" }, { "cpu", "" } }));
    EXPECT_FALSE (main->padsControl.padsPinned);
    ASSERT_NE (main->panels[PanelNames::padWindow], nullptr);
    EXPECT_EQ (main->panels[PanelNames::padWindow]->getBounds(), juce::Rectangle<int> (40, 50, 360, 280));
    EXPECT_NE (main->widgets.cpuMeter.window, nullptr);
    EXPECT_EQ (main->rightBar.requestedPanel, 1);

    // The main window is kept on a display.
    holder = std::make_unique<juce::DocumentWindow> ("holder", juce::Colours::black, 0);
    holder->setContentNonOwned (main.get(), true);
    holder->setBounds (0, 0, 800, 600);
    // The position lies far off the screen, but the size is reasonable: the window is moved into
    // the user area and keeps its width.
    main->docks.applyWindowSet (object ({ { "main", "-9000 -9000 700 500" } }));
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    EXPECT_TRUE (display->userArea.contains (holder->getBounds())) << holder->getBounds().toString();
    EXPECT_EQ (holder->getWidth(), 700);
}

// Pinning hides a window and unpinning either brings it back or rebuilds it; which of the two
// depends on the panel and on whether takes are being recorded.
TEST_F (WindowSetWindow, thePlayerAndThePadsTakeTheirPlaces)
{
    // Counts the mixer's strips by channel name, so both a missing Media channel and a doubled one
    // are seen.
    const auto mediaChannels = [this]
    { return std::count_if (main->mixer.strips.begin(), main->mixer.strips.end(), [] (ChannelStrip* s)
                            { return s->channel().identity().name == "Media"; }); };

    // Starts on another page so that the switch to page 0 can be seen.
    main->rightBar.requestedPanel = 1;
    main->mediaControl.setPlayerPinned (true);
    EXPECT_EQ (mediaChannels(), 0) << "within 20 s of start";
    EXPECT_EQ (main->rightBar.requestedPanel, 0) << "the sidebar shows the player";
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ (settings().getIntValue ("rightBarPage", -1), 0);
    EXPECT_EQ (sink.entries.back().text, "Player pinned to the sidebar");
    // The pinned player's window is hidden and not destroyed.
    ASSERT_NE (main->panels[PanelNames::mediaWindow], nullptr);
    EXPECT_FALSE (main->panels[PanelNames::mediaWindow]->isVisible());
    EXPECT_TRUE (settings().getBoolValue ("mediaPinned"));
    main->mediaControl.setPlayerPinned (false);
    EXPECT_EQ (main->panels[PanelNames::mediaWindow], nullptr) << "a hidden Media window is built afresh";

    // Moves the creation time 21 s back, past the 20 s limit, so the test does not have to wait
    // for it.
    main->createdAtMs -= 21000;
    main->mediaControl.setPlayerPinned (true);
    // The same call now adds the Media channel, exactly once.
    EXPECT_EQ (mediaChannels(), 1);
    ASSERT_NE (main->mediaControl.recorderContent(), nullptr);
    // A take of a ring of its own: the window records without a running device.
    static RetroRecorder ring;
    ring.sampleRate.store (48000.0);
    ring.enabled.store (true);
    ring.rebuild();
    auto* content = main->mediaControl.recorderContent();
    Recording::TakeRecorder::Env env;
    // Only the address is passed on. The ring is static, so it outlives the recorder that reads
    // from it.
    env.retro = &ring;
    // Given as a function, which the cleanup at the end calls again to find the same folder.
    env.folder = []
    { return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("window-sets-take"); };
    // A fixed answer, so the test does not depend on the disk it runs on.
    env.freeBytes = [] (const juce::File&)
    { return (int64_t) 0; };
    // Replaces the content's own take recorder, which would otherwise work on its own environment.
    content->recorder.takes = std::make_unique<Recording::TakeRecorder> (env, content->recorder);
    content->recorder.takes->start();
    ASSERT_TRUE (content->recorder.isRecordingTakes());
    // The same call that destroyed the hidden window earlier must keep it here, because its
    // content is in the middle of a take.
    main->mediaControl.setPlayerPinned (false);
    EXPECT_NE (main->panels[PanelNames::mediaWindow], nullptr) << "a window recording takes stays";
    EXPECT_EQ (sink.entries.back().text, "Player unpinned");
    // The take ends first, so that nothing is still writing when the folder is deleted.
    content->finishTakes();
    env.folder().deleteRecursively();

    main->padsControl.showPadEditorWindow();
    // Kept only to compare identity: the pad window must stay the same object through showing,
    // pinning and unpinning, unlike the Media window, which is rebuilt.
    auto* padWindow = main->panels[PanelNames::padWindow].get();
    main->docks.showPads();
    EXPECT_EQ (main->panels[PanelNames::padWindow].get(), padWindow) << "one pad window";
    // Pinning hides the window and shows the dock, and unpinning does the reverse, so the two are
    // never shown together.
    main->padsControl.setPadsPinned (true);
    EXPECT_FALSE (padWindow->isVisible());
    EXPECT_TRUE (main->padsControl.padDockShown);
    main->padsControl.setPadsPinned (false);
    EXPECT_EQ (main->panels[PanelNames::padWindow].get(), padWindow);
    EXPECT_TRUE (padWindow->isVisible());
    EXPECT_FALSE (main->padsControl.padDockShown);
}

// Covers the window set submenu as text and the name the save dialog starts with.
TEST_F (WindowSetWindow, theMenuNamesTheKeyCommandsOfTheFirstEightAndTheDialogProposesTheNextName)
{
    // Builds a fresh menu each time, because its items depend on the sets stored at that moment.
    const auto menuTexts = [this]
    {
        juce::PopupMenu view;
        main->docks.addWindowSetItems (view);
        juce::StringArray texts;
        // Walks just one level down by hand, so neither the title of the submenu itself nor the
        // entries below "Delete Window Set" get into the list.
        for (juce::PopupMenu::MenuItemIterator it (view); it.next();)
            if (auto* sub = it.getItem().subMenu.get())
                for (juce::PopupMenu::MenuItemIterator inner (*sub); inner.next();)
                    texts.add (inner.getItem().isSeparator ? "-" : inner.getItem().text);
        return texts;
    };
    // With nothing stored there is no separator and no delete entry.
    EXPECT_EQ (menuTexts(), juce::StringArray ({ "Save Current Window Set" }));

    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE (WindowSets::store (main->appProperties.get(), "Set " + juce::String (i), juce::var (new juce::DynamicObject())));
    const auto texts = menuTexts();
    // Save, a separator, ten sets and the delete entry make 13. Set n therefore stands at index n
    // + 1, so Set 8 is at 9 and is the last with a key command.
    ASSERT_EQ (texts.size(), 13);
    EXPECT_EQ (texts[1], "-");
    EXPECT_EQ (texts[2], "Set 1   (Key Command 1)");
    EXPECT_EQ (texts[9], "Set 8   (Key Command 8)");
    EXPECT_EQ (texts[10], "Set 9");
    EXPECT_EQ (texts[11], "Set 10");
    EXPECT_EQ (texts[12], "Delete Window Set");

    // With ten stored, the dialog proposes the eleventh; Cancel comes first and Return saves.
    EXPECT_TRUE (main->docks.handleWindowSetMenu (DocksController::windowSetSaveId));
    // The dialog is opened without blocking, so it needs a turn of the loop before it can be
    // found.
    runMessages (20);
    auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    // The number is the count of stored sets plus one, 10 + 1, and is not taken from their names,
    // which read "Set n" here.
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Window Set 11");
    juce::StringArray buttons;
    // Children are visited in the order they were added, which is what puts Cancel before Save in
    // the list.
    for (auto* child : dialog->getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child))
            buttons.add (b->getButtonText());
    EXPECT_EQ (buttons, juce::StringArray ({ "Cancel", "Save" }));
    // Ends the dialog with the result of its Save button; the storing happens in a callback, so
    // the test pumps until the eleventh set is there.
    dialog->exitModalState (1);
    testkit::pumpUntil ([this]
                        { return WindowSets::load (main->appProperties.get()).size() == 11; });
    const auto stored = WindowSets::load (main->appProperties.get());
    ASSERT_EQ (stored.size(), 11);
    EXPECT_EQ (stored.getLast().getProperty ("name", {}).toString(), "Window Set 11");
}

// Goes the way a user does, through the menu's commands, the dialog's field and buttons, and a
// key.
TEST_F (WindowSetWindow, theViewMenuSavesRecallsAndDeletesSets)
{
    // Opens the dialog, types a name and clicks the named button. A failed assertion in here
    // leaves only this lambda and not the test.
    const auto dialogAnswer = [this] (const char* typed, const char* button)
    {
        EXPECT_TRUE (main->docks.handleWindowSetMenu (DocksController::windowSetSaveId));
        runMessages (20);
        juce::AlertWindow* dialog = nullptr;
        // Looks through all top-level windows by name, because the dialog is not handed back by
        // the menu call.
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (alert->getName() == "Save Window Set")
                    dialog = alert;
        ASSERT_NE (dialog, nullptr);
        EXPECT_TRUE (dialog->getTextEditor ("name")->hasKeyboardFocus (false)) << "the name is typed at once";
        dialog->getTextEditor ("name")->setText (typed);
        for (auto* child : dialog->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == button)
                b->triggerClick();
        // triggerClick only posts the click, so both the button and the dialog's callback need the
        // loop to run.
        runMessages (30);
    };
    // A usable name that is cancelled and a blank one that is saved must both leave the list empty
    // and say nothing.
    dialogAnswer ("Show", "Cancel");
    dialogAnswer ("   ", "Save");
    EXPECT_TRUE (WindowSets::load (main->appProperties.get()).isEmpty());
    EXPECT_TRUE (sink.entries.empty());
    dialogAnswer (" Show ", "Save");
    dialogAnswer ("Rehearsal", "Save");
    ASSERT_EQ (WindowSets::load (main->appProperties.get()).size(), 2);
    EXPECT_EQ (sink.entries.back().text, "Window Set saved: Rehearsal");

    juce::PopupMenu view;
    main->docks.addWindowSetItems (view);
    juce::StringArray texts;
    // Passing true makes the iterator enter submenus, so the set names are found without a second
    // loop.
    for (juce::PopupMenu::MenuItemIterator it (view, true); it.next();)
        texts.add (it.getItem().text);
    EXPECT_TRUE (texts.contains ("Show") && texts.contains ("Rehearsal") && texts.contains ("Delete Window Set")) << texts.joinIntoString (", ");

    // A key given to "windowset.2" recalls the second set.
    setCommandKey ("windowset.2", "F7");
    // Command numbers count from 1: "windowset.2" means index 1 in the list, which is Rehearsal.
    EXPECT_TRUE (main->keyPressed (juce::KeyPress (juce::KeyPress::F7Key)));
    EXPECT_EQ (sink.entries.back().text, "Window Set Rehearsal");
    // The overrides are global, so F7 would otherwise stay bound in the tests that follow.
    KeyCommands::keyOverrides.clear();

    // The bare id means the first set, so Show goes and Rehearsal moves up to index 0, where the
    // bare recall id then finds it.
    EXPECT_TRUE (main->docks.handleWindowSetMenu (DocksController::windowSetDeleteId));
    const auto left = WindowSets::load (main->appProperties.get());
    ASSERT_EQ (left.size(), 1);
    EXPECT_EQ (left[0]["name"].toString(), "Rehearsal");
    EXPECT_TRUE (main->docks.handleWindowSetMenu (DocksController::windowSetRecallId));
    EXPECT_EQ (sink.entries.back().text, "Window Set Rehearsal");
    // Lets the posted recall run while the component still exists.
    runMessages (30);
}

TEST_F (MainFixture, aPinnedPlayerGoesBackIntoTheSidebarAtStart)
{
    {
        // The settings are written and closed within this block, before the component opens the
        // same file; with both open, one could overwrite the other's values.
        auto settings = openMainSettings();
        settings->setValue ("mediaPinned", true);
        settings->saveIfNeeded();
    }
    main = std::make_unique<MainComponent>();
    EXPECT_FALSE (main->mediaControl.playerPinned) << "posted, not during construction";
    runMessages (30);
    EXPECT_TRUE (main->mediaControl.playerPinned);
    ASSERT_NE (main->panels[PanelNames::mediaWindow], nullptr);
    EXPECT_FALSE (main->panels[PanelNames::mediaWindow]->isVisible());
    // The player was pinned right after the start, so no Media channel may have been added to the
    // mixer for it.
    for (auto* strip : main->mixer.strips)
        EXPECT_NE (strip->channel().identity().name, "Media");
}
