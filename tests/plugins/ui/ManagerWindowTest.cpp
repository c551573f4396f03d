// The Plug-In Manager window under Xvfb: one window per host, shown again with
// its state, hidden by Command+W, and deleted before its host.

#include "plugins/ui/PluginManager.h"
#include "tests/plugins/ui/PluginUiTestSupport.h"

namespace
{
// Window placement, focus and posted text-change messages need the message loop to run, so the
// tests call this before they read the results.
void pump (int ms = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// The cast is to a reference, so content of another type throws std::bad_cast instead of giving
// null.
ManagerContent& contentOf (juce::DocumentWindow& window)
{
    return dynamic_cast<ManagerContent&> (*window.getContentComponent());
}
} // namespace

TEST (ManagerWindow, aSecondOpeningShowsTheSameWindowWithItsStateRecentredOnTheGivenComponent)
{
    testkit::TempDataFolder temp;
    PluginHost host (pluginui::hostOptions (temp.root().getChildFile ("ZantuMix"), false));
    host.loadKnownPlugins();
    pluginui::addDescription (host, pluginui::fakeDescription ("Alpha Comp", "Acme", "VST3", "Fx"));
    pluginui::addDescription (host, pluginui::fakeDescription ("Beta Comp", "Acme", "VST3", "Fx"));

    juce::Component nearA, nearB;
    for (auto* c : { &nearA, &nearB })
    {
        // On the desktop the two components have screen positions of their own. Their centres,
        // (300, 250) and (1000, 650), differ, so the later check on nearB cannot pass with the
        // window still at nearA.
        c->addToDesktop (0);
        c->setVisible (true);
    }
    nearA.setBounds (100, 100, 400, 300);
    nearB.setBounds (700, 400, 600, 500);

    EXPECT_EQ (host.managerWindow, nullptr);
    host.showManager (&nearA);
    pump();
    // The SafePointer turns null if the window is deleted, so a replaced window would show up in
    // the comparisons below.
    juce::Component::SafePointer<juce::DocumentWindow> window (host.managerWindow);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_EQ (window->getName(), "Plug-In Manager");
    EXPECT_EQ (window->getScreenBounds().getCentre(), nearA.getScreenBounds().getCentre());
    auto& content = contentOf (*window);
    EXPECT_EQ (content.getWidth(), ManagerContent::contentWidth);

    // Passing true posts the change message that starts the search; the pump that follows delivers
    // it.
    content.searchBox.setText ("beta", true);
    pump();
    const auto selected = content.pluginList.getTableListBox().getSelectedRow (0);
    EXPECT_GE (selected, 0);

    host.showManager (&nearB);
    pump();
    EXPECT_EQ (host.managerWindow.getComponent(), window.getComponent());
    // Comparing addresses shows that the content was kept, not rebuilt with the same text.
    EXPECT_EQ (&contentOf (*window), &content);
    EXPECT_EQ (content.searchBox.getText(), "beta");
    EXPECT_EQ (content.pluginList.getTableListBox().getSelectedRow (0), selected);
    EXPECT_EQ (window->getScreenBounds().getCentre(), nearB.getScreenBounds().getCentre());

    const struct
    {
        juce::KeyPress key;
        bool hides;
    } keys[] = {
        { juce::KeyPress ('w', juce::ModifierKeys::commandModifier, 'w'), true },
        { juce::KeyPress ('W', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 'W'), true },
        { juce::KeyPress ('w', juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier, 'w'), false },
        { juce::KeyPress ('w', {}, 'w'), false },
    };
    for (const auto& k : keys)
    {
        // The previous key may have hidden the window, so each pass shows it again before pressing
        // the next one.
        host.showManager (nullptr);
        pump (20);
        ASSERT_TRUE (window->isVisible());
        // The return value says whether the window took the key, so a combination that does not
        // hide it must also be left unhandled.
        EXPECT_EQ (window->keyPressed (k.key), k.hides) << k.key.getTextDescription();
        EXPECT_EQ (window->isVisible(), ! k.hides) << k.key.getTextDescription();
    }
    // The last key in the table, a plain w, leaves the window visible, so this call has something
    // to hide.
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());
    EXPECT_NE (host.managerWindow, nullptr) << "hidden, not deleted";
}

TEST (ManagerWindow, aHostDeletesItsOpenWindowFirst)
{
    testkit::TempDataFolder temp;
    auto host = std::make_unique<PluginHost> (pluginui::hostOptions (temp.root().getChildFile ("ZantuMix"), false));
    host->showManager (nullptr);
    pump();
    juce::Component::SafePointer<juce::DocumentWindow> window (host->managerWindow);
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (window->isVisible());
    // No pump follows: the window must be gone by the time the host's destructor returns, not
    // through a later message.
    host.reset();
    EXPECT_EQ (window, nullptr);
}

TEST (ManagerWindowDeathTest, theProcessWideHostDeletesItsWindowWithTheShutdownObjects)
{
    // The threadsafe style runs the test binary again for the child instead of only forking the
    // current process.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // In a child run: deleting every shutdown object takes the process's singletons with it.
    EXPECT_EXIT (
        {
            testkit::TempDataFolder temp;
            PluginHost::instance().showManager (nullptr);
            pump();
            juce::Component::SafePointer<juce::DocumentWindow> window (PluginHost::instance().managerWindow);
            const bool made = window != nullptr && window->isVisible();
            juce::DeletedAtShutdown::deleteAll();
            std::_Exit (made && window == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}
