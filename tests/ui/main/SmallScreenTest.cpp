// The main window on the screen it is shown on, at 100 % and 125 % UI zoom:
// every strip's name and fader box lie inside the display's work area and
// inside the strip area's view. ctest runs it on a 1366 x 768 display of its
// own (ui_main_small_screen_under_x), where the strips used to run below the
// fold at 125 %.

#include "MainFixture.h"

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

    main = std::make_unique<MainComponent>();
    // The program's own window: a menu bar above the content, as the application makes it.
    juce::DocumentWindow window ("Zantu Mix", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (main.get(), false);
    window.setMenuBar (main->getMenuBarModel(), MainComponent::menuBarHeight);
    window.setVisible (true);

    for (const int zoom : { 100, 125 })
    {
        main->setUiZoom (zoom, false);
        main->fitWindowToScreen();
        runMessages (50);
        const auto work = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        const auto frame = window.getPeer() != nullptr && window.getPeer()->getFrameSizeIfPresent() ? *window.getPeer()->getFrameSizeIfPresent() : juce::BorderSize<int>();
        EXPECT_TRUE (work.contains (frame.addedTo (window.getScreenBounds()))) << zoom << " %: " << window.getScreenBounds().toString() << " in " << work.toString();
        const auto view = main->stripViewport.getScreenBounds();
        int checked = 0;
        for (auto* s : main->strips)
        {
            if (! s->isVisible())
                continue;
            const auto name = s->localAreaToGlobal (s->nameArea);
            const auto box = s->faderValueBox.getScreenBounds();
            EXPECT_FALSE (s->nameArea.isEmpty()) << s->name;
            EXPECT_TRUE (s->faderValueBox.isVisible()) << s->name;
            for (const auto& [what, area] : { std::pair { "name", name }, std::pair { "fader box", box } })
            {
                EXPECT_TRUE (work.contains (area)) << zoom << " %, " << s->name << " " << what << " " << area.toString() << " outside " << work.toString();
                EXPECT_TRUE (view.contains (area)) << zoom << " %, " << s->name << " " << what << " " << area.toString() << " below the view " << view.toString();
            }
            ++checked;
        }
        EXPECT_GT (checked, 0);
    }
    window.clearContentComponent();
}
} // namespace
