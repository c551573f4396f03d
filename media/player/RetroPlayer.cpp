/*
 * Keeps replaced media alive for a delay, then frees each retirement once. A timer callback holds
 * the only lasting owner of a retirement, while the shared registry keeps a weak pointer and a
 * count. Either the timer or finishRetirements triggers the release, and the count falls after the
 * objects have been let go, which is what the final wait relies on.
 */
#include "media/player/RetroPlayer.h"

#include "media/player/SongStream.h"

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace RetroPlayer
{
namespace
{
struct Registry
{
    std::mutex lock;
    std::condition_variable released;
    int live = 0;
    std::vector<std::weak_ptr<struct Retirement>> waiting;
};

/** Never destroyed: a release thread may still finish after static destruction began. */
Registry& registry()
{
    static auto* r = new Registry();
    return *r;
}

void countReleased()
{
    auto& r = registry();
    {
        const std::lock_guard<std::mutex> g (r.lock);
        --r.live;
    }
    r.released.notify_all();
}

/** One retirement: the objects until they are released, once. */
struct Retirement
{
    // Keeps the count right if the timer's callback is destroyed without having run.
    ~Retirement() { release(); }

    // The timer and finishRetirements may both call this; done lets only the first through. The
    // pointers are moved out under the lock and dropped outside it, so no media destructor runs
    // while it is held.
    void release()
    {
        std::shared_ptr<const RetroRecorder::Take> t;
        std::shared_ptr<PlayerStream> s;
        {
            const std::lock_guard<std::mutex> g (lock);
            if (done)
                return;
            done = true;
            t = std::move (take);
            s = std::move (stream);
        }
        t.reset();
        if (s == nullptr)
        {
            countReleased();
            return;
        }
        // The stream's destructor waits for its decoder: never on the message thread.
        std::thread ([s = std::move (s)]() mutable
                     {
                         // Reset by hand: the captured pointer would otherwise go only after the
                         // count had dropped, and finishRetirements could return too early.
                         s.reset();
                         countReleased(); })
            .detach();
    }

    std::mutex lock;
    bool done = false;
    std::shared_ptr<const RetroRecorder::Take> take;
    std::shared_ptr<PlayerStream> stream;
};
} // namespace

void keepAlive (std::shared_ptr<const RetroRecorder::Take> take, std::shared_ptr<PlayerStream> stream)
{
    if (take == nullptr && stream == nullptr)
        return;
    if (auto* song = dynamic_cast<PlayerLib::SongStream*> (stream.get()))
    {
        song->producer.signalThreadShouldExit();
        song->producer.notify();
    }
    auto retirement = std::make_shared<Retirement>();
    retirement->take = std::move (take);
    retirement->stream = std::move (stream);
    {
        auto& r = registry();
        const std::lock_guard<std::mutex> g (r.lock);
        ++r.live;
        // Drops entries already freed, so the list does not grow with every song change.
        std::erase_if (r.waiting, [] (const auto& w)
                       { return w.expired(); });
        r.waiting.push_back (retirement);
    }
    juce::Timer::callAfterDelay (releaseDelayMs, [retirement]
                                 { retirement->release(); });
}

int liveRetirements()
{
    auto& r = registry();
    const std::lock_guard<std::mutex> g (r.lock);
    return r.live;
}

bool finishRetirements (int timeoutMs)
{
    auto& r = registry();
    std::vector<std::shared_ptr<Retirement>> now;
    {
        const std::lock_guard<std::mutex> g (r.lock);
        for (auto& w : r.waiting)
            if (auto s = w.lock())
                now.push_back (std::move (s));
        r.waiting.clear();
    }
    // Outside the registry lock, because release may reach countReleased, which takes the same
    // non-recursive mutex.
    for (auto& s : now)
        s->release();
    now.clear();
    std::unique_lock<std::mutex> g (r.lock);
    return r.released.wait_for (g, std::chrono::milliseconds (std::max (0, timeoutMs)), [&r]
                                { return r.live <= 0; });
}
} // namespace RetroPlayer
