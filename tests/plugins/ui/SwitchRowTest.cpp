// Switch rows in an open menu (under Xvfb): a release inside toggles and keeps
// the menu open, the ticks follow at once, a release outside does nothing; the
// row's ideal size and its look when very narrow.

#include "tests/plugins/ui/MenuDump.h"
#include "tests/plugins/ui/PluginUiTestSupport.h"
#include "tests/support/MessagePump.h"
#include "ui/look/ZantuMixLookAndFeel.h"

namespace
{
juce::MouseEvent releaseAt (juce::Component& c, juce::Point<float> at)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false);
}

/** Pixels drawn (alpha above half) inside the columns x0..x1 of the row's own picture. */
int drawnPixels (juce::Component& row, int x0, int x1)
{
    const auto image = row.createComponentSnapshot (row.getLocalBounds(), false, 1.0f);
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = x0; x <= std::min (x1, image.getWidth() - 1); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 128)
                ++count;
    return count;
}

void pump (int ms = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

struct LookScope
{
    LookScope() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~LookScope() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    ZantuMixLookAndFeel look;
};

/** Puts the pointer back where it was: the display, and its pointer, outlive the test process. */
struct PointerBack
{
    juce::Point<int> at = juce::Desktop::getMousePosition();
    ~PointerBack() { juce::Desktop::setMousePosition (at); }
};

struct Counter : juce::ChangeListener
{
    int calls = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
};
} // namespace

TEST (SwitchRow, aReleaseInsideTogglesRewritesThePrefsAndTheTickMovesWhileTheMenuStaysOpen)
{
    LookScope lookScope;
    PointerBack pointerBack;
    testkit::TempDataFolder temp;
    PluginHost host (pluginui::hostOptions (temp.root().getChildFile ("ZantuMix"), false));
    pluginui::addDescription (host, pluginui::fakeDescription ("Big Verb", "Acme", "VST3", "Fx|Reverb"));

    juce::PopupMenu menu;
    const auto builtIn = pluginui::builtInMenu (true);
    host.addInsertMenuItems (menu, false, &builtIn, 0);
    juce::PopupMenu options;
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        if (items.getItem().text == "Sort plug-ins" && items.getItem().subMenu != nullptr)
            options = *items.getItem().subMenu;
    ASSERT_EQ (options.getNumItems(), 3);

    // The menu closes itself when the process loses the X focus, which another test
    // process on the same display may take: such an attempt is made again.
    bool checked = false;
    for (int attempt = 0; attempt < 3 && ! checked; ++attempt)
    {
        juce::PopupMenu::dismissAllActiveMenus();
        host.menuView = 1;
        pluginui::ForegroundWindow foreground;
        juce::Desktop::setMousePosition ({ 1900, 1060 });
        options.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 300, 300, 10, 10 }));
        testkit::pumpUntil ([]
                            { return pluginui::visibleSwitchRows().size() == 3 || ! juce::Process::isForegroundProcess(); },
                            5000);
        auto rows = pluginui::visibleSwitchRows();
        if (rows.size() != 3 && ! juce::Process::isForegroundProcess())
            continue;
        ASSERT_EQ (rows.size(), 3u);
        auto* byCategory = rows[0];
        auto* byManufacturer = rows[1];
        ASSERT_EQ (byManufacturer->label, "By manufacturer");
        EXPECT_GE (byCategory->getHeight(), 30);
        EXPECT_GT (drawnPixels (*byCategory, 8, 24), 10);
        EXPECT_EQ (drawnPixels (*byManufacturer, 8, 24), 0);

        Counter counter;
        host.addChangeListener (&counter);
        const auto prefs = host.dataFolder().getChildFile (PluginHost::prefsFileName);
        (void) prefs.deleteFile();

        byManufacturer->mouseUp (releaseAt (*byManufacturer, { 40.0f, 10.0f }));
        pump();
        const auto after = pluginui::visibleSwitchRows();
        if (after.size() != 3 && ! juce::Process::isForegroundProcess())
        {
            host.removeChangeListener (&counter);
            continue;
        }
        EXPECT_EQ (host.menuView, 0);
        EXPECT_EQ (counter.calls, 1);
        ASSERT_TRUE (prefs.existsAsFile());
        EXPECT_EQ (juce::parseXML (prefs.loadFileAsString())->getIntAttribute ("menuView", -1), 0);
        // The menu is still open, with the same rows, and the tick has moved at once.
        ASSERT_EQ (after.size(), 3u);
        EXPECT_EQ (after[1], byManufacturer);
        EXPECT_EQ (drawnPixels (*after[0], 8, 24), 0);
        EXPECT_GT (drawnPixels (*after[1], 8, 24), 10);

        // Pressed on a row and released outside it: nothing changes.
        counter.calls = 0;
        (void) prefs.deleteFile();
        for (const auto outside : { juce::Point<float> (-3.0f, 5.0f), juce::Point<float> ((float) after[0]->getWidth(), 5.0f),
                                    juce::Point<float> (5.0f, (float) after[0]->getHeight() + 2.0f) })
            after[0]->mouseUp (releaseAt (*after[0], outside));
        pump();
        EXPECT_EQ (host.menuView, 0);
        EXPECT_EQ (counter.calls, 0);
        EXPECT_FALSE (prefs.existsAsFile());

        host.removeChangeListener (&counter);
        checked = true;
    }
    EXPECT_TRUE (checked) << "the process never kept the X focus";
    juce::PopupMenu::dismissAllActiveMenus();
    pump (100);
}

TEST (SwitchRow, idealSizeIsTheLabelWidthPlus56By30AndANarrowRowShowsOnlyTheTick)
{
    LookScope lookScope;
    SwitchRow row (
        "By manufacturer", []
        { return true; },
        [] {});
    int w = 0, h = 0;
    lookScope.look.bigMenuTimer.bigMenuOpen = false;
    row.getIdealSize (w, h);
    // Measured in the big-menu font the row is drawn in (regression: the first menu
    // measured the small font and cut every label).
    EXPECT_TRUE (lookScope.look.bigMenuTimer.bigMenuOpen);
    const auto font = lookScope.look.getPopupMenuFont();
    EXPECT_EQ (w, (int) std::ceil (font.getStringWidthFloat ("By manufacturer")) + 56);
    EXPECT_EQ (h, 30);

    for (const auto width : { 44, 40 })
    {
        row.setSize (width, 30);
        EXPECT_GT (drawnPixels (row, 8, 24), 10) << width;
        EXPECT_EQ (drawnPixels (row, 25, width), 0) << width;
    }
    row.setSize (200, 30);
    EXPECT_GT (drawnPixels (row, 32, 200), 10);
}
