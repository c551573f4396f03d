/*
 * Checks a handle from inside its process without a service: the token callback answers 0, so the
 * socket reports signed out and stays there. The tests push events or set the handle's members
 * directly and read the outcome through the C calls. They cover how the options record is read,
 * the bounded event queue with its wake callback, audio outside a room, copies into the caller's
 * buffers and the choice of the device key. The socket's own thread queues state events too, so
 * tests that count events or wakes call settle first or allow for them in their limits.
 */
#include "net/orvixlink/Handle.h"
#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

using tamzo::orvixlink::Event;

extern "C" int netCHostRun (void);

namespace
{
// 0 is the answer for signed out, which keeps the handle from opening a connection.
int noToken (void*, char*, int) { return 0; }

struct LogLines
{
    std::mutex lock;
    std::vector<std::string> lines;
};

void keepLine (void* user, const char* line)
{
    auto* log = static_cast<LogLines*> (user);
    const std::lock_guard<std::mutex> guard (log->lock);
    log->lines.emplace_back (line);
}

// The least that create accepts: a size and a token callback. Everything else is zero and takes
// its default.
orvixlink_config baseConfig()
{
    orvixlink_config c;
    std::memset (&c, 0, sizeof (c));
    c.size = sizeof (c);
    c.token = noToken;
    return c;
}

struct HandleFree
{
    void operator() (orvixlink* h) const { orvixlink_destroy (h); }
};
using Handle = std::unique_ptr<orvixlink, HandleFree>;

// A refused configuration gives an empty Handle, so tests can compare it with nullptr.
Handle make (const orvixlink_config& c) { return Handle (orvixlink_create (&c)); }

/** Drains the service socket's first states (connecting, then signed out: the token callback
    gives nothing), after which the handle queues nothing by itself. */
void settle (orvixlink* h)
{
    // Without this wait, a late state event could take a place in the queue or add a wake and
    // shift the counts a test checks.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    orvixlink_event e;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (orvixlink_next_event (h, &e) == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        else if (e.kind == ORVIXLINK_SERVICE_STATE && e.number == 2)
            return;
    }
    ADD_FAILURE() << "the service socket never reported signed out";
}

Event eventOf (int kind, int number, std::string text = {})
{
    Event e;
    e.kind = kind;
    e.number = number;
    e.text = std::move (text);
    return e;
}
} // namespace

TEST (CHost, createsDrainsPullsSilenceAndDestroys)
{
    EXPECT_EQ (netCHostRun(), 0);
}

TEST (Config, readBySize)
{
    orvixlink_config c = baseConfig();
    EXPECT_EQ (orvixlink_create (nullptr), nullptr);
    c.token = nullptr;
    EXPECT_EQ (make (c), nullptr);

    c = baseConfig();
    c.audioSampleRate = 44100.0;
    c.housekeepingPeriodMs = 5000;
    c.size = 63;
    EXPECT_EQ (make (c), nullptr);

    c.size = 64; // everything from the audio rate on reads as zero
    Handle h = make (c);
    ASSERT_NE (h, nullptr);
    EXPECT_EQ (h->audioRate, 48000.0);
    EXPECT_EQ (h->housekeepMs, 1000);
    EXPECT_EQ (h->config.audioSampleRate, 0.0);
    EXPECT_EQ (h->serviceUrl, tamzo::orvixlink::defaultServiceUrl);
    EXPECT_EQ (h->userAgent, "liborvixlink/1.0.18");
    EXPECT_EQ (h->deviceKey, nullptr);

    // A host record larger than ours: only the first 208 bytes are read.
    std::vector<unsigned char> big (300, 0xAB);
    c = baseConfig();
    // The record claims more than the struct holds; the bytes behind it are 0xAB and must have no
    // effect.
    c.size = 300;
    c.audioSampleRate = 44100.0;
    std::memcpy (big.data(), &c, sizeof (c));
    Handle large (orvixlink_create (reinterpret_cast<const orvixlink_config*> (big.data())));
    ASSERT_NE (large, nullptr);
    EXPECT_EQ (large->audioRate, 44100.0);
    // The stored copy matches byte for byte, size included: it keeps the 300 the host gave.
    EXPECT_EQ (std::memcmp (&large->config, big.data(), sizeof (orvixlink_config)), 0);
}

