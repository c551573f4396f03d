// A choice made with the mouse in an insert slot's menu of one of three selected channels
// reaches the same slot of the other two, whose menus were never opened, and is announced:
// a built-in effect, a hosted plug-in and "- Empty -". The clicks are real X events on the
// chooser and on the items of the menus it opens.
// Regression: the linked channels were asked whether their own chooser held the item, and a
// chooser builds its items only when its menu first opens, so a choice reached only the
// channels whose menus the user had opened before.

#include "MainFixture.h"
#include "tests/support/StripControls.h"
#include "tests/support/XDesktop.h"

#include "platform/A11y.h"
#include "plugins/PluginHost.h"

#include <set>

namespace
{
constexpr int utilityCode = 49;
constexpr int fakeVerb = 0x4ABCDE01;

/** The desktop's windows now. */
std::set<juce::Component*> windowsNow()
{
    std::set<juce::Component*> windows;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        windows.insert (desktop.getComponent (i));
    return windows;
}

/** The menu item shown by that text in a menu window not among before, or null. */
juce::Component* menuItem (const juce::String& text, const std::set<juce::Component*>& before)
{
    std::function<juce::Component*(juce::Component&)> find = [&] (juce::Component& c) -> juce::Component*
    {
        if (auto* handler = c.getAccessibilityHandler();
            handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem && handler->getTitle() == text && c.isShowing())
            return &c;
        for (auto* child : c.getChildren())
            if (auto* found = find (*child))
                return found;
        return nullptr;
    };
    for (auto* window : windowsNow())
        if (before.count (window) == 0 && window->isShowing())
            if (auto* found = find (*window))
                return found;
    return nullptr;
}

/** A real click at that point of the screen, the pointer coming to it first. */
bool clickAt (juce::Point<int> at)
{
    return xdesktop::movePointer (at.x, at.y) && xdesktop::click (at.x, at.y);
}

/** A real click at the middle of the component. */
bool clickOn (const juce::Component& c)
{
    return clickAt (c.getScreenBounds().getCentre());
}

/** A real click on the chooser's arrow, which opens its menu whatever the slot holds (a click
    on the name of an effect opens its editor). */
bool clickArrowOf (const InsertSlotBox& chooser)
{
    const auto bounds = chooser.getScreenBounds();
    return clickAt ({ bounds.getRight() - 4, bounds.getCentreY() });
}

struct LinkedInsertChoice : MainFixture
{
    void SetUp() override
    {
        MainFixture::SetUp();
        previousSink = A11y::setSink (&sink);
        previousQuery = A11y::setForegroundQuery ([]
                                                  { return true; });
        auto& host = PluginHost::instance();
        juce::PluginDescription verb;
        verb.name = "Fake Verb";
        verb.manufacturerName = "Acme";
        verb.pluginFormatName = "VST3";
        host.descriptions[fakeVerb] = verb;
        host.effectCodes.insert (fakeVerb);
        // The plug-ins listed by manufacturer, under "Acme".
        menuViewBefore = std::exchange (host.menuView, 0);

        main = std::make_unique<MainComponent>();
        main->setBounds (0, 0, 1400, 900);
        showInFront();
        for (int n = 1; n <= 3; ++n)
        {
            strips[(size_t) n - 1] = findStrip (*main, ChannelStrip::Audio, n);
            ASSERT_NE (strips[(size_t) n - 1], nullptr);
        }
        for (auto* strip : strips)
            strip->setSelected (true);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        MainFixture::TearDown();
        auto& host = PluginHost::instance();
        host.descriptions.erase (fakeVerb);
        host.effectCodes.erase (fakeVerb);
        host.menuView = menuViewBefore;
        A11y::setForegroundQuery (previousQuery);
        A11y::setSink (previousSink);
    }

    /** Opens the chooser of Audio 1's first slot with a click and clicks through the items of
        the path, each in the menu the one before opened. */
    ::testing::AssertionResult choose (const std::vector<juce::String>& path)
    {
        auto before = windowsNow();
        if (! clickArrowOf (StripControls::insertBox (*strips[0], 0)))
            return ::testing::AssertionFailure() << "no click on the chooser";
        for (const auto& text : path)
        {
            juce::Component* item = nullptr;
            if (! testkit::pumpUntil ([&]
                                      { return (item = menuItem (text, before)) != nullptr; },
                                      5000))
                return ::testing::AssertionFailure() << "no menu item \"" << text << "\"";
            // The next item lies in the menu this one opens.
            before = windowsNow();
            // A menu takes no click in its first moments (a release of the click that opened
            // it would choose at once).
            runMessages (400);
            if (! clickOn (*item))
                return ::testing::AssertionFailure() << "no click on \"" << text << "\"";
        }
        if (! testkit::pumpUntil ([]
                                  { return juce::Component::getCurrentlyModalComponent() == nullptr; },
                                  5000))
            return ::testing::AssertionFailure() << "the menu stayed open";
        runMessages (50);
        return ::testing::AssertionSuccess();
    }

    /** Closes the effect windows a choice opened (the chosen effect's editor, on the user's
        strip), which open over the strips, and the notice that the fake plug-in did not load. */
    void closeEffectWindows()
    {
        runMessages (300);
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* window = dynamic_cast<juce::DocumentWindow*> (desktop.getComponent (i)))
                window->closeButtonPressed();
        runMessages (100);
    }

    juce::String said() const { return sink.entries.empty() ? juce::String() : sink.entries.back().text; }

    std::array<ChannelStrip*, 3> strips {};
    int menuViewBefore = 1;
    A11y::RecordingSink sink;
    A11y::Sink* previousSink = nullptr;
    A11y::ForegroundQuery previousQuery = nullptr;
};
} // namespace

TEST_F (LinkedInsertChoice, aChoiceWithTheMouseReachesTheLinkedChannelsWhoseMenusWereNeverOpened)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    struct Case
    {
        const char* what;
        std::vector<juce::String> path;
        int id;
        const char* shown;
        const char* announced;
    };
    const Case cases[] = {
        { "a built-in effect", { "Default Plug-In", "Utility", "Utility" }, utilityCode, "Utility", "Plug-in also put in 2 other channels" },
        { "a hosted plug-in", { "VST3 Plug-In", "Acme", "Fake Verb" }, fakeVerb, "Fake Verb", "Plug-in also put in 2 other channels" },
        { "- Empty -", { "- Empty -" }, 1, "- Empty -", "Slot also cleared in 2 other channels" },
    };
    // The cases follow each other: the slots start empty, then hold the Utility, then the
    // plug-in. No linked chooser's menu is opened on the way.
    for (const auto& c : cases)
    {
        closeEffectWindows();
        sink.entries.clear();

        ASSERT_TRUE (choose (c.path)) << c.what;
        for (auto* strip : strips)
        {
            const auto where = juce::String (c.what) + ", " + strip->channel().identity().name;
            EXPECT_EQ (strip->channel().insertSlotId (0), c.id) << where;
            EXPECT_EQ (StripControls::insertBox (*strip, 0).getText(), juce::String (c.shown)) << where;
        }
        EXPECT_EQ (said(), juce::String (c.announced)) << c.what;
    }
}
