// The command table: entries, families and lookups, and a controller's
// commands leaving with it; every command id the keys, the learn catalogue and
// the web remote start answered by the window's controllers, with the rules
// they keep (the selection, slot transfers to the neighbour strip, the ends
// of the scene list); the menus' choices on a commands controller with no
// window. Then the window's key handling order.

#include "ChannelsFixture.h"
#include "tests/support/StripControls.h"

#include "control/LearnActions.h"
#include "document/SceneDocument.h"
#include "mainwindow/KeyBindings.h"
#include "mainwindow/LearnedKeys.h"
#include "mainwindow/commands/CommandTable.h"
#include "mainwindow/commands/CommandsController.h"
#include "mixer/MixerModel.h"
#include "tests/document/FakeMixerHost.h"
#include "tests/document/FakeSceneHost.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/TempDataFolder.h"
#include "tests/ui/controls/FakeEffect.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/strip/StripInternals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace
{
// One id and what it should leave behind. The result and the recorded calls are kept apart because
// a command can run and still report false, as mixer.focusZoom does with "focus" and false.
struct Row
{
    const char* id;
    const char* calls; // "|" between calls, empty for none
    bool result;
};
} // namespace

// Two Entries objects register into one table, so the "channel." and "channel.copy" families
// overlap across owners. The shorter one is added first, which shows that the length of the prefix
// decides and not the order of adding.
TEST (CommandTable, an_entry_goes_before_the_longest_family_and_the_lookups_come_last)
{
    CommandTable table;
    juce::StringArray calls;
    // Stays false for the whole test, so the focus command is seen to run while perform passes its
    // refusal on.
    bool focusResult = false;
    CommandTable::Entries first (table), second (table);
    // A command given to add returns nothing and counts as done, so "edit.copy" expects true. One
    // given to addChecked has its own bool handed back by perform.
    first.add ("edit.copy", [&]
               { calls.add ("copy"); })
        .addChecked ("mixer.focusZoom", [&]
                     { return calls.add ("focus"), focusResult; })
        .addFamily ("channel.", [&] (const juce::String& rest)
                    { return calls.add ("channel " + rest), rest != "unknownThing"; });
    // "channel.moveInserts" also fits the "channel." family, but the entry takes it and "channel
    // moveInserts" is not recorded. "channel.copySends" fits two families; the longer one gets it,
    // with "Sends" as the rest. The first lookup refuses what is not "window.pads", which is how
    // "window.meters" comes to the second.
    second.add ("channel.moveInserts", [&]
                { calls.add ("move"); })
        .addFamily ("channel.copy", [&] (const juce::String& rest)
                    { return calls.add ("copy " + rest), true; })
        .addLookup ([&] (const juce::String& id)
                    { return id == "window.pads" && (calls.add ("panel"), true); })
        .addLookup ([&] (const juce::String& id)
                    { return id.startsWith ("window.") && (calls.add ("second lookup"), true); });

    for (const Row& row : std::initializer_list<Row> {
             { "edit.copy", "copy", true },
             { "mixer.focusZoom", "focus", false }, // a declining command reports it
             { "channel.moveInserts", "move", true },
             { "channel.mute2", "channel mute2", true },
             { "channel.", "channel ", true },
             { "channel.unknownThing", "channel unknownThing", false },
             { "channel.copySends", "copy Sends", true },
             { "window.pads", "panel", true },
             { "window.meters", "second lookup", true },
             // Ids are compared exactly: another letter case or an unknown id runs nothing.
             { "Edit.Copy", "", false },
             { "edit.copy ", "", false },
             { "channel", "", false },
             { "view.unknown", "", false },
             { "", "", false },
         })
    {
        // Emptied for each row, so that what is compared below was recorded by this id alone.
        calls.clear();
        EXPECT_EQ (table.perform (row.id), row.result) << row.id;
        EXPECT_EQ (calls.joinIntoString ("|"), juce::String (row.calls)) << row.id;
    }
    // There is no entry with this id; the "channel." prefix is enough for has to answer true.
    EXPECT_TRUE (table.has ("channel.faderUp"));
    EXPECT_TRUE (table.has ("edit.copy"));
    EXPECT_FALSE (table.has ("window.pads")) << "the lookups are not asked";
}

// The registrations live as long as their Entries object: destroying it takes its entry, family
// and lookup out of the table, while those of another Entries object stay.
TEST (CommandTable, a_controllers_commands_leave_the_table_with_it)
{
    // Declared before both Entries objects and so destroyed after them, since they take their
    // commands out of it when they go.
    CommandTable table;
    int runs = 0;
    CommandTable::Entries staying (table);
    staying.add ("tempo.tap", [&]
                 { ++runs; });
    // Held by pointer so that its life can end in the middle of the test, from inside one of its
    // own commands.
    auto going = std::make_unique<CommandTable::Entries> (table);
    going->add ("scene.store", [&]
                { ++runs; })
        .addFamily ("windowset.", [&] (const juce::String&)
                    { return ++runs, true; })
        .addLookup ([&] (const juce::String&)
                    { return ++runs, true; });
    // A command may free its own controller while it runs (the window it closes goes with it).
    going->add ("file.quit", [&]
                { going.reset(); });

    // The family and the lookup are seen to work before "file.quit" removes them, so the refusals
    // further down come from the removal and not from a registration that never took.
    EXPECT_TRUE (table.perform ("windowset.3"));
    EXPECT_TRUE (table.perform ("window.any"));
    // The command being run belongs to the entries it destroys, so perform has to come back with
    // its result after the entry is gone.
    EXPECT_TRUE (table.perform ("file.quit"));
    EXPECT_EQ (going, nullptr);
    // The family and the lookup have raised the count to 2 by now. From 0, one late call into the
    // departed controller would show.
    runs = 0;
    for (const auto* id : { "scene.store", "windowset.3", "window.any", "file.quit" })
        EXPECT_FALSE (table.perform (id)) << id;
    EXPECT_EQ (runs, 0);
    EXPECT_TRUE (table.perform ("tempo.tap"));
    EXPECT_EQ (runs, 1);
}

//==================================================================================================
namespace
{
using WindowCommands = ChannelsFixture;
} // namespace

// The ids are looked up and not performed, so "file.new" and the like can stand in the list
// without acting on the window.
TEST_F (WindowCommands, every_id_the_keys_the_learn_catalogue_and_the_menus_start_has_a_controller)
{
    LearnActions::rebuild();
    juce::StringArray ids;
    // Pad ids are no table commands: the key handler triggers the pads itself, as the KeyOrder
    // tests show. They and the "learn:" ids are therefore not required to have a controller.
    for (const auto& action : LearnActions::catalogue)
        if (! juce::String (action.id).startsWith ("pad.") && ! juce::String (action.id).startsWith ("learn:"))
            ids.add (action.id);
    // Many ids may stand in both lists; an id already there is not added again. No prefix is
    // filtered out here, unlike in the loop above.
    for (const auto& def : KeyCommands::defaultCommands)
        ids.addIfNotAlreadyThere (def.id);
    // The menus' commands and those the learn catalogue leaves to other ids.
    for (const auto* id : { "file.new", "file.saveAs", "edit.redo2", "edit.group", "edit.ungroup", "edit.disableGroup", "mixer.presetNext",
                            "mixer.presetPrev", "view.uiZoomReset", "master.mute", "windowset.12" })
        ids.addIfNotAlreadyThere (id);
    // Guards against an empty pass: with a catalogue that failed to fill, the loop below would
    // have little to check and would still succeed.
    ASSERT_GT (ids.size(), 60);
    // An id may be answered in either of two places, by the command table or by a panel that names
    // it as its command. One of them is enough.
    for (const auto& id : ids)
        EXPECT_TRUE (main->commands.has (id) || main->panels.forCommand (id) != nullptr) << id;
}