TEST (Config, housekeepingPeriods)
{
    // Zero and negative values mean the default of 1000; positive ones below 250 are raised to
    // 250. So 100 gives 250, while 251 and 5000 stay.
    const struct
    {
        int32_t given, expected;
    } cases[] = { { -5, 1000 }, { 0, 1000 }, { 1, 250 }, { 100, 250 }, { 250, 250 }, { 251, 251 }, { 5000, 5000 } };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.given);
        orvixlink_config c = baseConfig();
        c.housekeepingPeriodMs = k.given;
        Handle h = make (c);
        ASSERT_NE (h, nullptr);
        EXPECT_EQ (h->housekeepMs, k.expected);
    }
}

TEST (Config, textsAndStartLine)
{
    LogLines log;
    orvixlink_config c = baseConfig();
    c.log = keepLine;
    c.logUser = &log;
    std::string address = "wss://127.0.0.1:9/ws", agent = "Zantu Mix/1", keyFile = "/nonexistent-dir/key.pem";
    c.serviceAddress = address.c_str();
    c.userAgent = agent.c_str();
    c.deviceKeyFile = keyFile.c_str();
    c.audioSampleRate = -1.0;
    Handle h = make (c);
    ASSERT_NE (h, nullptr);
    // The same length is written, so the buffers stay where they are and a handle still pointing
    // at them would now read x.
    address.assign (address.size(), 'x'); // the host's texts need not outlive create
    agent.assign (agent.size(), 'x');
    EXPECT_EQ (h->serviceUrl, "wss://127.0.0.1:9/ws");
    EXPECT_EQ (h->userAgent, "Zantu Mix/1");
    // The text pointers in the stored record are cleared, so nothing can follow one into memory
    // the host has since freed; the handle uses its own strings.
    EXPECT_EQ (h->config.userAgent, nullptr);
    EXPECT_EQ (h->config.deviceKeyFile, nullptr);
    // The key object is made although its folder does not exist, so create does not depend on the
    // file.
    EXPECT_NE (h->deviceKey, nullptr);
    EXPECT_EQ (h->audioRate, 48000.0);
    const std::lock_guard<std::mutex> guard (log.lock);
    ASSERT_FALSE (log.lines.empty());
    EXPECT_EQ (log.lines.front(), "orvixlink: liborvixlink 1.0.18 started (ORVIXLINK_LOG_LEVEL=debug in the environment adds libcurl's own lines)");
}

TEST (Handle, thousandCreateDestroyCycles)
{
    LogLines log;
    std::atomic<int> wakes { 0 };
    orvixlink_config c = baseConfig();
    c.log = keepLine;
    c.logUser = &log;
    c.wake = [] (void* user)
    { ++*static_cast<std::atomic<int>*> (user); };
    c.wakeUser = &wakes;
    c.housekeepingPeriodMs = 1;
    for (int i = 0; i < 1000; ++i)
    {
        orvixlink* h = orvixlink_create (&c);
        ASSERT_NE (h, nullptr) << "cycle " << i;
        // Holds for 334 of the numbers 0 to 999, which gives the lower limit for the wakes. These
        // events are left in the queue for destroy to drop.
        if (i % 3 == 0)
            h->pushEvent (eventOf (ORVIXLINK_REFUSED, i, "dropped at destroy"));
        orvixlink_destroy (h);
    }
    // One line per cycle, the start line. No handle is alive here to write another, so the list is
    // read without its lock.
    EXPECT_EQ (log.lines.size(), 1000u);
    // The socket's own state events may come first; a handle nobody drains wakes once.
    EXPECT_GE (wakes.load(), 334);
    EXPECT_LE (wakes.load(), 1000);
}

