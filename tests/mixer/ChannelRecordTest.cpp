// The engine record a channel writes from its model alone: the VCA heads above
// it folded into its mute, solo and fader gain, its eight sends each from its
// own row, the filters' followers in the engine's units, the master's mono
// switch, and the two pan matrices each in its own slot.

#include "engine/core/ProgramFlags.h"
#include "mixer/Channel.h"
#include "mixer/PanMatrix.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using Live = ChannelModel::Live;

float gainOf (double db)
{
    return (float) std::pow (10.0, db / 20.0);
}

/** A VCA head's model: its number, fader and switches, a folder when asked. */
void makeHead (ChannelModel& head, double faderDb, bool folder = false)
{
    auto links = head.links();
    links.vcaHead = true;
    links.vcaNum = 1;
    links.vcaFolder = folder;
    head.setLinks (links);
    ChannelModelTestAccess::setFader (head, faderDb);
}
} // namespace

// Every head above adds its level to the member's fader, a head at its floor silences the
// member whatever the others add, and a head's mute and solo pass down; a folder head passes
// its mute and solo only.
TEST (ChannelRecord, theVcaHeadsAboveFoldIntoTheMembersMuteSoloAndGain)
{
    struct Case
    {
        const char* what;
        std::function<void (ChannelModel& near, ChannelModel& far)> set;
        bool muted, solo;
        float gain;
    };
    const Case cases[] = {
        { "both levels add", [] (ChannelModel&, ChannelModel&) {}, false, false, gainOf (-6.0 - 3.0 - 2.0) },
        { "the near head muted", [] (ChannelModel& near, ChannelModel&)
          { ChannelModelTestAccess::setSwitch (near, &ChannelModel::Switches::mute, true); },
          true, false, gainOf (-11.0) },
        { "the far head soloed", [] (ChannelModel&, ChannelModel& far)
          { ChannelModelTestAccess::setSwitch (far, &ChannelModel::Switches::solo, true); },
          false, true, gainOf (-11.0) },
        { "the far head at its floor", [] (ChannelModel&, ChannelModel& far)
          { ChannelModelTestAccess::setFader (far, -96.0); },
          false, false, 0.0f },
        { "the near head at its floor, the far one up", [] (ChannelModel& near, ChannelModel& far)
          {
              ChannelModelTestAccess::setFader (near, -96.0);
              ChannelModelTestAccess::setFader (far, 6.0);
          },
          false, false, 0.0f },
        { "a folder adds no level and passes its mute", [] (ChannelModel& near, ChannelModel&)
          {
              makeHead (near, -96.0, true);
              ChannelModelTestAccess::setSwitch (near, &ChannelModel::Switches::mute, true);
          },
          true, false, gainOf (-6.0 - 2.0) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Channel member { 0, 1 };
        ChannelModelTestAccess::setFader (member.model(), -6.0);
        ChannelModel near { 2, 1 }, far { 2, 2 };
        makeHead (near, -3.0);
        makeHead (far, -2.0);
        c.set (near, far);
        const ChannelModel* const heads[] = { &near, &far };
        member.writeRecordFields (false, heads);
        const auto& rec = member.engine();
        EXPECT_EQ (rec.muted.load(), c.muted);
        EXPECT_EQ (rec.solo.load(), c.solo);
        if (c.gain == 0.0f)
        {
            EXPECT_EQ (rec.faderGain.load(), 0.0f) << "exactly silent";
        }
        else
        {
            EXPECT_NEAR (rec.faderGain.load(), c.gain, 1e-5f);
        }
    }
}

// Sends 1-4 (a strip shows them) and 5-8 (hidden) each reach the record from their own row; a
// send at its knob's floor sends nothing, one just above it sends.
TEST (ChannelRecord, eachOfTheEightSendsIsWrittenFromItsOwnRowAndNothingAtItsFloor)
{
    Channel channel { 0, 1 };
    auto& model = channel.model();
    for (int k = 0; k < 8; ++k)
        ChannelModelTestAccess::setSend (model, k, { 100 + k, -30.0 + 2.0 * k, k % 2 == 1, k % 3 == 0 });
    // Two sends at the floor and one just above it, shown and hidden.
    ChannelModelTestAccess::setSend (model, 2, { 102, ChannelModel::sendMinDb, false, false });
    ChannelModelTestAccess::setSend (model, 6, { 106, ChannelModel::sendMinDb, false, false });
    ChannelModelTestAccess::setSend (model, 7, { 107, ChannelModel::sendMinDb + 0.5, true, false });
    channel.writeRecordFields (false, {});

    const auto& rec = channel.engine();
    for (int k = 0; k < 8; ++k)
    {
        SCOPED_TRACE ("send " + std::to_string (k + 1));
        const auto send = model.send (k);
        const auto i = (size_t) k;
        EXPECT_EQ (rec.sendTarget[i].load(), 100 + k);
        EXPECT_EQ (rec.sendPre[i].load(), send.pre);
        EXPECT_EQ (rec.sendMute[i].load(), send.muted);
        if (send.levelDb <= ChannelModel::sendMinDb)
        {
            EXPECT_EQ (rec.sendLevel[i].load(), 0.0f) << "at the floor: nothing";
        }
        else
        {
            EXPECT_NEAR (rec.sendLevel[i].load(), gainOf (send.levelDb), 1e-7f);
        }
    }
    EXPECT_GT (rec.sendLevel[7].load(), 0.0f);
}

// The filters' followers go to the engine as fractions of their range; the master's mono
// switch is the master's alone; the matrix used while an insert runs and the one used without
// are each written to their own slot.
TEST (ChannelRecord, followersMonoAndPanMatricesReachTheirFieldsInTheEnginesTerms)
{
    // Followers: the model holds percent of the range, the engine a fraction.
    {
        Channel channel { 0, 1 };
        channel.model().setFilterSidechain (0, { 103, 40.0, 2.0, -20.0, 10.0, 300.0 });
        channel.model().setFilterSidechain (1, { 104, -25.0, 1.0, -30.0, 5.0, 100.0 });
        channel.writeRecordFields (false, {});
        EXPECT_FLOAT_EQ (channel.engine().hpfSc.amount.load(), 0.40f);
        EXPECT_FLOAT_EQ (channel.engine().lpfSc.amount.load(), -0.25f);
        EXPECT_EQ (channel.engine().hpfSc.src.load(), 103);
        EXPECT_FLOAT_EQ (channel.engine().lpfSc.release.load(), 100.0f);
    }

    // The mono switch on every type of channel: only the master's reaches the record.
    for (int type = 0; type <= Channel::masterType; ++type)
    {
        Channel channel { type, 1 };
        ChannelModelTestAccess::setLive (channel.model(), Live::mono, 0, 1.0);
        channel.writeRecordFields (false, {});
        EXPECT_EQ (channel.engine().masterMono.load(), type == Channel::masterType) << "type " << type;
    }

    // A mono device input panned to the right: the two matrices differ, each in its slot.
    Channel channel { 0, 1 };
    channel.setInput (3);
    ChannelModelTestAccess::setPan (channel.model(), 40.0);
    channel.writeRecordFields (false, {});
    const auto expected = PanMatrix::compute (false, 40.0, 100.0, true, (double) ProgramFlags::panLawDb.load());
    ASSERT_NE (expected.direct, expected.withInserts) << "the fixture must tell the slots apart";
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (channel.engine().panMatrix[0][i].load(), expected.direct[i]) << "without inserts, gain " << i;
        EXPECT_FLOAT_EQ (channel.engine().panMatrix[1][i].load(), expected.withInserts[i]) << "with inserts, gain " << i;
    }
}
