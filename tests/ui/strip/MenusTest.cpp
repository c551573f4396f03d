// The strip's area menus by their items: the meter source scope, section
// paste only for a copy of the same section, the icon clipboard, and the
// fader value clipboard reaching the linked strips.

#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/StripControls.h"
#include "tests/ui/strip/MenuDump.h"
#include "tests/ui/strip/StripFixture.h"
#include "ui/strip/StripInternals.h"

namespace
{
struct Menus : StripFixture
{
    void SetUp() override
    {
        // The base fixture is set up first, then three strips are placed in parent; row holds null
        // pointers until that call has filled it.
        StripFixture::SetUp();
        placeRowOfThree (parent, row, RowPlacement::offDesktop);
    }

    /** The line of the item with this id ("id|text|on|ticked"). */
    static juce::String item (const juce::PopupMenu& menu, int id)
    {
        // Matches the id together with the bar, so id 1 does not find "12|...". Lines of a submenu
        // begin with spaces and are not found, and an absent id gives an empty string.
        for (const auto& line : dumpMenu (menu))
            if (line.startsWith (juce::String (id) + "|"))
                return line;
        return {};
    }

    juce::Component parent;
    std::array<ChannelStrip*, 3> row {};
};
} // namespace

TEST_F (Menus, theMeterSourceMenuNamesItsScopeAndTheChoiceReachesIt)
{
    auto& a = *row[0];
    using Scope = StripAreaMenus::MeterScope;
    EXPECT_EQ (StripInternals::of (a).areaMenus.meterMenuScope(), Scope::thisStrip);
    auto lines = dumpMenu (StripInternals::of (a).areaMenus.buildMeterMenu (Scope::thisStrip));
    EXPECT_EQ (lines[0], "# Meter Source");
    // The item ids run one above the stored source: id 3 is ticked for meterSrc 2, the value the
    // third strip still has further down.
    EXPECT_EQ (lines[3], "3|Post Fader|on|ticked");
    a.setSelected (true);
    row[1]->setSelected (true);
    EXPECT_EQ (StripInternals::of (a).areaMenus.meterMenuScope(), Scope::selectedChannels);
    EXPECT_EQ (dumpMenu (StripInternals::of (a).areaMenus.buildMeterMenu (Scope::selectedChannels))[0], "# Meter Source (selected channels)");
    EXPECT_EQ (dumpMenu (StripInternals::of (a).areaMenus.buildMeterMenu (Scope::allChannels))[0], "# Meter Source (all channels)");

    // Two of the three strips are selected here, so the first two take source 0 and the third
    // keeps 2.
    StripInternals::of (a).areaMenus.setMeterSource (0, Scope::selectedChannels);
    EXPECT_EQ (a.channel().settings().meterSrc, 0);
    EXPECT_EQ (row[1]->channel().settings().meterSrc, 0);
    EXPECT_EQ (row[2]->channel().settings().meterSrc, 2);
    EXPECT_EQ (announced().back(), "Meter source Input, selected channels");
    StripInternals::of (a).areaMenus.setMeterSource (1, Scope::allChannels);
    for (auto* s : row)
        EXPECT_EQ (s->channel().settings().meterSrc, 1);
}

TEST_F (Menus, aSectionPastesOnlyACopyOfTheSameSectionAndSelectsItsStripFirst)
{
    auto& a = *row[0];
    EXPECT_EQ (item (StripInternals::of (a).areaMenus.buildSectionMenu (1), 3), "3|Paste Pan Settings|off|");
    StripClipboard::copySectionSettings (a, 1);
    EXPECT_EQ (item (StripInternals::of (a).areaMenus.buildSectionMenu (1), 3), "3|Paste Pan Settings|on|");
    EXPECT_EQ (item (StripInternals::of (a).areaMenus.buildSectionMenu (4), 3), "3|Paste Insert Settings|off|");
    // An area number without a menu gives an empty menu.
    EXPECT_TRUE (StripInternals::of (a).areaMenus.buildSectionMenu (7).getNumItems() == 0);

    // Another strip is selected beforehand, so the final check shows the selection moving to the
    // strip whose menu opens, not growing by it.
    row[1]->setSelected (true);
    StripInternals::of (a).areaMenus.showSectionMenu (1);
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_EQ (selected(), (std::vector<ChannelStrip*> { &a }));
}

TEST_F (Menus, theIconAndFaderClipboardsEnableTheirPasteItemsOnceFilled)
{
    auto& a = *row[0];
    auto& b = *row[1];
    // Icon 0 stands for no icon: there is nothing to copy or delete.
    StripInternals::of (a).identity.setIcon (0);
    EXPECT_EQ (item (StripInternals::of (a).areaMenus.buildIconMenu(), 1), "1|Copy Icon|off|");
    EXPECT_EQ (item (StripInternals::of (a).areaMenus.buildIconMenu(), 3), "3|Delete Icon|off|");
    StripInternals::of (b).identity.setIcon (40);
    // Result 1 copies the icon of b, and result 2 on a pastes it, so 40 travels between strips.
    StripInternals::of (b).areaMenus.handleIconMenuResult (1);
    EXPECT_EQ (item (StripInternals::of (a).areaMenus.buildIconMenu(), 2), "2|Paste Icon|on|");
    StripInternals::of (a).areaMenus.handleIconMenuResult (2);
    EXPECT_EQ (a.iconId(), 40);
    EXPECT_EQ (announced().back(), "Icon pasted");

    // "Paste Value" waits for a copy; the copied level reaches the linked strips once.
    EXPECT_EQ (item (StripInternals::of (b).areaMenus.buildFaderMenu(), 3), "3|Paste Value|off|"); // no copy yet in this run
    ChannelModelTestAccess::setFader (a.channel().model(), -12.5);
    StripInternals::of (a).areaMenus.handleFaderMenuResult (2);
    EXPECT_EQ (item (StripInternals::of (b).areaMenus.buildFaderMenu(), 3), "3|Paste Value|on|");
    b.setSelected (true);
    row[2]->setSelected (true);
    // The linked strip starts at another level to tell a pasted value from a spread offset: moving
    // b from 0.0 to -12.5 as an offset would leave this strip at -15.5, not -12.5.
    ChannelModelTestAccess::setFader (row[2]->channel().model(), -3.0);
    StripInternals::of (b).areaMenus.handleFaderMenuResult (3);
    EXPECT_DOUBLE_EQ (StripControls::fader (b).getValue(), -12.5);
    EXPECT_DOUBLE_EQ (StripControls::fader (*row[2]).getValue(), -12.5);
    // Result 1 sets the linked strips to 0 dB; a is not selected and keeps -12.5.
    StripInternals::of (b).areaMenus.handleFaderMenuResult (1);
    EXPECT_DOUBLE_EQ (StripControls::fader (b).getValue(), 0.0);
    EXPECT_DOUBLE_EQ (StripControls::fader (*row[2]).getValue(), 0.0);
    EXPECT_DOUBLE_EQ (StripControls::fader (a).getValue(), -12.5);
}
