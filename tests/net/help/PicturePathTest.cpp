// The picture sender and the picture receiver, each on a fake link and a hand-driven
// clock, and the two joined by a pipe: pacing, the send buffer and in-flight limits,
// acknowledgements across the frame-number wrap, pause, the input queue, the statistics
// lines, acknowledgements and timing of the receiver, its window limit, the input round
// trip, percentiles, the repeated quality request and a picture that arrives intact.

#include "net/orvixlink/help/FrameEncoder.h"
#include "net/orvixlink/help/Receiver.h"
#include "net/orvixlink/help/Sender.h"
#include "tests/net/help/HelpFakes.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace helptest;

namespace
{
/** A BGRA picture whose pixels follow a smooth pattern, shifted by `phase`. */
std::vector<uint8_t> picture (int w, int h, int phase)
{
    std::vector<uint8_t> p ((size_t) w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t* px = &p[((size_t) y * w + x) * 4];
            px[0] = (uint8_t) (20 + x * 200 / w);
            px[1] = (uint8_t) (20 + y * 200 / h);
            px[2] = (uint8_t) (128 + 60 * std::sin ((x + y + phase) / 9.0));
            px[3] = 255;
        }
    return p;
}

Surface surface (int id, const std::vector<uint8_t>& pixels, int w, int h)
{
    Surface s;
    s.id = id;
    s.width = w;
    s.height = h;
    s.pixels = pixels.data();
    return s;
}

/** A sender attached to one open fake link. */
struct SenderRig
{
    SenderRig() : sender (30, 85, 1, clock.fn())
    {
        link = std::make_shared<FakeLink> (LinkRequest(), Link::Callbacks());
        sender.attach (link);
    }

    /** A capture that changes the picture, waiting for the worker to send it. */
    bool capture (int phase)
    {
        clock.advanceMs (40);
        pixels = picture (32, 32, phase);
        const size_t before = link->videoOf ('T');
        if (! sender.sendFrame ({ surface (0, pixels, 32, 32) }, 0))
            return false;
        return waitFor ([&]
                        { return link->videoOf ('T') > before; });
    }

    void receive (const Message& m) { sender.handleInput (m.data(), m.size()); }

    FakeClock clock;
    Sender sender;
    std::shared_ptr<FakeLink> link;
    std::vector<uint8_t> pixels;
};

bool waitIdle (SenderRig& r, size_t inFlight)
{
    return waitFor ([&]
                    { return r.sender.framesInFlight() == inFlight; });
}
} // namespace

TEST (HelpSender, PacingAndTheSendBuffer)
{
    SenderRig r;
    ASSERT_TRUE (r.sender.canSend());
    ASSERT_TRUE (r.capture (1));
    ASSERT_TRUE (waitIdle (r, 1));
    r.receive (writeAck ({ 1 }));
    ASSERT_TRUE (waitIdle (r, 0));
    r.clock.advanceMs (20);
    EXPECT_FALSE (r.sender.canSend()); // 20 ms after a capture: paced, nothing counted
    r.sender.setAppliedInput (4);
    EXPECT_TRUE (r.sender.canSend()); // an input to show goes at once

    r.sender.setAppliedInput (0);
    r.clock.advanceMs (100);
    r.link->buffered = 98304;
    EXPECT_TRUE (r.sender.canSend());
    r.link->buffered = 98305;
    EXPECT_FALSE (r.sender.canSend());
    r.link->buffered = 0;
    r.link->open = false;
    EXPECT_FALSE (r.sender.canSend());
}

TEST (HelpSender, FramesInFlightAndAcknowledgements)
{
    SenderRig r;
    for (int i = 1; i <= 8; ++i)
    {
        ASSERT_TRUE (r.capture (i)) << i;
        ASSERT_TRUE (waitIdle (r, (size_t) i));
    }
    r.clock.advanceMs (100);
    EXPECT_FALSE (r.sender.canSend()); // 8 in flight
    r.sender.setAppliedInput (1);
    EXPECT_TRUE (r.sender.canSend()); // urgent: one more may go
    ASSERT_TRUE (r.capture (9));
    ASSERT_TRUE (waitIdle (r, 9));
    r.receive (writeAck ({ 2 }));
    EXPECT_EQ (r.sender.framesInFlight(), 7u); // 1 and 2 acknowledged
    r.receive (writeAck ({ 100 }));
    EXPECT_EQ (r.sender.framesInFlight(), 0u);

    // The comparison is the signed 32-bit difference, so it holds across the wrap.
    EXPECT_TRUE (Sender::covers (10, 8));
    EXPECT_TRUE (Sender::covers (10, 9));
    EXPECT_FALSE (Sender::covers (10, 11));
    EXPECT_TRUE (Sender::covers (2, 0xfffffffeu));
    EXPECT_FALSE (Sender::covers (0xfffffffeu, 2));
}

