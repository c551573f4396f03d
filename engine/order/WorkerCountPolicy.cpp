#include "engine/order/WorkerCountPolicy.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
float finiteOrZero (float v) noexcept
{
    return std::isfinite (v) && v > 0.0f ? v : 0.0f;
}

/** The fewest threads (the audio thread included) that keep each one's share of load under share. */
int threadsFor (float load, float share) noexcept
{
    const float threads = std::ceil (load / share - 1.0e-4f);
    return threads < 1.0f ? 1 : (threads > 1000.0f ? 1000 : (int) threads);
}
} // namespace

int WorkerCountPolicy::update (float workMicros, float sectionMicros, float blockMicros, int ceiling) noexcept
{
    ceiling = std::clamp (ceiling, 0, 255);
    if (! (std::isfinite (blockMicros) && blockMicros > 0.0f))
        return workers = std::min (workers, ceiling);

    const float work = finiteOrZero (workMicros) / blockMicros;
    const float section = finiteOrZero (sectionMicros) / blockMicros;

    int wanted = threadsFor (work, targetShare) - 1;
    // Slow sections ask for one more worker when they come often (a single one is what a
    // p99 allows, and moving channels between threads costs their caches) and the pooled
    // work is most of them: a section long from work that runs serially anyway gains
    // nothing from another worker.
    const bool slow = section > riseSectionShare && work / (float) (workers + 1) >= 0.5f * section;
    recentSlowSections = (recentSlowSections << 1) | (slow ? 1u : 0u);
    if (std::popcount (recentSlowSections) >= slowSectionsToRise)
    {
        wanted = std::max (wanted, workers + 1);
        recentSlowSections = 0;
    }

    if (wanted > workers)
    {
        workers = wanted;
        lightCallbacks = 0;
        tightSections = 0;
    }
    else if (workers > 0 && threadsFor (work, fallShare) - 1 < workers)
    {
        // The section as it would take one thread fewer: its pooled part spread over the
        // threads left (an upper bound, its serial part does not grow).
        const float threads = (float) (workers + 1);
        const bool tight = section * threads / (threads - 1.0f) > riseSectionShare;
        if (tight && ++tightSections > 1)
        {
            lightCallbacks = 0;
            tightSections = 0;
        }
        else if (++lightCallbacks >= fallCallbacks)
        {
            --workers;
            lightCallbacks = 0;
            tightSections = 0;
        }
    }
    else
    {
        lightCallbacks = 0;
        tightSections = 0;
    }
    workers = std::clamp (workers, 0, ceiling);
    return workers;
}

bool WavePoolingSwitch::update (float costMicros, float onMicros) noexcept
{
    const float cost = finiteOrZero (costMicros);
    if (! on && cost >= onMicros)
        on = true;
    else if (on && ! (cost >= onMicros * offFraction))
        on = false;
    return on;
}
