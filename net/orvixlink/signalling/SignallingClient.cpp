/*
 * Keeps one room connection going with two kinds of thread. The client thread decides when to
 * connect, to ping and to give up on a silent link. Each SignallingLink has a reader thread that
 * connects, reads and calls back into opened, received and lost. These act only for the link held
 * in socket, so a late call from a replaced link is ignored. lost sets reconnectWanted and
 * notifies wake, which brings the client thread to its next connect.
 */
#include "net/orvixlink/signalling/SignallingClient.h"

#include "net/orvixlink/signalling/Url.h"
#include "net/orvixlink/signalling/WebSocketClient.h"

#include <algorithm>
#include <chrono>
#include <poll.h>

namespace tamzo::orvixlink
{
namespace
{
// Steady time, so a change of the wall clock neither hides a silent link nor ends a live one.
int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}
} // namespace

/** One signalling connection with its own reader thread, standing where a WebSocket with
    open, message and closed handlers would. The handlers are emptied before the link is
    dropped; emptying waits for a delivery in progress. The thread keeps the link alive
    until it ends. */
class SignallingLink : public std::enable_shared_from_this<SignallingLink>
{
public:
    std::function<void()> onOpen;
    std::function<void (const std::string&)> onMessage;
    std::function<void()> onClosed;

    ~SignallingLink()
    {
        // The reader holds a reference to the link, so the last one may be released on the reader
        // thread itself. A thread cannot join itself and is detached in that case.
        if (reader.joinable())
        {
            if (reader.get_id() == std::this_thread::get_id())
                reader.detach();
            else
                reader.join();
        }
    }

    void open (const std::string& url, int32_t connectTimeoutMs)
    {
        // shared_from_this needs a link already owned by a shared_ptr. When the thread cannot
        // start, std::thread throws and SignallingClient::connect treats the link as lost.
        reader = std::thread ([self = shared_from_this(), url, connectTimeoutMs]
                              { self->run (url, connectTimeoutMs); });
    }

    bool sendText (const std::string& text) { return ! stopping && ws.sendText (text); }

    void dropHandlers()
    {
        const std::lock_guard<std::recursive_mutex> guard (handlerLock);
        onOpen = nullptr;
        onMessage = nullptr;
        onClosed = nullptr;
    }

    void close() { stopping = true; }

private:
    template <typename Call>
    void deliver (Call&& call)
    {
        // The handler is tested and called under the lock dropHandlers takes, so after that has
        // returned on another thread no handler starts any more.
        const std::lock_guard<std::recursive_mutex> guard (handlerLock);
        call();
    }

    void run (const std::string& url, int32_t connectTimeoutMs)
    {
        WebSocketClient::Options options;
        options.url = url;
        options.connectTimeoutMs = connectTimeoutMs;
        options.abortRequested = [this]
        { return stopping.load(); };
        WebSocketClient::Failure failure;
        if (! ws.connect (options, failure))
        {
            // A failed connect is reported as a close, so the client has one path for both.
            deliver ([this]
                     { if (onClosed) onClosed(); });
            return;
        }
        deliver ([this]
                 { if (onOpen) onOpen(); });
        while (! stopping)
        {
            // The wait ends after 100 ms so that stopping is looked at again on a quiet
            // connection.
            pollfd p { ws.socket(), POLLIN, 0 };
            ::poll (&p, 1, 100);
            // One wait may stand for several messages, so reading goes on until nothing is left.
            for (;;)
            {
                std::string text, reason;
                int32_t code = 0;
                const auto got = ws.receive (text, code, reason);
                if (got == WebSocketClient::Received::nothing)
                    break;
                if (got == WebSocketClient::Received::message)
                {
                    deliver ([this, &text]
                             { if (onMessage) onMessage (text); });
                    continue;
                }
                // Set before the handler runs, so sendText already refuses on this link. The
                // return skips ws.close() below, which serves an end asked for through close().
                stopping = true;
                deliver ([this]
                         { if (onClosed) onClosed(); });
                return;
            }
        }
        ws.close();
    }

