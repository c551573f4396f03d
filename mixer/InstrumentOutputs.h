#pragma once

// InstrumentOutputs: the Aux channels that take an instrument's extra
// outputs, asked of the channels alone. An instrument output is an input id
// (outputBase + instrument index x 128 + output, +64 for the pair starting
// there); an Aux channel takes it when its model's input is that id. Outputs
// 1/2 are the instrument's own pair, so an Aux takes 3 .. lastOutput.
// Message thread.

#include <vector>

class Channel;
class MixerModel;

class InstrumentOutputs
{
public:
    /** Over the mixer's channels in its order, as they are now. */
    explicit InstrumentOutputs (const MixerModel& mixer) : mixer (mixer) {}

    static constexpr int outputBase = 0x60000000;
    /** Outputs an Aux channel can take. */
    static constexpr int firstOutput = 3, lastOutput = 32;

    /** The input id of an instrument output (or of the pair starting there). */
    static int outputId (int instrumentIndex, int output, bool stereo);
    /** The instrument index an input id belongs to, 0 when it is no instrument output. */
    static int instrumentOfInput (int id);
    /** The output an instrument output id names (1..63), 0 when it is none. */
    static int outputOfInput (int id);

    /** The first Aux channel reading exactly that output or pair, or null. */
    Channel* auxFor (int instrumentIndex, int output, bool stereo) const;
    /** Whether an Aux channel reads the output: mono, as the pair starting there, or (from
        output 4) as the pair starting one below. */
    bool taken (int instrumentIndex, int output) const;
    /** The Aux channels reading any output of the instrument, in display order. */
    std::vector<Channel*> auxesOf (int instrumentIndex) const;

private:
    const MixerModel& mixer;
};
