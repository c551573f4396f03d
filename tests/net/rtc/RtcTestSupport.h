#pragma once

// One side of a facade test connection: a peer connection with recorders of its
// callbacks and of its channels' events (every read under the side's lock), and the
// exchange of complete descriptions between two sides.

#include "net/orvixlink/rtc/Rtc.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rtctest
{
struct ChannelLog
{
    std::shared_ptr<rtc::DataChannel> channel;
    bool opened = false;
    int closedCount = 0;
    std::vector<rtc::message_variant> messages;
    size_t bytes = 0;
};

class Side
{
public:
    explicit Side (rtc::Configuration config);
    ~Side();

    /** Records the channel's open, close and message events under its label. */
    void watch (const std::shared_ptr<rtc::DataChannel>& channel);

    /** Waits (up to timeoutMs) until `condition` holds; it runs under the side's lock. */
    bool waitFor (const std::function<bool (Side&)>& condition, int timeoutMs);
    template <class T>
    T read (const std::function<T (Side&)>& reader)
    {
        std::lock_guard<std::mutex> hold (lock);
        return reader (*this);
    }

    std::unique_ptr<rtc::PeerConnection> pc;

    // Read and written under `lock` only (through waitFor and read).
    std::map<std::string, ChannelLog> channels;
    std::vector<rtc::PeerConnection::State> states;
    std::string localSdp;
    bool gatheringComplete = false;

private:
    std::mutex lock;
    std::condition_variable changed;
};

rtc::Configuration loopbackConfig();

/** The offerer makes "video" and "input"; descriptions go across once complete; both
    sides' channels are watched. False when the two channels did not open on both. */
bool connectPair (Side& offerer, Side& answerer, int timeoutMs);

/** The local description once gathering completed, empty on timeout. */
std::string waitForLocalSdp (Side& side, int timeoutMs);

rtc::binary pattern (size_t size, uint32_t seed);
} // namespace rtctest
