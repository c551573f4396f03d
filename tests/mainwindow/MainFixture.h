#pragma once

// A main window on the offline device with empty settings in a temporary home.

#include "mainwindow/KeyBindings.h"
#include "mainwindow/LearnedKeys.h"
#include "mainwindow/MainComponent.h"
#include "mixer/ChannelSettings.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"
#include "tests/ui/meters/GlDriversKept.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

/** The window's strip of a type and number, or null. */
inline ChannelStrip* findStrip (MainComponent& main, int type, int index)
{
    for (auto* s : main.mixer.strips)
        if (s->channel().identity().type == type && s->channel().identity().index == index)
            return s;
    return nullptr;
}

/** The state with strip entry k's settings edited. */
inline juce::var withSettings (const juce::var& from, int k, const std::function<void (ChannelSettings&)>& edit)
{
    auto state = from.clone();
    auto entry = state["strips"][k].clone();
    auto settings = ChannelSettings::read (entry["settings"]);
    edit (settings);
    entry.getDynamicObject()->setProperty ("settings", ChannelSettings::write (settings));
    state["strips"].getArray()->set (k, entry);
    return state;
}

/** The window's own learn host with the question before a key changes owner answered by the test
    instead of a message box. It stands in for the window's host while it lives and puts the
    window's back when it goes, so it must go before the window does. */
struct AskingLearnHost : MainLearnHost
{
    using Ask = std::function<void (const juce::String& keyText, const juce::String& owner, std::function<void()> action)>;

    AskingLearnHost (MainComponent& m, Ask a) : MainLearnHost (m), window (m), ask (std::move (a)) { LearnHost::install (this); }
    ~AskingLearnHost() override { LearnHost::install (&window.learnHost); }

    bool confirmReplaceHook (const juce::String& keyText, const juce::String& owner, std::function<void()> action) override
    {
        ask (keyText, owner, std::move (action));
        return true;
    }

    MainComponent& window;
    Ask ask;
};

struct MainFixture : ::testing::Test
{
    void SetUp() override
    {
        setenv ("ZANTU_AUDIO_DEVICES", "offline", 1);
        home = std::make_unique<testkit::TempDataFolder>();
    }

    void TearDown() override
    {
        // A test that showed the Visualiser loaded the OpenGL driver: it stays until the end.
        testkit::keepGlDriversLoaded();
        // A test that stopped half-way can leave a notice or a menu open: it would take the
        // next test's keys, and one still open when the program ends outlives the timers.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        runMessages (10);
        main.reset();
        // A learn a test started and left waiting is program-wide: it would take the next
        // test's keys.
        FaderMidi::pendingLearn().reset();
        FaderMidi::learnPending() = false;
        home.reset();
        unsetenv ("ZANTU_AUDIO_DEVICES");
        unsetenv ("ZANTU_DEV_INPUT");
    }

    static void runMessages (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    /** Puts the window on the desktop in front. Menus close themselves while the program is not
        in front; with no window manager a new window is only in front once it asks for the focus. */
    void showInFront()
    {
        main->addToDesktop (0);
        main->setVisible (true);
        main->toFront (true);
        testkit::pumpUntil ([]
                            { return juce::Process::isForegroundProcess(); },
                            5000);
        runMessages (50);
    }

    std::unique_ptr<testkit::TempDataFolder> home;
    std::unique_ptr<MainComponent> main;
};