TEST (HelpSender, PauseDropsInputButAnswersTheRest)
{
    SenderRig r;
    int woken = 0;
    r.sender.setNotices ([&]
                         { ++woken; },
                         {}, {});
    InputEvent click;
    click.kind = InputEvent::buttonDown;
    r.sender.paused = true;
    r.receive (writeInputEvent (click));
    r.receive (writeWindowRequest ({ WindowRequest::close, 3, 0, 0 }));
    r.receive (writePing ({ 77 }));
    r.receive (writeQualityRequest ({ 2, true }));
    InputEvent e;
    WindowRequest w;
    EXPECT_FALSE (r.sender.nextInput (e));
    EXPECT_FALSE (r.sender.nextWindowRequest (w));
    EXPECT_EQ (r.link->inputOf ('Q'), 1u);
    EXPECT_EQ (r.link->videoOf ('K'), 1u);
    EXPECT_EQ (r.sender.linkInfo().mode, 2);
    EXPECT_EQ (woken, 0);

    r.sender.paused = false;
    for (uint32_t n = 1; n <= 513; ++n)
    {
        click.number = n;
        r.receive (writeInputEvent (click));
    }
    EXPECT_EQ (woken, 1); // only the first arrival into an empty queue wakes
    ASSERT_TRUE (r.sender.nextInput (e));
    EXPECT_EQ (e.number, 2u); // the 513th pushed the first out
    size_t left = 1;
    while (r.sender.nextInput (e))
        ++left;
    EXPECT_EQ (left, 512u);
}

TEST (HelpSender, StatisticsLineStaysShort)
{
    SenderRig r;
    std::vector<std::string> lines;
    r.sender.setNotices ({}, {}, [&] (const std::string& l)
                         { lines.push_back (l); });
    r.sender.statisticsStep();
    ASSERT_TRUE (r.capture (1));
    r.clock.advanceMs (1000);
    r.sender.statisticsStep();
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_LE (lines[0].size(), 479u);
    EXPECT_EQ (lines[0].rfind ("customer: sent ", 0), 0u);
    EXPECT_NE (lines[0].find ("(helper did not choose)"), std::string::npos);
}

namespace
{
/** A receiver whose sends land in a list. */
struct ReceiverRig
{
    ReceiverRig() : receiver (clock.fn())
    {
        receiver.setSendFunction ([this] (const std::vector<uint8_t>& m)
                                  {
                                      const std::lock_guard<std::mutex> guard (lock);
                                      sent.push_back (m);
                                      return true; });
    }

    size_t sentOf (char letter)
    {
        const std::lock_guard<std::mutex> guard (lock);
        size_t n = 0;
        for (const auto& m : sent)
            n += m[0] == (uint8_t) letter ? 1 : 0;
        return n;
    }

    void video (const Message& m) { receiver.handleVideo (m.data(), m.size()); }

    /** One frame of surface `id` in messages of at most `limit` bytes. */
    std::vector<Message> frame (uint8_t id, uint32_t number, int w, int h, uint32_t applied = 0, size_t limit = 60000)
    {
        const std::vector<uint8_t> p = picture (w, h, (int) number);
        FrameEncoder encoder (85, 1);
        const EncodedFrame f = encoder.encode ({ p.data(), w, h, w * 4 }, nullptr);
        PictureHeader header;
        header.frame = number;
        header.surface = id;
        header.layer = id;
        header.width = (uint16_t) w;
        header.height = (uint16_t) h;
        header.appliedInput = applied;
        header.total = (uint16_t) f.tiles.size();
        return writePictureMessages (header, f.tiles, limit);
    }

    FakeClock clock;
    std::mutex lock;
    std::vector<std::vector<uint8_t>> sent;
    Receiver receiver;
};
} // namespace