// What perform returns matters as much as what it does: the key handler lets a key travel on when
// its command reports false, so a command with nothing to act on has to say so.
TEST_F (WindowCommands, the_commands_keep_their_rules_on_the_real_controllers)
{
    // With nothing selected Delete and Escape travel on; copy still acts (on nothing).
    const int count = main->mixer.strips.size();
    EXPECT_FALSE (main->commands.perform ("edit.delete"));
    EXPECT_FALSE (main->commands.perform ("edit.deselect"));
    EXPECT_TRUE (main->commands.perform ("edit.copy"));
    EXPECT_FALSE (main->commands.perform ("channel.moveInserts")) << "no selected strip";
    // The refused delete must not have removed a strip on its way.
    EXPECT_EQ (main->mixer.strips.size(), count);

    // A strip is selected first, so that the unknown id is refused for itself and not for want of
    // a selection.
    selectOnly ({ &at (1) });
    EXPECT_FALSE (main->commands.perform ("channel.unknownThing"));
    // The same id gave false above with nothing selected; now there is a selection to drop, and it
    // reports true.
    EXPECT_TRUE (main->commands.perform ("edit.deselect"));
    EXPECT_TRUE (main->mixer.selectionStrips().empty());

    // The strip width and the UI zoom.
    const std::pair<const char*, int> widths[] = { { "mixer.zoomMin", 52 }, { "mixer.zoomMax", 180 }, { "mixer.zoomReset", 100 } };
    // The reset comes last in the list, so the width is 100 when the step up is tried after the
    // loop.
    for (const auto& [id, width] : widths)
    {
        EXPECT_TRUE (main->commands.perform (id)) << id;
        EXPECT_EQ (::stripWidth, width) << id;
    }
    // The check asks for more than 100 and not for an exact width, so it does not depend on the
    // size of the step.
    EXPECT_TRUE (main->commands.perform ("mixer.zoomIn"));
    EXPECT_GT (::stripWidth, 100);
    // Moves the zoom away from 100 first, so that the reset has something to change.
    main->zoom.setUiZoom (125, false);
    EXPECT_TRUE (main->commands.perform ("view.uiZoomReset"));
    EXPECT_EQ (main->zoom.uiZoomPercent, 100);

    // The first scene has none before it: the step acts and recalls nothing.
    ASSERT_EQ (main->sceneDocument->activeScene, 0);
    // At the end of the list the step still reports true, unlike a deselect with nothing selected,
    // which reports false.
    EXPECT_TRUE (main->commands.perform ("scene.prev"));
    EXPECT_EQ (main->sceneDocument->activeScene, 0);

    // The starting state is read and not assumed. Two toggles bring it back, which shows that the
    // command flips the state and does not just set it.
    const bool retro = main->engine.retro.enabled.load();
    EXPECT_TRUE (main->commands.perform ("media.retroToggle"));
    EXPECT_NE (main->engine.retro.enabled.load(), retro);
    EXPECT_TRUE (main->commands.perform ("media.retroToggle"));
    EXPECT_EQ (main->engine.retro.enabled.load(), retro);

    // The exact comparison of ids holds in the window's full table too: another letter case, an
    // unknown name under a known prefix and the empty id are refused.
    for (const auto* id : { "Edit.Undo", "file.Save", "mixer.nothing", "window.unknown", "" })
        EXPECT_FALSE (main->commands.perform (id)) << id;
}

// The target is found among the visible strips: the one after the source, or the one before it
// when the source is the last. Insert choice 3 in slot 0 serves as the marker that is followed
// from strip to strip.
TEST_F (WindowCommands, slot_transfers_go_to_the_next_visible_strip_or_the_left_one_at_the_end)
{
    // The last visible strip gives to its left-hand neighbour.
    auto& last = *main->stripsControl.visibleStrips().back();
    // Counting back two from the end needs at least two visible strips.
    auto& left = *main->stripsControl.visibleStrips()[main->stripsControl.visibleStrips().size() - 2];
    // The list of slot 0 is refreshed before item 3 is chosen in it, so that the id refers to an
    // item of a current list.
    StripInternals::of (last).insertMenus.refreshInsertSlotMenu (0);
    StripInternals::of (last).insertsSection.setInsertSlotChoice (0, 3, false); // EQ
    // The channels' heartbeat is ticked by hand between the choice and the command, with no
    // message loop run in between.
    main->heartbeat.tickChannels();
    // Strip 0 is in the selection as well. What is checked is the last strip's transfer, which has
    // no strip after it and so must land on its left.
    selectOnly ({ &last, &at (0) });
    EXPECT_TRUE (main->commands.perform ("channel.copyInserts"));
    EXPECT_EQ (StripControls::insertBox (left, 0).getSelectedId(), 3);

    // A hidden strip between source and target is passed over.
    auto& first = at (0);
    // Hiding strip 1 closes up the visible list, so its index 1 now means strip 2. The assertion
    // on the next line makes sure of that before the transfer relies on it.
    at (1).setVisible (false);
    ASSERT_EQ (main->stripsControl.visibleStrips()[1], &at (2));
    StripInternals::of (first).insertMenus.refreshInsertSlotMenu (0);
    StripInternals::of (first).insertsSection.setInsertSlotChoice (0, 3, false);
    main->heartbeat.tickChannels();
    selectOnly ({ &first });
    EXPECT_TRUE (main->commands.perform ("channel.moveInserts"));
    EXPECT_EQ (StripControls::insertBox (at (2), 0).getSelectedId(), 3);
    // Strip 1 must not hold item 3 from the copy above either, so this needs a fixture with more
    // than three strips: with three, strip 1 would be the left neighbour of the last one.
    EXPECT_NE (StripControls::insertBox (at (1), 0).getSelectedId(), 3);
}

