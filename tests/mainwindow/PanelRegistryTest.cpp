// The panel registry: panels go at their teardown step in the order they were
// registered, each given up before it is freed; a floating panel's bounds are
// saved and restored in a window set under its key; a command runs its
// entry's action; a panel is built by its factory and put in its entry's
// place; and the main window's own entries keep the teardown order and the
// saved set's layout of today, and its panels' commands show them.

#include "MainFixture.h"

#include "mainwindow/PanelRegistry.h"
#include "mainwindow/WindowSets.h"

#include <gtest/gtest.h>

namespace
{
using Teardown = PanelRegistry::Teardown;

/** A panel that says when it goes, and whether it still had a parent then. */
struct TracedPanel : juce::Component
{
    TracedPanel (juce::StringArray& l, juce::String n) : log (l), name (std::move (n)) {}
    // The base class takes a component out of its parent only after this body has run, so a panel
    // freed without being given up still sees its parent here and logs the suffix.
    ~TracedPanel() override { log.add ("free " + name + (getParentComponent() != nullptr ? " (still in its parent)" : "")); }
    juce::StringArray& log;
    juce::String name;
};

/** A window whose close button hides it, as the program's windows do. */
struct HidingWindow : juce::DocumentWindow
{
    HidingWindow() : juce::DocumentWindow ("test", juce::Colours::black, 0, false) {}
    void closeButtonPressed() override { setVisible (false); }
};

// Listed in the order in which the steps are run; the full teardown below walks this list from
// front to back.
const std::vector<Teardown> allSteps { Teardown::beforeHooksEmptied, Teardown::beforeClient, Teardown::rooms,
                                       Teardown::remoteHelp, Teardown::docks, Teardown::windows, Teardown::members };
} // namespace

TEST (PanelRegistry, panelsGoAtTheirStepInTheOrderOfRegistrationEachGivenUpFirst)
{
    juce::StringArray log;
    juce::Component parent;
    {
        // The inner scope ends the registry before the last check of the log. The log and the
        // parent stand outside it because the panels and the giveUp functions refer to both.
        PanelRegistry registry;
        // A slot made before its entry, as the owner's members are: the entry's place in the
        // order is where it was added, not where the slot was made.
        PanelRegistry::Slot<TracedPanel> early (registry, "late window");

        struct Row
        {
            const char* name;
            Teardown step;
        };
        // The steps are mixed on purpose: "dock a" and "dock b" are not neighbours, so the order
        // within a step has to come from filtering the registrations, not from adding them in
        // blocks.
        for (const auto& row : { Row { "dock a", Teardown::docks }, Row { "window a", Teardown::windows }, Row { "hooked", Teardown::beforeHooksEmptied },
                                 Row { "dock b", Teardown::docks }, Row { "late window", Teardown::windows }, Row { "room", Teardown::rooms } })
        {
            PanelRegistry::Entry entry;
            entry.name = row.name;
            entry.teardown = row.step;
            const juce::String name (row.name);
            // Finds the panel by name when it runs, because no panel exists yet when the entry is
            // added. It takes the panel out of its parent, which keeps "(still in its parent)" out
            // of the log.
            entry.giveUp = [&log, &parent, &registry, name]
            {
                log.add ("give up " + name);
                if (auto* panel = registry.get (name))
                    parent.removeChildComponent (panel);
            };
            registry.add (std::move (entry));
            // This one is filled through its slot after the loop, so a slot and the storage under
            // the same name must turn out to be one and the same pointer.
            if (name != "late window")
            {
                registry.storage (name) = std::make_unique<TracedPanel> (log, name);
                parent.addChildComponent (registry.get (name));
            }
        }
        early = std::make_unique<TracedPanel> (log, "late window");
        parent.addChildComponent (early.get());

        // Asks for the order without tearing anything down. "late window" comes last although its
        // slot was made first.
        EXPECT_EQ (registry.teardownOrder (Teardown::docks).joinIntoString ("|"), "dock a|dock b");
        EXPECT_EQ (registry.teardownOrder (Teardown::windows).joinIntoString ("|"), "window a|late window");

        // Each panel is given up and freed before the next one's turn, rather than all given up
        // first and then all freed.
        registry.tearDown (Teardown::docks);
        EXPECT_EQ (log.joinIntoString ("|"), "give up dock a|free dock a|give up dock b|free dock b") << "a step frees only its own panels";
        EXPECT_NE (registry.get ("hooked"), nullptr);
        log.clear();

        juce::StringArray heard;
        // Runs every step, docks a second time. Their entries are still registered, so they are
        // named and given up again, but with the panels gone there is nothing to free, and the log
        // has no "free dock a" this time.
        for (auto step : allSteps)
            registry.tearDown (step, [&heard] (const juce::String& name)
                               { heard.add (name); });
        EXPECT_EQ (heard.joinIntoString ("|"), "hooked|room|dock a|dock b|window a|late window");
        EXPECT_EQ (log.joinIntoString ("|"), "give up hooked|free hooked|give up room|free room|give up dock a|give up dock b"
                                             "|give up window a|free window a|give up late window|free late window");
        // The slot reads null after the teardown, so an owner testing its own member sees that the
        // panel has gone.
        EXPECT_EQ (early, nullptr);
        log.clear();
    }
    EXPECT_TRUE (log.isEmpty()) << "nothing was left for the registry's own end";
}

