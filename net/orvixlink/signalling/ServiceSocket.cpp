/*
 * Keeps one WebSocket to the service open from a reader thread, reconnecting with back-off, and
 * shares it between the owner's hooks and a room channel. run() fetches a token and calls
 * connect(), which sends the opening texts and stays in readLoop() until the connection ends.
 * Other threads don't write to the socket: send() queues a text and writes a byte to a pipe that
 * the reader polls. Incoming texts go through handleMessage(), which answers pongs, passes room
 * messages to routeRoomMessage() and gives the rest to the message hook. The last hello is kept up
 * to date so that replay() can bring a late receiver to the current room state.
 */
#include "net/orvixlink/signalling/ServiceSocket.h"

#include "net/orvixlink/core/CaBundle.h"
#include "net/orvixlink/core/Json.h"
#include "net/orvixlink/signalling/Url.h"
#include "net/orvixlink/signalling/WebSocketClient.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace tamzo::orvixlink
{
namespace
{
using Clock = std::chrono::steady_clock;

// Once this many are waiting, newer room messages are dropped and the earlier ones stay in order.
constexpr size_t maxPendingRoomMessages = 256;
constexpr size_t maxLoggedCloseReason = 80;
// Counted per dropped connection: connect() and a hello both set the count back to 0.
constexpr int32_t maxAutomaticRejoins = 2;

int64_t msSince (Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - t).count();
}

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now().time_since_epoch()).count();
}

// The casts to unsigned char matter: std::tolower is undefined for negative values, which a plain
// char above 0x7F can be.
bool startsWithNoCase (std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower ((unsigned char) text[i]) != std::tolower ((unsigned char) prefix[i]))
            return false;
    return true;
}

// Decides between the room channel and the message hook. A hello counts as the room's only with a
// peers array and a non-empty string id; any other hello goes to the hook like an ordinary
// message.
bool isRoomSignalling (const std::string& type, const json::Value& message)
{
    if (type == "orvix" || type == "key" || type == "relay" || type == "relayChal" || type == "peer-left" || type == "peer-joined")
        return true;
    if (type == "hello")
    {
        const json::Value& id = message.get ("id");
        return message.get ("peers").isArray() && id.kind == json::Value::Kind::string && ! id.text.empty();
    }
    return false;
}

// A member of another kind reads as an empty string, so callers test for empty and not for the
// kind.
std::string stringMember (const json::Value& message, const char* key)
{
    const json::Value& v = message.get (key);
    return v.kind == json::Value::Kind::string ? v.text : std::string();
}
} // namespace

// ---- Helpers

std::string deviceHeaderValue (std::string_view name) { return percentEncode (name, "-._"); }

// The lower bound keeps 0 free to mean "nothing reported yet" in lastRtt: 0 ms is reported as 1,
// and 6000 ms as 4999.
int32_t reportedRtt (int64_t elapsedMs) { return (int32_t) std::clamp<int64_t> (elapsedMs, 1, 4999); }

// Skips small changes to save status messages. After a report of 40, a value of 49 is held back
// and 50 is sent; a lastRtt of 0 lets the first value through.
bool rttWorthReporting (int32_t lastRtt, int32_t rtt) { return lastRtt == 0 || std::abs (lastRtt - rtt) >= 10; }

