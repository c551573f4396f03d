/*
 * Exercises the path from menu item to stored text: the menu is built from a group count and an
 * output count, an item maps to a routing id, toggling an item edits an ordered list of ids, and
 * the list is written as comma-separated text and read back. An item outside the mapped ranges
 * yields id 0. Both toggling and reading hold the list to eight targets.
 */
#include "hardware/routing/PlayerOutItems.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace PlayerOutItems;

TEST (PlayerOutItems, ItemsMapOntoRoutingIdsAndGapsMapOntoNothing)
{
    // Rows sit at the ends of each item range and in the gaps between them. Ids are not continuous
    // across items: 714 gives 5 but 715 jumps to 14, because 6 to 9 belong to items 791 to 794 and
    // 10 to 13 to items 751 to 754.
    const std::pair<int, int> cases[] = {
        { 701, 1 },
        { 711, 2 },
        { 714, 5 },
        { 715, 14 },
        { 726, 25 },
        { 731, 7001 },
        { 746, 7016 },
        { 751, 10 },
        { 754, 13 },
        { 755, 4005 },
        { 782, 4032 },
        { 791, 6 },
        { 794, 9 },
        { 795, 3005 },
        { 854, 3064 },
        { 700, 0 },
        { 702, 0 },
        { 710, 0 },
        { 727, 0 },
        { 730, 0 },
        { 747, 0 },
        { 783, 0 },
        { 790, 0 },
        { 855, 0 },
        { 860, 0 },
        { 869, 0 },
        { 0, 0 },
        { -701, 0 },
    };
    for (const auto& [item, id] : cases)
        EXPECT_EQ (routingIdOfItem (item), id) << item;
}

TEST (PlayerOutItems, MenuOffersGroupsUpToTheHighestAndTheDevicesOutputs)
{
    std::vector<int> items;
    for (const auto& e : menuEntries (3, 6))
        items.push_back (e.item);
    std::vector<int> expected { 701, 711, 712, 713 };
    for (int s = 731; s <= 746; ++s)
        expected.push_back (s);
    // Six outputs make three pairs, 751 to 753, followed by six single outputs, 791 to 796.
    for (int i : { 751, 752, 753, 791, 792, 793, 794, 795, 796 })
        expected.push_back (i);
    EXPECT_EQ (items, expected);

    // Every offered item maps onto the routing id it shows, and separators open the Sum and
    // hardware sections.
    for (const auto& e : menuEntries (16, 200))
    {
        EXPECT_EQ (routingIdOfItem (e.item), e.routingId) << e.item;
        EXPECT_EQ (e.separatorBefore, e.item == 731 || e.item == 751) << e.item;
    }
    // Counts beyond the item ranges are capped: 200 outputs still give 32 pairs, 751 to 782, and
    // end at single output 854.
    const auto big = menuEntries (40, 200);
    EXPECT_EQ (big.back().item, 854);
    EXPECT_EQ (std::count_if (big.begin(), big.end(), [] (const Entry& e)
                              { return e.item >= 751 && e.item <= 782; }),
               32);

    const auto none = menuEntries (0, 0);
    // With no groups and no outputs, 701 and the sixteen items 731 to 746 remain.
    ASSERT_EQ (none.size(), 17u);
    EXPECT_EQ (none.front().item, 701);
    // One output gives no pair; the single outputs then open the hardware section.
    const auto mono = menuEntries (0, 1);
    EXPECT_EQ (mono.back().item, 791);
    EXPECT_TRUE (mono.back().separatorBefore);
}

TEST (PlayerOutItems, PicksToggleTargetsInOrder)
{
    std::vector<int> list;
    toggle (list, 701);
    toggle (list, 751);
    EXPECT_EQ (format (list), "1,10");
    toggle (list, 701);
    EXPECT_EQ (format (list), "10");
    // Item 700 empties the list although it maps to id 0, whereas the unmapped items in the loop
    // below leave the list untouched.
    toggle (list, 700);
    EXPECT_EQ (format (list), "");

    for (int item : { 702, 727, 783, 860 })
    {
        list = { 1, 10 };
        toggle (list, item);
        EXPECT_EQ (list, (std::vector<int> { 1, 10 })) << item;
    }

    list.clear();
    for (int item = 731; item < 739; ++item)
        toggle (list, item);
    const auto eight = list;
    // The list is full at eight, so a ninth pick is ignored. Removing 733 (id 7003) frees a place,
    // and 739 then joins at the end as 7009 instead of filling the gap.
    toggle (list, 739);
    EXPECT_EQ (list, eight);
    toggle (list, 733);
    toggle (list, 739);
    EXPECT_EQ (format (list), "7001,7002,7004,7005,7006,7007,7008,7009");
}

TEST (PlayerOutItems, StoredTextReadsPositiveLeadingIntegers)
{
    EXPECT_EQ (parse ("0,x,12,-4,7001"), (std::vector<int> { 12, 7001 }));
    // Reading keeps the first eight entries and drops the rest.
    EXPECT_EQ (parse ("1,2,3,4,5,6,7,8,9,10"), (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8 }));
    // Trailing letters are cut off after the number, while a number too large for an int is
    // dropped, not clamped.
    EXPECT_EQ (parse ("12abc,99999999999"), (std::vector<int> { 12 }));
    EXPECT_TRUE (parse ("").empty());
    EXPECT_EQ (parse (format ({ 1, 10, 7001 })), (std::vector<int> { 1, 10, 7001 }));
}
