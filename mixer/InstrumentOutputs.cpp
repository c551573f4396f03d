/*
 * An instrument, an output and a pair flag are packed into one input id, and Aux channels are
 * found by comparing their input with it; each question walks the mixer's channels afresh.
 */
#include "mixer/InstrumentOutputs.h"

#include "mixer/ChannelType.h"
#include "mixer/MixerModel.h"

namespace
{
bool isAux (const Channel& c)
{
    return c.identity().type == ChannelTypes::Aux;
}

int inputOf (const Channel& c)
{
    return c.settings().inputId;
}
} // namespace

int InstrumentOutputs::outputId (int instrumentIndex, int output, bool stereo)
{
    // Each instrument has a block of 128 ids: instrument 2, output 5 is base + 261, its pair base
    // + 325.
    return outputBase + instrumentIndex * 128 + output + (stereo ? 64 : 0);
}

int InstrumentOutputs::instrumentOfInput (int id)
{
    return (id >> 16) == (outputBase >> 16) ? (id - outputBase) / 128 : 0;
}

int InstrumentOutputs::outputOfInput (int id)
{
    // The second remainder drops the pair flag: 325 % 128 = 69, and 69 % 64 = 5.
    return instrumentOfInput (id) != 0 ? (id - outputBase) % 128 % 64 : 0;
}

Channel* InstrumentOutputs::auxFor (int instrumentIndex, int output, bool stereo) const
{
    const int id = outputId (instrumentIndex, output, stereo);
    for (const auto& c : mixer.all())
        if (isAux (*c) && inputOf (*c) == id)
            return c.get();
    return nullptr;
}

bool InstrumentOutputs::taken (int instrumentIndex, int output) const
{
    // Output 6 is also taken by the pair 5/6.
    return auxFor (instrumentIndex, output, false) != nullptr || auxFor (instrumentIndex, output, true) != nullptr
           || (output >= 4 && auxFor (instrumentIndex, output - 1, true) != nullptr);
}

std::vector<Channel*> InstrumentOutputs::auxesOf (int instrumentIndex) const
{
    std::vector<Channel*> found;
    for (const auto& c : mixer.all())
        if (isAux (*c) && instrumentOfInput (inputOf (*c)) == instrumentIndex)
            found.push_back (c.get());
    return found;
}
