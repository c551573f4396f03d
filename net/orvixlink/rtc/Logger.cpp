/*
 * Sends log lines from this library and from the transport below it to one process-wide callback,
 * dropping lines whose level is above the threshold. InitLogger stores callback and threshold,
 * then hooks or unhooks the transport's log handler to match. Transport lines enter through
 * transportLine, which translates their level and joins the path of direct callers at
 * detail::logLine. The threshold is atomic, so a dropped line costs no lock; the callback is
 * shared state behind a mutex.
 */
#include "net/orvixlink/rtc/Logger.h"

#include "net/orvixlink/turn/TransportLog.h"

#include <atomic>
#include <mutex>

namespace rtc
{
namespace
{
namespace turn = tamzo::orvixlink::turn;

std::mutex loggerLock;
std::shared_ptr<const LogCallback> installed;
std::atomic<int> threshold { (int) LogLevel::None };

LogLevel fromTransport (turn::LogLevel level)
{
    switch (level)
    {
        case turn::LogLevel::fatal:
            return LogLevel::Fatal;
        case turn::LogLevel::error:
            return LogLevel::Error;
        case turn::LogLevel::warning:
            return LogLevel::Warning;
        case turn::LogLevel::info:
            return LogLevel::Info;
        case turn::LogLevel::debug:
            return LogLevel::Debug;
        case turn::LogLevel::verbose:
            break;
    }
    return LogLevel::Verbose;
}

turn::LogLevel toTransport (LogLevel level)
{
    switch (level)
    {
        case LogLevel::None:
        case LogLevel::Fatal:
            return turn::LogLevel::fatal;
        case LogLevel::Error:
            return turn::LogLevel::error;
        case LogLevel::Warning:
            return turn::LogLevel::warning;
        case LogLevel::Info:
            return turn::LogLevel::info;
        case LogLevel::Debug:
            return turn::LogLevel::debug;
        case LogLevel::Verbose:
            break;
    }
    return turn::LogLevel::verbose;
}

void transportLine (void*, turn::LogLevel level, const char* line)
{
    detail::logLine (fromTransport (level), line != nullptr ? line : "");
}
} // namespace

void InitLogger (LogLevel level, LogCallback callback)
{
    {
        std::lock_guard<std::mutex> hold (loggerLock);
        // An empty callback is stored as null and turns the threshold to None, so installing
        // nothing switches logging off whatever level was passed.
        installed = callback ? std::make_shared<const LogCallback> (std::move (callback)) : nullptr;
        threshold = installed ? (int) level : (int) LogLevel::None;
    }
    if (level == LogLevel::None || threshold == (int) LogLevel::None)
        turn::setLogHandler (nullptr, nullptr);
    else
        turn::setLogHandler (transportLine, nullptr, toTransport (level));
}

namespace detail
{
void logLine (LogLevel level, const std::string& line)
{
    if (level == LogLevel::None || (int) level > threshold.load())
        return;
    std::shared_ptr<const LogCallback> callback;
    {
        // Only the pointer is copied under the lock. The callback runs unlocked, so it may log or
        // call InitLogger itself, and a callback replaced meanwhile stays alive until this call
        // returns.
        std::lock_guard<std::mutex> hold (loggerLock);
        callback = installed;
    }
    if (callback)
        (*callback) (level, line);
}
} // namespace detail
} // namespace rtc