// Turns one libcurl debug callback into log lines. Kinds other than text and the two header
// directions give no lines, so message bodies are not logged. The header block "A: 1\r\nCookie:
// x\r\n" sent out becomes "curl > A: 1" and "curl > Cookie: <hidden>".
std::vector<std::string> debugLogLines (int kind, std::string_view data)
{
    const char* prefix = kind == CURLINFO_TEXT ? "info: " : kind == CURLINFO_HEADER_IN ? "< "
                                                        : kind == CURLINFO_HEADER_OUT  ? "> "
                                                                                       : nullptr;
    std::vector<std::string> lines;
    if (prefix == nullptr)
        return lines;
    size_t start = 0;
    while (start < data.size())
    {
        const size_t end = std::min (data.find_first_of ("\r\n", start), data.size());
        const std::string_view piece = data.substr (start, end - start);
        // Steps over the one line-break byte found. The LF of a CRLF then yields an empty piece,
        // which is skipped, and without a further break start passes the size and ends the loop.
        start = end + 1;
        if (piece.empty())
            continue;
        std::string shown;
        for (const char* secret : { "Authorization", "Proxy-Authorization", "Cookie", "Set-Cookie" })
        {
            const std::string withColon = std::string (secret) + ":";
            // Header names are case-insensitive, and HTTP/2 writes them in lower case, so an exact
            // comparison would let such values into the log.
            if (startsWithNoCase (piece, withColon))
                shown = std::string (secret) + ": <hidden>";
        }
        lines.push_back (std::string ("curl ") + prefix + (shown.empty() ? loggableText (piece, 4096) : shown));
    }
    return lines;
}

// Drops control characters, so that text from the service cannot start a new log line. The limit
// counts input bytes before the filter: "a\nbc" with a limit of 3 gives "ab".
std::string loggableText (std::string_view text, size_t maxBytes)
{
    std::string out;
    for (unsigned char c : text.substr (0, maxBytes))
        if (c >= 0x20 && c != 0x7F)
            out.push_back ((char) c);
    return out;
}

// Accepts visible ASCII only, 0x21 to 0x7E. A space is refused as well as CR and LF, and so is an
// empty token.
bool tokenFitsHeader (std::string_view token)
{
    if (token.empty())
        return false;
    return std::all_of (token.begin(), token.end(), [] (char c)
                        { return (unsigned char) c >= 0x21 && (unsigned char) c <= 0x7E; });
}

// Read again at each connect. The comparison ignores case, and an unset variable means no debug
// output.
bool logLevelFromEnvironment()
{
    const char* value = std::getenv ("ORVIXLINK_LOG_LEVEL");
    if (value == nullptr)
        return false;
    std::string level (value);
    for (char& c : level)
        c = (char) std::tolower ((unsigned char) c);
    return level == "debug" || level == "trace" || level == "verbose";
}

// ---- State

struct ServiceSocket::Impl
{
    std::string url;
    Hooks hooks;
    Timings timings;
    std::thread reader;
    // These flags are set by other threads and followed by poke(); the reader looks at them after
    // it wakes, so the flag must be set before the byte is written.
    std::atomic<bool> stopRequested { false };
    std::atomic<bool> reconnectRequested { false };
    std::atomic<bool> connected { false };
    // The two ends of the wake pipe, both -1 when it could not be made; each use checks for that.
    int wakeRead = -1, wakeWrite = -1;

    // Guards sendQueue and joinMessage. It may be taken while roomLock is held, as connect() does,
    // so roomLock must not be taken while holding it.
    std::mutex queueLock;
    std::deque<std::string> sendQueue;
    // The last join text passed to send(), emptied by a leave or create. It outlives the
    // connection so that handleMessage() can send it again.
    std::string joinMessage;

    std::atomic<bool> away { false }, live { false };
    // This and lastRtt are touched by the reader thread alone and so need no lock; the same holds
    // for announced, closeReason, lastHeard and ws.
    Clock::time_point lastPingSent;
    int32_t lastRtt = 0;
    // True from the loss of a connection that had a room until a hello arrives or the user sends a
    // join, leave or create.
    std::atomic<bool> rejoinArmed { false };
    std::atomic<int32_t> rejoinAttempts { 0 };

    std::mutex channelLock;
    std::shared_ptr<SignallingChannel> roomChannel;
    bool announced = false;

    // Guards roomState and pending. It is recursive because routeRoomMessage() delivers while
    // holding it, and a receiver that calls replay() from there locks it again on the same thread.
    std::recursive_mutex roomLock;
    // The hello of the current room with later peer changes worked in; null means no room is
    // known.
    json::Value roomState;
    std::vector<std::string> pending;

