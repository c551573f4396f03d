#pragma once

// How one remote member's steady clock relates to ours, learnt from probe
// round trips: one lowest-delay point per 4-second bucket, at most 64 of them,
// and a straight line fitted through them with weights that favour the points
// of shortest round trip. The caller guards each estimator with that peer's
// clock lock; nothing here locks or talks to the network.

#include <cstdint>
#include <deque>
#include <optional>

namespace tamzo::orvixlink
{
class ClockEstimator
{
public:
    struct Point
    {
        double mid = 0.0; // µs after base, middle of the exchange
        double offset = 0.0; // peer clock minus ours, µs
        double rtt = 0.0; // round trip without the peer's turnaround, µs
    };

    static constexpr int64_t bucketMicros = 4000000;
    static constexpr size_t maxHistory = 64;

    /** One answered probe: t1 our send, t2 the peer's receive, t3 the peer's reply, t4 our
        receive of the reply. Negative delays are ignored entirely. */
    void addSample (int64_t t1, int64_t t2, int64_t t3, int64_t t4);

    bool ready() const;
    double offsetAt (int64_t localTime) const;
    double residual() const;
    double errorBound() const;
    double minRtt() const;
    double skewPpm() const;
    int64_t age (int64_t now) const;
    /** Points the fit works on: the closed buckets and the current best. */
    int pointCount() const { return (int) history.size() + (haveBest ? 1 : 0); }

    std::deque<Point> history;
    Point best;
    bool haveBest = false;
    bool haveBase = false;
    int64_t bucket = -1;
    int64_t base = 0;
    double lastMid = 0.0;
    double smoothedRtt = 0.0;
    double rttJitter = 0.0;
    double previousRtt = -1.0;
    int64_t resets = 0;
    int64_t samples = 0;

private:
    struct Fit
    {
        double meanMid = 0.0, meanOffset = 0.0, slope = 0.0, minRtt = 0.0;
    };
    void closeBucket();
    template <typename Fn>
    void forEachPoint (Fn&& fn) const;
    double weightOf (const Point& p, double minimum) const;
    Fit fit() const;
};

/** Local time of peer time p by the estimator's fit; nothing until it is ready. error and age
    (µs) are written only when a value is returned. */
std::optional<int64_t> clockToLocal (const ClockEstimator& estimator, int64_t p, int64_t now, double* error, double* age);
/** Peer time of local time t; nothing until the estimator is ready. */
std::optional<int64_t> clockToPeer (const ClockEstimator& estimator, int64_t t);
} // namespace tamzo::orvixlink
