#include "engine/media/SamplePads.h"

#include <algorithm>

namespace
{
uint32_t nowMs (const SamplePads& pads)
{
    return pads.clockMs != nullptr ? pads.clockMs() : juce::Time::getMillisecondCounter();
}
} // namespace

void SamplePads::setSlotSample (int slot, std::shared_ptr<const PadSample> sample)
{
    if (slot < 0 || slot >= numPads)
        return;
    auto& pad = pads[(size_t) slot];
    // The audio thread takes the new pointer at its next read; a block still reading the old
    // sample finds it alive through the retired entry.
    pad.sample.store (sample.get());
    if (pad.owner != nullptr)
        retiredSamples.push_back ({ pad.owner, nowMs (*this) });
    pad.owner = std::move (sample);
}

void SamplePads::purgeRetiredSamples()
{
    const uint32_t now = nowMs (*this);
    // Unsigned difference: correct across the counter's wrap.
    std::erase_if (retiredSamples, [now] (const RetiredSample& r)
                   { return now - r.stampMs > retireMs; });
}

namespace
{
template <typename T>
void swapAtomic (std::atomic<T>& x, std::atomic<T>& y)
{
    y.store (x.exchange (y.load()));
}
} // namespace

void SamplePads::swapSlots (int a, int b)
{
    if (a == b || a < 0 || b < 0 || a >= numPads || b >= numPads)
        return;
    auto& x = pads[(size_t) a];
    auto& y = pads[(size_t) b];
    swapAtomic (x.sample, y.sample);
    swapAtomic (x.gainLinear, y.gainLinear);
    swapAtomic (x.start, y.start);
    swapAtomic (x.end, y.end);
    swapAtomic (x.note, y.note);
    swapAtomic (x.cc, y.cc);
    swapAtomic (x.choke, y.choke);
    std::swap (x.owner, y.owner);
    std::swap (x.name, y.name);
    std::swap (x.path, y.path);
    std::swap (x.gain, y.gain);
    std::swap (x.colour, y.colour);
    if (onChange != nullptr)
        onChange();
}