TEST (HelpReceiver, AcknowledgesEveryMessageAndTimesTheFrame)
{
    ReceiverRig r;
    const auto messages = r.frame (0, 5, 600, 96, 0, 200); // small limit: one tile a message
    ASSERT_EQ (messages.size(), 3u);
    for (const auto& m : messages)
        r.video (m);
    EXPECT_EQ (r.sentOf ('A'), 3u);
    const View& v = r.receiver.view();
    ASSERT_EQ (v.surfaces.size(), 1u);
    EXPECT_EQ (v.surfaces[0].updates, 3u);
    r.receiver.releaseView();
    EXPECT_EQ (r.receiver.stats().fps, 1); // one timing record, one frame shown
}

TEST (HelpReceiver, WindowsComeAndGoUpToEight)
{
    ReceiverRig r;
    for (uint8_t id = 1; id <= 9; ++id)
        for (const auto& m : r.frame (id, id, 16, 16))
            r.video (m);
    EXPECT_EQ (r.sentOf ('A'), 8u); // the ninth window is dropped unacknowledged
    {
        const View& v = r.receiver.view();
        EXPECT_EQ (v.surfaces.size(), 8u);
        r.receiver.releaseView();
    }
    PictureHeader gone;
    gone.frame = 20;
    gone.surface = 3;
    for (const auto& m : writePictureMessages (gone, {}))
        r.video (m);
    const View& v = r.receiver.view();
    EXPECT_EQ (v.surfaces.size(), 7u);
    for (size_t i = 1; i < v.surfaces.size(); ++i)
        EXPECT_LT (v.surfaces[i - 1].box.layer, v.surfaces[i].box.layer); // back to front
    r.receiver.releaseView();
}

TEST (HelpReceiver, Percentiles)
{
    std::vector<double> ten, twenty;
    for (int i = 1; i <= 10; ++i)
        ten.push_back (i);
    for (int i = 1; i <= 20; ++i)
        twenty.push_back (i);
    EXPECT_EQ (Receiver::percentile95 (ten), 10.0);
    EXPECT_EQ (Receiver::percentile50 (ten), 5.0);
    EXPECT_EQ (Receiver::percentile95 (twenty), 19.0);
    EXPECT_EQ (Receiver::percentile50 (twenty), 10.0);
    EXPECT_EQ (Receiver::percentile95 ({}), 0.0);
}

TEST (HelpReceiver, AClickIsTimedByTheFirstFrameThatAppliedIt)
{
    ReceiverRig r;
    InputEvent e;
    for (int n = 1; n <= 7; ++n)
    {
        e.kind = n < 7 ? InputEvent::move : InputEvent::buttonDown;
        ASSERT_TRUE (r.receiver.sendInput (e));
    }
    r.clock.advanceMs (30);
    for (const auto& m : r.frame (0, 1, 16, 16, 6))
        r.video (m);
    r.receiver.view();
    r.receiver.releaseView();
    EXPECT_EQ (r.receiver.stats().samples, 0);
    for (const auto& m : r.frame (0, 2, 16, 16, 8))
        r.video (m);
    r.receiver.view();
    r.receiver.releaseView();
    const ReceiverStats s = r.receiver.stats();
    EXPECT_EQ (s.samples, 1);
    EXPECT_NEAR (s.p50Ms, 30.0, 0.01);

    r.receiver.setReconnecting (true);
    EXPECT_FALSE (r.receiver.sendInput (e));
}

TEST (HelpReceiver, QualityRequestRepeatsUntilAcknowledged)
{
    ReceiverRig r;
    r.receiver.setQuality (2);
    EXPECT_EQ (r.sentOf ('V'), 1u);
    r.clock.advanceMs (250);
    r.receiver.tick();
    EXPECT_EQ (r.sentOf ('V'), 2u);
    LinkState k;
    k.mode = 2;
    r.video (writeLinkState (k));
    r.clock.advanceMs (250);
    r.receiver.tick();
    EXPECT_EQ (r.sentOf ('V'), 2u);
    EXPECT_TRUE (r.receiver.linkInfo().acknowledged);

    ReceiverRig quiet;
    quiet.receiver.setQuality (1);
    for (int i = 0; i < 40; ++i) // 10 s of ticks
    {
        quiet.clock.advanceMs (250);
        quiet.receiver.tick();
    }
    const size_t within = quiet.sentOf ('V');
    EXPECT_GE (within, 40u);
    quiet.clock.advanceMs (250);
    quiet.receiver.tick();
    EXPECT_EQ (quiet.sentOf ('V'), within); // stopped after 10 s
}