    WebSocketClient ws;
    std::thread reader;
    std::atomic<bool> stopping { false };
    std::recursive_mutex handlerLock;
};

SignallingClient::SignallingClient (Config c, std::string id, StateCallback s, MessageCallback m)
    : SignallingClient (std::move (c), std::move (id), std::move (s), std::move (m), Timings())
{
}

SignallingClient::SignallingClient (Config c, std::string id, StateCallback s, MessageCallback m, Timings t)
    : config (std::move (c)), instanceId (std::move (id)), onState (std::move (s)), onMessage (std::move (m)), timings (t), retryDelayMs (t.firstRetryMs)
{
}

SignallingClient::~SignallingClient() { close(); }

std::string SignallingClient::address() const
{
    std::string url = webSocketAddress (config.serviceBase) + "/ws?room=" + percentEncode (config.roomId) + "&id=" + percentEncode (config.selfId) + "&s=" + percentEncode (instanceId);
    if (! config.token.empty())
        url += "&token=" + percentEncode (config.token);
    return url;
}

void SignallingClient::start()
{
    // A refusal leaves running true, so a new start has an effect only after close.
    if (running.exchange (true))
        return;
    refused = false;
    {
        const std::lock_guard<std::mutex> guard (lock);
        reconnectWanted = true;
        // Zero makes the first attempt immediate.
        retryDelayMs = 0;
    }
    thread = std::thread ([this]
                          { run(); });
    wake.notify_all();
}

bool SignallingClient::send (const json::Value& message)
{
    // The link is copied under the lock and written to after its release, so a slow write does not
    // hold up the other threads; the copy keeps the link alive meanwhile.
    std::shared_ptr<SignallingLink> link;
    {
        const std::lock_guard<std::mutex> guard (lock);
        link = socket;
    }
    if (link == nullptr || ! connected)
        return false;
    return link->sendText (message.write());
}

void SignallingClient::close()
{
    if (! running.exchange (false))
        return;
    {
        // running is already false here. Taking the lock before notifying means that a client
        // thread testing its wait condition either sees the change or is already waiting and gets
        // the notification.
        const std::lock_guard<std::mutex> guard (lock);
        reconnectWanted = false;
    }
    wake.notify_all();
    // The client thread ends first, so it makes no link after the pass below.
    if (thread.joinable())
        thread.join();
    // The links are taken out under the lock but emptied after its release, because a handler in
    // progress may need that lock in opened, received or lost before it can finish.
    std::vector<std::weak_ptr<SignallingLink>> all;
    std::shared_ptr<SignallingLink> current;
    {
        const std::lock_guard<std::mutex> guard (lock);
        current = std::move (socket);
        all.swap (links);
    }
    // A replaced link may still be inside its closed handler: emptying the handlers of every
    // link waits for that, so no handler runs into this client afterwards.
    for (const auto& weak : all)
        if (auto l = weak.lock())
        {
            l->dropHandlers();
            l->close();
        }
    connected = false;
}

void SignallingClient::run()
{
    std::unique_lock<std::mutex> guard (lock);
    while (running)
    {
        if (reconnectWanted)
        {
            reconnectWanted = false;
            const int32_t d = retryDelayMs;
            // d is the wait before this attempt; the wait before the next one is fixed here. With
            // the default timings 0 is followed by 500 (0 is below 250), then 1000, 2000, 4000,
            // 8000 and 15000, since 16000 is over the limit.
            retryDelayMs = d < timings.firstRetryMs / 2 ? timings.firstRetryMs : std::min (2 * d, timings.maxRetryMs);
            if (d > 0)
            {
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (d);
                wake.wait_until (guard, until, [this]
                                 { return ! running; });
            }
            if (running)
            {
                guard.unlock();
                connect();
                guard.lock();
            }
        }
        else if (! connected)
            wake.wait (guard, [this]
                       { return ! running || reconnectWanted || connected; });
        else
        {
            const int64_t now = nowMs();
            // Only a pong or a fresh opening moves lastHeardMs. With the default timings and no
            // other wake-up, a link opened at 0 s that never answers is pinged at 20 s and 40 s
            // and replaced at 60 s, the first pass beyond 50 s.
            if (now - lastHeardMs > timings.silenceLimitMs)
            {
                auto link = socket;
                guard.unlock();
                if (link != nullptr)
                {
                    link->dropHandlers();
                    link->close();
                }
                // With its handlers emptied the link cannot report its own end, so that is done
                // here. If the reader reported it just before, socket no longer matches and this
                // call does nothing.
                lost (link);
                guard.lock();
                continue;
            }
            if (now - lastPingMs >= timings.pingIntervalMs)
            {
                lastPingMs = now;
                auto link = socket;
                guard.unlock();
                if (link != nullptr)
                    link->sendText ("ping");
                guard.lock();
            }
            // At least minWaitMs, so an overdue ping time cannot turn the loop into a busy one.
            const int64_t waitMs = std::max<int64_t> (timings.minWaitMs, lastPingMs + timings.pingIntervalMs - nowMs());
            wake.wait_for (guard, std::chrono::milliseconds (waitMs));
        }
    }
}

