/*
 * Checks the Meter Suite's menus in both directions: the ticks and enabled states a built menu
 * shows for given parameters, and what a chosen item id writes back. Choices go straight to the
 * result functions with a target taken earlier from targetOf, so most tests open no menu. That
 * target may outlive its suite, and a result arriving then must change no parameter and call no
 * callback. The last test opens a real menu and pumps messages.
 */
#include "ui/meters/MeterSuiteMenus.h"
#include "platform/A11y.h"
#include "tests/support/MessagePump.h"
#include "tests/ui/meters/SuiteFeed.h"

#include <gtest/gtest.h>

#include <map>

using namespace meterstest;

namespace
{
struct Item
{
    // Both start false, so looking up an id the menu lacks with operator[] reads as unticked and
    // disabled.
    bool ticked = false, enabled = false;
};

std::map<int, Item> itemsOf (const juce::PopupMenu& menu)
{
    std::map<int, Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // JUCE gives separators and section headers id 0, which would otherwise all land in one
        // map entry.
        if (item.itemID != 0)
            items[item.itemID] = { item.isTicked, item.isEnabled };
    }
    return items;
}
} // namespace

TEST (MeterSuiteMenus, ticksAndEnabledStatesFollowTheParameters)
{
    auto suite = preparedSuite();
    // A set bit hides a part: 15 = 1 + 2 + 4 + 8 hides all four, so items 50 to 53, ticked while
    // shown, lose their ticks and Hide All is disabled.
    suite->setParamClamped (MeterSuiteMenus::hiddenParts, 15.0f);
    auto items = itemsOf (MeterSuiteMenus::buildParts (*suite));
    EXPECT_FALSE (items[54].enabled) << "Hide All";
    EXPECT_TRUE (items[55].enabled) << "Show All";
    for (int id = 50; id <= 53; ++id)
        EXPECT_FALSE (items[id].ticked) << id;

    suite->setParamClamped (MeterSuiteMenus::hiddenParts, 0.0f);
    items = itemsOf (MeterSuiteMenus::buildLevel (*suite));
    EXPECT_TRUE (items[54].enabled);
    EXPECT_FALSE (items[55].enabled);
    EXPECT_TRUE (items[1].ticked) << "LED by default";

    suite->setParamClamped (MeterSuiteMenus::analyzerSpeed, 0.5f);
    suite->setParamClamped (MeterSuiteMenus::spectrumDisplay, 1.0f);
    // Display ids run one above the parameter's value, so value 1 ticks item 2.
    items = itemsOf (MeterSuiteMenus::buildSpectrum (*suite));
    EXPECT_TRUE (items[10].ticked) << "0.5 is Fast";
    EXPECT_FALSE (items[11].ticked);
    EXPECT_TRUE (items[2].ticked) << "1 is Bars";
    EXPECT_TRUE (items[50].ticked && items[53].ticked) << "the part items come with every menu";
}

TEST (MeterSuiteMenus, choicesWriteTheSuiteAndAreAnnounced)
{
    A11y::RecordingSink sink;
    // The sink is a local, so the previous one must be put back before the test returns.
    auto* previous = A11y::setSink (&sink);
    auto suite = preparedSuite();
    const auto target = MeterSuiteMenus::targetOf (*suite);
    int done = 0;
    const std::function<void()> onDone = [&done]
    { ++done; };

    MeterSuiteMenus::spectrumResult (target, 3, onDone);
    EXPECT_FLOAT_EQ (suite->getParam (MeterSuiteMenus::spectrumDisplay), 2.0f);
    EXPECT_EQ (sink.entries.back().text, "Line");
    // Taken before the speed choice, whose silence shows only as an unchanged count.
    const auto announced = sink.entries.size();
    MeterSuiteMenus::spectrumResult (target, 11, onDone);
    EXPECT_FLOAT_EQ (suite->getParam (MeterSuiteMenus::analyzerSpeed), 1.0f);
    EXPECT_EQ (sink.entries.size(), announced) << "speed makes no announcement";
    MeterSuiteMenus::levelResult (target, 2, onDone);
    EXPECT_FLOAT_EQ (suite->getParam (MeterSuiteMenus::meterStyle), 0.0f);
    EXPECT_EQ (sink.entries.back().text, "VU meter");

    suite->setParamClamped (MeterSuiteMenus::hiddenParts, 13.0f); // only Level meters shown
    // Item 51 toggles bit 1, worth 2: 13 = 8 + 4 + 1 leaves it clear, so hiding that part too
    // gives 15.
    MeterSuiteMenus::partsResult (target, 51, onDone);
    EXPECT_FLOAT_EQ (suite->getParam (MeterSuiteMenus::hiddenParts), 15.0f);
    EXPECT_EQ (sink.entries.back().text, "Meter part changed");
    MeterSuiteMenus::levelResult (target, 55, onDone);
    EXPECT_FLOAT_EQ (suite->getParam (MeterSuiteMenus::hiddenParts), 0.0f);
    EXPECT_EQ (done, 5);

    // JUCE reports 0 for a dismissed menu, and 2 lies outside the part ids 50 to 55, so the five
    // callbacks counted above stay five.
    MeterSuiteMenus::spectrumResult (target, 0, onDone);
    MeterSuiteMenus::partsResult (target, 2, onDone);
    EXPECT_EQ (done, 5) << "dismissed, or not a parts item";
    A11y::setSink (previous);
}

