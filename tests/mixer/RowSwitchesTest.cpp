// The switch of an insert or send row a toggle swipe sets on a channel it
// passes, with no strip: set on the channel's model (an insert's bypass in
// the record at once), spread to the linked channels as the row's own button
// spreads it, and left alone on an unused row.

#include "mixer/RowSwitches.h"
#include "mixer/MixerModel.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
constexpr int compressorCode = 4;
} // namespace

TEST (RowSwitches, aPassedRowsSwitchIsSetOnItsChannelAndSpreadsAsItsButtonDoes)
{
    // Audio 1 and 2 selected, Audio 3 apart: the swipe passes Audio 1.
    MixerModel mixer;
    std::array<Channel*, 3> ch {};
    for (int i = 0; i < 3; ++i)
    {
        ch[(size_t) i] = &mixer[mixer.append (std::make_shared<Channel> (0, i + 1))];
        ChannelModelTestAccess::setSend (ch[(size_t) i]->model(), 1, { 2 + i, -96.0, false, false });
        ChannelModelTestAccess::setInsertSlot (ch[(size_t) i]->model(), 0, compressorCode, false);
        ch[(size_t) i]->setInsertEffect (0, Channel::effectCreator (compressorCode));
    }
    mixer.selection().add (mixer.holder (0));
    mixer.selection().add (mixer.holder (1));

    EXPECT_TRUE (RowSwitches::setRowSwitch (&mixer, *ch[0], true, 1, true));
    EXPECT_TRUE (ch[0]->model().send (1).muted && ch[1]->model().send (1).muted);
    EXPECT_FALSE (ch[2]->model().send (1).muted);
    EXPECT_FALSE (RowSwitches::setRowSwitch (&mixer, *ch[0], true, 1, true)) << "already muted";

    EXPECT_TRUE (RowSwitches::setRowSwitch (&mixer, *ch[0], false, 0, true));
    EXPECT_TRUE (ch[0]->insertSlotBypassed (0) && ch[1]->insertSlotBypassed (0));
    EXPECT_TRUE (ch[1]->engine().insertBypassed[0].load());
    EXPECT_FALSE (ch[2]->insertSlotBypassed (0));

    // An unused row keeps its switch; without a mixer the channel changes alone.
    EXPECT_FALSE (RowSwitches::setRowSwitch (&mixer, *ch[0], true, 2, true));
    EXPECT_FALSE (RowSwitches::setRowSwitch (&mixer, *ch[0], false, 3, true));
    EXPECT_FALSE (ch[0]->model().send (2).muted || ch[0]->insertSlotBypassed (3));
    EXPECT_TRUE (RowSwitches::setRowSwitch (nullptr, *ch[0], true, 1, false));
    EXPECT_FALSE (ch[0]->model().send (1).muted);
    EXPECT_TRUE (ch[1]->model().send (1).muted);
}