//==================================================================================================
namespace
{
/** The menus' parts of a controller made without a window: the other controllers' items and
    choices recorded, real documents over their doubles, and a command table whose entries
    record the ids the menus run. */
class RecordingMenuParts final : public MenuParts::SceneItems,
                                 public MenuParts::ProjectOpener,
                                 public MenuParts::SetupItems,
                                 public MenuParts::ToolbarItems,
                                 public MenuParts::ThemeItems,
                                 public MenuParts::WindowItems,
                                 public MenuParts::ZoomItems,
                                 public MenuParts::StripWidthItems
{
public:
    // The recording commands come first, then the documents' content, and the undo history is
    // reset last, so that nothing done here is left to undo or redo.
    RecordingMenuParts()
    {
        // The lambda keeps a copy of the pointer. It points at a string literal, which outlives
        // the loop, so the id can still be recorded when the command runs later.
        for (const auto* id : { "file.new", "file.open", "file.save", "file.saveAs", "file.quit", "edit.undo", "edit.redo", "edit.copy", "edit.paste", "edit.cut",
                                "edit.delete", "edit.selectAll", "edit.deselect", "mixer.zoomIn", "mixer.zoomOut", "mixer.zoomReset", "mixer.zoomMin",
                                "mixer.zoomMax", "mixer.focusWider", "mixer.focusNarrower", "view.uiZoomReset", "view.uiZoomIn", "view.uiZoomOut" })
            entries.add (id, [this, id]
                         { calls.add (id); });
        // Recent files are chosen by their place in this list, counted from menu id 1000: 1001
        // opens Second.zmix, and 1002 names no file.
        sceneDocument.recentFiles = { "/music/First.zmix", "/music/Second.zmix" };
        for (const auto* name : { "Verse", "Chorus" })
            sceneDocument.scenes.push_back ({ name, document.captureMixerState (true), false });
        document.resetUndoHistory();
    }

    // Holds one listener at a time: a second one would replace the first, and removal clears the
    // pointer whichever listener is named. The host does not own it.
    void addLanguageListener (MenuParts::LanguageListener& listener) override { languageListener = &listener; }
    void removeLanguageListener (MenuParts::LanguageListener&) override { languageListener = nullptr; }
    MenuParts::LanguageListener* languageListener = nullptr;

    CommandTable commands;
    // Has to follow the table it registers into: members are built in order of declaration and
    // destroyed in reverse, so the entries leave while the table still exists.
    CommandTable::Entries entries { commands };
    juce::StringArray calls;
    std::array<juce::Component, 5> buttons;
    ZantuMixLookAndFeel lookAndFeel;
    // Stays null. A unique_ptr cannot be copied, so the controller gets a reference to this empty
    // one and has to work without a settings file.
    std::unique_ptr<juce::PropertiesFile> noSettings;
    FakeMixerHost mixerHost;
    // The order of these members matters: this document is built on the mixer host above it, and
    // the scene document below is built on both and on its own host.
    MixerDocument document { mixerHost };
    FakeSceneHost sceneHost;
    SceneDocument sceneDocument { document, mixerHost, sceneHost };
    // Differs from the usual 100, so that a ticked "110 %" item can only come from this value.
    int uiZoomPercent = 110;
    MixerModel mixer;

    // The list is positional. The host stands in for eight interfaces, and the type of each place
    // picks the base that *this is converted to. The controller works with objects that live here,
    // so the host must outlive it.
    CommandsController::Parts parts()
    {
        return { { &buttons[0], &buttons[1], &buttons[2], &buttons[3], &buttons[4] },
                 lookAndFeel,
                 noSettings,
                 document,
                 sceneDocument,
                 *this,
                 *this,
                 *this,
                 mixer.selection(),
                 uiZoomPercent,
                 *this,
                 *this,
                 *this,
                 *this,
                 *this,
                 [this]
                 { calls.add ("resetPeaks"); } };
    }

    /** The questions and notices the scene list put to its host so far. */
    size_t sceneAsks() const { return sceneHost.questions.size() + sceneHost.told.size() + sceneHost.prompts.size(); }

    // An empty menu is enough where the test looks only at the choices: the handler is called with
    // an id directly, whether or not an item with that id was shown.
    juce::PopupMenu addSceneMenuItems (int) const override { return {}; }
    void openFile (const juce::File& file) override { calls.add ("openFile " + file.getFileName()); }
    juce::PopupMenu buildSetupMenu() const override { return {}; }
    void handleSetupMenu (int id) override { calls.add ("setup " + juce::String (id)); }
    juce::PopupMenu buildHelpMenu() const override { return {}; }
    void handleHelpMenu (int id) override { calls.add ("help " + juce::String (id)); }
    void addToolbarMenuItems (juce::PopupMenu&) override {}
    // Claims 1997 and records the call only then. Any other id gives false, which leaves it to the
    // rest of the View menu's choices.
    bool handleToolbarMenuResult (int result) override { return result == 1997 && (calls.add ("toolbar"), true); }
    // The second field is the theme's own id and is not the menu id. The menu numbers its items by
    // place from 6000, so item 6001 is the second row and choosing it must pass on theme id 2.
    std::vector<ScenePicker::Row> themeMenuRows() const override { return { { "Plovi", 1, false }, { "Light", 2, true } }; }
    void chooseTheme (int id) override { calls.add ("theme " + juce::String (id)); }
    void addWindowSetItems (juce::PopupMenu&) override {}
    bool handleWindowSetMenu (int id) override { return id == 5000 && (calls.add ("windowSet"), true); }
    void setStripWidth (int width) override { calls.add ("setStripWidth " + juce::String (width)); }
    // The announce flag is recorded too, so the expected text tells a zoom chosen from the menu
    // from a silent one.
    void setUiZoom (int percent, bool announce) override { calls.add ("setUiZoom " + juce::String (percent) + (announce ? " announced" : "")); }
    void fitWindowToScreen() override { calls.add ("fit"); }
    void showPads() override { calls.add ("pads"); }
    void showVisualiser() override { calls.add ("visualiser"); }
};
} // namespace