TEST (PanelRegistry, aFloatingPanelIsSavedAndRestoredInAWindowSetByItsKey)
{
    PanelRegistry registry;
    PanelRegistry::Slot<HidingWindow> window (registry, "test window");
    int opened = 0;
    bool docked = false;
    PanelRegistry::Entry entry;
    entry.name = "test window";
    entry.setKey = "tw";
    entry.commands = { "window.test" };
    // Makes the window only when there is none, then shows it. The counter tells a window opened
    // through its entry from one merely moved or left alone.
    entry.open = [&]
    {
        ++opened;
        if (window == nullptr)
            window = std::make_unique<HidingWindow>();
        window->setVisible (true);
    };
    // Asked at each capture and restore, not once at registration, so changing the flag later in
    // the test takes effect at once.
    entry.inWindowSet = [&docked]
    { return ! docked; };
    registry.add (std::move (entry));
    // This entry has no setKey, so it must leave no trace in a captured set; the exact JSON below
    // would show it.
    PanelRegistry::Entry dock;
    dock.name = "a dock";
    dock.place = PanelRegistry::Place::dock;
    registry.add (std::move (dock));

    EXPECT_EQ (registry.forCommand ("window.test"), registry.find ("test window"));
    EXPECT_EQ (registry.forCommand ("window.other"), nullptr);

    // Not shown: saved as "", in the given order, the keys the order does not name after it.
    auto set = std::make_unique<juce::DynamicObject>();
    // No entry has the key "first", so naming it in the order adds nothing to the set.
    registry.captureWindows (*set, { "first", "tw" });
    // The var takes over the reference-counted object, so the unique_ptr has to release it or it
    // would be deleted twice.
    EXPECT_EQ (juce::JSON::toString (juce::var (set.release()), true), "{\"tw\": \"\"}");

    // Runs the entry's open function, the first of the two openings counted further down.
    registry.show ("test window");
    window->setBounds (40, 50, 300, 200);
    auto saved = std::make_unique<juce::DynamicObject>();
    registry.captureWindows (*saved, {});
    const juce::var savedSet (saved.release());
    EXPECT_EQ (savedSet["tw"].toString(), "40 50 300 200");

    // Restored: opened again through its entry and moved back.
    window.reset();
    registry.applyWindows (savedSet, {});
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (opened, 2);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (40, 50, 300, 200));

    // Docked, a set leaves it alone; a set without it closes the shown window.
    docked = true;
    // Moved away from the saved 40 50 300 200, so that a restore which ignored the docked state
    // would show in the bounds.
    window->setBounds (0, 0, 100, 100);
    registry.applyWindows (savedSet, {});
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 100, 100));
    docked = false;
    auto empty = std::make_unique<juce::DynamicObject>();
    // An empty string is what a capture writes for a window that is not shown, so restoring it
    // hides the window. Nothing is opened for it, and the count stays at 2.
    empty->setProperty ("tw", "");
    registry.applyWindows (juce::var (empty.release()), {});
    EXPECT_FALSE (window->isVisible());
    EXPECT_EQ (opened, 2);
}

