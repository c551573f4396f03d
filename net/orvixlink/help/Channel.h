#pragma once

// help::Channel is the message channel a remote-help session talks through:
// the owner sends the session's texts on its connection, and hands every
// incoming help message to the receive handler that the current session
// installed, under the channel's mutex. Any thread.

#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tamzo::orvixlink::help
{
class Channel
{
public:
    using Handler = std::function<void (const std::string& text)>;

    virtual ~Channel() = default;
    /** Queues one help message on the owner's connection; false when it was not queued. */
    virtual bool send (const std::string& text) = 0;

    /** Installs the receive handler of `owner` (replacing any), under the mutex. */
    void setHandler (Handler handler, const void* owner = nullptr);
    /** Removes the handler, only when `owner` installed it: a session that goes after its
        successor was made leaves the successor's handler alone. */
    void clearHandler (const void* owner = nullptr);
    /** Hands text to the receive handler under the mutex; false when none is installed. */
    bool deliver (const std::string& text);
    /** Whether the calling thread is inside deliver (the mutex is held for it). */
    bool deliveringOnThisThread() const { return delivering == std::this_thread::get_id(); }

    std::mutex mutex;

private:
    Handler handler; // mutex
    const void* handlerOwner = nullptr; // mutex
    std::thread::id delivering; // mutex
};

/** What a session calls back: a log line, and a change of its state or of a reported figure
    (on the session's own thread). */
struct Hooks
{
    std::function<void (const std::string& line)> log;
    std::function<void()> changed;
};

/** The session settings: direct connections allowed, and the waits in seconds for a helper to
    ask, for the user (or the other side) to answer, to get a lost connection back and to
    connect after acceptance. */
struct Options
{
    bool allowDirect = false;
    int32_t codeSeconds = 600;
    int32_t answerSeconds = 60;
    int32_t reconnectSeconds = 30;
    int32_t connectSeconds = 25;
};
} // namespace tamzo::orvixlink::help