// The shown picture is the same as one buffer painted with every message in turn, though a
// message is painted into a second buffer that then changes places with the shown one:
// through partial changes, a message that paints nothing, and a change of size (which
// starts black).
TEST (HelpReceiver, TheShownPictureHoldsEveryMessageSoFar)
{
    ReceiverRig r;
    struct Step
    {
        int w, h;
        /** The area changed before the picture is encoded; empty: the whole picture anew. */
        Rect changed;
        bool broken = false;
    };
    const Step steps[] = {
        { 96, 64, {} },
        { 96, 64, { 8, 8, 20, 20 } },
        { 96, 64, { 50, 30, 40, 30 } },
        { 96, 64, { 0, 0, 0, 0 }, true },
        { 96, 64, { 70, 0, 26, 64 } },
        { 128, 64, {} },
        { 128, 64, { 100, 40, 28, 24 } },
        { 96, 64, {} },
        { 96, 64, { 0, 50, 96, 14 } },
    };
    std::vector<uint8_t> reference;
    int referenceW = 0, referenceH = 0;
    FrameDecoder referenceDecoder;
    std::unique_ptr<FrameEncoder> encoder;
    std::vector<uint8_t> pixels;
    uint32_t number = 0;
    for (const auto& step : steps)
    {
        ++number;
        SCOPED_TRACE (number);
        if (step.w != referenceW || step.h != referenceH || pixels.empty())
        {
            pixels = picture (step.w, step.h, (int) number * 7);
            encoder = std::make_unique<FrameEncoder> (85, 1);
        }
        for (int y = step.changed.y; y < step.changed.y + step.changed.h; ++y)
            for (int x = step.changed.x; x < step.changed.x + step.changed.w; ++x)
            {
                uint8_t* px = &pixels[((size_t) y * step.w + x) * 4];
                px[0] = (uint8_t) (px[0] + 90);
                px[2] = (uint8_t) (255 - px[2]);
            }
        EncodedFrame f = encoder->encode ({ pixels.data(), step.w, step.h, step.w * 4 }, nullptr);
        if (step.broken)
            f.tiles = { EncodedTile { 0, 0, 32, 32, { 0xFF, 0xD8, 1, 2, 3 } } };
        PictureHeader header;
        header.frame = number;
        header.width = (uint16_t) step.w;
        header.height = (uint16_t) step.h;
        header.total = (uint16_t) f.tiles.size();
        if (step.w != referenceW || step.h != referenceH)
        {
            referenceW = step.w;
            referenceH = step.h;
            reference.assign ((size_t) step.w * step.h * 4, 0);
        }
        for (const auto& m : writePictureMessages (header, f.tiles, 4000))
        {
            r.video (m);
            const auto parsedMessage = readPicture (m.data(), m.size());
            ASSERT_TRUE (parsedMessage);
            referenceDecoder.apply (*parsedMessage, m.size(), reference.data(), step.w * 4, step.w, step.h);
        }
        const View& v = r.receiver.view();
        ASSERT_EQ (v.surfaces.size(), 1u);
        ASSERT_EQ (v.surfaces[0].box.w, step.w);
        ASSERT_EQ (v.surfaces[0].box.h, step.h);
        const bool same = std::memcmp (v.surfaces[0].pixels, reference.data(), reference.size()) == 0;
        r.receiver.releaseView();
        EXPECT_TRUE (same);
    }
}

