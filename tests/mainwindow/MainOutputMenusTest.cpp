// The main window's Output Router sink menus (over the fake output devices)
// and the media player's direct-output menu.

#include "MainFixture.h"
#include "tests/ui/strip/MenuDump.h"

#include "common/base/DataFolders.h"
#include "mixer/RouteNames.h"
#include "platform/A11y.h"
#include "platform/OutputDeviceProvider.h"

namespace
{
// The fake devices ("Fake Cable 1" and the rest) stand for the system's output devices.
const bool fakeDevicesChosen = (setenv ("ZANTU_OUTPUT_DEVICES", "fake-manual", 1), true);

struct OutputMenus : MainFixture
{
    /** The window, then the recording sink (the look and feel installs its own foreground query). */
    void makeMain()
    {
        main = std::make_unique<MainComponent>();
        // Each setter hands back what was installed before, and TearDown puts that back. The query
        // answers true so that announcements do not depend on whether the test's window really is
        // in front.
        previousSink = A11y::setSink (&announcements);
        previousQuery = A11y::setForegroundQuery ([]
                                                  { return true; });
    }
    void TearDown() override
    {
        // The base teardown runs first, so the recording sink is still in place for anything
        // announced meanwhile. A11y holds only a pointer to announcements, so the old sink must be
        // back before the fixture and that member are destroyed.
        MainFixture::TearDown();
        A11y::setSink (previousSink);
        A11y::setForegroundQuery (previousQuery);
        // playerOutputsTickToggleAndStore raises this count to 6; zeroing it keeps that from
        // carrying over into a later test.
        deviceOutputCount = 0;
    }

    // n counts sinks from 1. A usage of -1 gives the sink's own menu with bare ids such as 2 or
    // 999. With 0 or 1 the menu sits inside a channel's menu, its ids are offset by 3000000 + n *
    // 1000, and 1 ticks "Use on this channel". Each dumped line reads id, text, on or off, then
    // the tick.
    juce::StringArray sinkMenu (int n, int usage) { return dumpMenu (main->deviceOuts.buildDeviceOutMenu (n, usage)); }

    A11y::RecordingSink announcements;
    A11y::Sink* previousSink = nullptr;
    A11y::ForegroundQuery previousQuery = nullptr;
};
} // namespace