    std::string closeReason;
    Clock::time_point lastHeard = Clock::now();
    // Steady-clock milliseconds at which the back-off ends, 0 outside a back-off; read by
    // retryInMs() from other threads.
    std::atomic<int64_t> retryAt { 0 };

    WebSocketClient ws;

    Impl (std::string u, Hooks h, Timings t) : url (std::move (u)), hooks (std::move (h)), timings (t)
    {
        int fds[2];
        // O_NONBLOCK is what lets drainWake() read until the pipe is empty and return, and keeps
        // poke() from blocking a caller when the pipe is full.
        if (::pipe2 (fds, O_NONBLOCK | O_CLOEXEC) == 0)
        {
            wakeRead = fds[0];
            wakeWrite = fds[1];
        }
    }

    ~Impl()
    {
        if (wakeRead >= 0)
            ::close (wakeRead);
        if (wakeWrite >= 0)
            ::close (wakeWrite);
    }

    void log (const std::string& line) const
    {
        if (hooks.log)
            hooks.log ("orvixlink: " + line);
    }

    void report (State s, const std::string& detail = {}) const
    {
        if (hooks.state)
            hooks.state (s, detail);
    }

    void poke() const
    {
        if (wakeWrite >= 0)
        {
            const char byte = 1;
            // The result can be ignored: a write refused because the pipe is full means unread
            // bytes are there already, and one is enough to wake the reader.
            [[maybe_unused]] const ssize_t n = ::write (wakeWrite, &byte, 1);
        }
    }

    void drainWake() const
    {
        if (wakeRead < 0)
            return;
        char buffer[64];
        while (::read (wakeRead, buffer, sizeof (buffer)) > 0)
        {
        }
    }

    // Hands out a copy of the pointer so that callers use the channel without holding channelLock.
    std::shared_ptr<SignallingChannel> currentChannel()
    {
        const std::lock_guard<std::mutex> guard (channelLock);
        return roomChannel;
    }

    void tellChannel (TransportListener::Signalling state, const std::string& detail = {})
    {
        if (auto c = currentChannel())
            c->deliverState (state, detail);
    }

    /** Waits for a wake byte, stop or reconnect; timeoutMs < 0 waits without limit. */
    void waitForWake (int64_t timeoutMs)
    {
        const auto deadline = timeoutMs < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds (timeoutMs);
        while (! stopRequested && ! reconnectRequested)
        {
            // Worked out again on each pass, so an interrupted poll() waits only for what is left.
            // -1 makes poll() wait without limit.
            int64_t slice = timeoutMs < 0 ? -1 : std::max<int64_t> (0, std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count());
            if (timeoutMs >= 0 && slice == 0)
                return;
            if (wakeRead < 0)
            {
                // No pipe: nothing can wake a sleep early, so look at the flags in slices.
                const int64_t step = slice < 0 ? timings.untimedSliceMs : std::min<int64_t> (slice, timings.untimedSliceMs);
                std::this_thread::sleep_for (std::chrono::milliseconds (step));
                continue;
            }
            pollfd p { wakeRead, POLLIN, 0 };
            const int r = ::poll (&p, 1, (int) std::min<int64_t> (slice, 0x7fffffff));
            if (r > 0)
            {
                // Without a time limit the byte is only drained and the flags are looked at again,
                // so an endless wait ends by stop or reconnect alone.
                drainWake();
                if (timeoutMs >= 0)
                    return; // a wake byte ends a back-off wait early
            }
        }
    }

    bool send (const std::string& text);
    bool isConnected() const { return connected; }
    void replay();

    void run();
    bool connect (const ServiceToken& token);
    void readLoop();
    void handleMessage (const std::string& text);
    void routeRoomMessage (const std::string& type, const json::Value& message, const std::string& text);
    void forgetRoom();
    bool sendFrame (const std::string& text) { return ws.sendText (text, timings.sendGiveUpMs); }
};

