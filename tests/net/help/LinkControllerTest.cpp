// The link controller on a simulated timeline: acknowledgements drive the delay and
// rate estimates, adapt moves the rung inside the mode's ladder, the back-off doubles
// after failed recoveries and resets after a lasting one, and the send budget.

#include "net/orvixlink/help/LinkController.h"

#include <gtest/gtest.h>

using namespace tamzo::orvixlink::help;

namespace
{
/** A sender on a simulated link: every 50 ms one frame, acknowledged after `tripMs`. */
struct Timeline
{
    LinkController controller;
    int64_t nowMs = 10000;
    int changes = 0;

    void step (int ms, double tripMs, uint64_t frameBytes = 2000)
    {
        for (int t = 0; t < ms; t += 50)
        {
            nowMs += 50;
            controller.countFrame();
            const int64_t nowUs = nowMs * 1000;
            controller.addAck (nowUs - (int64_t) (tripMs * 1000.0), frameBytes, nowUs, frameBytes);
            changes += controller.adapt (nowMs) ? 1 : 0;
        }
    }
};
} // namespace

TEST (HelpLinkController, EvaluatesAtMostEvery200ms)
{
    LinkController c;
    c.countFrame();
    EXPECT_FALSE (c.adapt (1000));
    c.countFrame();
    c.countFrame();
    EXPECT_FALSE (c.adapt (1150));
    EXPECT_EQ (c.frames, 2) << "a call inside 200 ms changes nothing, not even the frame count";
    c.adapt (1250);
    EXPECT_EQ (c.frames, 0);
    EXPECT_EQ (c.fps, 8);

    c.addAck (5000, 100, 5000, 100);
    c.addAck (6000, 100, 5000, 100);
    EXPECT_EQ (c.sendBudget(), 131072u) << "an acknowledgement not after its send adds no sample";
}

TEST (HelpLinkController, SendBudget)
{
    LinkController c;
    EXPECT_EQ (c.sendBudget(), 131072u);
    // 1,000,000 bytes a second; the frame itself needs 1 ms, so the base delay is 1 ms.
    c.addAck (0, 2000, 2000, 1000);
    EXPECT_DOUBLE_EQ (c.baseDelay(), 1.0);
    EXPECT_DOUBLE_EQ (c.linkRate(), 8000.0);
    EXPECT_EQ (c.sendBudget(), 101000u);

    LinkController slow;
    slow.addAck (0, 10, 1000000, 10);
    EXPECT_EQ (slow.sendBudget(), 8192u);
}

TEST (HelpLinkController, CongestionDropsQuicklyAndRecoversSlowly)
{
    Timeline line;
    line.controller.configure (0, true, line.nowMs);
    EXPECT_EQ (line.controller.rung, 2) << "no rate sample yet: the start rung";
    line.step (3000, 20);
    EXPECT_EQ (line.controller.rung, 2) << "a good link stays at the best rung";

    line.step (400, 450);
    EXPECT_GE (line.controller.rung, 3);
    line.step (3000, 2000);
    EXPECT_EQ (line.controller.rung, 7) << "never past the mode's worst rung";
    EXPECT_EQ (line.controller.maxRung(), 7);
    EXPECT_GT (line.controller.downs[0], 0u);

    line.step (30000, 20);
    EXPECT_EQ (line.controller.rung, 2) << "back to the best rung on a good link";
}

