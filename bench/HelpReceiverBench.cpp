// The supporter's view under a flood of costly help picture messages: a feeder thread hands
// the receiver, at 10, 100 and 1,000 messages a second, a message of two tiles that each
// cover the whole 4096 x 4096 surface with a JPEG of one pixel (about 1.3 KB), while a view
// thread takes the picture about 60 times a second, reads a row of it and gives it back, as
// the supporter's canvas paints. Printed per rate: the messages handed over and how long
// the longest took, and the view's repaint intervals (median, 99th percentile, longest).
// help_receiver_bench [seconds per rate]

#include "net/orvixlink/help/FrameEncoder.h"
#include "net/orvixlink/help/Receiver.h"
#include "tools/common/ToolStart.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using namespace tamzo::orvixlink::help;
using Clock = std::chrono::steady_clock;

namespace
{
double msBetween (Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli> (b - a).count();
}

/** Two whole-surface tiles of a one-pixel JPEG, frame `number`. */
std::vector<uint8_t> floodMessage (const std::vector<uint8_t>& dotJpeg, uint32_t number)
{
    PictureHeader h;
    h.frame = number;
    h.width = h.height = largestSurface;
    h.total = 2;
    const std::vector<EncodedTile> tiles (2, EncodedTile { 0, 0, largestSurface, largestSurface, dotJpeg });
    return writePictureMessages (h, tiles, SIZE_MAX).front();
}

struct Figures
{
    int sent = 0;
    double longestMessageMs = 0.0;
    double medianMs = 0.0, p99Ms = 0.0, longestMs = 0.0;
    size_t repaints = 0;
};

Figures run (const std::vector<uint8_t>& dotJpeg, int ratePerSecond, double seconds)
{
    Receiver receiver;
    // The surface exists before the flood starts, as in a session under way.
    const auto first = floodMessage (dotJpeg, 1);
    receiver.handleVideo (first.data(), first.size());

    std::atomic<bool> running { true };
    std::vector<double> intervals;
    std::thread viewer ([&]
                        {
                            auto last = Clock::now();
                            uint64_t sum = 0;
                            while (running.load())
                            {
                                const View& v = receiver.view();
                                for (const auto& s : v.surfaces)
                                    for (int x = 0; x < s.box.w; x += 64)
                                        sum += s.pixels[(size_t) x * 4];
                                receiver.releaseView();
                                const auto now = Clock::now();
                                intervals.push_back (msBetween (last, now));
                                last = now;
                                std::this_thread::sleep_for (std::chrono::microseconds (16667));
                            }
                            if (sum == 1) // keeps the reads
                                std::puts (""); });

    Figures f;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (seconds));
    const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (1.0 / ratePerSecond));
    auto due = start;
    uint32_t number = 2;
    while (Clock::now() < end)
    {
        std::this_thread::sleep_until (due);
        const auto message = floodMessage (dotJpeg, number++);
        const auto before = Clock::now();
        receiver.handleVideo (message.data(), message.size());
        f.longestMessageMs = std::max (f.longestMessageMs, msBetween (before, Clock::now()));
        ++f.sent;
        // A feeder that falls behind sends as fast as the receiver takes them, not in a burst.
        due = std::max (due + period, Clock::now() - period);
    }
    running = false;
    viewer.join();
    std::sort (intervals.begin(), intervals.end());
    if (! intervals.empty())
    {
        f.medianMs = intervals[intervals.size() / 2];
        f.p99Ms = intervals[std::min (intervals.size() - 1, intervals.size() * 99 / 100)];
        f.longestMs = intervals.back();
    }
    f.repaints = intervals.size();
    return f;
}
} // namespace

int main (int argc, char** argv)
{
    constexpr const char* usage = "usage: help_receiver_bench [SECONDS]   seconds of flood at each rate (5)\n";
    if (toolstart::asksForHelp (argc, argv))
    {
        std::fputs (usage, stdout);
        return 0;
    }
    if (argc > 2 || (argc == 2 && (*argv[1] == '\0' || std::strspn (argv[1], "0123456789") != std::strlen (argv[1]))))
    {
        std::fprintf (stderr, "help_receiver_bench: unknown argument %s\n%s", argv[argc - 1], usage);
        return 2;
    }
    const double seconds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 5;
    const std::vector<uint8_t> dot { 30, 200, 10, 255 };
    JpegEncoder jpeg (90, true);
    std::vector<uint8_t> dotJpeg;
    if (! jpeg.encodeRect ({ dot.data(), 1, 1, 4 }, { 0, 0, 1, 1 }, dotJpeg, 1))
        return 1;
    std::printf ("message: 2 tiles of 4096x4096, each a JPEG of 1 pixel, %zu bytes; %.0f s per rate\n",
                 floodMessage (dotJpeg, 1).size(), seconds);
    std::printf ("%-10s %8s %14s %10s %10s %10s %9s\n", "asked/s", "sent/s", "longest msg ms", "view p50", "view p99",
                 "view max", "repaints");
    for (const int rate : { 10, 100, 1000 })
    {
        const Figures f = run (dotJpeg, rate, seconds);
        std::printf ("%-10d %8.0f %14.2f %10.1f %10.1f %10.1f %9zu\n", rate, f.sent / seconds, f.longestMessageMs,
                     f.medianMs, f.p99Ms, f.longestMs, f.repaints);
    }
    return 0;
}
