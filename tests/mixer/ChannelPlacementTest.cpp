// Where a new channel goes and which number it takes, asked of the channels
// and the selection alone: after the last selected channel in list order,
// before a selected or trailing Master, a Master at the end.

#include "mixer/ChannelPlacement.h"
#include "mixer/MixerModel.h"

#include <gtest/gtest.h>

namespace
{
constexpr int audio = 0, aux = 2, group = 3, master = 4;

/** Audio 1, Audio 2, Aux 3, Master 1. */
struct Placement : ::testing::Test
{
    MixerModel mixer;
    Channel &a1 = add (audio, 1), &a2 = add (audio, 2), &x3 = add (aux, 3), &m1 = add (master, 1);

    Channel& add (int type, int index) { return mixer[mixer.append (std::make_shared<Channel> (type, index))]; }
    void select (std::initializer_list<Channel*> picked)
    {
        mixer.selection().clear();
        for (auto* c : picked)
            mixer.selection().add (mixer.holder (mixer.indexOf (c)));
    }
};
} // namespace

TEST_F (Placement, aNewChannelTakesTheNextNumberOfItsType)
{
    const ChannelPlacement place (mixer);
    const std::pair<int, int> numbers[] = { { audio, 3 }, { aux, 4 }, { group, 1 }, { master, 2 } };
    for (auto [type, next] : numbers)
        EXPECT_EQ (place.nextNumber (type), next) << "type " << type;
}

TEST_F (Placement, aNewChannelStandsAfterTheLastSelectedInListOrderAndBeforeAMaster)
{
    const ChannelPlacement place (mixer);
    struct Case
    {
        std::initializer_list<Channel*> selected;
        int type, position;
        const char* what;
    };
    const Case cases[] = {
        { {}, audio, 3, "none selected: before the trailing Master" },
        { {}, master, 4, "a Master at the end" },
        { { &a1 }, audio, 1, "after the selected channel" },
        { { &x3, &a1 }, audio, 3, "after the last selected in list order, not the last picked" },
        { { &a2, &m1 }, group, 3, "before a selected Master" },
        { { &a1 }, master, 4, "a Master at the end whatever is selected" },
    };
    for (const auto& c : cases)
    {
        select (c.selected);
        EXPECT_EQ (place.placementFor (c.type), c.position) << c.what;
        EXPECT_EQ (place.placementAtEnd(), 3) << "the program's own channels go before the trailing Master: " << c.what;
    }
    mixer.move (mixer.indexOf (&m1), 0);
    select ({});
    EXPECT_EQ (place.placementAtEnd(), 4) << "no trailing Master";
    EXPECT_EQ (place.placementFor (audio), 4);
}