TEST (EventQueue, fullQueueDropsTheOldestStatisticsEventFirst)
{
    for (const bool withStats : { true, false })
    {
        SCOPED_TRACE (withStats ? "one of kind 9" : "none of kind 9");
        Handle h = make (baseConfig());
        settle (h.get());
        // The queue holds 2048, so the last push has to drop one. With a statistics event at 100
        // that one goes, and 0 to 2048 remain without it. Otherwise the oldest event, 0, goes and
        // 1 to 2048 remain.
        for (int i = 0; i < 2049; ++i)
            h->pushEvent (eventOf (withStats && i == 100 ? ORVIXLINK_LINK_STATS : ORVIXLINK_LOBBY_MESSAGE, i));
        std::vector<int> numbers;
        orvixlink_event e;
        while (orvixlink_next_event (h.get(), &e) == 1)
        {
            EXPECT_NE (e.kind, ORVIXLINK_LINK_STATS);
            numbers.push_back (e.number);
        }
        ASSERT_EQ (numbers.size(), 2048u);
        EXPECT_EQ (numbers.front(), withStats ? 0 : 1);
        EXPECT_EQ (numbers.back(), 2048);
    }
}

TEST (EventQueue, wakeOnEveryEmptyToNonEmptyTransitionWithFourProducers)
{
    struct Drain
    {
        std::mutex lock;
        std::condition_variable cv;
        int pendingWakes = 0;
        std::atomic<int> wakes { 0 };
    } drain;

    orvixlink_config c = baseConfig();
    c.wake = [] (void* user)
    {
        auto* d = static_cast<Drain*> (user);
        ++d->wakes;
        {
            const std::lock_guard<std::mutex> guard (d->lock);
            // Counted rather than flagged, so a wake that comes while the drainer is still popping
            // is not lost.
            ++d->pendingWakes;
        }
        d->cv.notify_one();
    };
    c.wakeUser = &drain;
    Handle h = make (c);
    ASSERT_NE (h, nullptr);
    settle (h.get());
    drain.wakes = 0;
    {
        // The handle's socket thread may still report (and wake) while the count is reset.
        const std::lock_guard<std::mutex> guard (drain.lock);
        drain.pendingWakes = 0;
    }

    // Each round stays below the queue's bound, so every event must reach the drainer.
    constexpr int producers = 4, perProducer = 500, rounds = 20;
    // Counts the pushes that reported true, that is, found the queue empty. A round pushes 4 times
    // 500, or 2000 events, below the bound of 2048, so nothing is dropped even if the drainer has
    // not popped yet.
    std::atomic<int> transitions { 0 };
    // Plain variables: only the drainer thread writes them, and the test reads them after joining
    // it.
    int popped = 0;
    bool stranded = false;
    for (int round = 0; round < rounds && ! stranded; ++round)
    {
        std::atomic<bool> go { false };
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p)
            threads.emplace_back ([&, p]
                                  {
                                      while (! go.load())
                                          std::this_thread::yield();
                                      for (int i = 0; i < perProducer; ++i)
                                          if (h->pushEvent (eventOf (ORVIXLINK_LOBBY_MESSAGE, p * perProducer + i)))
                                              ++transitions; });

        // The drainer drains only after a wake, as a host does: a missed wake strands events.
        const int target = (round + 1) * producers * perProducer;
        // popped carries over from round to round, so target is a running total: 2000 in the first
        // round, 40000 in the last.
        std::thread drainer ([&]
                             {
                                 orvixlink_event e;
                                 while (popped < target)
                                 {
                                     std::unique_lock<std::mutex> guard (drain.lock);
                                     // The predicate notices a wake that came before the wait
                                     // began, and sends a spurious wakeup back to waiting.
                                     if (! drain.cv.wait_for (guard, std::chrono::seconds (10), [&] { return drain.pendingWakes > 0; }))
                                     {
                                         stranded = true;
                                         return;
                                     }
                                     --drain.pendingWakes;
                                     // The wake callback takes the same lock, so popping while
                                     // holding it would hold up the producers.
                                     guard.unlock();
                                     // Pops until the queue is empty, since no further wake comes
                                     // while events remain. A wake whose events are already popped
                                     // just finds nothing.
                                     while (orvixlink_next_event (h.get(), &e) == 1)
                                         ++popped;
                                 } });
        go = true;
        for (auto& t : threads)
            t.join();
        drainer.join();
    }
    EXPECT_FALSE (stranded);
    EXPECT_EQ (popped, rounds * producers * perProducer);
    // Each round starts with an empty queue and so has at least one transition; how many more
    // depends on timing.
    EXPECT_GE (transitions.load(), rounds);
    EXPECT_EQ (drain.wakes.load(), transitions.load());
}

