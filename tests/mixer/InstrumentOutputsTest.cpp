// The Aux channels that take an instrument's extra outputs, asked of the
// channels alone: which output or pair each takes, which outputs are taken
// (a pair takes the output above its first too), and which Aux channels an
// instrument has.

#include "mixer/InstrumentOutputs.h"
#include "mixer/MixerModel.h"

#include <gtest/gtest.h>

namespace
{
constexpr int audio = 0, instrument = 1, aux = 2;

/** Instrument 1 with Aux 1 on its output 3 and Aux 2 on its pair 5/6; Instrument 2 with Aux 3
    on its output 3; Audio 1 reads Instrument 1's output 7 but is no Aux. */
struct Outputs : ::testing::Test
{
    MixerModel mixer;
    Channel &inst1 = add (instrument, 1), &aux1 = add (aux, 1), &aux2 = add (aux, 2), &inst2 = add (instrument, 2), &aux3 = add (aux, 3), &a1 = add (audio, 1);

    Outputs()
    {
        aux1.setInput (InstrumentOutputs::outputId (1, 3, false));
        aux2.setInput (InstrumentOutputs::outputId (1, 5, true));
        aux3.setInput (InstrumentOutputs::outputId (2, 3, false));
        a1.setInput (InstrumentOutputs::outputId (1, 7, false));
    }

    Channel& add (int type, int index) { return mixer[mixer.append (std::make_shared<Channel> (type, index))]; }
};
} // namespace

TEST_F (Outputs, anAuxTakesItsOutputOrPairAndAPairTakesTheOutputAboveItsFirst)
{
    const InstrumentOutputs outputs (mixer);
    struct Case
    {
        int instrument, output;
        bool taken;
    };
    const Case cases[] = { { 1, 3, true }, { 1, 4, false }, { 1, 5, true }, { 1, 6, true }, { 1, 7, false }, { 1, 8, false }, { 2, 3, true }, { 2, 5, false } };
    for (const auto& c : cases)
        EXPECT_EQ (outputs.taken (c.instrument, c.output), c.taken) << "instrument " << c.instrument << " output " << c.output;

    EXPECT_EQ (outputs.auxFor (1, 3, false), &aux1);
    EXPECT_EQ (outputs.auxFor (1, 5, true), &aux2);
    EXPECT_EQ (outputs.auxFor (1, 5, false), nullptr) << "a pair is not its first output alone";
    EXPECT_EQ (outputs.auxFor (1, 3, true), nullptr);
    EXPECT_EQ (outputs.auxFor (2, 3, false), &aux3);
    EXPECT_EQ (outputs.auxFor (1, 7, false), nullptr) << "an Audio channel reading the output is no Aux of it";
}

TEST_F (Outputs, anInstrumentsAuxChannelsAreThoseReadingItsOutputsInOrder)
{
    const InstrumentOutputs outputs (mixer);
    EXPECT_EQ (outputs.auxesOf (1), (std::vector<Channel*> { &aux1, &aux2 }));
    EXPECT_EQ (outputs.auxesOf (2), (std::vector<Channel*> { &aux3 }));
    EXPECT_TRUE (outputs.auxesOf (3).empty());

    mixer.move (mixer.indexOf (&aux2), 0);
    aux1.setInput (1);
    EXPECT_EQ (outputs.auxesOf (1), (std::vector<Channel*> { &aux2 })) << "the list and the inputs as they are now";

    EXPECT_EQ (InstrumentOutputs::outputOfInput (InstrumentOutputs::outputId (1, 5, true)), 5);
    EXPECT_EQ (InstrumentOutputs::outputOfInput (InstrumentOutputs::outputId (2, 32, false)), 32);
    EXPECT_EQ (InstrumentOutputs::instrumentOfInput (InstrumentOutputs::outputId (2, 32, true)), 2);
    EXPECT_EQ (InstrumentOutputs::outputOfInput (1), 0) << "a device input is no instrument output";
}