namespace
{
/** The room channel handed out by channel(). Its users may keep it after the socket has gone,
    so it holds the socket's state weakly: every call after that does nothing. */
class SocketChannel : public SignallingChannel
{
public:
    explicit SocketChannel (std::weak_ptr<ServiceSocket::Impl> socket) : impl (std::move (socket)) {}

    bool send (const std::string& text) override
    {
        if (auto i = impl.lock())
            return i->send (text);
        return false;
    }

    bool isOpen() override
    {
        if (auto i = impl.lock())
            return i->isConnected();
        return false;
    }

    void replay() override
    {
        if (auto i = impl.lock())
            i->replay();
    }

private:
    std::weak_ptr<ServiceSocket::Impl> impl;
};
} // namespace

// The reader thread's body; the hooks are called from here and from what it calls, so they run on
// this thread. Token status 0 leads to a connect, 1 waits for wake() or stop(), and anything else
// is retried after the back-off.
void ServiceSocket::Impl::run()
{
    int32_t failures = 0;
    while (! stopRequested)
    {
        // Cleared before the attempt and not after it, so that a wake() during the attempt is
        // still seen below.
        reconnectRequested = false;
        if (url.empty())
        {
            log ("service socket unavailable: no service address was given");
            report (State::NoAddress);
            waitForWake (-1);
            continue;
        }
        report (State::Connecting);
        ServiceToken token;
        if (hooks.token)
            token = hooks.token();
        else
            token.status = 2;
        if (token.status == 0 && ! tokenFitsHeader (token.token))
        {
            // A CR, LF or other byte outside the header set would let the token write headers.
            token = ServiceToken();
            token.error = "the token callback gave a token that a header cannot carry";
        }

        bool upgraded = false;
        if (token.status == 1)
        {
            report (State::SignedOut);
            waitForWake (-1);
            continue;
        }
        if (token.status == 0)
        {
            upgraded = connect (token);
            // connect() returns only once the connection is over, so true means that it had been
            // up, and the back-off starts from its first step again.
            if (upgraded)
                failures = 0;
            if (stopRequested)
                break;
            // A wake() during the attempt or the connection skips the back-off and leaves the
            // failure count as it is.
            if (reconnectRequested)
            {
                report (State::Retrying);
                continue;
            }
        }
        else
            log ("service connect skipped: stage=token " + (token.error.empty() ? std::string ("the token callback gave no usable token") : token.error));

        // Failure counts 0, 1, 2, 3, 4 pick entries 0, 1, 2, 3, 3, so the table needs at least
        // four entries and its last one repeats.
        const int32_t wait = timings.backoffMs[(size_t) std::min (failures, 3)];
        retryAt = nowMs() + wait;
        report (State::Retrying);
        waitForWake (wait);
        retryAt = 0;
        ++failures;
    }
}

