// ui/strip: the walks over a strip's place among the others: the VCA heads
// above it as the layout linked the strips (what the strip area draws; the
// tick asks the mixer model), the strips a change on it reaches and the
// strips beside it.
// Message thread.

#include "ui/strip/StripPlace.h"

#include "mixer/MixerModel.h"
#include "ui/strip/ChannelStrip.h"

#include <algorithm>

// Climbs from head to head and writes each into the caller's array; entries from the returned
// count on are left untouched. A strip whose vcaOf is not above 0 ends the climb, even if its
// vcaMaster still points somewhere.
int StripPlace::collectVcaMasters (std::array<ChannelStrip*, maxVcaDepth>& masters) const noexcept
{
    int n = 0;
    const ChannelStrip* current = &strip;
    while (current->channel().links().vcaOf > 0 && n < maxVcaDepth)
    {
        auto* m = current->place.vcaMaster.getComponent();
        // Stops at a head that is gone, at the starting strip or at a head already listed. For
        // links A to B, B to C and C back to B, a walk from A returns B and C.
        if (m == nullptr || m == &strip || std::find (masters.begin(), masters.begin() + n, m) != masters.begin() + n)
            break;
        masters[(size_t) n++] = m;
        current = m;
    }
    return n;
}

std::vector<ChannelStrip*> StripPlace::collectVcaMasters() const
{
    std::array<ChannelStrip*, maxVcaDepth> found {};
    const int n = collectVcaMasters (found);
    return { found.begin(), found.begin() + n };
}

void StripPlace::joinMixer (MixerModel& model, std::function<ChannelStrip*(const Channel&)> finder)
{
    // Must come first: it takes the listener off the earlier model and clears stripFor, which is
    // set again below. Joining twice therefore leaves one registration.
    leaveMixer();
    mixer = &model;
    stripFor = std::move (finder);
    strip.remote().joinMixer (&model);
    model.selection().addListener (*this);
    // The listener hears only later changes, so the selection as it stands now is copied to the
    // strip here.
    if (const bool chosen = model.selection().contains (strip.channel()); chosen != strip.selected)
        strip.showSelected (chosen);
}

// Also runs from the destructor and at the start of joinMixer, so it has to work with no mixer
// joined. The listener is removed while the pointer to the model is still held.
void StripPlace::leaveMixer()
{
    if (mixer != nullptr)
        mixer->selection().removeListener (*this);
    strip.remote().joinMixer (nullptr);
    mixer = nullptr;
    stripFor = nullptr;
}

void StripPlace::channelSelected (Channel& channel, bool selected)
{
    // Compares addresses, because the selection reports changes of other channels too.
    if (&channel == &strip.channel())
        strip.showSelected (selected);
}

std::vector<ChannelStrip*> StripPlace::stripsInRow() const
{
    std::vector<ChannelStrip*> strips;
    auto* parent = strip.getParentComponent();
    if (parent == nullptr)
        return strips;
    if (mixer == nullptr || stripFor == nullptr)
    {
        strips.push_back (&strip);
        return strips;
    }
    // Takes the order from the model and uses the parent only as a filter. If A and B share a
    // component and C is shown in another, A gets A and B.
    for (const auto& c : mixer->all())
        if (auto* s = stripFor (*c); s != nullptr && s->getParentComponent() == parent)
            strips.push_back (s);
    return strips;
}

// Unlike stripsInRow, this doesn't look at parents, so it includes strips shown in other
// components and works for a strip that has none. Channels without a strip are skipped.
std::vector<ChannelStrip*> StripPlace::stripsBeside()
{
    std::vector<ChannelStrip*> strips;
    if (mixer == nullptr || stripFor == nullptr)
    {
        strips.push_back (&strip);
        return strips;
    }
    for (const auto& c : mixer->all())
        if (auto* s = stripFor (*c))
            strips.push_back (s);
    return strips;
}
