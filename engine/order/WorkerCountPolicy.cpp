#include "engine/order/WorkerCountPolicy.h"

#include <algorithm>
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
    // A slow section asks for one more worker only when the pooled work is most of it: a
    // section long from work that runs serially anyway gains nothing from another worker.
    if (section > riseSectionShare && work / (float) (workers + 1) >= 0.5f * section)
        wanted = std::max (wanted, workers + 1);

    if (wanted > workers)
    {
        workers = wanted;
        lightCallbacks = 0;
    }
    else if (workers > 0 && threadsFor (work, fallShare) - 1 < workers)
    {
        if (++lightCallbacks >= fallCallbacks)
        {
            --workers;
            lightCallbacks = 0;
        }
    }
    else
    {
        lightCallbacks = 0;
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