// Returns false if the upgrade failed. Otherwise it serves the connection to its end and returns
// true after the cleanup.
bool ServiceSocket::Impl::connect (const ServiceToken& token)
{
    WebSocketClient::Options options;
    options.url = url;
    options.headers.push_back ("Authorization: Bearer " + token.token);
    if (! hooks.deviceName.empty())
    {
        options.headers.push_back ("x-orvix-mirror: 1");
        options.headers.push_back ("x-orvix-device: " + deviceHeaderValue (hooks.deviceName));
    }
    options.userAgent = "Orvix-Link";
    options.connectTimeoutMs = timings.connectTimeoutMs;
    // Lets stop() and wake() end an attempt in progress without waiting out the connect timeout.
    options.abortRequested = [this]
    { return stopRequested.load() || reconnectRequested.load(); };
    if (logLevelFromEnvironment())
        options.debug = [this] (curl_infotype kind, std::string_view data)
        {
            for (const auto& line : debugLogLines (kind, data))
                log (line);
        };

    if (! announced)
    {
        announced = true;
        std::string authority = url;
        if (const size_t scheme = authority.find ("://"); scheme != std::string::npos)
            authority = authority.substr (scheme + 3);
        authority = authority.substr (0, authority.find_first_of ("/?#"));
        const CaBundle& anchors = certificateBundle();
        std::string line = "service socket: connecting to " + authority;
        if (anchors.file.empty() && anchors.pem.empty())
            line += ", trust anchors: libcurl default";
        else
        {
            line += ", trust anchors: " + anchors.source;
            if (anchors.count >= 1)
                line += " (" + std::to_string (anchors.count) + " certificates)";
        }
        log (line);
    }

    WebSocketClient::Failure failure;
    if (! ws.connect (options, failure))
    {
        if (failure.code == CURLE_FAILED_INIT && failure.detail == "curl_easy_init returned nothing")
            log ("service connect failed: stage=other curl_easy_init returned nothing");
        else
            log ("service connect failed: " + failure.line());
        return false;
    }

    {
        // Texts left from the last connection are dropped. This must come before connected is set,
        // or a text accepted for the new connection could be cleared with them.
        const std::lock_guard<std::mutex> guard (queueLock);
        sendQueue.clear();
    }
    closeReason.clear();
    lastHeard = Clock::now();
    // Sends are taken from here on: the state below tells callers they may send, and what they
    // queue now goes out after the opening texts.
    connected = true;
    report (State::Connected, token.account);
    sendFrame ("{\"type\":\"rooms\"}");
    // Status is sent only when one of the two is set; it brings in a setPresence() made while
    // there was no connection.
    if (away || live)
    {
        json::Value status = json::Value::makeObject();
        status["type"] = "status";
        status["away"] = away.load();
        status["live"] = live.load();
        sendFrame (status.write());
    }
    // Makes the first pong of this connection worth reporting, whatever the last one measured.
    lastRtt = 0;
    lastPingSent = Clock::now();
    sendFrame ("ping");
    log ("service socket connected");
    tellChannel (TransportListener::Signalling::Connected);

    readLoop();
    // Cleared before the cleanup, so that send() refuses new texts while the room is being
    // forgotten.
    connected = false;

    {
        const std::lock_guard<std::recursive_mutex> guard (roomLock);
        // Arms the automatic join only if a room was known and its join text is still held. It has
        // to run before forgetRoom(), which clears the state tested here. A requested stop doesn't
        // arm it.
        if (! roomState.isNull() && ! stopRequested)
        {
            const std::lock_guard<std::mutex> queue (queueLock);
            if (! joinMessage.empty())
            {
                rejoinArmed = true;
                rejoinAttempts = 0;
            }
        }
    }
    forgetRoom();
    log ("service socket closed" + (closeReason.empty() ? std::string() : " (" + closeReason + ")"));
    tellChannel (TransportListener::Signalling::Reconnecting);
    ws.close();
    return true;
}

