#pragma once

// OutputRouterFeed: what the engine needs of its four output-router routes
// (outputs 9451..9454), the extra devices that take sink k of the sink bus.
// The routes themselves (device choice, gain, delay, the cross-device ring)
// live with the output-router effect family, which implements this
// interface; the engine only feeds it.
//
// Installed with AudioEngine::setOutputRouter under the engine lock, so the
// callback never uses a router that is being replaced or destroyed.

class OutputRouterFeed
{
public:
    static constexpr int numRoutes = 4;

    virtual ~OutputRouterFeed() = default;

    /** Device start (message thread, engine lock held): rate of the mixer side,
        48000 when not positive. */
    virtual void prepare (double sampleRate) = 0;

    /** Audio thread: whether route k (0..3) takes audio. */
    virtual bool isRouteActive (int k) const noexcept = 0;

    /** Audio thread: one block of route k; left and right hold n samples. */
    virtual void writeOutput (int k, const float* left, const float* right, int n) noexcept = 0;
};