// The menus are caught and not shown: each builder fills a captured menu and hands over its choice
// handler, which is then called with an item id as a click would do. What the choice reaches is
// read from the host's record.
TEST (CommandsMenus, the_menus_choices_reach_their_commands_without_a_window)
{
    // Comes first so that the temporary folder outlasts the host and the controller, which are
    // destroyed before it.
    testkit::TempDataFolder home;
    RecordingMenuParts host;
    CommandsController commands (host.commands, host.parts());
    // Takes the builder as a member pointer, so that one helper serves the File, Edit, View, Setup
    // and Help menus alike.
    const auto capture = [&] (void (CommandsController::*builder)())
    {
        juce::PopupMenu menu;
        std::function<void (int)> handler;
        // Both targets are local to this lambda, so they are taken away again before it returns; a
        // later builder call would otherwise write through dangling pointers.
        commands.captureMenu = &menu;
        commands.captureHandler = &handler;
        (commands.*builder)();
        commands.captureMenu = nullptr;
        commands.captureHandler = nullptr;
        return std::make_pair (std::move (menu), handler);
    };

    // The View menu shows the host's themes and UI zoom.
    auto [view, viewHandler] = capture (&CommandsController::showViewMenu);
    std::map<int, std::pair<juce::String, bool>> items;
    // The second argument makes the iterator go into submenus, where the theme and zoom items may
    // stand.
    for (juce::PopupMenu::MenuItemIterator it (view, true); it.next();)
        items[it.getItem().itemID] = { it.getItem().text, it.getItem().isTicked };
    EXPECT_EQ (items[6001], std::make_pair (juce::String ("Light"), true));
    EXPECT_FALSE (items[6000].second);
    // A zoom item's id is 8000 plus its per cent, so the host's 110 ticks 8110.
    EXPECT_TRUE (items[8110].second) << "UI zoom 110 %";
    // Its Channel Strip View submenu holds the sections' items itself, not a submenu of the
    // same name (as the strip's own menu shows it).
    const juce::PopupMenu* stripView = nullptr;
    // Without the second argument the iterator stays at the top level. The submenu found belongs
    // to the captured menu, so the pointer is good only as long as that menu lives.
    for (juce::PopupMenu::MenuItemIterator it (view); it.next();)
        if (it.getItem().text == "Channel Strip View")
            stripView = it.getItem().subMenu.get();
    ASSERT_NE (stripView, nullptr);
    juce::PopupMenu::MenuItemIterator first (*stripView);
    ASSERT_TRUE (first.next());
    EXPECT_EQ (first.getItem().text, "Show All");
    // ... and its choices reach the strip view: a section hidden and shown, Hide All, Show All.
    std::map<juce::String, int> stripViewIds;
    // The ids are gathered by their text, so the choices below name what the user reads and do not
    // depend on how the sections are numbered.
    for (juce::PopupMenu::MenuItemIterator it (*stripView); it.next();)
        stripViewIds[it.getItem().text] = it.getItem().itemID;
    // The shown sections are static state shared by the strips, so a copy is kept here and put
    // back after the last choice; other tests would otherwise start with this one's sections.
    const auto shownBefore = StripView::sectionShown;
    // Index 2 is the section the Filter item switches. It has to be shown at the start, because
    // the item toggles: the first choice hides it and the second shows it again.
    ASSERT_TRUE (StripView::sectionShown[2]);
    // The handler is used long after its capture ended, so it cannot rely on the capture targets
    // still being set.
    viewHandler (stripViewIds.at ("Filter"));
    EXPECT_FALSE (StripView::sectionShown[2]) << "Filter hidden";
    EXPECT_TRUE (StripView::sectionShown[3]) << "the others as they were";
    viewHandler (stripViewIds.at ("Filter"));
    EXPECT_TRUE (StripView::sectionShown[2]) << "Filter shown again";
    viewHandler (stripViewIds.at ("Hide All"));
    EXPECT_TRUE (std::none_of (StripView::sectionShown.begin(), StripView::sectionShown.end(), [] (bool b)
                               { return b; }));
    // Hide All comes before Show All, so that there is something for this choice to bring back.
    viewHandler (stripViewIds.at ("Show All"));
    EXPECT_TRUE (std::all_of (StripView::sectionShown.begin(), StripView::sectionShown.end(), [] (bool b)
                              { return b; }));
    for (int i = 0; i < (int) shownBefore.size(); ++i)
        StripView::setSectionShown (i, shownBefore[(size_t) i]);

    // A row whose text is empty expects the choice to do nothing at all: the item's condition is
    // tested when it is chosen, not only when the menu was built.
    const struct
    {
        void (CommandsController::*builder)();
        int id;
        const char* calls;
    } rows[] = {
        { &CommandsController::showFileMenu, 1, "file.new" },
        { &CommandsController::showFileMenu, 4, "file.saveAs" },
        { &CommandsController::showFileMenu, 9, "file.quit" },
        { &CommandsController::showFileMenu, 1001, "openFile Second.zmix" },
        { &CommandsController::showFileMenu, 1002, "" },
        { &CommandsController::showFileMenu, SceneDocument::fileMenuSceneOffset + 3, "scene asked" }, // delete the scene?
        { &CommandsController::showEditMenu, 1, "edit.undo" },
        { &CommandsController::showEditMenu, 2, "" }, // nothing to redo by the time it is chosen
        { &CommandsController::showEditMenu, 3, "" }, // no selection to copy
        { &CommandsController::showEditMenu, 5, "edit.delete" }, // the command finds the selection empty
        { &CommandsController::showEditMenu, 6, "edit.selectAll" },
        { &CommandsController::showViewMenu, 5000, "windowSet" },
        { &CommandsController::showViewMenu, 152, "setStripWidth 52" },
        { &CommandsController::showViewMenu, 10, "mixer.zoomIn" },
        { &CommandsController::showViewMenu, 8991, "view.uiZoomIn" },
        { &CommandsController::showViewMenu, 8125, "setUiZoom 125 announced" },
        { &CommandsController::showViewMenu, 6001, "theme 2" },
        { &CommandsController::showViewMenu, 1997, "toolbar" },
        { &CommandsController::showViewMenu, 1, "fit" },
        { &CommandsController::showViewMenu, 4, "pads" },
        { &CommandsController::showViewMenu, 5, "resetPeaks" },
        { &CommandsController::showViewMenu, 7, "visualiser" },
        { &CommandsController::showSetupMenu, 42, "setup 42" },
        { &CommandsController::showHelpMenu, 7, "help 7" },
    };
    for (const auto& row : rows)
    {
        // The menu is built anew for each row, and the record is emptied only afterwards, so that
        // whatever building it calls does not count as part of the choice.
        auto [menu, handler] = capture (row.builder);
        host.calls.clear();
        ASSERT_NE (handler, nullptr);
        // The scene list talks to its own host and not to the command table, so a question there
        // leaves no entry in the record. A rise in the count is turned into "scene asked" below to
        // fit the table.
        const auto asksBefore = host.sceneAsks();
        handler (row.id);
        if (host.sceneAsks() > asksBefore)
            host.calls.add ("scene asked");
        EXPECT_EQ (host.calls.joinIntoString ("|"), juce::String (row.calls)) << row.id;
    }
    // The table above has five Edit rows, ids 1, 2, 3, 5 and 6. The two that reach no command,
    // redo and copy, are counted as well.
    EXPECT_EQ (commands.editCommandsRun, 5);

    // With unsaved changes a recent file opens only once the question is answered.
    host.document.unsavedChanges = true;
    {
        auto [file, fileHandler] = capture (&CommandsController::showFileMenu);
        host.calls.clear();
        // The scene deletion above may have left a question already, so the check is for one more
        // and not for a total.
        const auto asked = host.sceneHost.questions.size();
        // 1000 is the first recent file, First.zmix. The fake host notes the question and gives no
        // answer here, so no "openFile" may be recorded.
        fileHandler (1000);
        EXPECT_EQ (host.sceneHost.questions.size(), asked + 1);
        EXPECT_TRUE (host.calls.isEmpty()) << host.calls.joinIntoString ("|");
    }
    host.document.unsavedChanges = false;

    // The menu bar shows the same menus, through the capture target.
    auto* bar = commands.getMenuBarModel();
    ASSERT_NE (bar, nullptr);
    (void) bar->getMenuForIndex (0, "File");
    host.calls.clear();
    // Item 3 of the first menu, File. That menu was fetched just before, as JUCE's menu bar does
    // before it reports a choice.
    bar->menuItemSelected (3, 0);
    EXPECT_EQ (host.calls.joinIntoString ("|"), "file.save");
    commands.releaseMenuBar();
    EXPECT_EQ (commands.getMenuBarModel(), nullptr);
}

//==================================================================================================
namespace
{
// The window's key handling, called directly. Learned keys, command keys and the alert hooks are
// static state that outlives the window, so the fixture replaces them on the way in and clears or
// restores them on the way out.
struct KeyOrder : ChannelsFixture
{
    void SetUp() override
    {
        ChannelsFixture::SetUp();
        // Kept to be put back in TearDown. The replacement holds this fixture's pointer and must
        // not stay behind once the fixture is gone.
        savedAlert = FaderMidi::conflictAlert();
        FaderMidi::conflictAlert() = [this] (const juce::String& keyText, const juce::String&)
        { alerts.add (keyText); };
        // The question about a key already in use is recorded by its key text. The callback that
        // would go on with the change is dropped, so the question stays unanswered.
        asking = std::make_unique<AskingLearnHost> (*main, [this] (const juce::String& keyText, const juce::String&, std::function<void()>)
                                                    { alerts.add (keyText); });
        main->deviceManager.closeAudioDevice(); // pad triggers stay where the keys put them
    }

    void TearDown() override
    {
        FaderMidi::conflictAlert() = savedAlert;
        // The asking host was made with a reference to the window, so it goes before the base
        // class takes the window down. The base TearDown stays last for the same reason.
        asking.reset();
        FaderMidi::pendingLearn().reset();
        FaderMidi::learnPending() = false;
        FaderMidi::keyMap().clear();
        KeyCommands::keyOverrides.clear();
        MainComponent::aboutBoxMaker() = nullptr;
        ChannelsFixture::TearDown();
    }

    // The result tells whether the window took the key; false means it travels on. No native
    // window or focus is needed for it.
    bool press (const juce::KeyPress& key) { return main->keyPressed (key, main.get()); }
    // Reads the trigger and clears it in one step, so a second read tells whether the pad was
    // triggered again since. The index starts at 0: "pad.3" is read with 2 and "pad.64" with 63.
    float takeTrigger (int pad) { return main->engine.pads.pads[(size_t) pad].trigger.exchange (0.0f); }

    std::function<void (const juce::String&, const juce::String&)> savedAlert;
    std::unique_ptr<AskingLearnHost> asking;
    juce::StringArray alerts;
};

const juce::KeyPress escape (juce::KeyPress::escapeKey), deleteKey (juce::KeyPress::deleteKey);
} // namespace