TEST (EventQueue, wakeOnlyWhenTheQueueTurnsNonEmpty)
{
    std::atomic<int> wakes { 0 }; // the socket's thread wakes too
    orvixlink_config c = baseConfig();
    c.wake = [] (void* user)
    { ++*static_cast<std::atomic<int>*> (user); };
    c.wakeUser = &wakes;
    Handle h = make (c);
    settle (h.get());
    wakes = 0;
    for (int i = 0; i < 3; ++i)
        h->pushEvent (eventOf (ORVIXLINK_ROOM_STATE, i));
    EXPECT_EQ (wakes, 1);
    orvixlink_event e;
    ASSERT_EQ (orvixlink_next_event (h.get(), &e), 1);
    h->pushEvent (eventOf (ORVIXLINK_ROOM_STATE, 3)); // not drained completely: no new wake
    EXPECT_EQ (wakes, 1);
    while (orvixlink_next_event (h.get(), &e) == 1)
    {
    }
    h->pushEvent (eventOf (ORVIXLINK_ROOM_STATE, 4));
    EXPECT_EQ (wakes, 2);
}

TEST (EventQueue, textStaysReadableUntilTheNextPop)
{
    Handle h = make (baseConfig());
    settle (h.get());
    h->pushEvent (eventOf (ORVIXLINK_ROOM_JOINED, 0, "room-one"));
    orvixlink_event first;
    ASSERT_EQ (orvixlink_next_event (h.get(), &first), 1);
    const char* text = first.text;
    // Enough pushes to make the queue's storage grow or move while the popped text is still in
    // use.
    for (int i = 0; i < 100; ++i)
        h->pushEvent (eventOf (ORVIXLINK_ROOM_STATE, i, std::string (200, 'z')));
    EXPECT_STREQ (text, "room-one");
    EXPECT_EQ (first.peer, -1);

    orvixlink_event second;
    ASSERT_EQ (orvixlink_next_event (h.get(), &second), 1);
    // The pointer leads into the handle's copy of the last popped text, which the next pop
    // replaces, so a host must copy what it wants to keep.
    EXPECT_EQ (second.text, h->lastEventText.c_str());
    EXPECT_EQ (std::string (second.text), std::string (200, 'z'));

    while (orvixlink_next_event (h.get(), &second) == 1)
    {
    }
    orvixlink_event untouched;
    std::memset (&untouched, 0x5A, sizeof (untouched));
    EXPECT_EQ (orvixlink_next_event (h.get(), &untouched), 0);
    EXPECT_EQ (untouched.kind, 0x5A5A5A5A);
    EXPECT_EQ (orvixlink_next_event (nullptr, &untouched), 0);
}