TEST_F (OutputMenus, aSinkMenuChoosesDevicesAndShowsOneThatWentMissing)
{
    ASSERT_TRUE (fakeDevicesChosen);
    makeMain();
    for (int n = 1; n <= 4; ++n)
    {
        // Sinks are numbered from 1 in menus and settings keys, but routes is indexed from 0: sink
        // 3 is routes[2].
        const auto& route = main->deviceOuts.outputRouter.routes[(size_t) n - 1];
        EXPECT_EQ (route.deviceName, "") << n;
        EXPECT_EQ (route.gainDb.load(), 0.0f) << n;
        EXPECT_EQ (route.delayMs.load(), 0.0f) << n;
    }

    // Inside a channel's menu sink 3's ids run from 3003001 to 3003999.
    const auto channel = sinkMenu (3, 0);
    // The entry is off because sink 3 has no device yet; for sink 1, once it has one, the same
    // entry is on and ticked.
    EXPECT_TRUE (channel.contains ("3003005|Use on this channel|off|")) << channel.joinIntoString ("\n");
    EXPECT_TRUE (channel.contains ("3003001|- None (off) -|on|ticked"));
    EXPECT_TRUE (channel.contains ("3003100|Fake Cable 1|on|"));
    EXPECT_TRUE (channel.contains ("3003004|Refresh Devices|on|"));
    for (const auto& line : channel)
    {
        if (line == "-")
            continue;
        // getIntValue reads the leading digits and stops at the first bar, so this tests the
        // item's id. Separators have none and are skipped above.
        EXPECT_TRUE (line.getIntValue() > 3003000 && line.getIntValue() <= 3003999) << line;
    }
    const auto own = sinkMenu (3, -1);
    EXPECT_TRUE (own.contains ("2|Gain: 0.0 dB...|on|")) << own.joinIntoString ("\n");
    EXPECT_TRUE (own.contains ("3|Delay: 0.0 ms...|on|"));

    // Counts the completion callbacks. It must reach 4 by the end: a device chosen, a device that
    // is gone, the missing entry and None each run it, even where nothing changes.
    int done = 0;
    // Choices come in as bare ids, without the channel offset. Device ids start at 100 and index
    // deviceOutNames, so 100 is entry 0, "Fake Cable 1"; building sink 3's menus above has already
    // filled that list.
    main->deviceOuts.chooseDeviceOut (1, 100, [&done]
                                      { ++done; });
    EXPECT_EQ (main->deviceOuts.outputRouter.routes[0].deviceName, "Fake Cable 1");
    ASSERT_FALSE (announcements.entries.empty());
    EXPECT_EQ (announcements.entries.back().text, "Output Router: Fake Cable 1");
    EXPECT_EQ (announcements.entries.back().priority, 50);
    EXPECT_NE (platform::findOpenFakeOutputDevice ("Fake Cable 1"), nullptr);
    EXPECT_EQ (openMainSettings()->getValue ("deviceOut1Name"), "Fake Cable 1");
    EXPECT_TRUE (sinkMenu (1, 1).contains ("3001005|Use on this channel|on|ticked"));

    // A device gone between building the menu and choosing it: announced, kept, shown as missing.
    main->deviceOuts.buildDeviceOutMenu (2, -1);
    // Id 100 now leads to a name that no device has, just as if the device had been pulled out
    // while the menu was open. This must follow the menu build, which fills the list.
    main->deviceOuts.deviceOutNames.set (0, "Unplugged Card");
    main->deviceOuts.chooseDeviceOut (2, 100, [&done]
                                      { ++done; });
    ASSERT_FALSE (announcements.entries.empty());
    EXPECT_EQ (announcements.entries.back().text, "Unplugged Card is not available");
    EXPECT_EQ (main->deviceOuts.outputRouter.routes[1].deviceName, "Unplugged Card");
    EXPECT_TRUE (sinkMenu (2, -1).contains ("999|Unplugged Card  (not available)|off|ticked"));
    main->deviceOuts.chooseDeviceOut (2, 999, [&done]
                                      { ++done; });
    EXPECT_EQ (main->deviceOuts.outputRouter.routes[1].deviceName, "Unplugged Card") << "the missing entry changes nothing";

    main->deviceOuts.chooseDeviceOut (1, 1, [&done]
                                      { ++done; });
    EXPECT_EQ (announcements.entries.back().text, "Output Router off");
    // The "unset" default tells a stored empty name from a key that was never written.
    EXPECT_EQ (openMainSettings()->getValue ("deviceOut1Name", "unset"), "");
    EXPECT_EQ (done, 4);

    // Refresh opens the chosen device again.
    main->deviceOuts.buildDeviceOutMenu (3, -1);
    main->deviceOuts.chooseDeviceOut (3, 101, nullptr);
    const auto chosen = main->deviceOuts.outputRouter.routes[2].deviceName;
    ASSERT_TRUE (chosen.isNotEmpty());
    // Closes the output, and the next line puts the name back by hand. Sink 3 is then left with a
    // chosen device that is not open, the state Refresh (id 4) has to mend.
    main->deviceOuts.outputRouter.setDevice (2, {});
    main->deviceOuts.outputRouter.routes[2].deviceName = chosen;
    EXPECT_EQ (platform::findOpenFakeOutputDevice (chosen), nullptr);
    main->deviceOuts.chooseDeviceOut (3, 4, nullptr);
    EXPECT_NE (platform::findOpenFakeOutputDevice (chosen), nullptr);
}

