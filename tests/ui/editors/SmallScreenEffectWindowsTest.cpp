// The tallest effect windows opened on the screen the test runs on, at 100 %
// and 125 % UI zoom: each opens inside the display's work area with its whole
// bar, and its editor either scaled to at least 75 % or at natural size in a
// scrolling frame that reaches all of it. ctest runs it on a 1366 x 768
// display of its own, without a window manager and with openbox, whose title
// bar counts (ui_editors_small_screen_*_under_x).

#include "effects/registry/EffectRegistry.h"
#include "tests/support/MessagePump.h"
#include "tests/support/XDesktop.h"
#include "ui/controls/BypassFrame.h"
#include "ui/controls/EffectWindow.h"
#include "ui/editors/DedicatedEditors.h"

#include <gtest/gtest.h>

namespace
{
struct SmallScreenEffects : ::testing::Test
{
    void SetUp() override { installDedicatedEffectEditors(); }
    void TearDown() override { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); }
};

TEST_F (SmallScreenEffects, theTallestEffectWindowsOpenInsideTheWorkArea)
{
    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (primary, nullptr);
    if (const char* wanted = std::getenv ("ZANTU_TEST_SCREEN"))
    {
        ASSERT_EQ (juce::String (primary->totalArea.getWidth()) + "x" + juce::String (primary->totalArea.getHeight()), juce::String (wanted));
    }

    const auto openbox = xdesktop::openboxWhenAsked();
    ASSERT_TRUE (openbox == nullptr || openbox->isRunning());

    // The Channel Strip, Meter Suite and the others whose editors are taller than 768 pixels at
    // the size they open at on a large screen.
    for (const float zoom : { 1.0f, 1.25f })
    {
        juce::Desktop::getInstance().setGlobalScaleFactor (zoom);
        const auto work = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        for (const int code : { 42, 115, 114, 16, 56, 2, 10, 38 })
        {
            std::unique_ptr<InsertEffect> effect;
            createInsertEffect (effect, code);
            ASSERT_NE (effect, nullptr) << code;
            bool bypassed = false;
            EffectWindowSetup setup;
            setup.title = "Audio 1 - " + effect->name();
            setup.isBypassed = [&bypassed]
            { return bypassed; };
            setup.setBypassed = [&bypassed] (bool b)
            { bypassed = b; };
            auto window = openEffectWindow (*effect, setup);
            auto outerBounds = [&window]
            { return EffectScreens::frameBorders (*window).addedTo (window->getScreenBounds()); };
            // A window manager frames the window a moment after it is shown.
            if (openbox != nullptr)
                testkit::pumpUntil ([&]
                                    { return EffectScreens::frameBorders (*window).getTop() > 0; },
                                    10000);
            testkit::pumpUntil ([&]
                                { return work.contains (outerBounds()); },
                                10000);
            const auto where = juce::String (code) + " at " + juce::String (zoom * 100.0f) + " %";
            auto* frame = window->getFrame();
            ASSERT_NE (frame, nullptr) << where;
            const auto outer = outerBounds();
            const auto xOrigin = xdesktop::originOf ((unsigned long) (juce::pointer_sized_uint) window->getWindowHandle());
            EXPECT_TRUE (work.contains (outer)) << where << ": " << outer.toString() << " outside " << work.toString() << "; X has the window at "
                                                << xOrigin.x << " " << xOrigin.y << ", borders " << EffectScreens::frameBorders (*window).getTop() << " " << EffectScreens::frameBorders (*window).getBottom();
            EXPECT_TRUE (window->getScreenBounds().contains (frame->getScreenBounds())) << where << ": the frame is cut";

            auto* editor = frame->getEditor();
            ASSERT_NE (editor, nullptr) << where;
            if (frame->isEditorInViewport())
            {
                // Natural size, every part of it within reach of the scroll bars.
                auto& view = frame->getViewport();
                EXPECT_EQ (editor->getWidth(), frame->naturalWidth) << where;
                EXPECT_EQ (editor->getHeight(), frame->naturalHeight) << where;
                EXPECT_TRUE (window->getScreenBounds().contains (view.getScreenBounds())) << where;
                view.setViewPosition (editor->getWidth(), editor->getHeight());
                EXPECT_EQ (view.getViewArea().getBottom(), editor->getHeight()) << where;
                EXPECT_EQ (view.getViewArea().getRight(), editor->getWidth()) << where;
            }
            else
            {
                const auto shown = frame->getLocalArea (editor, editor->getLocalBounds());
                EXPECT_GE ((double) shown.getHeight() / frame->naturalHeight, 0.75 - 1e-3) << where;
                EXPECT_TRUE (frame->getLocalBounds().contains (shown)) << where << ": " << shown.toString();
            }
            window.reset();
        }
    }
}
} // namespace