// Escape is pressed three times and finds a different state each time: an open About box, a
// selection, and then neither.
TEST_F (KeyOrder, escape_closes_about_before_it_deselects)
{
    // A bare component stands in for the real box, since only its presence matters here. TearDown
    // sets the maker back to null.
    MainComponent::aboutBoxMaker() = [] (juce::Component*, std::function<void()>)
    { return std::make_unique<juce::Component>(); };
    selectOnly ({ &at (1) });
    main->showAbout();
    ASSERT_NE (main->getAboutBox(), nullptr);

    EXPECT_TRUE (press (escape));
    EXPECT_EQ (main->getAboutBox(), nullptr);
    EXPECT_EQ (main->mixer.selectionStrips().size(), 1u) << "the About box took Escape";

    EXPECT_TRUE (press (escape));
    EXPECT_TRUE (main->mixer.selectionStrips().empty()) << "edit.deselect runs on Escape";
    EXPECT_FALSE (press (escape)) << "nothing to deselect: the key travels on";
    EXPECT_FALSE (press (deleteKey)) << "nothing to delete: the key travels on";
}

// A pending learn comes before the command keys: Delete would remove the selected strip, and
// Escape would deselect it, if the learn did not take them first.
TEST_F (KeyOrder, a_waiting_learn_takes_command_keys_and_escape_cancels_it)
{
    selectOnly ({ &at (1) });
    bool cancelled = false;
    FaderMidi::startKeyLearn (at (0).channelKey() + "/mute", [&cancelled] (bool c)
                              { cancelled = c; });
    const int count = main->mixer.strips.size();
    EXPECT_TRUE (press (deleteKey));
    // Runs the message loop for a while, so that a deletion put off to a later message would show
    // in the count as well.
    runMessages (20);
    EXPECT_EQ (main->mixer.strips.size(), count) << "Delete went to the learn, not to edit.delete";

    // Drops whatever is left of the first learn, so that Escape meets a fresh one.
    FaderMidi::pendingLearn().reset();
    FaderMidi::startKeyLearn (at (0).channelKey() + "/mute", [&cancelled] (bool c)
                              { cancelled = c; });
    EXPECT_TRUE (press (escape));
    // No messages are run between the key and this check, so the callback has to be called while
    // the key is being handled.
    EXPECT_TRUE (cancelled);
    EXPECT_EQ (FaderMidi::pendingLearn(), nullptr);
    EXPECT_EQ (main->mixer.selectionStrips().size(), 1u) << "Escape cancelled the learn, not the selection";
}

TEST_F (KeyOrder, learned_control_keys_beat_pads_and_pads_beat_commands)
{
    // Q zooms the strips in; a learned key on Q, even for a target that names no strip, takes
    // the key first, then a pad's key.
    ASSERT_TRUE (setCommandKey ("mixer.zoomIn", "Q"));
    // The keys are stored as "Q" while the press carries a small q: letters match without regard
    // to case.
    const juce::KeyPress zoomKey ('q');
    const auto command = KeyCommands::commandForKey (zoomKey);
    ASSERT_EQ (command, "mixer.zoomIn");
    const int width = ::stripWidth;

    // No strip answers to this path, so nothing can move, yet the key still counts as taken and
    // the command must not run.
    FaderMidi::keyMap()["9:9/fader"] = "Q";
    EXPECT_TRUE (press (zoomKey));
    EXPECT_EQ (::stripWidth, width) << command << " did not run";

    // The learned key is removed first; it would keep taking Q before the pad could.
    FaderMidi::keyMap().clear();
    ASSERT_TRUE (setCommandKey ("pad.3", "Q"));
    EXPECT_EQ (KeyCommands::commandForKey (zoomKey), "pad.3");
    EXPECT_TRUE (press (zoomKey));
    EXPECT_EQ (takeTrigger (2), 1.0f);
    EXPECT_EQ (::stripWidth, width) << command << " did not run";

    // An empty text takes the pad's key away. The zoom command runs again without a new binding,
    // so giving Q to the pad had hidden the command's key and not erased it.
    ASSERT_TRUE (setCommandKey ("pad.3", ""));
    EXPECT_TRUE (press (zoomKey));
    EXPECT_GT (::stripWidth, width) << command << " runs once the key is free";
}

// The pad remembers that its key is down. A press without a release in between is taken but gives
// no trigger, so holding the key does not retrigger the sample at the repeat rate.
TEST_F (KeyOrder, a_held_pad_key_triggers_once_and_yields_to_a_text_field)
{
    ASSERT_TRUE (setCommandKey ("pad.64", "Q"));
    const juce::KeyPress q ('q');

    EXPECT_TRUE (press (q));
    EXPECT_EQ (takeTrigger (63), 1.0f);
    EXPECT_TRUE (press (q)) << "auto-repeat of the held key";
    EXPECT_EQ (takeTrigger (63), 0.0f);
    // Reports a change of key state with no key held, which arms the pad again. False means the
    // event is not used up.
    EXPECT_FALSE (main->keyStateChanged (false, main.get()));
    EXPECT_TRUE (press (q));
    EXPECT_EQ (takeTrigger (63), 1.0f) << "released and pressed again";
    // Another release, so that the press into the text field below is not refused merely as a
    // repeat.
    main->keyStateChanged (false, main.get());

    // Keyboard focus needs a native window, so the content itself is put on the desktop for the
    // second half.
    main->addToDesktop (0);
    main->setVisible (true);
    juce::TextEditor editor;
    main->addAndMakeVisible (editor);
    editor.setBounds (0, 0, 100, 20);
    editor.grabKeyboardFocus();
    runMessages (20);
    // Not every display grants the focus. Where it does not, this part is passed over and the
    // checks above still count.
    if (editor.hasKeyboardFocus (false))
    {
        EXPECT_FALSE (press (q)) << "the character is typed";
        EXPECT_EQ (takeTrigger (63), 0.0f);
    }
    // The editor is local while the window's content outlives it, so it is taken out before it
    // goes out of scope.
    main->removeChildComponent (&editor);
}

TEST_F (KeyOrder, tab_enters_the_window_at_its_first_and_last_control)
{
    main->addToDesktop (0);
    main->setVisible (true);
    main->setWantsKeyboardFocus (true);
    main->grabKeyboardFocus();
    runMessages (20);
    // Tab is handled from the focused component, so without focus there is nothing to check.
    if (! main->hasKeyboardFocus (false))
        GTEST_SKIP() << "no keyboard focus on this display";

    // The expected order comes from JUCE's own traverser, so adding a control to the window does
    // not break the test.
    const auto order = juce::KeyboardFocusTraverser().getAllComponents (main.get());
    ASSERT_FALSE (order.empty());
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::tabKey)));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), order.front());

    // The first Tab moved the focus to a control. It goes back to the content, so that Shift+Tab
    // too enters from outside the controls and lands on the last one.
    main->grabKeyboardFocus();
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), order.back());
}

