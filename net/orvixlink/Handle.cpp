#include "net/orvixlink/Handle.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace tamzo::orvixlink
{
int32_t housekeepingPeriod (int32_t configured)
{
    if (configured <= 0)
        return 1000;
    return std::max<int32_t> (configured, 250);
}
} // namespace tamzo::orvixlink

using namespace tamzo::orvixlink;

orvixlink::orvixlink (const orvixlink_config& record)
{
    std::memcpy (&config, &record, sizeof (config));
    serviceUrl = record.serviceAddress != nullptr && record.serviceAddress[0] != '\0' ? record.serviceAddress : defaultServiceUrl;
    audioRate = std::isfinite (record.audioSampleRate) && record.audioSampleRate > 0.0 ? record.audioSampleRate : 48000.0;
    transports = std::make_unique<TransportHost> ([] (const Config& c, TransportListener* listener) -> std::unique_ptr<Transport>
                                                  { return std::make_unique<RoomTransport> (c, listener); },
                                                  makeHooks(), audioRate);
    socket = std::make_unique<ServiceSocket> (serviceUrl, makeSocketHooks());

    if (record.sign != nullptr && record.publicKey[0] == 4)
    {
        PublicKey point {};
        std::memcpy (point.data(), record.publicKey, point.size());
        const orvixlink_sign_fn signFn = record.sign;
        void* const signUser = record.signUser;
        deviceKey = makeCallbackKey (point, [signFn, signUser] (std::string_view message, Signature& out)
                                     { return signFn (signUser, message.data(), message.size(), out.data()) == 1; });
    }
    else if (record.deviceKeyFile != nullptr && record.deviceKeyFile[0] != '\0')
    {
        // The key may outlive the handle inside a room's configuration: it logs through copies of
        // the callback and its user pointer, never through the handle.
        const orvixlink_log_fn logFn = record.log;
        void* const logUser = record.logUser;
        deviceKey = makeFileKey (record.deviceKeyFile, [logFn, logUser] (const std::string& line)
                                 {
                                     if (logFn != nullptr)
                                         logFn (logUser, line.c_str()); });
    }

    userAgent = record.userAgent != nullptr && record.userAgent[0] != '\0' ? record.userAgent : std::string ("liborvixlink/") + libraryVersion;
    config.deviceKeyFile = nullptr;
    config.userAgent = nullptr;
    housekeepMs = housekeepingPeriod (record.housekeepingPeriodMs);
    if ((record.helpRoles & 3) != 0)
    {
        help = std::make_unique<HelpHost> (
            (uint32_t) record.helpRoles,
            [this] (const std::string& text)
            { return socket->send (text); },
            [this] (int kind, std::string text, int number)
            {
                Event e;
                e.kind = kind;
                e.number = number;
                e.text = std::move (text);
                pushEvent (std::move (e));
            },
            [this] (const std::string& line)
            { log (line); });
        if (record.size >= 204 && record.helpPictureQuality <= 2)
            help->receiver.setQuality ((int32_t) record.helpPictureQuality);
    }

    log (std::string ("orvixlink: liborvixlink ") + libraryVersion + " started (ORVIXLINK_LOG_LEVEL=debug in the environment adds libcurl's own lines)");
    housekeeper = std::thread ([this]
                               { housekeep(); });
    try
    {
        socket->start();
    }
    catch (...)
    {
        help.reset();
        stopHousekeeping();
        throw;
    }
}

orvixlink::~orvixlink()
{
    // The socket's reader delivers help messages and state changes to the help host: it stops
    // first, so nothing reaches a help host that is going.
    socket->stop();
    help.reset();
    transports->stop();
    stopHousekeeping();
}

void orvixlink::stopHousekeeping()
{
    {
        const std::lock_guard<std::mutex> guard (housekeepMutex);
        stopping = true;
    }
    housekeepCv.notify_all();
    if (housekeeper.joinable())
        housekeeper.join();
}

bool orvixlink::pushEvent (Event event)
{
    bool wasEmpty = false;
    {
        const std::lock_guard<std::mutex> guard (eventMutex);
        wasEmpty = events.empty();
        if (events.size() >= maxQueuedEvents)
        {
            const auto stats = std::find_if (events.begin(), events.end(), [] (const Event& e)
                                             { return e.kind == ORVIXLINK_LINK_STATS; });
            events.erase (stats != events.end() ? stats : events.begin());
        }
        events.push_back (std::move (event));
    }
    if (wasEmpty && config.wake != nullptr)
        config.wake (config.wakeUser);
    return wasEmpty;
}

bool orvixlink::nextEvent (orvixlink_event& out)
{
    Event event;
    {
        const std::lock_guard<std::mutex> guard (eventMutex);
        if (events.empty())
            return false;
        event = std::move (events.front());
        events.pop_front();
    }
    lastEventText = std::move (event.text);
    out.kind = event.kind;
    out.peer = event.peer;
    out.number = event.number;
    out.reserved = 0;
    out.text = lastEventText.c_str();
    std::memcpy (out.payload, event.payload.data(), sizeof (out.payload));
    return true;
}

void orvixlink::log (const std::string& line) const
{
    if (config.log != nullptr)
        config.log (config.logUser, line.c_str());
}

void orvixlink::noteAudioRate (double rate) noexcept
{
    // Only a usable rate is taken: a NaN, an infinity or an absurd figure from a device would
    // otherwise reach every resampler of the room.
    if (! (std::isfinite (rate) && rate > 0.0 && rate <= 1.0e6) || rate == audioRate)
        return;
    audioRate = rate;
    // No wake from here: the audio calls run on the host's audio thread, and the housekeeping
    // thread takes the pending rate on its next round (at most 250 ms on).
    pendingRate.store (rate);
}

void orvixlink::housekeep()
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds (housekeepMs);
    auto nextStats = Clock::now() + period;
    std::unique_lock<std::mutex> guard (housekeepMutex);
    while (! stopping)
    {
        housekeepCv.wait_until (guard, std::min (Clock::now() + std::chrono::milliseconds (250), nextStats));
        if (stopping)
            break;
        guard.unlock();

        const double rate = pendingRate.exchange (0.0);
        if (rate > 0.0 && ! (rate == transports->hostRateNow()))
            transports->setHostRate (rate);

        if (transports->inputHeard.exchange (false))
        {
            bool inRoom = false;
            {
                const std::lock_guard<std::mutex> room (roomMutex);
                inRoom = ! roomId.empty();
            }
            const int64_t now = std::chrono::duration_cast<std::chrono::microseconds> (Clock::now().time_since_epoch()).count();
            if (inRoom && (lastActive == 0 || now - lastActive >= activeIntervalUs.load()))
            {
                lastActive = now;
                socket->send ("{\"type\":\"active\"}");
            }
        }

        if (Clock::now() >= nextStats)
        {
            nextStats += period;
            std::vector<Event> stats;
            transports->withTransport ([&stats] (Transport* transport, bool)
                                       { gatherLinkStats (transport, stats); });
            for (Event& e : stats)
                pushEvent (std::move (e));
        }
        guard.lock();
    }
}