// Serves the connection until it fails, closes, falls silent, or a stop or reconnect is asked for,
// leaving the cause in closeReason. Each pass sends queued texts, reads frames, pings when due and
// then checks the silence limit.
void ServiceSocket::Impl::readLoop()
{
    const int fd = ws.socket();
    if (fd < 0)
        return;
    auto nextPing = lastPingSent + std::chrono::milliseconds (timings.pingIntervalMs);
    bool over = false;
    while (! over)
    {
        if (reconnectRequested)
            break;
        pollfd fds[2] = { { fd, POLLIN, 0 }, { wakeRead, POLLIN, 0 } };
        const int64_t untilPing = std::chrono::duration_cast<std::chrono::milliseconds> (nextPing - Clock::now()).count();
        // The floor of 0 is needed when the ping is overdue: poll() takes a negative timeout as no
        // limit.
        const int timeout = (int) std::max<int64_t> (0, std::min<int64_t> (timings.pollSliceMs, untilPing));
        const int r = ::poll (fds, wakeRead >= 0 ? 2 : 1, timeout);
        // An interrupted poll() goes on with the pass; the r > 0 tests below keep revents from
        // being read.
        if (r < 0 && errno != EINTR)
        {
            closeReason = "poll failed";
            break;
        }
        if (r > 0 && wakeRead >= 0 && (fds[1].revents & POLLIN) != 0)
        {
            // The pipe is drained before the queue is taken. The other way round, a text queued in
            // between would lose its wake byte and wait for a later one.
            drainWake();
            std::deque<std::string> taken;
            {
                const std::lock_guard<std::mutex> guard (queueLock);
                // Swapped out so that callers of send() aren't blocked on queueLock while frames
                // are written.
                taken.swap (sendQueue);
            }
            for (const auto& text : taken)
                if (! sendFrame (text))
                {
                    closeReason = "send failed";
                    over = true;
                    break;
                }
            if (over)
                break;
        }
        // Errors and hang-ups go through receive() too, which gives the reason for the log.
        if (r > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0)
        {
            // Reads until nothing is left, since poll() sees only the socket: data the library has
            // already taken in wouldn't wake it again.
            for (;;)
            {
                std::string text, reason;
                int32_t code = 0;
                const uint64_t before = ws.framesReceived();
                const auto got = ws.receive (text, code, reason);
                // Compares the frame counter and not the result, so any frame it counts moves the
                // silence limit, even if receive() has no text to hand over.
                if (ws.framesReceived() != before)
                    lastHeard = Clock::now();
                if (got == WebSocketClient::Received::nothing)
                    break;
                if (got == WebSocketClient::Received::failed)
                {
                    closeReason = reason;
                    over = true;
                    break;
                }
                if (got == WebSocketClient::Received::closed)
                {
                    closeReason = "closed by the service";
                    if (code != 0)
                        closeReason += ", code " + std::to_string (code);
                    if (! reason.empty())
                        closeReason += ", " + loggableText (reason, maxLoggedCloseReason);
                    over = true;
                    break;
                }
                handleMessage (text);
            }
            if (over)
                break;
        }
        if (Clock::now() >= nextPing)
        {
            lastPingSent = Clock::now();
            if (! sendFrame ("ping"))
            {
                closeReason = "ping could not be sent";
                break;
            }
            nextPing = lastPingSent + std::chrono::milliseconds (timings.pingIntervalMs);
        }
        const int64_t silent = msSince (lastHeard);
        if (silent > timings.silenceLimitMs)
        {
            closeReason = "nothing heard for " + std::to_string (silent / 1000) + " s";
            break;
        }
        // Checked last, so the pass started by the wake byte of stop() still sends what was
        // queued.
        if (stopRequested)
            break;
    }
    if (closeReason.empty() && reconnectRequested)
        closeReason = "reconnect asked for";
    // Tells the service of the departure on a requested stop. After a dropped connection or a
    // reconnect no leave is sent, so the room can be taken up again.
    if (stopRequested && ws.isOpen())
    {
        const std::lock_guard<std::recursive_mutex> guard (roomLock);
        if (! roomState.isNull())
            sendFrame ("{\"type\":\"leave\"}");
    }
}

void ServiceSocket::Impl::forgetRoom()
{
    const std::lock_guard<std::recursive_mutex> guard (roomLock);
    roomState = json::Value();
    pending.clear();
}

