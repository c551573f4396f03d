/*
 * Callbacks from a connection and its channels are recorded into a Side under its lock, and each
 * event wakes the tests that wait on it. The tests look at the records through waitFor and read,
 * which take the same lock. connectPair drives two sides through a full exchange: channels first,
 * then the offer, then the answer, each description passed on once gathering is complete. Teardown
 * detaches the callbacks before anything they use goes away.
 */
#include "tests/net/rtc/RtcTestSupport.h"

#include <chrono>

namespace rtctest
{
Side::Side (rtc::Configuration config) : pc (std::make_unique<rtc::PeerConnection> (std::move (config)))
{
    pc->onStateChange (
        [this] (rtc::PeerConnection::State state)
        {
            {
                std::lock_guard<std::mutex> hold (lock);
                // The whole history is kept, so tests can look at the latest state with back().
                states.push_back (state);
            }
            changed.notify_all();
        });
    pc->onGatheringStateChange (
        [this] (rtc::PeerConnection::GatheringState state)
        {
            if (state != rtc::PeerConnection::GatheringState::Complete)
                return;
            // Fetched before the lock is taken, so the connection is not called with it held.
            auto description = pc->localDescription();
            {
                std::lock_guard<std::mutex> hold (lock);
                gatheringComplete = true;
                if (description)
                    localSdp = description->generateSdp();
            }
            changed.notify_all();
        });
    pc->onDataChannel ([this] (std::shared_ptr<rtc::DataChannel> channel)
                       { watch (channel); });
}

Side::~Side()
{
    // Detached first, so that no newly announced channel reaches watch while the list is being
    // copied.
    pc->resetCallbacks();
    std::vector<std::shared_ptr<rtc::DataChannel>> watched;
    {
        std::lock_guard<std::mutex> hold (lock);
        for (auto& entry : channels)
            watched.push_back (entry.second.channel);
    }
    // Outside the lock: a callback in progress may be waiting for it.
    for (auto& channel : watched)
        channel->resetCallbacks();
    // Reset explicitly because members are destroyed in reverse order: left to that, the mutex and
    // the condition variable would go before the connection.
    pc.reset();
}

void Side::watch (const std::shared_ptr<rtc::DataChannel>& channel)
{
    const auto label = channel->label();
    {
        std::lock_guard<std::mutex> hold (lock);
        channels[label].channel = channel;
    }
    std::weak_ptr<rtc::DataChannel> weak = channel;
    // The callbacks capture the label, not the shared pointer, so a channel does not keep itself
    // alive through its own callbacks.
    channel->onOpen (
        [this, label]
        {
            {
                std::lock_guard<std::mutex> hold (lock);
                channels[label].opened = true;
            }
            changed.notify_all();
        });
    channel->onClosed (
        [this, label]
        {
            {
                std::lock_guard<std::mutex> hold (lock);
                ++channels[label].closedCount;
            }
            changed.notify_all();
        });
    channel->onMessage (
        [this, label] (rtc::message_variant message)
        {
            {
                std::lock_guard<std::mutex> hold (lock);
                auto& log = channels[label];
                // The size has to be added before the message is moved into the list. Text and
                // binary both count by their bytes.
                log.bytes += std::holds_alternative<rtc::binary> (message) ? std::get<rtc::binary> (message).size()
                                                                           : std::get<std::string> (message).size();
                log.messages.push_back (std::move (message));
            }
            changed.notify_all();
        });
    // It may have opened before the callback was set.
    if (channel->isOpen())
    {
        std::lock_guard<std::mutex> hold (lock);
        channels[label].opened = true;
    }
}

// The condition is tested before the first wait, so events that came earlier are not missed, and a
// timeout returns its last result. It runs with the lock held and must not call read or waitFor,
// as the mutex is not recursive.
bool Side::waitFor (const std::function<bool (Side&)>& condition, int timeoutMs)
{
    std::unique_lock<std::mutex> hold (lock);
    return changed.wait_for (hold, std::chrono::milliseconds (timeoutMs), [&]
                             { return condition (*this); });
}

rtc::Configuration loopbackConfig()
{
    rtc::Configuration config;
    config.enableLoopbackOnly = true;
    // The tests make each description themselves, so they decide when the exchange moves on.
    config.disableAutoNegotiation = true;
    config.maxMessageSize = 262144;
    return config;
}

std::string waitForLocalSdp (Side& side, int timeoutMs)
{
    if (! side.waitFor ([] (Side& s)
                        { return ! s.localSdp.empty(); },
                        timeoutMs))
        return {};
    return side.read<std::string> ([] (Side& s)
                                   { return s.localSdp; });
}

bool connectPair (Side& offerer, Side& answerer, int timeoutMs)
{
    offerer.watch (offerer.pc->createDataChannel ("video"));
    offerer.watch (offerer.pc->createDataChannel ("input"));
    offerer.pc->setLocalDescription (rtc::Description::Type::Offer);
    const auto offer = waitForLocalSdp (offerer, timeoutMs);
    if (offer.empty())
        return false;
    answerer.pc->setRemoteDescription (rtc::Description (offer, rtc::Description::Type::Offer));
    answerer.pc->setLocalDescription (rtc::Description::Type::Answer);
    const auto answer = waitForLocalSdp (answerer, timeoutMs);
    if (answer.empty())
        return false;
    offerer.pc->setRemoteDescription (rtc::Description (answer, rtc::Description::Type::Answer));
    // Testing count first keeps operator[] from adding empty entries for channels not yet
    // announced.
    auto bothOpen = [] (Side& s)
    { return s.channels.count ("video") && s.channels["video"].opened && s.channels.count ("input") && s.channels["input"].opened; };
    // Each of the four waits has its own limit, so a call can last up to about four times
    // timeoutMs.
    return offerer.waitFor (bothOpen, timeoutMs) && answerer.waitFor (bothOpen, timeoutMs);
}

// The same size and seed give the same bytes. The top byte of the state is used because the low
// bits of such a generator repeat quickly. With seed 0 the state starts at 1, becomes 1015568748,
// and the first byte is 60.
rtc::binary pattern (size_t size, uint32_t seed)
{
    rtc::binary bytes (size);
    uint32_t state = seed * 2654435761u + 1;
    for (auto& b : bytes)
    {
        state = state * 1664525u + 1013904223u;
        b = (std::byte) (state >> 24);
    }
    return bytes;
}
} // namespace rtctest