// One learned key serves three moves: plain steps up, with Shift it steps down, and with Alt it
// goes to the default. The map holds just the letter, so a learned key is found whatever of these
// modifiers is held.
TEST_F (KeyOrder, learned_keys_step_faders_pans_and_levels)
{
    auto& strip = at (0);
    const auto path = [&strip] (const char* control)
    { return strip.channelKey() + "/" + control; };
    const juce::KeyPress k ('k'), shiftK ('K', juce::ModifierKeys::shiftModifier, 0), altK ('k', juce::ModifierKeys::altModifier, 0);
    FaderMidi::keyMap()[path ("fader")] = "K";

    struct FaderRow
    {
        double fromDb;
        juce::KeyPress key;
        double toDb;
    };
    // The fader's step is not constant in dB: one press gives 11.2 dB from the floor at -96, but
    // 0.6 dB around 0. The rows at 6.0 and at -96.0 with Shift check that the ends hold, and Alt
    // brings -20 to 0.
    for (const auto& row : { FaderRow { -96.0, k, -84.8 }, FaderRow { 0.0, k, 0.6 }, FaderRow { 6.0, k, 6.0 }, FaderRow { 0.0, shiftK, -0.6 },
                             FaderRow { -96.0, shiftK, -96.0 }, FaderRow { -20.0, altK, 0.0 } })
    {
        // Sent synchronously, so that the fader's listeners have seen the starting value before
        // the key steps from it.
        StripControls::fader (strip).setValue (row.fromDb, juce::sendNotificationSync);
        EXPECT_TRUE (press (row.key));
        EXPECT_NEAR (StripControls::fader (strip).getValue(), row.toDb, 1.0e-9) << "from " << row.fromDb << " with " << row.key.getTextDescription();
    }

    // Selected together the two faders move as one; the key moves its own fader alone.
    selectOnly ({ &strip, &at (1) });
    // Strip 1 goes to -10, then strip 0 to 0. The second change carries strip 1 along to 0; if the
    // faders were not tied it would still read -10. That makes the key's effect on one fader a
    // real difference.
    StripControls::fader (at (1)).setValue (-10.0, juce::sendNotificationSync);
    StripControls::fader (strip).setValue (0.0, juce::sendNotificationSync);
    ASSERT_NEAR (StripControls::fader (at (1)).getValue(), 0.0, 1.0e-9) << "the selection moves together";
    EXPECT_TRUE (press (k));
    EXPECT_NEAR (StripControls::fader (strip).getValue(), 0.6, 1.0e-9);
    EXPECT_NEAR (StripControls::fader (at (1)).getValue(), 0.0, 1.0e-9) << "the other selected fader stays";
    // The selection is dropped so that the following steps concern strip 0 alone.
    StripSelection::clearSelection (main->mixer.channels);

    // The map goes from control to key, so the fader's entry would stay beside the pan's and leave
    // two controls on K.
    FaderMidi::keyMap().clear();
    FaderMidi::keyMap()[path ("pan")] = "K";
    ChannelModelTestAccess::setPan (strip.channel().model(), 98.0); // the key steps the model's pan, which the knob shows
    // A pan step is 4: 98 + 4 would be 102 and is held at 100, and one step down from there gives
    // 96. Alt returns the pan to the centre, 0.
    EXPECT_TRUE (press (k));
    EXPECT_EQ (StripControls::panKnob (strip).pan, 100.0f);
    EXPECT_TRUE (press (k));
    EXPECT_EQ (StripControls::panKnob (strip).pan, 100.0f) << "stays at the end";
    EXPECT_TRUE (press (shiftK));
    EXPECT_EQ (StripControls::panKnob (strip).pan, 96.0f);
    EXPECT_TRUE (press (altK));
    EXPECT_EQ (StripControls::panKnob (strip).pan, 0.0f);

    FaderMidi::keyMap().clear();
    FaderMidi::keyMap()[path ("gain")] = "K";
    FaderMidi::keyMap()[path ("send1")] = "J";
    // Gain steps by 1 dB: 5.5 + 1 would be 6.5 and is held at 6, one step down gives 5, and Alt
    // gives 0.
    ChannelModelTestAccess::setInputGain (strip.channel().model(), 5.5);
    EXPECT_TRUE (press (k));
    EXPECT_FLOAT_EQ (StripControls::gainKnob (strip).getLevel(), 6.0f);
    EXPECT_TRUE (press (shiftK));
    EXPECT_FLOAT_EQ (StripControls::gainKnob (strip).getLevel(), 5.0f);
    EXPECT_TRUE (press (altK));
    EXPECT_FLOAT_EQ (StripControls::gainKnob (strip).getLevel(), 0.0f);
    // Sends step by 1 dB too, so -10 becomes -9. The number in "send1" is the zero-based index,
    // and the check on send 0 makes sure that its neighbour was not the one moved.
    ChannelModelTestAccess::setSendLevel (strip.channel().model(), 1, -10.0);
    EXPECT_TRUE (press (juce::KeyPress ('j')));
    EXPECT_FLOAT_EQ (StripControls::sendKnob (strip, 1).getLevel(), -9.0f);
    EXPECT_FLOAT_EQ (StripControls::sendKnob (strip, 0).getLevel(), StripControls::sendKnob (strip, 0).getDefault());
}

//==================================================================================================
namespace
{
// Reads the Edit menu as text and keeps its handler, so a test can compare the items with the
// state and then choose one. The clipboard flag is static, so TearDown lowers it for the tests
// that follow.
struct EditMenu : ChannelsFixture
{
    void TearDown() override
    {
        ChannelClipboard::clipboardHoldsChannel = false;
        ChannelsFixture::TearDown();
    }

    /** "id text" of each enabled item, "(id text)" of each disabled one. */
    juce::StringArray captured()
    {
        juce::PopupMenu menu;
        std::function<void (int)> handler;
        main->commandsControl.captureMenu = &menu;
        main->commandsControl.captureHandler = &handler;
        main->commandsControl.showEditMenu();
        main->commandsControl.captureMenu = nullptr;
        main->commandsControl.captureHandler = nullptr;
        // The handler of the menu captured last is kept in the member, so a test can choose from a
        // menu that was built before the state changed.
        this->handler = handler;
        juce::StringArray rows;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (const auto& i = it.getItem(); ! i.isSeparator)
            {
                const auto text = juce::String (i.itemID) + " " + i.text;
                rows.add (i.isEnabled ? text : "(" + text + ")");
            }
        return rows;
    }

    std::function<void (int)> handler;
};
} // namespace

TEST_F (EditMenu, items_follow_the_selection_the_clipboard_and_the_history)
{
    ChannelClipboard::clipboardHoldsChannel = false;
    // The history starts from the mixer as it is now, so neither Undo nor Redo may be offered in
    // the first menu.
    main->document->resetUndoHistory();
    EXPECT_EQ (captured().joinIntoString ("|"),
               "(1 Undo)|(2 Redo)|(3 Copy Channel)|(4 Paste Channel)|(8 Cut Channel)|(5 Delete Channel)|6 Select All Channels|(7 Deselect)");

    selectOnly ({ &at (1) });
    // A selection enables Copy, Cut, Delete and Deselect. Paste hangs on the clipboard and not on
    // the selection, so it stays disabled here.
    EXPECT_EQ (captured().joinIntoString ("|"),
               "(1 Undo)|(2 Redo)|3 Copy Channel|(4 Paste Channel)|8 Cut Channel|5 Delete Channel|6 Select All Channels|7 Deselect");

    // Copy through the menu fills the clipboard; Paste is offered from then on.
    handler (3);
    EXPECT_TRUE (ChannelClipboard::clipboardHoldsChannel);
    EXPECT_TRUE (captured().contains ("4 Paste Channel"));

    // Undo is offered at the first snapshot once the mixer differs from it.
    StripControls::fader (at (2)).setValue (-12.0, juce::sendNotificationSync);
    EXPECT_TRUE (captured().contains ("1 Undo"));

    // Deselect from a menu opened earlier, then Copy with the selection gone: nothing copied.
    handler (7);
    EXPECT_TRUE (main->mixer.selectionStrips().empty());
    // The flag is still up from the first copy. It is lowered so that a copy made without a
    // selection would show by raising it again.
    ChannelClipboard::clipboardHoldsChannel = false;
    handler (3);
    EXPECT_FALSE (ChannelClipboard::clipboardHoldsChannel);
}