TEST (PanelRegistry, aCommandRunsItsEntrysActionOrElseShowsItsPanel)
{
    PanelRegistry registry;
    juce::StringArray log;
    PanelRegistry::Entry shown;
    shown.name = "shown";
    shown.commands = { "window.shown" };
    shown.open = [&log]
    { log.add ("open"); };
    registry.add (std::move (shown));
    PanelRegistry::Entry toggled;
    toggled.name = "toggled";
    // Several ids may lead to one entry. Only the second is performed below, so a lookup that
    // stopped at an entry's first id would fail.
    toggled.commands = { "window.toggle", "window.toggleToo" };
    toggled.open = [&log]
    { log.add ("never opened by its command"); };
    // When this is set, a command runs it instead of open; the log would otherwise contain the
    // open function's line.
    toggled.onCommand = [&log]
    { log.add ("toggle"); };
    registry.add (std::move (toggled));

    EXPECT_TRUE (registry.perform ("window.shown"));
    EXPECT_TRUE (registry.perform ("window.toggleToo"));
    EXPECT_FALSE (registry.perform ("window.none"));
    EXPECT_FALSE (registry.perform ("Window.shown")) << "ids are compared exactly";
    EXPECT_EQ (log.joinIntoString ("|"), "open|toggle");
}

TEST (PanelRegistry, aPanelIsBuiltOnceByItsFactoryAndPutInThePlaceItsEntryNames)
{
    PanelRegistry registry;
    juce::Component content;
    juce::StringArray log;
    int built = 0;
    // The three entries differ only in name and place and share one counter, so the count tells
    // whether any panel was built twice.
    const auto add = [&] (const char* name, PanelRegistry::Place place)
    {
        PanelRegistry::Entry entry;
        entry.name = name;
        entry.place = place;
        entry.factory = [&built]
        {
            ++built;
            return std::make_unique<juce::Component>();
        };
        registry.add (std::move (entry));
    };
    add ("dock", PanelRegistry::Place::dock);
    add ("window", PanelRegistry::Place::floating);
    add ("rail", PanelRegistry::Place::rail);
    // A placer serves every panel of its place and gets the panel already built. This one parents
    // it, while the floating one only logs, so a window stays without a parent here.
    registry.setPlacer (PanelRegistry::Place::dock, [&] (juce::Component& panel)
                        {
                            log.add ("dock");
                            content.addAndMakeVisible (panel); });
    registry.setPlacer (PanelRegistry::Place::floating, [&] (juce::Component&)
                        { log.add ("front"); });

    // Made, not placed.
    auto* window = registry.make ("window");
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (log.isEmpty());
    // A second call hands back the panel made before instead of running the factory again.
    EXPECT_EQ (registry.make ("window"), window);

    // Each placing puts the same panel there again; a dock's panel joins the content.
    EXPECT_EQ (registry.place ("window"), window);
    EXPECT_EQ (registry.place ("window"), window);
    auto* dock = registry.place ("dock");
    ASSERT_NE (dock, nullptr);
    EXPECT_EQ (dock->getParentComponent(), &content);
    EXPECT_EQ (log.joinIntoString ("|"), "front|front|dock");
    // One for the window, made once and placed twice, and one for the dock. The rail's panel is
    // not built until it is placed below.
    EXPECT_EQ (built, 2);

    // A place without a placer shows the panel; no factory, no panel.
    auto* rail = registry.place ("rail");
    ASSERT_NE (rail, nullptr);
    EXPECT_TRUE (rail->isVisible());
    PanelRegistry::Entry bare;
    bare.name = "bare";
    registry.add (std::move (bare));
    EXPECT_EQ (registry.place ("bare"), nullptr);
    EXPECT_EQ (registry.make ("unknown"), nullptr);
    // Detaches the panels without deleting them: the registry owns them, and the content only
    // shows them.
    content.removeAllChildren();
}

