// The routing picker under a display: the menu it builds (groups, sections,
// hidden headings), a click that chooses and leaves the menu open, the group
// row's tick following setEntries, right-clicks, reopening after a submenu
// result, and the holder freed once the menu is gone.

#include "MenuDump.h"
#include "RoutingFixture.h"

#include "tests/support/MessagePump.h"
#include "tests/ui/controls/ControlEvents.h"
#include "ui/strip/OutputPickerHolder.h"

namespace
{
using Entry = OutputPickerHolder::Entry;

struct RoutingPicker : RoutingFixture
{
    void SetUp() override
    {
        RoutingFixture::SetUp();
        // An open menu closes itself once no window of the process has the keyboard focus,
        // and the display's focus is wherever an earlier test process left it: a focused
        // window of this process keeps the menus open.
        focus.setBounds (0, 0, 4, 4);
        focus.setWantsKeyboardFocus (true);
        focus.addToDesktop (0);
        focus.setVisible (true);
        focus.toFront (true);
        focus.grabKeyboardFocus();
        testkit::pumpUntil ([]
                            { return juce::Process::isForegroundProcess(); },
                            5000);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        testkit::pumpFor (30);
        focus.removeFromDesktop();
        RoutingFixture::TearDown();
    }

    juce::Component focus;

    /** Four rows in group 0 with sections 1, 1, 0, 2, a heading and a separator among them. */
    std::shared_ptr<OutputPickerHolder> makePicker()
    {
        auto p = std::make_shared<OutputPickerHolder>();
        p->entries = { { "None", 17 }, { "In 1", 1 }, { {}, 0, true, true }, { "In 2", 2 }, { "- Heading -", 999997, false, false, true }, { "Pads", 9001 }, { "Pair 1", 9 }, { "App", 999998 } };
        p->groupNames = { "Hardware" };
        p->groupOf = [] (int id)
        { return id == 17 || id == 999998 ? -1 : 0; };
        p->sectionOf = [] (int id)
        { return id == 1 || id == 2 ? 1 : id == 9 ? 2
                                                  : 0; };
        p->onChoose = [this, weak = std::weak_ptr<OutputPickerHolder> (p)] (int id)
        {
            chosen.push_back (id);
            if (auto h = weak.lock())
                h->setEntries (h->entries, { id });
        };
        return p;
    }

    OutputPickerHolder::Item* rowFor (OutputPickerHolder& p, int id)
    {
        for (auto& row : p.liveRows)
            if (auto* item = dynamic_cast<OutputPickerHolder::Item*> (row.getComponent()))
                if (p.entryAt (item->entryIndex).id == id)
                    return item;
        return nullptr;
    }

    OutputPickerHolder::GroupHeader* groupRow (OutputPickerHolder& p)
    {
        for (auto& row : p.liveRows)
            if (auto* header = dynamic_cast<OutputPickerHolder::GroupHeader*> (row.getComponent()))
                return header;
        return nullptr;
    }

    static void click (juce::Component& c, juce::ModifierKeys mods)
    {
        c.mouseDown (controltest::mouseAt (c, { 4.0f, 4.0f }, mods));
        c.mouseUp (controltest::mouseAt (c, { 4.0f, 4.0f }, mods));
    }

    std::vector<int> chosen;
};
} // namespace

TEST_F (RoutingPicker, groupsSectionsAndHiddenRows)
{
    auto p = makePicker();
    const auto menu = p->buildMenu();
    const auto lines = dumpMenu (menu);
    // Top level: the ungrouped "None", the group row, then the ungrouped entry 999998 (not a heading).
    ASSERT_EQ (lines.size(), 8) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[0], "17||on|");
    EXPECT_EQ (lines[1], "> Hardware");
    // Inside the group: In 1, In 2 (section 1), Pads (section 0: no break), one separator, Pair 1.
    EXPECT_EQ (lines[2], "  1||on|");
    EXPECT_EQ (lines[3], "  2||on|");
    EXPECT_EQ (lines[4], "  9001||on|");
    EXPECT_EQ (lines[5], "  -");
    EXPECT_EQ (lines[6], "  9||on|");
    EXPECT_EQ (lines[7], "999998||on|") << "an entry with a heading's id is still shown";
    EXPECT_FALSE (lines.joinIntoString ("\n").contains ("999997")) << "a heading never shows";
}

TEST_F (RoutingPicker, aClickChoosesOnceAndTheMenuStaysOpen)
{
    auto p = makePicker();
    p->minWidth = 240;
    p->launch ({ 100, 100, 120, 24 });
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { auto* r = rowFor (*p, 17); return r != nullptr && r->isShowing(); }));
    auto* header = groupRow (*p);
    ASSERT_NE (header, nullptr);
    ASSERT_TRUE (header->isShowing());
    EXPECT_FALSE (header->groupTicked());

    auto* none = rowFor (*p, 17);
    click (*none, controltest::left);
    EXPECT_EQ (chosen, (std::vector<int> { 17 }));
    testkit::pumpFor (50);
    ASSERT_GT (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "the menu stays open";
    EXPECT_TRUE (none->isShowing());
    EXPECT_EQ (p->launchCount, 1);

    click (*none, controltest::right);
    EXPECT_EQ (chosen.size(), 1u) << "a right-click never chooses";

    // A tick given to an entry inside the group ticks the group row of the open menu at once.
    p->setEntries (p->entries, { 9001 });
    EXPECT_TRUE (header->groupTicked());

    int rowWidth = 0, rowHeight = 0;
    none->getIdealSize (rowWidth, rowHeight);
    EXPECT_EQ (rowHeight, 30);
    EXPECT_GE (none->getParentComponent()->getWidth(), 200) << "the menu is about minWidth wide";
}

TEST_F (RoutingPicker, submenuResultsReopenAtTheSameAreaAndTheHolderIsFreedAfterwards)
{
    std::weak_ptr<OutputPickerHolder> weak;
    {
        auto p = makePicker();
        weak = p;
        int results = 0;
        p->onSubmenuResult = [&results] (int, std::function<void()> reopen)
        {
            ++results;
            reopen();
        };
        p->launch ({ 300, 200, 100, 20 });
        testkit::pumpFor (30);
        p->handleResult (3002005);
        EXPECT_EQ (results, 1);
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return p->launchCount == 2; }));
        EXPECT_EQ (p->targetArea, juce::Rectangle<int> (300, 200, 100, 20));

        p->handleResult (9);
        EXPECT_EQ (chosen, (std::vector<int> { 9 })) << "a chosen row's result";
        p->handleResult (999997);
        EXPECT_EQ (chosen.size(), 1u) << "a heading's id chooses nothing";
    }
    testkit::pumpFor (30);
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return weak.expired(); }))
        << "the last menu and posted calls let it go";
}