TEST (AudioCalls, silenceOutsideARoomWithoutAllocating)
{
    Handle h = make (baseConfig());
    ASSERT_NE (h, nullptr);
    std::vector<float> block (2 * 256);
    const struct
    {
        // -1 and 16 answer with silence just as 0 and 15 do, and so does a null handle.
        orvixlink* handle;
        int peer;
    } cases[] = { { h.get(), 16 }, { h.get(), -1 }, { h.get(), 0 }, { h.get(), 15 }, { nullptr, 0 } };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.peer);
        // NaN equals nothing, so a sample the call leaves unwritten fails the comparison with 0.
        std::fill (block.begin(), block.end(), std::numeric_limits<float>::quiet_NaN());
        int result = -1;
        const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                             { result = orvixlink_pull_audio (k.handle, k.peer, block.data(), 256, 48000.0); });
        EXPECT_EQ (result, 0);
        EXPECT_EQ (allocations, 0);
        for (float s : block)
            ASSERT_EQ (s, 0.0f);
    }
    EXPECT_EQ (orvixlink_pull_audio (h.get(), 0, nullptr, 256, 48000.0), 0);
    EXPECT_EQ (orvixlink_pull_audio (h.get(), 0, block.data(), 0, 48000.0), 0);

    const auto pushAllocations = testkit::AllocationGuard::countAllocations ([&]
                                                                             {
                                                                                 EXPECT_EQ (orvixlink_push_audio (h.get(), block.data(), 0, 48000.0), 0);
                                                                                 EXPECT_EQ (orvixlink_push_audio (h.get(), nullptr, 256, 48000.0), 0);
                                                                                 EXPECT_EQ (orvixlink_push_audio (h.get(), block.data(), 256, 44100.0), 0);
                                                                                 // While silenced, the push reports all 256 frames as
                                                                                 // taken, where the same call just before gave 0.
                                                                                 h->selfSilenced = true;
                                                                                 EXPECT_EQ (orvixlink_push_audio (h.get(), block.data(), 256, 44100.0), 256); });
    EXPECT_EQ (pushAllocations, 0);
    EXPECT_EQ (h->audioRate, 44100.0);
    // A rate that is no rate is not taken over.
    orvixlink_push_audio (h.get(), block.data(), 256, std::numeric_limits<double>::quiet_NaN());
    orvixlink_pull_audio (h.get(), 0, block.data(), 256, std::numeric_limits<double>::infinity());
    EXPECT_EQ (h->audioRate, 44100.0);
}

TEST (Lists, devicesAndRoomTextAreCutToTheCaller)
{
    Handle h = make (baseConfig());
    for (int i = 0; i < 5; ++i)
        h->mirrorDevices.push_back ({ std::string (70, (char) ('a' + i)), "Studio " + std::to_string (i), i == 0, true, false, true, i - 1 });
    orvixlink_device out[3];
    std::memset (out, 0x77, sizeof (out));
    // The answer is the full count, 5, although only 2 are written, so a caller can see that its
    // array was too small.
    EXPECT_EQ (orvixlink_devices (h.get(), out, 2), 5);
    EXPECT_EQ (std::string (out[0].id), std::string (63, 'a'));
    EXPECT_STREQ (out[1].name, "Studio 1");
    EXPECT_EQ (out[0].thisDevice, 1);
    EXPECT_EQ (out[1].thisDevice, 0);
    EXPECT_EQ (out[1].controlsMe, 1);
    EXPECT_EQ (out[0].sameNetwork, -1);
    EXPECT_EQ ((unsigned char) out[2].id[0], 0x77); // beyond the capacity: untouched

    h->roomJson = "{\"room\":\"r\"}";
    char one[1] = { 'q' };
    // Answers the full length, 12, without the terminator; with room for one byte only the
    // terminator is written.
    EXPECT_EQ (orvixlink_room_json (h.get(), one, 1), h->roomJson.size());
    EXPECT_EQ (one[0], '\0');
    EXPECT_EQ (orvixlink_peers (h.get(), nullptr, 0), 0);
}