// A message is decoded without the lock the view is taken under: each time the decoding
// thread reads the receiver's clock (as the decode starts and ends), another thread takes
// the view and gives it back at once. Decoding under that lock froze the supporter's view
// for as long as a message took to paint.
TEST (HelpReceiverThreads, TheViewIsFreeWhileAMessageIsDecoded)
{
    const std::thread::id decoding = std::this_thread::get_id();
    std::atomic<bool> probing { false };
    Receiver* target = nullptr;
    std::vector<std::thread> viewers;
    int probes = 0, blocked = 0;
    Receiver receiver ([&]() -> int64_t
                       {
                           if (probing.load() && std::this_thread::get_id() == decoding && blocked == 0)
                           {
                               ++probes;
                               auto taken = std::make_shared<std::promise<void>>();
                               auto done = taken->get_future();
                               viewers.emplace_back ([target, taken]
                                                     {
                                                         target->view();
                                                         target->releaseView();
                                                         taken->set_value(); });
                               if (done.wait_for (std::chrono::seconds (5)) != std::future_status::ready)
                                   ++blocked;
                           }
                           return 1'000'000'000; });
    target = &receiver;
    ReceiverRig rig;
    const auto messages = rig.frame (0, 1, 256, 128);
    ASSERT_EQ (messages.size(), 1u);
    probing = true;
    receiver.handleVideo (messages[0].data(), messages[0].size());
    probing = false;
    for (auto& viewer : viewers)
        viewer.join();
    EXPECT_GE (probes, 2);
    EXPECT_EQ (blocked, 0);
    const View& v = receiver.view();
    ASSERT_EQ (v.surfaces.size(), 1u);
    EXPECT_EQ (v.surfaces[0].updates, 1u);
    receiver.releaseView();
}

// Pictures of two sizes painted on one thread while another takes the view and reads every
// pixel of it: the shown buffer is read while the other is painted, and they change places
// only while no view is out (a race here shows under the thread sanitizer).
TEST (HelpReceiverThreads, PicturesArePaintedWhileTheViewIsRead)
{
    ReceiverRig r;
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t n = 1; n <= 40; ++n)
        for (auto& m : r.frame (0, n, n % 10 < 5 ? 96 : 128, 64, 0, 4000))
            frames.push_back (std::move (m));
    std::atomic<bool> running { true };
    std::atomic<int> views { 0 };
    std::thread viewer ([&]
                        {
                            uint64_t sum = 0;
                            while (running.load())
                            {
                                const View& v = r.receiver.view();
                                for (const auto& s : v.surfaces)
                                    for (size_t i = 0; i < (size_t) s.box.w * (size_t) s.box.h * 4; ++i)
                                        sum += s.pixels[i];
                                r.receiver.releaseView();
                                ++views;
                            }
                            EXPECT_GT (sum, 0u); });
    for (int pass = 0; pass < 3; ++pass)
        for (const auto& m : frames)
            r.video (m);
    EXPECT_TRUE (waitFor ([&]
                          { return views.load() > 10; }));
    running = false;
    viewer.join();
    EXPECT_EQ (r.sentOf ('A'), 3 * frames.size());
}

TEST (HelpPicturePath, SenderToReceiverThroughAPipe)
{
    Receiver receiver;
    Sender sender (30, 85, 2);
    auto link = std::make_shared<FakeLink> (LinkRequest(), Link::Callbacks());
    link->videoSink = [&] (const std::vector<uint8_t>& m)
    {
        receiver.handleVideo (m.data(), m.size());
        return true;
    };
    link->inputSink = [&] (const std::vector<uint8_t>& m)
    {
        receiver.handleInput (m.data(), m.size());
        return true;
    };
    receiver.setSendFunction ([&] (const std::vector<uint8_t>& m)
                              {
                                  sender.handleInput (m.data(), m.size());
                                  return true; });
    sender.attach (link);
    receiver.begin();

    const int w = 200, h = 120;
    std::vector<uint8_t> pixels = picture (w, h, 0);
    const auto sendAndCompare = [&] (int step)
    {
        ASSERT_TRUE (waitFor ([&]
                              { return sender.canSend(); }))
            << step;
        ASSERT_TRUE (sender.sendFrame ({ surface (0, pixels, w, h) }, 0));
        // The rung in use (q85, 4:4:4, full size) keeps every channel close; the sharp edges of
        // a changed block ring a little more than the smooth pattern.
        ASSERT_TRUE (waitFor ([&]
                              {
                                  const View& v = receiver.view();
                                  bool same = v.surfaces.size() == 1 && v.surfaces[0].box.w == w && v.surfaces[0].box.h == h;
                                  int64_t total = 0;
                                  int worst = 0;
                                  for (size_t i = 0; same && i < pixels.size(); ++i)
                                      if ((i & 3) != 3)
                                      {
                                          const int d = std::abs ((int) v.surfaces[0].pixels[i] - (int) pixels[i]);
                                          worst = std::max (worst, d);
                                          total += d;
                                      }
                                  receiver.releaseView();
                                  return same && worst <= 40 && (double) total / (double) (w * h * 3) <= 3.0; }))
            << step;
    };
    sendAndCompare (0);
    // A window change: a block in the middle.
    for (int y = 40; y < 80; ++y)
        for (int x = 60; x < 140; ++x)
        {
            uint8_t* px = &pixels[((size_t) y * w + x) * 4];
            px[0] = 200;
            px[1] = 30;
            px[2] = 90;
        }
    sendAndCompare (1);
    EXPECT_TRUE (waitFor ([&]
                          { return sender.framesInFlight() == 0; }));
    sender.reset();
    receiver.stop();
    receiver.setSendFunction ({});
}
