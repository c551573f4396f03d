// The main window: its first bounds, and the window the application makes.

#include "app/MainComponent.h"
#include "app/ZantuMixApplication.h"
#include "common/base/DeviceStatus.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

/** Whether the X window is mapped (asked over a connection of its own). */
bool isMappedOnX (void* nativeWindow);

TEST (DeviceStatus, describesADeviceOrSaysThereIsNone)
{
    EXPECT_EQ (describeAudioDevice ("JACK", "system", 48000.0, 256), "JACK: system (48000 Hz, 256 samples)");
    EXPECT_EQ (describeAudioDevice ({}, {}, 0.0, 0), noAudioDeviceText);
    // A zero sample rate is enough to count as no device, even with a type, a name and a buffer
    // size given.
    EXPECT_EQ (describeAudioDevice ("ALSA", "hw:0", 0.0, 512), noAudioDeviceText);
}

TEST (MainWindow, firstBoundsFillTheHeightCentredAndWideEnoughForTheStrips)
{
    struct Case
    {
        juce::Rectangle<int> area;
        std::vector<int> strips;
        juce::Rectangle<int> expected;
    };
    const std::vector<int> eight (8, 100);
    // The width is the sum of the strips, at least 1472 and at most the area's width, and the rest
    // is split evenly left and right. Eight strips of 100 give 800, so 1472 holds and x is (1920 -
    // 1472) / 2 = 224. On the 1280 area the width is cut to 1280. Strips 1500, 0 and -5 count 1500
    // + 100 + 100 = 1700, so x is (3000 - 1700) / 2 = 650.
    const Case cases[] = {
        { { 0, 0, 1920, 1050 }, eight, { 224, 0, 1472, 1050 } },
        { { 0, 25, 1280, 775 }, eight, { 0, 25, 1280, 775 } },
        { { 100, 0, 2560, 1400 }, { 1000, 1000 }, { 100 + 280, 0, 2000, 1400 } },
        { { 0, 0, 3000, 1000 }, { 1500, 0, -5 }, { 650, 0, 1700, 1000 } }, // width 0 or less counts 100
        { { 0, 0, 1920, 1080 }, {}, { 224, 0, 1472, 1080 } },
    };
    for (auto& c : cases)
        EXPECT_EQ (initialMainWindowBounds (c.area, c.strips), c.expected) << c.area.toString();
}

TEST (MainWindow, isMadeHiddenWithItsPropertiesAndShownWhenRevealed)
{
    testkit::TempDataFolder temp;
    // The services are shared by the whole process, so they are replaced before the application
    // exists and put back at the end of the test.
    ZantuMixApplication::services().startWatchdog = [] {};
    ZantuMixApplication::services().startScript = [] (const juce::StringArray&)
    { return true; };
    ZantuMixApplication app;
    app.createMainWindow();
    auto* window = app.getMainWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Zantu Mix Duvu");
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff38383c));
    EXPECT_FALSE (window->isVisible()) << "hidden until the splash reveals it";
    ASSERT_NE (window->getPeer(), nullptr);
    // Lets pending messages run first, so a mapping that came late would be seen too.
    testkit::pumpFor (50);
    EXPECT_FALSE (isMappedOnX (window->getPeer()->getNativeHandle())) << "its X window is not mapped either";
    auto* constrainer = window->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 600);
    EXPECT_EQ (constrainer->getMinimumHeight(), 400);
    EXPECT_EQ (constrainer->getMaximumWidth(), 8000);
    EXPECT_EQ (constrainer->getMaximumHeight(), 4000);
    EXPECT_TRUE (window->isResizable());

    auto* content = dynamic_cast<MainComponent*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_TRUE (content->audioStatus.statusText().isNotEmpty());
    EXPECT_NE (dynamic_cast<ZantuMixLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    // Taken while the peer exists. After the shutdown it serves only as a value to look up, since
    // the window behind it is gone.
    auto* native = window->getPeer()->getNativeHandle();
    EXPECT_TRUE (WindowHost::current().mainWindowTest (native)) << "the window host knows the main window";
    EXPECT_EQ (DialogUtil::anchorWindow.getComponent(), window);

    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // Without strips the width falls back to the minimum, cut to the display's user area.
    EXPECT_EQ (window->getBounds(), initialMainWindowBounds (area, {}));

    app.shutdown();
    EXPECT_EQ (app.getMainWindow(), nullptr);
    EXPECT_FALSE (WindowHost::current().mainWindowTest (native)) << "and forgets it once it has gone";
    ZantuMixApplication::resetServices();
}

TEST (MainWindow, contentKeepsTheStartLanguageUnlessTheMainSettingsNameOne)
{
    testkit::TempDataFolder temp;
    uiLanguage.store (1);
    {
        MainComponent content;
        EXPECT_EQ (uiLanguage.load(), 1) << "no helpLang in the main settings: Indonesian from the start stays";
    }
    {
        // The settings object is saved and goes out of scope before the next content is built,
        // which then reads the language from disk.
        auto settings = openMainSettings();
        settings->setValue ("helpLang", "en");
        settings->saveIfNeeded();
    }
    {
        MainComponent content;
        EXPECT_EQ (uiLanguage.load(), 0);
    }
    // The language is global, so the default goes back for the tests that follow.
    uiLanguage.store (0);
}

#include <X11/Xlib.h>
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

bool isMappedOnX (void* nativeWindow)
{
    // The framework's own connection, synced, so its pending requests count.
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return false;
    // False keeps the events already queued, so the framework still gets them.
    XSync (display, False);
    XWindowAttributes attributes {};
    const bool ok = XGetWindowAttributes (display, (::Window) (juce::pointer_sized_uint) nativeWindow, &attributes) != 0;
    // A failed query counts as not mapped. A window that is mapped under an unmapped parent still
    // counts as mapped, since only IsUnmapped is ruled out.
    return ok && attributes.map_state != IsUnmapped;
}
