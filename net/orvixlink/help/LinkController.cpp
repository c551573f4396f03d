#include "net/orvixlink/help/LinkController.h"

#include <algorithm>
#include <cmath>

namespace tamzo::orvixlink::help
{
namespace
{
constexpr ModeLadder ladders[3] = {
    { 2, 7, 2, 15, 200, 100, "balance" },
    { 0, 4, 2, 5, 400, 200, "quality" },
    { 3, 8, 4, 24, 100, 60, "speed" },
};

void dropBefore (std::deque<std::pair<int64_t, double>>& samples, int64_t oldest)
{
    while (! samples.empty() && samples.front().first < oldest)
        samples.pop_front();
}

double largest (const std::deque<std::pair<int64_t, double>>& samples)
{
    double best = 0.0;
    for (const auto& s : samples)
        best = std::max (best, s.second);
    return best;
}
} // namespace

const ModeLadder& modeLadder (int mode)
{
    return ladders[mode == 1 || mode == 2 ? mode : 0];
}

int LinkController::maxRung() const
{
    const auto& ladder = modeLadder (mode);
    return halfAllowed ? ladder.worstRung : std::min (ladder.worstRung, 6);
}

void LinkController::configure (uint8_t newMode, bool halfSizeAllowed, int64_t nowMs)
{
    const int previousRung = rung;
    const int previousBest = modeLadder (mode).bestRung;
    mode = newMode;
    halfAllowed = halfSizeAllowed;
    const auto& ladder = modeLadder (mode);
    if (previousRung > previousBest)
        rung = std::clamp (previousRung, ladder.bestRung, maxRung());
    else
        rung = std::min (rates.empty() ? ladder.startRung : ladder.bestRung, maxRung());
    lastChangeMs = nowMs;
    holdUntilMs = stallSinceMs = lastUpMs = goodSinceMs = 0;
    backoffMs = 2000;
}

double LinkController::largestRate() const
{
    return largest (rates);
}

void LinkController::addAck (int64_t sentUs, uint64_t ackedBytes, int64_t nowUs, uint64_t frameBytes)
{
    if (nowUs <= sentUs)
        return;
    const double elapsedUs = (double) nowUs - (double) sentUs;
    const int64_t nowMs = nowUs / 1000;
    rates.emplace_back (nowMs, (double) ackedBytes * 1e6 / elapsedUs);
    dropBefore (rates, nowMs - 4000);
    const double perMs = largestRate() / 1000.0;
    const double tx = perMs > 0.0 ? (double) frameBytes / perMs : 0.0;
    const double elapsedMs = elapsedUs / 1000.0;
    delays.emplace_back (nowMs, std::max (elapsedMs - tx, 1.0));
    transmissions.emplace_back (nowMs, tx);
    dropBefore (transmissions, nowMs - 2000);
    dropBefore (delays, nowMs - 10000);
    const double queue = std::max (elapsedMs - baseDelay() - tx, 0.0);
    if (! hasSmoothedDelay)
    {
        smoothedDelay = queue;
        hasSmoothedDelay = true;
    }
    else
    {
        smoothedDelay += 0.3 * (queue - smoothedDelay);
    }
}

uint32_t LinkController::sendBudget() const
{
    if (rates.empty())
        return 131072;
    const double perMs = largestRate() / 1000.0;
    const double budget = std::trunc (perMs * (modeLadder (mode).budgetAllowanceMs + baseDelay()));
    return (uint32_t) std::clamp (budget, 8192.0, 131072.0);
}

double LinkController::linkRate() const
{
    return 8.0 * largestRate() / 1000.0;
}

double LinkController::baseDelay() const
{
    if (delays.empty())
        return 0.0;
    double least = delays.front().second;
    for (const auto& s : delays)
        least = std::min (least, s.second);
    return least;
}

bool LinkController::adapt (int64_t nowMs)
{
    if (lastEvalMs != 0 && nowMs - lastEvalMs < 200)
        return false;
    const int64_t since = lastEvalMs != 0 ? nowMs - lastEvalMs : 0;
    lastEvalMs = nowMs;
    const int e = frames, h = heldBack;
    frames = heldBack = 0;
    if (since > 0)
        fps = (int32_t) std::lround ((double) e * 1000.0 / (double) since);

    if (e == 0 && h == 0)
    {
        goodSinceMs = stallSinceMs = 0;
        if (hasSmoothedDelay)
            smoothedDelay *= 0.5;
        return false;
    }

    const auto& ladder = modeLadder (mode);
    const double limit = ladder.delayLimitMs;
    if (h > 0 && fps < ladder.targetFps)
    {
        if (stallSinceMs == 0)
            stallSinceMs = nowMs;
    }
    else
    {
        stallSinceMs = 0;
    }
    const bool stalled = stallSinceMs != 0 && nowMs - stallSinceMs >= 1000;
    const double maxTx = largest (transmissions);
    const int before = rung;

    if (smoothedDelay > limit || stalled || maxTx > 1.5 * limit)
    {
        goodSinceMs = 0;
        if (nowMs - lastChangeMs < 400 || rung >= maxRung())
            return false;
        transmissions.clear();
        ++downs[stalled && smoothedDelay <= limit ? 1 : 0];
        rung = std::min (rung + (smoothedDelay > 3.0 * limit ? 2 : 1), maxRung());
        if (lastUpMs != 0 && nowMs - lastUpMs < 3000)
            backoffMs = std::min<int64_t> (2 * backoffMs, 30000);
        lastUpMs = 0;
        holdUntilMs = nowMs + backoffMs;
        lastChangeMs = nowMs;
        return true;
    }

    if (smoothedDelay < 0.5 * limit && (h == 0 || fps >= ladder.targetFps) && maxTx < 0.75 * limit)
    {
        if (goodSinceMs == 0)
            goodSinceMs = nowMs;
        if (nowMs - goodSinceMs >= 1000 && nowMs >= holdUntilMs && nowMs - lastChangeMs >= 1000
            && rung > ladder.bestRung)
        {
            --rung;
            lastChangeMs = lastUpMs = goodSinceMs = nowMs;
        }
    }
    else
    {
        goodSinceMs = 0;
    }
    if (lastUpMs != 0 && nowMs - lastUpMs > 5000)
    {
        backoffMs = 2000;
        lastUpMs = 0;
    }
    return rung != before;
}
} // namespace tamzo::orvixlink::help
