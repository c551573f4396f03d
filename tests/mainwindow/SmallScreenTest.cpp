// The main window on the screen it is shown on, at 100 % and 125 % UI zoom:
// every strip's name and fader box lie inside the display's work area and
// inside the strip area's view. ctest runs it on a 1366 x 768 display of its
// own (mainwindow_small_screen_under_x), where the strips used to run below the
// fold at 125 %.

#include "MainFixture.h"
#include "tests/support/StripControls.h"

#include "tests/support/XDesktop.h"
#include "ui/strip/StripInternals.h"

namespace
{
struct SmallScreen : MainFixture
{
    void TearDown() override
    {
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        MainFixture::TearDown();
    }
};

TEST_F (SmallScreen, theStripNamesAndFaderBoxesStayInsideTheWorkAreaAtEveryZoom)
{
    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (primary, nullptr);
    // On the display of its own the test names the size it expects, so a run on another
    // screen cannot pass for the short one.
    if (const char* wanted = std::getenv ("ZANTU_TEST_SCREEN"))
    {
        ASSERT_EQ (juce::String (primary->totalArea.getWidth()) + "x" + juce::String (primary->totalArea.getHeight()), juce::String (wanted));
    }

    const auto openbox = xdesktop::openboxWhenAsked();
    ASSERT_TRUE (openbox == nullptr || openbox->isRunning());

    main = std::make_unique<MainComponent>();
    // The program's own window: a menu bar above the content, as the application makes it.
    juce::DocumentWindow window ("Zantu Mix", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (main.get(), false);
    window.setMenuBar (main->commandsControl.getMenuBarModel(), MainComponent::menuBarHeight);
    window.setVisible (true);

    for (const int zoom : { 100, 125 })
    {
        main->zoom.setUiZoom (zoom, false);
        main->zoom.fitWindowToScreen();
        const auto work = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        auto borders = [&window]
        {
            if (auto* peer = window.getPeer())
                if (const auto size = peer->getFrameSizeIfPresent())
                    return *size;
            return juce::BorderSize<int>();
        };
        // A window manager frames the window a moment after it is shown, and may move it.
        if (openbox != nullptr)
            testkit::pumpUntil ([&]
                                { return borders().getTop() > 0 && work.contains (borders().addedTo (window.getScreenBounds())); },
                                10000);
        runMessages (50);
        EXPECT_TRUE (work.contains (borders().addedTo (window.getScreenBounds()))) << zoom << " %: " << window.getScreenBounds().toString() << " in " << work.toString();
        const auto view = main->stripViewport.getScreenBounds();
        int checked = 0;
        for (auto* s : main->mixer.strips)
        {
            if (! s->isVisible())
                continue;
            const auto name = s->localAreaToGlobal (StripInternals::of (*s).bands.nameArea);
            const auto box = StripControls::faderValueBox (*s).getScreenBounds();
            EXPECT_FALSE (StripInternals::of (*s).bands.nameArea.isEmpty()) << s->channel().identity().name;
            EXPECT_TRUE (StripControls::faderValueBox (*s).isVisible()) << s->channel().identity().name;
            for (const auto& [what, area] : { std::pair { "name", name }, std::pair { "fader box", box } })
            {
                EXPECT_TRUE (work.contains (area)) << zoom << " %, " << s->channel().identity().name << " " << what << " " << area.toString() << " outside " << work.toString();
                EXPECT_TRUE (view.contains (area)) << zoom << " %, " << s->channel().identity().name << " " << what << " " << area.toString() << " below the view " << view.toString();
            }
            ++checked;
        }
        EXPECT_GT (checked, 0);
    }
    window.clearContentComponent();
}
} // namespace