// Room messages and pongs end here; the message hook gets the others, except a refusal or "left"
// that is answered by an automatic join.
void ServiceSocket::Impl::handleMessage (const std::string& text)
{
    if (text == "pong")
    {
        const int32_t rtt = reportedRtt (msSince (lastPingSent));
        if (rttWorthReporting (lastRtt, rtt))
        {
            json::Value status = json::Value::makeObject();
            status["type"] = "status";
            status["rtt"] = rtt;
            // Remembered only once sent, so a report that failed is tried again at the next pong.
            if (sendFrame (status.write()))
                lastRtt = rtt;
        }
        return;
    }
    const json::Value message = json::parse (text);
    const std::string type = stringMember (message, "type");
    if (isRoomSignalling (type, message))
    {
        if (type == "hello")
        {
            rejoinArmed = false;
            rejoinAttempts = 0;
        }
        routeRoomMessage (type, message, text);
        return;
    }

    std::string why;
    if (type == "left")
        why = "left";
    else if (type == "refused")
    {
        const std::string reason = stringMember (message, "reason");
        if (reason == "password" || reason == "not allowed")
            why = reason;
    }
    // After a dropped connection these answers are met with the stored join, at most twice. If it
    // goes out, the message is swallowed; a third such answer takes the normal path below and
    // reaches the hook.
    if (! why.empty() && rejoinArmed && rejoinAttempts < maxAutomaticRejoins)
    {
        std::string join;
        {
            const std::lock_guard<std::mutex> guard (queueLock);
            join = joinMessage;
        }
        if (! join.empty())
        {
            ++rejoinAttempts;
            log ("back in the room after a dropped connection: asking to join again (" + why + ")");
            if (sendFrame (join))
                return;
        }
    }

    if (type == "refused")
    {
        const std::string reason = stringMember (message, "reason");
        std::string line = "service refused " + loggableText (reason);
        if (const std::string what = stringMember (message, "for"); ! what.empty())
            line += " for " + loggableText (what);
        if (const std::string detail = stringMember (message, "detail"); ! detail.empty())
            line += ": " + loggableText (detail);
        log (line);
        // A "rate" refusal is logged and passed to the hook, but the room channel isn't told.
        if (reason != "rate")
            tellChannel (TransportListener::Signalling::Refused, reason);
        // Only these reasons end the room. After others the stored state stays, and replay() can
        // still deliver it.
        if (reason == "gone" || reason == "expired" || reason == "banned" || reason == "replaced")
            forgetRoom();
    }
    else if (type == "left")
        forgetRoom();

    if (hooks.message)
        hooks.message (text);
}

// Updates the stored room state, then delivers the text if the channel has a receiver. roomLock is
// held throughout, so a replay() on another thread can't mix its messages with this one.
void ServiceSocket::Impl::routeRoomMessage (const std::string& type, const json::Value& message, const std::string& text)
{
    const std::lock_guard<std::recursive_mutex> guard (roomLock);
    const auto channel = currentChannel();
    const bool listening = channel != nullptr && channel->hasMessageReceiver();
    if (type == "hello")
    {
        roomState = message;
        pending.clear();
    }
    else if (roomState.isNull())
    {
        // Nothing of a room is kept before its hello.
    }
    else if (type == "peer-joined" || type == "peer-left")
    {
        const std::string id = stringMember (message, "id");
        json::Value peers = json::Value::makeArray();
        // Copies the peers without the one named, which covers both cases: with peers a and b,
        // "peer-left" for b leaves a, and "peer-joined" for b replaces its old entry instead of
        // listing it twice.
        for (const auto& peer : roomState.get ("peers").items)
            if (stringMember (peer, "id") != id)
                peers.push (peer);
        if (type == "peer-joined")
        {
            json::Value peer = json::Value::makeObject();
            peer["id"] = id;
            peer["s"] = stringMember (message, "s");
            peers.push (std::move (peer));
        }
        roomState["peers"] = std::move (peers);
        if (message.get ("mk").kind == json::Value::Kind::string)
        {
            roomState["mk"] = message.get ("mk").text;
            const json::Value& mke = message.get ("mke");
            roomState["mke"] = mke.kind == json::Value::Kind::number ? mke : json::Value (0);
        }
    }
    else if (! listening && pending.size() < maxPendingRoomMessages)
        pending.push_back (text);

    if (listening)
        channel->deliverMessage (text);
}

