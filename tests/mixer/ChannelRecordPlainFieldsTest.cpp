// The engine record's fields that take a control's value as it is (the input,
// the output, the phase, the solo safe switch, the input gain as its gain, the
// filters' cutoffs): each follows its own control, moved on and back, with the
// others left alone.

#include "engine/core/EngineChannel.h"
#include "mixer/Channel.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// Moves one control at a time on a fresh channel and checks that the engine record changes in that
// field alone, then returns to its starting values. Each row holds a move and the whole record
// expected after it, so a control that disturbs a second field fails just as one that does nothing
// does. The model's values reach the record through writeRecordFields, so each snapshot is taken
// after that call.
TEST (ChannelRecordPlainFields, eachFieldFollowsItsOwnControlOnAndBack)
{
    struct Snapshot
    {
        int inputId, outputId;
        bool phase, safe;
        float gain, hpf, lpf;
        // Compares member by member and exactly, floats included, so an expected value has to be
        // the very float the record holds.
        bool operator== (const Snapshot&) const = default;
    };
    const auto snapshot = [] (const EngineChannel& r)
    { return Snapshot { r.inputId.load(), r.outputId.load(), r.phaseInvert.load(), r.soloSafe.load(), r.inputGain.load(), r.hpfFreq.load(),
                        r.lpfFreq.load() }; };
    using Move = std::function<void (ChannelModel&, bool on)>;
    struct Case
    {
        const char* what;
        Move move;
        Snapshot expected;
    };
    const Snapshot start { 1, 1, false, false, 1.0f, 20.0f, 20000.0f };
    // For the input gain, 6 dB is 10^(6/20), about 1.995, worked out in double and narrowed to
    // float last; the exact comparison depends on that rounding.
    const Case cases[] = {
        { "input", [] (ChannelModel& m, bool on)
          { ChannelModelTestAccess::setLive (m, ChannelModel::Live::input, 0, on ? 5 : 1); },
          { 5, 1, false, false, 1.0f, 20.0f, 20000.0f } },
        { "output", [] (ChannelModel& m, bool on)
          { ChannelModelTestAccess::setLive (m, ChannelModel::Live::output, 0, on ? 7002 : 1); },
          { 1, 7002, false, false, 1.0f, 20.0f, 20000.0f } },
        { "phase", [] (ChannelModel& m, bool on)
          { ChannelModelTestAccess::setPhase (m, on); },
          { 1, 1, true, false, 1.0f, 20.0f, 20000.0f } },
        { "safe", [] (ChannelModel& m, bool on)
          { ChannelModelTestAccess::setSwitch (m, &ChannelModel::Switches::safe, on); },
          { 1, 1, false, true, 1.0f, 20.0f, 20000.0f } },
        { "input gain", [] (ChannelModel& m, bool on)
          { ChannelModelTestAccess::setInputGain (m, on ? 6.0 : 0.0); },
          { 1, 1, false, false, (float) std::pow (10.0, 6.0 / 20.0), 20.0f, 20000.0f } },
        { "high pass", [] (ChannelModel& m, bool on)
          { ChannelModelTestAccess::setLive (m, ChannelModel::Live::hpf, 0, on ? 150.0 : 20.0); },
          { 1, 1, false, false, 1.0f, 150.0f, 20000.0f } },
        { "low pass", [] (ChannelModel& m, bool on)
          { ChannelModelTestAccess::setLive (m, ChannelModel::Live::lpf, 0, on ? 8000.0 : 20000.0); },
          { 1, 1, false, false, 1.0f, 20.0f, 8000.0f } },
    };
    for (const auto& c : cases)
    {
        Channel channel { 0, 1 };
        channel.writeRecordFields (false, {});
        // A wrong start would make the later comparisons meaningless, so this ends the whole test,
        // remaining cases included.
        ASSERT_EQ (snapshot (channel.engine()), start) << c.what;
        c.move (channel.model(), true);
        channel.writeRecordFields (false, {});
        EXPECT_EQ (snapshot (channel.engine()), c.expected) << c.what;
        // Catches a field that is written when its control goes on but not when it goes off.
        c.move (channel.model(), false);
        channel.writeRecordFields (false, {});
        EXPECT_EQ (snapshot (channel.engine()), start) << c.what << ": back";
    }
}
