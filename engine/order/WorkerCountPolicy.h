#pragma once

// How many of the pool's workers the callback plans its waves onto, and whether one
// wave is worth pooling at all. Audio thread only; allocates nothing.
//
// WorkerCountPolicy picks the fewest workers whose share of the channels' measured
// work keeps each thread's part of the block under targetShare: a pool used wider than
// that spends CPU on wakes and bookkeeping for time the block does not need. It rises
// at once when a callback's work needs more, and by one when channel sections mostly
// of pooled work often take more than riseSectionShare of the block (the tail the
// callbacks' p99 is kept under). It falls by one worker only after fallCallbacks
// callbacks in a row fit on one fewer with room to spare: their work under fallShare a
// thread, and their channel sections, spread over one thread fewer, under
// riseSectionShare (one section of the stretch may pass it). So a short light stretch
// does not thin the pool before the next heavy block, and a worker added for slow
// sections is not let go while the sections would be slow again without it. The
// user's worker count is the ceiling; 0 workers means the callback runs serially.
//
// WavePoolingSwitch keeps one wave on one side of the pooling threshold: it turns
// pooling on at the threshold and off only below offFraction of it, so a wave whose
// cost hovers at the threshold does not flap between the two paths.

#include <cstdint>

class WorkerCountPolicy
{
public:
    /** The most of the block one thread's part of the work should take. */
    static constexpr float targetShare = 0.25f;
    /** One worker fewer is used only when each thread's part would stay under this. */
    static constexpr float fallShare = 0.20f;
    /** A channel section that took more of the block than this is slow; slowSectionsToRise
        of them in the last 32 callbacks ask for one worker more. */
    static constexpr float riseSectionShare = 0.33f;
    static constexpr int slowSectionsToRise = 4;
    /** Callbacks in a row that must fit on one worker fewer before one is let go. */
    static constexpr int fallCallbacks = 48;

    /** Feeds one callback: workMicros is the poolable channels' work (their stage costs
        summed), sectionMicros how long the channel section took, blockMicros the block's
        duration and ceiling the workers available (0..255). Returns the workers to plan
        this callback's waves onto, 0..ceiling. Non-finite or negative figures count as 0. */
    int update (float workMicros, float sectionMicros, float blockMicros, int ceiling) noexcept;

    int getWorkers() const noexcept { return workers; }
    void reset() noexcept
    {
        workers = 0;
        lightCallbacks = 0;
        tightSections = 0;
        recentSlowSections = 0;
    }

private:
    int workers = 0;
    int lightCallbacks = 0;
    int tightSections = 0; // sections of the light stretch too slow for one thread fewer
    uint32_t recentSlowSections = 0; // bit k: the callback k callbacks ago was slow
};

class WavePoolingSwitch
{
public:
    /** Pooling turns off below this fraction of the threshold it turned on at. */
    static constexpr float offFraction = 0.7f;

    /** Whether a wave of costMicros is pooled, given the threshold onMicros. */
    bool update (float costMicros, float onMicros) noexcept;
    bool isOn() const noexcept { return on; }

private:
    bool on = false;
};