// ---- Interface

ServiceSocket::ServiceSocket (std::string url, Hooks hooks) : ServiceSocket (std::move (url), std::move (hooks), Timings()) {}

// The state is held by shared_ptr so that the room channel can refer to it weakly.
ServiceSocket::ServiceSocket (std::string url, Hooks hooks, Timings timings)
    : d (std::make_shared<Impl> (std::move (url), std::move (hooks), timings))
{
}

// The reader's lambda captures this object, so the thread has to be joined before it goes.
ServiceSocket::~ServiceSocket() { stop(); }

// Does nothing while a reader exists; after stop() it can be called again.
void ServiceSocket::start()
{
    if (d->reader.joinable())
        return;
    d->stopRequested = false;
    d->reader = std::thread ([this]
                             { d->run(); });
}

// Returns when the reader has ended. It must not be called from a hook, because the reader thread
// cannot join itself.
void ServiceSocket::stop()
{
    d->stopRequested = true;
    d->poke();
    if (d->reader.joinable())
        d->reader.join();
}

// True means queued, not written: a text still waiting when the connection ends is dropped.
bool ServiceSocket::Impl::send (const std::string& text)
{
    if (! connected)
        return false;
    // A cheap test that spares other texts the parse. It needs the compact form, with no space
    // after the colon, for a join to be remembered.
    if (text.find ("\"type\":\"") != std::string::npos)
    {
        const std::string type = stringMember (json::parse (text), "type");
        if (type == "join" || type == "joinInvite" || type == "leave" || type == "create")
        {
            const std::lock_guard<std::mutex> guard (queueLock);
            joinMessage = (type == "join" || type == "joinInvite") ? text : std::string();
            // What the user asks for now takes the place of an automatic join.
            rejoinArmed = false;
        }
    }
    {
        const std::lock_guard<std::mutex> guard (queueLock);
        sendQueue.push_back (text);
    }
    poke();
    return true;
}

// Delivers the stored hello first and then the messages held back since, in the order they came,
// so a receiver sees the room before anything that refers to it.
void ServiceSocket::Impl::replay()
{
    const std::lock_guard<std::recursive_mutex> guard (roomLock);
    if (roomState.isNull())
        return;
    auto deliver = [this] (const std::string& text)
    {
        if (auto c = currentChannel())
            c->deliverMessage (text);
    };
    deliver (roomState.write());
    for (const auto& text : pending)
        deliver (text);
    pending.clear();
}

bool ServiceSocket::send (const std::string& text) { return d->send (text); }

// Asks for a new connection at once: it ends a back-off or signed-out wait, cuts short a connect,
// and drops a connection that is up.
void ServiceSocket::wake()
{
    d->reconnectRequested = true;
    d->poke();
}

void ServiceSocket::setPresence (bool away, bool live)
{
    // Stored before the send, which does nothing without a connection; connect() then sends the
    // stored values.
    d->away = away;
    d->live = live;
    json::Value status = json::Value::makeObject();
    status["type"] = "status";
    status["away"] = away;
    status["live"] = live;
    send (status.write());
}

bool ServiceSocket::isConnected() const { return d->isConnected(); }

// Made on first use and the same object afterwards. Impl owns the channel and the channel holds
// Impl weakly, so the two don't keep each other alive.
std::shared_ptr<SignallingChannel> ServiceSocket::channel()
{
    const std::lock_guard<std::mutex> guard (d->channelLock);
    if (d->roomChannel == nullptr)
        d->roomChannel = std::make_shared<SocketChannel> (d);
    return d->roomChannel;
}

// Time left in the back-off; 0 means that no wait is running or that it is just ending.
int64_t ServiceSocket::retryInMs() const
{
    const int64_t at = d->retryAt;
    if (at == 0)
        return 0;
    return std::max<int64_t> (0, at - nowMs());
}

void ServiceSocket::replay() { d->replay(); }
} // namespace tamzo::orvixlink
