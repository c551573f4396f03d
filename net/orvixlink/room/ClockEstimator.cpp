/*
 * Estimates the offset of a peer's clock from ours, and its drift, out of four-timestamp
 * exchanges. addSample keeps the quickest exchange of each time bucket, closeBucket moves it to a
 * bounded history, and fit draws a weighted line through those points. The queries and the two
 * conversions recompute that line when asked.
 */
#include "net/orvixlink/room/ClockEstimator.h"

#include <algorithm>
#include <cmath>

namespace tamzo::orvixlink
{
void ClockEstimator::addSample (int64_t t1, int64_t t2, int64_t t3, int64_t t4)
{
    // Takes the peer's holding time out of the round trip. With times 1000, 6200, 6300 and 1500
    // the rtt is 500 - 100 = 400 and the offset below is (5200 - -4800 reversed in sign) / 2, that
    // is (5200 + 4800) / 2 = 5000, peer minus local.
    const int64_t rtt = (t4 - t1) - (t3 - t2);
    if (t4 < t1 || rtt < 0)
        return;
    if (! haveBase)
    {
        // Later times are kept relative to the first sample, which keeps the doubles in the fit
        // small.
        base = t1;
        haveBase = true;
    }
    ++samples;
    const double mid = (double) (t4 - t1) * 0.5 + (double) (t1 - base);
    lastMid = mid;
    const double r = (double) rtt;
    smoothedRtt = smoothedRtt <= 0.0 ? r : smoothedRtt + 0.1 * (r - smoothedRtt);
    if (previousRtt >= 0.0)
        rttJitter += 0.1 * (std::abs (r - previousRtt) - rttJitter);
    previousRtt = r;

    const auto b = (int64_t) std::floor (mid / (double) bucketMicros);
    if (b != bucket)
    {
        // Must run before best is replaced: it stores the finished bucket's best and leaves
        // haveBest set.
        closeBucket();
        bucket = b;
    }
    else if (haveBest && ! (r < best.rtt))
        return;
    best = { mid, ((double) (t2 - t1) + (double) (t3 - t4)) * 0.5, r };
    haveBest = true;
}

void ClockEstimator::closeBucket()
{
    if (! haveBest)
        return;
    if (history.size() >= 3)
    {
        double m = history.front().rtt;
        for (const auto& p : history)
            m = std::min (m, p.rtt);
        const auto far = [m] (double rtt)
        { return std::abs (rtt - m) > 5000.0; };
        // When the open bucket's best and the last two stored ones all lie over 5000 above the
        // minimum, the path itself has become slower. The older points go, or their low rtt would
        // keep outweighing the new ones.
        if (far (best.rtt) && far (history[history.size() - 1].rtt) && far (history[history.size() - 2].rtt))
        {
            while (history.size() > 2)
                history.pop_front();
            ++resets;
        }
    }
    history.push_back (best);
    while (history.size() > maxHistory)
        history.pop_front();
}

template <typename Fn>
void ClockEstimator::forEachPoint (Fn&& fn) const
{
    for (const auto& p : history)
        fn (p);
    // The open bucket's best counts as well, so estimates need not wait for it to close.
    if (haveBest)
        fn (best);
}

double ClockEstimator::weightOf (const Point& p, double minimum) const
{
    // The weight falls fast with extra delay: 1000 above the minimum gives 0.37, 2000 gives 0.018.
    const double d = (p.rtt - minimum) / 1000.0;
    return std::exp (-(d * d));
}

ClockEstimator::Fit ClockEstimator::fit() const
{
    Fit f;
    f.minRtt = 1e300;
    forEachPoint ([&] (const Point& p)
                  { f.minRtt = std::min (f.minRtt, p.rtt); });
    double sw = 0.0, sx = 0.0, sy = 0.0;
    forEachPoint ([&] (const Point& p)
                  {
        const double w = weightOf (p, f.minRtt);
        sw += w;
        sx += w * p.mid;
        sy += w * p.offset; });
    const double W = std::max (sw, 1e-12);
    f.meanMid = sx / W;
    f.meanOffset = sy / W;
    double sxx = 0.0, sxy = 0.0;
    forEachPoint ([&] (const Point& p)
                  {
        const double w = weightOf (p, f.minRtt);
        sxx += w * (p.mid - f.meanMid) * (p.mid - f.meanMid);
        sxy += w * (p.mid - f.meanMid) * (p.offset - f.meanOffset); });
    // With few points or hardly any spread in time a slope would be noise, so the line stays flat
    // at the mean offset.
    f.slope = (pointCount() >= 8 && sxx > 1000.0) ? sxy / sxx : 0.0;
    return f;
}

bool ClockEstimator::ready() const
{
    return samples >= 8 && pointCount() > 0;
}

double ClockEstimator::offsetAt (int64_t localTime) const
{
    if (pointCount() == 0)
        return 0.0;
    const Fit f = fit();
    return f.meanOffset + f.slope * ((double) (localTime - base) - f.meanMid);
}

double ClockEstimator::residual() const
{
    if (pointCount() == 0)
        return 1e9;
    const Fit f = fit();
    double sw = 0.0, sum = 0.0;
    forEachPoint ([&] (const Point& p)
                  {
        const double w = weightOf (p, f.minRtt);
        const double e = p.offset - (f.meanOffset + f.slope * (p.mid - f.meanMid));
        sw += w;
        sum += w * e * e; });
    return std::sqrt (sum / std::max (sw, 1e-9));
}

double ClockEstimator::errorBound() const
{
    // A residual of 300 gives 2800 with three points and 800 from four on.
    return residual() + 500.0 + (pointCount() < 4 ? 2000.0 : 0.0);
}

double ClockEstimator::minRtt() const
{
    if (pointCount() == 0)
        return 0.0;
    double m = 1e300;
    forEachPoint ([&] (const Point& p)
                  { m = std::min (m, p.rtt); });
    return m;
}

double ClockEstimator::skewPpm() const
{
    if (pointCount() == 0)
        return 0.0;
    // A slope of 0.00002 is 20 ppm; positive means the peer's clock gains on ours.
    return fit().slope * 1000000.0;
}

int64_t ClockEstimator::age (int64_t now) const
{
    return haveBase ? now - (base + (int64_t) lastMid) : now;
}

std::optional<int64_t> clockToLocal (const ClockEstimator& estimator, int64_t p, int64_t now, double* error, double* age)
{
    if (! estimator.ready())
        return std::nullopt;
    if (error != nullptr)
        *error = estimator.errorBound();
    if (age != nullptr)
        *age = (double) estimator.age (now);
    // The line is a function of local time but p is peer time, so the first offset only serves to
    // find a rough local time for the second. With clocks 5000000 apart and a slope of 0.0001, o1
    // is off by 500 and o2 by about 0.05.
    const auto o1 = (int64_t) std::llround (estimator.offsetAt (p));
    const auto o2 = (int64_t) std::llround (estimator.offsetAt (p - o1));
    return p - o2;
}

std::optional<int64_t> clockToPeer (const ClockEstimator& estimator, int64_t t)
{
    if (! estimator.ready())
        return std::nullopt;
    return t + (int64_t) std::llround (estimator.offsetAt (t));
}
} // namespace tamzo::orvixlink