TEST (Lists, helpStatusWritesOnlyWithinItsSize)
{
    Handle h = make (baseConfig());
    orvixlink_help_status_record record;
    std::memset (&record, 0x66, sizeof (record));
    // The smallest size taken is 952. One byte less leaves the record untouched, though the answer
    // is 0 both times.
    record.size = 951;
    EXPECT_EQ (orvixlink_help_status (h.get(), &record), 0);
    EXPECT_EQ (record.kind, 0x66666666); // too small: untouched
    record.size = 952;
    EXPECT_EQ (orvixlink_help_status (h.get(), &record), 0);
    EXPECT_EQ (record.kind, 0);
    EXPECT_EQ (record.size, 952u);
    // Lies beyond the 952 bytes the caller declared, so it keeps the pattern.
    EXPECT_EQ (record.extraNumber, 0x66666666);

    orvixlink_help_fit_record fit;
    // The tighter side gives 100 / 200 = 0.5. The picture becomes 100 by 50, and the 50 left over
    // is split into 25 above and 25 below.
    orvixlink_help_fit (200, 100, 100, 100, 0, &fit);
    EXPECT_FLOAT_EQ (fit.scale, 0.5f);
    EXPECT_FLOAT_EQ (fit.offsetX, 0.0f);
    EXPECT_FLOAT_EQ (fit.offsetY, 25.0f);
    // Twice the size would fit, but the scale stops at 1.
    orvixlink_help_fit (50, 50, 100, 100, 0, &fit);
    EXPECT_FLOAT_EQ (fit.scale, 1.0f);
}

TEST (Config, hostSigningKeyAnswersOnlyForOne)
{
    struct Host
    {
        int answer = 0;
    } host;
    orvixlink_config c = baseConfig();
    c.sign = [] (void* user, const char*, size_t, unsigned char signature[64])
    {
        // Written whatever the answer is, so only the answer decides whether the signature counts.
        signature[0] = 0x5E;
        return static_cast<Host*> (user)->answer;
    };
    c.signUser = &host;
    // 4 marks an uncompressed point, with x and y in the 64 bytes after it; the host's key is used
    // only in this form.
    c.publicKey[0] = 4;
    Handle h = make (c);
    ASSERT_NE (h->deviceKey, nullptr);
    // Exactly 1 is success; 2 is refused like 0, although it is nonzero too.
    for (const int answer : { 0, 1, 2 })
    {
        SCOPED_TRACE (answer);
        host.answer = answer;
        tamzo::orvixlink::Signature s {};
        EXPECT_EQ (h->deviceKey->sign ("challenge", s), answer == 1);
    }

    // With a key file named as well, the host's key wins only when its point is uncompressed.
    char folderPattern[] = "/tmp/zantu-handle-key-XXXXXX";
    // mkdtemp writes the chosen name into its argument, so the pattern has to be a writable array.
    const std::string folder = ::mkdtemp (folderPattern);
    const std::string keyFile = folder + "/device.pem";
    c.deviceKeyFile = keyFile.c_str();
    tamzo::orvixlink::PublicKey point {};
    ASSERT_TRUE (make (c)->deviceKey->publicKey (point));
    EXPECT_EQ (point[64], 0); // the host's point (all zero after the 4)
    // 2 marks a compressed point, so the host's key is passed over for the file's, whose point
    // starts with 4.
    c.publicKey[0] = 2;
    Handle withFile = make (c);
    ASSERT_NE (withFile->deviceKey, nullptr);
    ASSERT_TRUE (withFile->deviceKey->publicKey (point));
    EXPECT_EQ (point[0], 4);
    EXPECT_EQ (::access (keyFile.c_str(), F_OK), 0); // the file key made its file
    std::remove (keyFile.c_str());
    ::rmdir (folder.c_str());

    // The handle itself is still created; it just has no key.
    c.deviceKeyFile = nullptr; // not an uncompressed point and no file: no device key
    EXPECT_EQ (make (c)->deviceKey, nullptr);
}