TEST_F (OutputMenus, gainAndDelayBoxesClampWhatIsTyped)
{
    makeMain();
    int done = 0;
    // The arguments are the sink, true for gain or false for delay, the box's result (1 accepts, 0
    // cancels), the typed text and the completion callback. Text that is no number leaves the gain
    // at 0.0.
    main->deviceOuts.finishDeviceOutDialog (1, true, 1, "abc", [&done]
                                            { ++done; });
    EXPECT_EQ (main->deviceOuts.outputRouter.routes[0].gainDb.load(), 0.0f);
    // 2500 is above the longest delay, so 1000 ms is kept.
    main->deviceOuts.finishDeviceOutDialog (1, false, 1, "2500", [&done]
                                            { ++done; });
    EXPECT_EQ (main->deviceOuts.outputRouter.routes[0].delayMs.load(), 1000.0f);
    // A cancelled box ignores its text, so the delay stays at 1000, but the callback still runs;
    // hence three calls in all.
    main->deviceOuts.finishDeviceOutDialog (1, false, 0, "5", [&done]
                                            { ++done; });
    EXPECT_EQ (main->deviceOuts.outputRouter.routes[0].delayMs.load(), 1000.0f);
    EXPECT_EQ (done, 3);
    // The setting holds the clamped 1000, not the 2500 that was typed.
    EXPECT_EQ (openMainSettings()->getDoubleValue ("deviceOut1Delay"), 1000.0);
}

TEST_F (OutputMenus, playerOutputsTickToggleAndStore)
{
    makeMain();
    // Set once the window exists, so that the menu is built for six outputs: 751 to 753 for the
    // three pairs and 791 to 796 for the single outputs. 754 and 797 would lie past the last one.
    deviceOutputCount = 6;
    // Builds the menu afresh on each call, so the ticks show the current choice, and joins the
    // ticked ids with commas.
    const auto ticked = [this]
    {
        juce::StringArray ids;
        for (const auto& line : dumpMenu (main->mediaControl.fillPlayerOutMenu()))
            if (line.endsWith ("|ticked"))
                ids.add (line.upToFirstOccurrenceOf ("|", false, false));
        return ids.joinIntoString (",");
    };
    EXPECT_EQ (ticked(), "700");
    const auto lines = dumpMenu (main->mediaControl.fillPlayerOutMenu());
    // The leading line break ties the match to the start of a line, so digits inside another entry
    // cannot match.
    for (const char* id : { "751|", "753|", "791|", "796|" })
        EXPECT_TRUE (lines.joinIntoString ("\n").contains ("\n" + juce::String (id))) << id;
    for (const char* id : { "754|", "797|" })
        EXPECT_FALSE (lines.joinIntoString ("\n").contains ("\n" + juce::String (id))) << id;

    // Menu ids are stored as output ids: 701 becomes 1 and 751 becomes 10. Choosing either one
    // takes the tick off 700, which stands for no output chosen.
    main->mediaControl.togglePlayerOut (701);
    main->mediaControl.togglePlayerOut (751);
    EXPECT_EQ (openMainSettings()->getValue ("playerOutIds"), "1,10");
    EXPECT_EQ (ticked(), "701,751");
    EXPECT_EQ (main->engine.playerOutIds[1].load(), 10);
    main->mediaControl.togglePlayerOut (701);
    EXPECT_EQ (openMainSettings()->getValue ("playerOutIds"), "10");
    // The engine's list stays packed: with 1 gone, 10 moves down to slot 0 and the freed slot goes
    // back to 0.
    EXPECT_EQ (main->engine.playerOutIds[0].load(), 10);
    EXPECT_EQ (main->engine.playerOutIds[1].load(), 0);
    // An id that matches no entry is ignored and the stored choice stays.
    main->mediaControl.togglePlayerOut (860);
    EXPECT_EQ (openMainSettings()->getValue ("playerOutIds"), "10");
    // 700 clears the whole choice, which is stored as an empty string rather than by removing the
    // key.
    main->mediaControl.togglePlayerOut (700);
    EXPECT_EQ (openMainSettings()->getValue ("playerOutIds", "unset"), "");
    EXPECT_EQ (ticked(), "700");
}