TEST (HelpLinkController, BackoffDoublesAfterFailedRecoveriesAndResets)
{
    LinkController c;
    int64_t now = 100000;
    auto evaluate = [&] (double tripMs)
    {
        c.countFrame();
        c.addAck ((now - (int64_t) tripMs) * 1000, 1000, now * 1000, 10);
        return c.adapt (now);
    };
    c.configure (0, true, now);
    for (int i = 0; i < 5; ++i, now += 200)
        evaluate (10);
    ASSERT_EQ (c.rung, 2);
    // A trip far above the base delay: the queue is full.
    evaluate (5000);
    ASSERT_EQ (c.rung, 4) << "a delay above three times the limit drops two rungs";
    EXPECT_EQ (c.backoffMs, 2000);

    std::vector<int64_t> backoffs;
    for (int round = 0; round < 6; ++round)
    {
        // Recover one rung: the smoothed delay decays on good samples, then a second of good.
        int64_t upAt = 0;
        for (int i = 0; i < 400 && upAt == 0; ++i, now += 200)
        {
            const int before = c.rung;
            evaluate (10);
            if (c.rung < before)
                upAt = now;
        }
        ASSERT_NE (upAt, 0) << round;
        now = upAt + 2000;
        // A drop 2 s after the improvement: the recovery failed.
        for (int i = 0; i < 10; ++i, now += 450)
            if (evaluate (5000))
                break;
        backoffs.push_back (c.backoffMs);
    }
    EXPECT_EQ (backoffs, (std::vector<int64_t> { 4000, 8000, 16000, 30000, 30000, 30000 }));

    // An improvement that holds for more than 5 s resets the wait.
    int64_t upAt = 0;
    for (int i = 0; i < 1000 && upAt == 0; ++i, now += 200)
    {
        const int before = c.rung;
        evaluate (10);
        if (c.rung < before)
            upAt = now;
    }
    ASSERT_NE (upAt, 0);
    now = upAt + 5001;
    // Held-back captures below the target rate: neither congested nor good.
    c.heldBack = 1;
    evaluate (10);
    EXPECT_EQ (c.backoffMs, 2000);
}

TEST (HelpLinkController, ModeSwitchesKeepTheRungInTheNewLadder)
{
    LinkController down;
    down.configure (0, true, 0);
    down.rung = 5;
    down.configure (1, true, 1000);
    EXPECT_EQ (down.rung, 4) << "mode 0 at rung 5 to mode 1: the new worst rung";

    LinkController fresh;
    fresh.configure (0, false, 0);
    EXPECT_EQ (fresh.rung, 2);
    fresh.configure (1, true, 10);
    EXPECT_EQ (fresh.rung, 2) << "no rate sample: the mode's start rung";
    LinkController sampled;
    sampled.configure (0, false, 0);
    sampled.addAck (0, 1000, 1000, 100);
    sampled.configure (1, true, 10);
    EXPECT_EQ (sampled.rung, 0) << "with rate samples: the mode's best rung";

    for (bool half : { false, true })
    {
        Timeline line;
        line.controller.configure (2, half, line.nowMs);
        line.step (10000, 3000);
        EXPECT_EQ (line.controller.rung, half ? 8 : 6) << half;
        EXPECT_EQ (line.controller.maxRung(), half ? 8 : 6);
    }

    EXPECT_EQ (modeLadder (7).targetFps, 15) << "any other mode is Balance";
    EXPECT_EQ (modeLadder (2).targetFps, 24);
}

TEST (HelpLinkController, LastingStallStepsDownWithinTheDelayLimit)
{
    LinkController c;
    c.configure (0, true, 0);
    int64_t now = 1000;
    c.adapt (now);
    // Captures held back at 5 frames a second on a quick link: a stall, not a queue.
    for (int i = 0; i < 5; ++i)
    {
        now += 200;
        c.countFrame();
        c.heldBack = 3;
        c.addAck ((now - 5) * 1000, 1000, now * 1000, 10);
        c.adapt (now);
    }
    EXPECT_EQ (c.rung, 2) << "not before the stall lasted a second";
    now += 200;
    c.countFrame();
    c.heldBack = 3;
    EXPECT_TRUE (c.adapt (now));
    EXPECT_EQ (c.rung, 3);
    EXPECT_EQ (c.downs[1], 1u);
    EXPECT_EQ (c.downs[0], 0u);
}

TEST (HelpLinkController, IdleHalvesTheSmoothedDelay)
{
    LinkController c;
    c.addAck (0, 1000, 1000, 0);
    c.addAck (0, 1000, 101000, 0);
    ASSERT_TRUE (c.hasSmoothedDelay);
    const double before = c.smoothedDelay;
    ASSERT_GT (before, 0.0);
    c.adapt (1000);
    EXPECT_DOUBLE_EQ (c.smoothedDelay, before / 2);
    c.adapt (1300);
    EXPECT_DOUBLE_EQ (c.smoothedDelay, before / 4);
}