TEST_F (MainFixture, theMainWindowsPanelsKeepTheirTeardownOrderAndTheSavedSetItsLayout)
{
    main = std::make_unique<MainComponent>();
    // Names within a step stand in registration order, joined by "|". A panel registered earlier
    // or later, or moved to another step, changes a string here, so a new panel of the main window
    // has to be added to this table too.
    const std::vector<std::pair<Teardown, const char*>> expected {
        { Teardown::beforeHooksEmptied, "Channels window|Channels list" },
        { Teardown::beforeClient, "still-here prompt|invitation banner" },
        { Teardown::rooms, "rooms panel" },
        { Teardown::remoteHelp, "supporter window" },
        { Teardown::docks, "pads in the sidebar|Meter Strip dock|Visualiser window|Visualiser panel|compact player|Meter Strip window|Media window" },
        { Teardown::windows, "Hardware Setup window|Sample Pads window|Key Commands window|Sample Pads dock|About box|help balloons" },
        { Teardown::members, "Recording setup window|Reset window" },
    };
    for (const auto& [step, names] : expected)
        EXPECT_EQ (main->panels.teardownOrder (step).joinIntoString ("|"), names) << "step " << (int) step;

    // A set's keys in the order the files of today have them.
    const auto set = main->docks.captureWindowSet();
    juce::StringArray keys;
    for (const auto& property : set.getDynamicObject()->getProperties())
        keys.add (property.name.toString());
    EXPECT_EQ (keys.joinIntoString (","), "main,chDock,mDock,vPin,pPin,channels,meters,media,pads,vis,keys,hw,v,ui,chOpen,folds");
}

TEST_F (MainFixture, aPanelAddedToTheListIsShownByItsCommandKeptInWindowSetsAndGoesAtItsStep)
{
    main = std::make_unique<MainComponent>();
    juce::StringArray log;
    struct TracedWindow : HidingWindow
    {
        explicit TracedWindow (juce::StringArray& l) : log (l) {}
        ~TracedWindow() override { log.add ("window freed"); }
        juce::StringArray& log;
    };
    PanelRegistry::Entry entry;
    entry.name = "test panel";
    entry.setKey = "testPanel";
    entry.commands = { "window.testPanel" };
    entry.teardown = Teardown::windows;
    // There is no open function, so the command has to build the panel through this factory. The
    // factory sets the bounds itself, which is where the 60 70 320 240 in the captured set comes
    // from.
    entry.factory = [&log]
    {
        auto window = std::make_unique<TracedWindow> (log);
        window->setBounds (60, 70, 320, 240);
        window->setVisible (true);
        return window;
    };
    main->panels.add (std::move (entry));

    EXPECT_FALSE (main->commands.perform ("window.noSuchPanel"));
    ASSERT_TRUE (main->commands.perform ("window.testPanel"));
    auto* shown = main->panels.get<TracedWindow> ("test panel");
    ASSERT_NE (shown, nullptr);

    const auto set = main->docks.captureWindowSet();
    EXPECT_EQ (set["testPanel"].toString(), "60 70 320 240");
    // Moved and hidden but not freed, so the restore must bring back this same window; the pointer
    // comparison below fails if a second one is built.
    shown->setBounds (0, 0, 100, 100);
    shown->setVisible (false);
    main->docks.applyWindowSet (set);
    ASSERT_EQ (main->panels.get<TracedWindow> ("test panel"), shown);
    EXPECT_TRUE (shown->isVisible());
    EXPECT_EQ (shown->getBounds(), juce::Rectangle<int> (60, 70, 320, 240));

    // The spy and the window's destructor write to one log, so the position of "window freed"
    // among the step names shows when the window went.
    MainComponent::teardownSpy() = [&log] (const char* step)
    { log.add (step); };
    // Done by hand while the log still exists, because the window's destructor writes to it.
    main.reset();
    // The spy is static and holds a reference to this test's log, so it must be cleared before the
    // log goes out of scope.
    MainComponent::teardownSpy() = nullptr;
    const int freed = log.indexOf ("window freed");
    // The name "windows" is logged before that step's panels are freed, and "strips" comes later,
    // so the window has to fall between the two.
    EXPECT_GT (freed, log.indexOf ("windows"));
    EXPECT_LT (freed, log.indexOf ("strips"));
}