namespace
{
// Works on the window's real View and File menus. The peak hold time is static, so it is saved
// when the fixture is built and put back after the test.
struct Menus : ChannelsFixture
{
    void TearDown() override
    {
        StripSync::peakHoldSec = savedPeakHold;
        ChannelsFixture::TearDown();
    }

    /** The captured menu's items by id: its text and whether it is ticked, submenus walked. */
    std::map<int, std::pair<juce::String, bool>> captureView()
    {
        juce::PopupMenu menu;
        main->commandsControl.captureMenu = &menu;
        // The handler goes straight into the member and stays usable after this function. The menu
        // is local, so its target is cleared again before returning.
        main->commandsControl.captureHandler = &handler;
        main->commandsControl.showViewMenu();
        main->commandsControl.captureMenu = nullptr;
        main->commandsControl.captureHandler = nullptr;
        std::map<int, std::pair<juce::String, bool>> items;
        // Items with id 0 cannot be chosen, so they are left out; they would otherwise overwrite
        // one another under the same key.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID != 0)
                items[it.getItem().itemID] = { it.getItem().text, it.getItem().isTicked };
        return items;
    }

    std::function<void (int)> handler;
    int savedPeakHold = StripSync::peakHoldSec;
};
} // namespace

TEST_F (Menus, widths_zoom_and_peak_hold_follow_and_set_the_live_state)
{
    // 90 lies between two offered widths, 88 and 100, so no width item may be ticked.
    main->stripsControl.setStripWidth (90);
    StripSync::peakHoldSec = 10;
    auto items = captureView();
    // A width item's id is 100 plus the width: 188 is 88 and 280 is 180. Peak hold follows the
    // same pattern from 600, so 610 is ten seconds.
    EXPECT_EQ (items[188].first, "Compact (88)");
    EXPECT_EQ (items[164].first, "Compact (64)");
    for (int id : { 152, 164, 176, 188, 200, 216, 234, 256, 280 })
        EXPECT_FALSE (items[id].second) << "no width item is ticked at 90: " << id;
    EXPECT_TRUE (items[610].second);
    EXPECT_EQ (items[630].first, "30 seconds");
    EXPECT_TRUE (items[8100].second) << "UI zoom 100 %";
    EXPECT_FALSE (items[8125].second);
    EXPECT_TRUE (items.count (700) == 1 && items.count (1997) == 1) << "the strip view and toolbar submenus";

    handler (10);
    EXPECT_EQ (::stripWidth, 100) << "Zoom In from between the steps";
    // The step above has moved the width to 100, so it is put back to 90 for the step down. Both
    // results count from 88, the step nearest to 90: one up is 100, one down is 76.
    main->stripsControl.setStripWidth (90);
    handler (11);
    EXPECT_EQ (::stripWidth, 76) << "Zoom Out from between the steps";
    handler (256);
    EXPECT_EQ (::stripWidth, 156);
    // The ticks are set while the menu is built, so a new capture is needed to see the change.
    EXPECT_TRUE (captureView()[256].second);

    handler (630);
    EXPECT_EQ (StripSync::peakHoldSec, 30);
    // The choice is stored in the settings as well as applied to the running strips.
    EXPECT_EQ (main->appProperties->getIntValue ("peakHoldSec"), 30);
    EXPECT_TRUE (captureView()[630].second);

    handler (8125);
    EXPECT_EQ (main->zoom.uiZoomPercent, 125);
    handler (8990);
    EXPECT_EQ (main->zoom.uiZoomPercent, 100);
}

TEST_F (Menus, open_recent_lists_the_files_still_there_under_their_places)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto first = folder.getChildFile ("First.zmix"), third = folder.getChildFile ("Third.zmix");
    // These two files really exist on disk; Gone.zmix, listed further down, is never created.
    ASSERT_TRUE (first.replaceWithText ("{}") && third.replaceWithText ("{}"));

    // Gives one line of text: whether the Open Recent item is enabled, then the id and text of
    // each item in its submenu.
    const auto openRecent = [this]
    {
        juce::PopupMenu menu;
        main->commandsControl.captureMenu = &menu;
        main->commandsControl.captureHandler = &handler;
        main->commandsControl.showFileMenu();
        main->commandsControl.captureMenu = nullptr;
        main->commandsControl.captureHandler = nullptr;
        juce::StringArray rows;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == "Open Recent")
            {
                rows.add (it.getItem().isEnabled ? "enabled" : "disabled");
                if (it.getItem().subMenu != nullptr)
                    for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                        rows.add (juce::String (sub.getItem().itemID) + " " + sub.getItem().text);
            }
        return rows.joinIntoString ("|");
    };

    main->sceneDocument->recentFiles.clear();
    EXPECT_EQ (openRecent(), "disabled");
    // The places are First 0, Gone 1, Third 2, relative 3. A missing file is left out but its
    // number is not given to the next one, so Third keeps 1002. That lets the choice find the file
    // by its place in the full list.
    main->sceneDocument->recentFiles = { first.getFullPathName(), folder.getChildFile ("Gone.zmix").getFullPathName(), third.getFullPathName(), "relative.zmix" };
    EXPECT_EQ (openRecent(), "enabled|1000 First.zmix|1002 Third.zmix");
}

