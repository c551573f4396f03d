// The sidechain following of a strip's two filters (StripFollow's part of
// it): storing settings through the channel (which clamps them and writes the
// engine record at once, not only on the next tick) and keeping the knobs'
// accessible descriptions, live-cutoff markers and the badges above them in
// step with what the engine reports (the filter section shows them). Texts and
// properties are set only when they changed. Message thread.

#include "ui/strip/StripFollow.h"

#include "mixer/Channel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripRoutingGraph.h"
#include "ui/strip/StripSync.h"
#include "ui/strip/sections/FilterSection.h"

#include <cmath>

namespace
{
/** Halves away from zero, for a finite value. */
long long roundHalfAway (double v)
{
    return (long long) (v < 0.0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5));
}
} // namespace

void StripFollow::setFilterScSettings (int filter, const ChannelSettings::FilterSc& settings)
{
    // The model clamps; the badges follow it (showModelSettings), the engine hears at once.
    channel.setFilterSidechain (filter, settings);
    refreshFilterScLive();
}

void StripFollow::refreshFilterScLive()
{
    for (int f = 0; f < 2; ++f)
    {
        const auto& sc = channel.filterSc (f);
        const auto& follower = f == 0 ? channel.engine().hpfSc : channel.engine().lpfSc;
        float live = sc.src >= 1 && sc.amount != 0.0 ? follower.liveCutoff.load() : 0.0f;
        if (! std::isfinite (live))
            live = 0.0f;

        // The texts below are built only when what they show moved (a quarter hertz is finer
        // than the marker's half-hertz step; the source's name by its hash), so the sync
        // tick allocates nothing while they hold. A Sum-bus source's name has no such key: its
        // texts are rebuilt on every tick.
        // (Unsigned arithmetic: the mix wraps instead of overflowing.)
        auto key = ((juce::uint64) (juce::uint32) sc.src * 1000003u + (juce::uint64) std::llround (sc.amount * 100.0)) * 1000003u
                   + (juce::uint64) std::llround (live * 4.0);
        key = key * 31u + (juce::uint64) uiLanguage.load();
        key = key * 1000003u + host.keySourceNameHash (sc.src);
        const auto signedKey = sc.src >= 5001 ? juce::int64 (-1) : (juce::int64) (key >> 1);
        if (signedKey != -1 && signedKey == sync.readoutKeys.filterLive[(size_t) f])
            continue;
        sync.readoutKeys.filterLive[(size_t) f] = signedKey;

        auto description = tr ("Right-click: MIDI Learn. The SC button under the knob opens the sidechain. Sidechain: ");
        if (sc.src < 1)
        {
            description << "off";
        }
        else
        {
            description << routingGraph.scSourceName (sc.src) << tr (", amount ") << juce::String (roundHalfAway (sc.amount)) << tr (" percent");
            if (live > 0.0f)
                description << tr (", cutoff now ") << juce::String (roundHalfAway (live)) << tr (" hertz");
        }
        filters.showSidechain (f, description, live);
    }
    filters.isLiveFeedbackDue();
}
