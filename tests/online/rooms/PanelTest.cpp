// The rooms panel frame: the page table, rebuilds and the building blocks.

#include "tests/online/rooms/PanelTestFakes.h"

#include <gtest/gtest.h>

using namespace roomstest;

TEST (RoomsPanel, SignedOutPageIsOneFlatCardWithSignIn)
{
    FakeActions actions;
    OrvixLinkUi::Panel panel (actions);
    panel.setSize (300, 600);
    auto page = cards (panel);
    ASSERT_EQ (page.size(), 1u);
    EXPECT_TRUE (page[0]->flat);
    EXPECT_NE (button (*page[0], "Sign in"), nullptr);
}