void SignallingClient::connect()
{
    if (onState)
        onState (TransportListener::Signalling::Connecting, {});
    auto link = std::make_shared<SignallingLink>();
    // The link owns these handlers; a shared_ptr captured in them would keep the link alive
    // through itself.
    const std::weak_ptr<SignallingLink> weak = link;
    link->onOpen = [this, weak]
    {
        if (auto l = weak.lock())
            opened (l);
    };
    link->onMessage = [this, weak] (const std::string& text)
    {
        if (auto l = weak.lock())
            received (l, text);
    };
    link->onClosed = [this, weak]
    {
        if (auto l = weak.lock())
            lost (l);
    };
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Stored before open, because the reader may call back at once and opened ignores a link
        // that is not in socket.
        socket = link;
        // Links already destroyed are removed here, so the list does not grow with every
        // reconnect.
        links.erase (std::remove_if (links.begin(), links.end(), [] (const auto& w)
                                     { return w.expired(); }),
                     links.end());
        links.push_back (link);
    }
    try
    {
        link->open (address(), timings.connectTimeoutMs);
    }
    catch (...)
    {
        lost (link);
    }
}

void SignallingClient::opened (const std::shared_ptr<SignallingLink>& link)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (socket != link)
            return;
        // A connection that opened clears the back-off, so the first attempt after its loss is
        // immediate.
        retryDelayMs = 0;
        lastHeardMs = lastPingMs = nowMs();
    }
    connected = true;
    if (onState)
        onState (TransportListener::Signalling::Connected, {});
    wake.notify_all();
}

void SignallingClient::received (const std::shared_ptr<SignallingLink>& link, const std::string& text)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (socket != link)
            return;
        // The answer to "ping" is bare text, not JSON, and goes no further. Other messages do not
        // count as a sign of life.
        if (text == "pong")
        {
            lastHeardMs = nowMs();
            return;
        }
    }
    const json::Value message = json::parse (text);
    if (! message.isObject())
        return;
    const json::Value& type = message.get ("type");
    if (type.kind == json::Value::Kind::string && type.text == "refused")
    {
        // The link is left open here; when it ends, lost finds refused set and asks for no new
        // attempt.
        refused = true;
        if (onState)
            onState (TransportListener::Signalling::Refused, message.get ("reason").stringOr ("refused"));
        return;
    }
    if (onMessage)
        onMessage (message);
}

void SignallingClient::lost (const std::shared_ptr<SignallingLink>& link)
{
    bool again = false;
    {
        const std::lock_guard<std::mutex> guard (lock);
        // socket is emptied on the first report, so a link's loss is handled once even when reader
        // and client thread both report it.
        if (link == nullptr || socket != link)
            return;
        socket.reset();
        again = running && ! refused;
        if (again)
            reconnectWanted = true;
    }
    connected = false;
    if (again && onState)
        onState (TransportListener::Signalling::Reconnecting, {});
    wake.notify_all();
}
} // namespace tamzo::orvixlink