TEST_F (MainFixture, aWindowSetOpensThePopOutWindowsInTheirOrderOfToday)
{
    // The last window opened comes to the front, so the order is part of what a set restores.
    main = std::make_unique<MainComponent>();
    juce::StringArray opened;
    // Registered again in an order unlike the expected one, so the opening order cannot simply
    // come from the order of these calls.
    for (const char* name : { PanelNames::hardwareWindow.name, PanelNames::keyCommandsWindow.name, PanelNames::mediaWindow.name, PanelNames::padWindow.name,
                              PanelNames::visualiserWindow.name, PanelNames::meterStripWindow.name, PanelNames::channelsWindow.name })
    {
        auto entry = *main->panels.find (name);
        // The capture copies the old open function before the assignment replaces it, so the
        // wrapper calls the original and not itself.
        entry.open = [&opened, key = entry.setKey, open = entry.open]
        {
            opened.add (key);
            open();
        };
        // Adding under a name already in the registry has to replace that entry; a second entry
        // beside it would open the window twice and repeat its key in the list.
        main->panels.add (std::move (entry));
    }
    auto set = main->docks.captureWindowSet();
    // The opening order is not the set's key order either: "media" stands third among these keys
    // but is opened fifth, after "vis" and "pads".
    for (const char* key : { "channels", "meters", "media", "pads", "vis", "keys", "hw" })
        set.getDynamicObject()->setProperty (key, "100 100 400 300");
    main->docks.applyWindowSet (set);
    EXPECT_EQ (opened.joinIntoString (","), "channels,meters,vis,pads,media,keys,hw");
}

TEST_F (MainFixture, eachPanelCommandShowsItsPanelAsItsEntrySays)
{
    main = std::make_unique<MainComponent>();
    const auto visible = [] (const juce::Component* window)
    { return window != nullptr && window->isVisible(); };
    // Looks through the strips for a channel linked to the pads, since window.pads has to provide
    // that channel as well as the window.
    const auto padsChannel = [this]
    {
        for (auto* strip : main->mixer.strips)
            if (strip->channel().links().padsChannel)
                return true;
        return false;
    };
    struct Row
    {
        const char* id;
        std::function<bool()> shown;
    };
    // The checks are functions because each is asked twice, before and after its command, and the
    // panel pointers change in between.
    const std::vector<Row> rows {
        { "window.hardware", [&]
          { return visible (main->panels[PanelNames::hardwareWindow].get()); } },
        { "window.keys", [&]
          { return visible (main->panels[PanelNames::keyCommandsWindow].get()); } },
        { "window.meters", [&]
          { return visible (main->panels[PanelNames::meterStripWindow].get()); } },
        { "window.visualiser", [&]
          { return visible (main->panels[PanelNames::visualiserWindow].get()); } },
        { "window.recorder", [&]
          { return visible (main->panels[PanelNames::mediaWindow].get()); } },
        // The pads come with their channel, made when there is none.
        { "window.pads", [&]
          { return visible (main->panels[PanelNames::padWindow].get()) && padsChannel(); } },
        { "view.channels", [&]
          { return main->panels[PanelNames::channelsWindow] != nullptr || main->panels[PanelNames::channelsDock] != nullptr; } },
    };
    for (const auto& row : rows)
    {
        // Must be false first, which also shows that none of the commands of earlier rows opened
        // this panel.
        EXPECT_FALSE (row.shown()) << row.id;
        EXPECT_TRUE (main->commands.perform (row.id)) << row.id;
        runMessages (20);
        EXPECT_TRUE (row.shown()) << row.id;
    }

    // The Channels list's command opens and closes it.
    EXPECT_TRUE (main->commands.perform ("view.channels"));
    // Both are compared with null, not tested for visibility: closing the list frees its panel,
    // whether it was a window or a dock.
    EXPECT_EQ (main->panels[PanelNames::channelsWindow], nullptr);
    EXPECT_EQ (main->panels[PanelNames::channelsDock], nullptr);
}