TEST_F (KeyOrder, learned_keys_step_pad_gains_and_filters)
{
    const juce::KeyPress k ('k'), shiftK ('K', juce::ModifierKeys::shiftModifier, 0), altK ('k', juce::ModifierKeys::altModifier, 0);
    // The number in "pads/gain12" is the index itself, unlike the command "pad.3", which means
    // index 2.
    auto& pad = main->engine.pads.pads[12];
    FaderMidi::keyMap()["pads/gain12"] = "K";

    // A pad's gain steps by 1 dB within -96 to +6: 5.5 + 1 is held at 6, and -95.5 - 1 below is
    // held at -96.
    pad.gain = 5.5f;
    EXPECT_TRUE (press (k));
    EXPECT_FLOAT_EQ (pad.gain, 6.0f) << "held at +6 dB";
    // The pad keeps its gain twice, in dB and as a linear factor; a step has to renew both.
    EXPECT_NEAR (pad.gainLinear.load(), juce::Decibels::decibelsToGain (6.0f), 1.0e-6);
    pad.gain = -95.5f;
    EXPECT_TRUE (press (shiftK));
    EXPECT_FLOAT_EQ (pad.gain, -96.0f);
    // The floor means true silence: -96 dB worked out as a factor would be about 0.000016, not 0.
    EXPECT_EQ (pad.gainLinear.load(), 0.0f) << "silent at the floor";
    EXPECT_TRUE (press (altK));
    EXPECT_FLOAT_EQ (pad.gain, 0.0f);
    EXPECT_FLOAT_EQ (pad.gainLinear.load(), 1.0f);

    FaderMidi::keyMap().clear();
    auto& strip = at (0);
    FaderMidi::keyMap()[strip.channelKey() + "/hpf"] = "K";
    // Starts at the lower end, so one step up and one step down must meet it again, whatever the
    // size of the step.
    StripControls::hpfKnob (strip).setValue (StripControls::hpfKnob (strip).getMinimum(), juce::sendNotificationSync);
    EXPECT_TRUE (press (k));
    const double raised = StripControls::hpfKnob (strip).getValue();
    EXPECT_GT (raised, StripControls::hpfKnob (strip).getMinimum());
    // The key is still taken with Alt held, although the filter does not move, so it does not
    // travel on to a command.
    EXPECT_TRUE (press (altK));
    EXPECT_EQ (StripControls::hpfKnob (strip).getValue(), raised) << "Alt leaves a filter where it is";
    EXPECT_TRUE (press (shiftK));
    EXPECT_EQ (StripControls::hpfKnob (strip).getValue(), StripControls::hpfKnob (strip).getMinimum());

    // Sidechain filter amounts step like the pan and reach the engine with the other fields
    // clamped; the other filter's record is published too.
    FaderMidi::keyMap().clear();
    FaderMidi::keyMap()[strip.channelKey() + "/lpfsc"] = "K";
    // A copy of the record; the changes below take effect only when it is handed back to the model
    // as a whole.
    auto sc = strip.channel().filterSc (1);
    sc.amount = 98.0;
    sc.range = 9.0; // out of range: the model keeps it within
    strip.channel().model().setFilterSidechain (1, sc);
    // The amount goes from 98 to 102 and is held at 100, and the range of 9 comes out as 6. The
    // engine holds the amount as a fraction, so 100 reads as 1.0 there and 96 as 0.96.
    EXPECT_TRUE (press (k));
    EXPECT_EQ (strip.channel().filterSc (1).amount, 100.0);
    EXPECT_EQ (strip.channel().filterSc (1).range, 6.0);
    EXPECT_FLOAT_EQ (strip.channel().engine().lpfSc.amount.load(), 1.0f);
    EXPECT_TRUE (press (k));
    EXPECT_EQ (strip.channel().filterSc (1).amount, 100.0) << "stays at the end";
    EXPECT_TRUE (press (shiftK));
    EXPECT_EQ (strip.channel().filterSc (1).amount, 96.0);
    EXPECT_FLOAT_EQ (strip.channel().engine().lpfSc.amount.load(), 0.96f);
    // Fetched again because the key has changed the record since the first copy was taken.
    sc = strip.channel().filterSc (1);
    // Comparisons with NaN come out false, so a plain range check can let it through. The step has
    // to start from 0 instead, which gives 0 + 4 = 4.
    sc.amount = std::numeric_limits<double>::quiet_NaN();
    strip.channel().model().setFilterSidechain (1, sc);
    EXPECT_TRUE (press (k));
    EXPECT_EQ (strip.channel().filterSc (1).amount, 4.0) << "a broken amount steps from the centre";
    EXPECT_TRUE (press (altK));
    EXPECT_EQ (strip.channel().filterSc (1).amount, 0.0);
    EXPECT_FLOAT_EQ (strip.channel().engine().hpfSc.amount.load(), (float) (strip.channel().filterSc (0).amount / 100.0));
}

TEST_F (KeyOrder, learned_keys_toggle_two_state_parameters_and_step_continuous_ones)
{
    auto& strip = at (0);
    // Bypass runs from 0 to 1 in steps of 1, so it has two states and the key toggles it. Drive is
    // given no step here, so the key moves it by a share of its range.
    std::vector<ParamInfo> table (2);
    table[0].name = "Bypass";
    table[0].min = 0.0f;
    table[0].max = 1.0f;
    table[0].step = 1.0f;
    table[1].name = "Drive";
    table[1].min = 0.0f;
    table[1].max = 5.0f;
    table[1].def = 2.0f;
    ChannelModelTestAccess::inserts (strip.channel().model()).exchangeEffect (1, std::make_unique<controltest::FakeEffect> (9, "Fake", table));
    // The slot owns the effect. This reference is good until the exchange at the end of the test
    // takes the effect out.
    auto& effect = *strip.channel().effects()[1];
    // The path names the slot by its zero-based index and the parameter by its name: "fx1" is the
    // slot filled above.
    FaderMidi::keyMap()[strip.channelKey() + "/fx1/Bypass"] = "K";
    FaderMidi::keyMap()[strip.channelKey() + "/fx1/Drive"] = "J";
    FaderMidi::keyMap()[strip.channelKey() + "/fx3/Drive"] = "H"; // an empty slot

    const juce::KeyPress shiftK ('K', juce::ModifierKeys::shiftModifier, 0), j ('j'), shiftJ ('J', juce::ModifierKeys::shiftModifier, 0),
        altJ ('j', juce::ModifierKeys::altModifier, 0);
    EXPECT_TRUE (press (juce::KeyPress ('k')));
    EXPECT_EQ (effect.getParam (0), 1.0f);
    EXPECT_TRUE (press (shiftK)) << "Shift makes no difference to a toggle";
    EXPECT_EQ (effect.getParam (0), 0.0f);

    // Range 5: steps of 0.1 (2 % of the range), rounded to tenths, kept in range.
    effect.setParamClamped (1, 4.95f);
    // 4.95 + 0.1 would pass the maximum and is held at 5; one step down from there gives 4.9.
    EXPECT_TRUE (press (j));
    EXPECT_FLOAT_EQ (effect.getParam (1), 5.0f);
    EXPECT_TRUE (press (shiftJ));
    EXPECT_NEAR (effect.getParam (1), 4.9f, 1.0e-5);
    EXPECT_TRUE (press (altJ));
    EXPECT_FLOAT_EQ (effect.getParam (1), 2.0f) << "Alt gives the default";
    EXPECT_TRUE (press (juce::KeyPress ('h'))) << "a key on an empty slot is still taken";
    ChannelModelTestAccess::inserts (strip.channel().model()).exchangeEffect (1, nullptr);
}

TEST_F (Menus, the_theme_submenu_ticks_the_chosen_theme)
{
    const auto rows = main->themesControl.themeMenuRows();
    // The loop below chooses the second theme and then the first, so two are needed.
    ASSERT_GE (rows.size(), 2u);
    auto items = captureView();
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (items[6000 + (int) i].first, rows[i].name);

    // The second theme is chosen first and then the first, so the tick has to move both ways. With
    // 1 chosen, 6001 is ticked and 6000 + 1 - 1 = 6000 is not.
    for (const int chosen : { 1, 0 })
    {
        handler (6000 + chosen);
        items = captureView();
        EXPECT_TRUE (items[6000 + chosen].second) << chosen;
        EXPECT_FALSE (items[6000 + 1 - chosen].second) << chosen;
    }
}

TEST_F (KeyOrder, tab_from_the_windows_content_reaches_its_first_control)
{
    // The window as the program makes it: the content under a menu bar, and the content the
    // window's key listener. Tab stayed on the content (first in the window's own order).
    juce::DocumentWindow window ("Zantu Mix", juce::Colours::black, 0);
    // The content belongs to the fixture, so the window must not delete it.
    window.setContentNonOwned (main.get(), false);
    window.setMenuBar (main->commandsControl.getMenuBarModel(), MainComponent::menuBarHeight);
    window.addKeyListener (main.get());
    window.setBounds (0, 0, 1472, 800);
    window.setVisible (true);
    window.toFront (true);
    main->grabKeyboardFocus();
    // Handles the messages posted by showing the window and asking for the focus, so that the
    // check below sees the settled state.
    testkit::pumpPostedCalls();
    if (! main->hasKeyboardFocus (false))
        GTEST_SKIP() << "no keyboard focus on this display";

    const auto order = juce::KeyboardFocusTraverser().getAllComponents (main.get());
    ASSERT_FALSE (order.empty());
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    // The key goes in at the native window's peer and takes JUCE's full route through the focused
    // component, its parents and their key listeners, which the direct call in press leaves out.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), order.front());
    // A second Tab has to go on from the first control, which shows that the window does not send
    // each Tab back to the start.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), order[1]);

    main->grabKeyboardFocus();
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), order.back());
    // The window is local while the content and the menu bar model outlive it, so listener, menu
    // bar and content are detached before it is destroyed.
    window.removeKeyListener (main.get());
    window.setMenuBar (nullptr);
    window.clearContentComponent();
}