TEST (MeterSuiteMenus, aResultAfterTheSuiteWasDeletedChangesNothing)
{
    auto suite = preparedSuite();
    const auto target = MeterSuiteMenus::targetOf (*suite);
    int done = 0;
    const std::function<void()> onDone = [&done]
    { ++done; };
    suite.reset();
    MeterSuiteMenus::spectrumResult (target, 3, onDone);
    MeterSuiteMenus::partsResult (target, 54, onDone);
    EXPECT_EQ (done, 0);
}

TEST (MeterSuiteMenus, aResultForASuiteReplacedAtTheSameAddressChangesNothing)
{
    int done = 0;
    const std::function<void()> onDone = [&done]
    { ++done; };
    MeterSuiteEffect* reused = nullptr;
    // Keeping each new suite alive makes every try take a different block, until one lands on the
    // old address.
    std::vector<std::unique_ptr<MeterSuiteEffect>> made;
    auto original = createMeterSuite();
    const auto stale = MeterSuiteMenus::targetOf (*original);
    auto* address = original.get();
    original.reset();
    for (int i = 0; i < 64 && reused == nullptr; ++i)
    {
        made.push_back (createMeterSuite());
        if (made.back().get() == address)
            reused = made.back().get();
    }
    if (reused == nullptr)
        GTEST_SKIP() << "the allocator gave no suite the old address (as under ASan's quarantine)";
    MeterSuiteMenus::spectrumResult (stale, 3, onDone);
    MeterSuiteMenus::partsResult (stale, 54, onDone);
    EXPECT_EQ (done, 0);
    // These are a fresh suite's values; had the stale target matched the new suite, id 3 would
    // have written 2 and id 54 would have written 15.
    EXPECT_FLOAT_EQ (reused->getParam (MeterSuiteMenus::spectrumDisplay), 1.0f);
    EXPECT_FLOAT_EQ (reused->getParam (MeterSuiteMenus::hiddenParts), 0.0f);
}

TEST (MeterSuiteMenus, partNames)
{
    EXPECT_EQ (MeterSuiteMenus::partName (0), "Loudness");
    EXPECT_EQ (MeterSuiteMenus::partName (1), "Level meters");
    EXPECT_EQ (MeterSuiteMenus::partName (2), "Spectrum");
    EXPECT_EQ (MeterSuiteMenus::partName (3), "Stereo Field");
    EXPECT_EQ (MeterSuiteMenus::partName (-4), "Loudness");
}

TEST (MeterSuiteMenus, aMenuOpensAtOnceAndDismissingItCallsNothing)
{
    auto suite = preparedSuite();
    int done = 0;
    MeterSuiteMenus::parts (*suite, [&done]
                            { ++done; });
    EXPECT_TRUE (testkit::pumpUntil ([]
                                     { return juce::Component::getCurrentlyModalComponent() != nullptr; }))
        << "the menu is on screen";
    juce::PopupMenu::dismissAllActiveMenus();
    testkit::pumpUntil ([]
                        { return juce::Component::getCurrentlyModalComponent() == nullptr; });
    // Runs calls still queued after the dismissal, so that a late callback would be counted before
    // the check.
    testkit::pumpPostedCalls();
    EXPECT_EQ (done, 0);
    EXPECT_FLOAT_EQ (suite->getParam (MeterSuiteMenus::hiddenParts), 0.0f);
}
