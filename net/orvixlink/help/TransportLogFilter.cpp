/*
 * Thins out the transport library's log before it reaches the program's sink. The logger callback
 * builds a line with its addresses replaced and pushes it into one process-wide filter, which
 * passes it on, counts it as a repeat or counts it as held back. Those counts come out later as
 * summary lines, from a following push or from a flush. One mutex guards the table, the counters
 * and the sink, and the sink is called only after it is released.
 */
#include "net/orvixlink/help/TransportLogFilter.h"

#include <chrono>
#include <mutex>
#include <regex>
#include <utility>

namespace tamzo::orvixlink::help
{
namespace
{
constexpr size_t mostRemembered = 256;

double steadySeconds()
{
    return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (
               std::chrono::steady_clock::now().time_since_epoch())
               .count()
           / 1e9;
}

const char* levelName (rtc::LogLevel level)
{
    switch (level)
    {
        case rtc::LogLevel::Fatal:
        case rtc::LogLevel::Error:
            return "error";
        case rtc::LogLevel::Warning:
            return "warn";
        case rtc::LogLevel::Info:
            return "info";
        default:
            return "debug";
    }
}
} // namespace

// A negative budget becomes 0, which holds back every line; cast directly it would turn into a
// huge unsigned number. An empty clock is replaced by the steady one.
TransportLogFilter::TransportLogFilter (Sink s, int budget, Clock c, double repeatSeconds, double countingSeconds)
    : sink (std::move (s)),
      repeatWindow (repeatSeconds),
      lineBudget ((uint64_t) std::max (budget, 0)),
      countingWindow (countingSeconds),
      clock (c ? std::move (c) : Clock (steadySeconds))
{
}

void TransportLogFilter::push (const std::string& line)
{
    std::vector<std::string> out;
    Sink target;
    {
        std::lock_guard<std::mutex> hold (lock);
        const double now = clock();
        if (now - windowStart >= countingWindow)
        {
            closeWindow (out);
            windowStart = now;
        }
        // Must run before the lookup below, because it clears the table and would leave entry
        // dangling. Its summaries do not count against the budget.
        if (remembered.size() >= mostRemembered)
            reportRepeats (out);
        auto& entry = remembered[line];
        // Repeats do not move lastEmission, so a steady stream still surfaces. With a 5 second
        // window, a line at 0, 1, 2 and 3 seconds is written once, and the copy at 6 seconds goes
        // out with "3 more times", budget permitting.
        if (entry.emissions > 0 && now - entry.lastEmission < repeatWindow)
        {
            ++entry.repeats;
        }
        else if (emitted < lineBudget)
        {
            if (entry.repeats > 0)
                out.push_back (line + " (" + std::to_string (entry.repeats) + " more times since the last line)");
            else
                out.push_back (line);
            entry.repeats = 0;
            entry.lastEmission = now;
            ++entry.emissions;
            ++emitted;
        }
        else
        {
            // The entry keeps its repeats and lastEmission, so the next copy that fits the budget
            // still reports them.
            ++heldBack;
        }
        target = sink;
    }
    // Called without the lock, so a sink that itself logs through this filter does not deadlock.
    if (target)
        for (const auto& text : out)
            target (text);
}

void TransportLogFilter::flush()
{
    std::vector<std::string> out;
    Sink target;
    {
        std::lock_guard<std::mutex> hold (lock);
        reportRepeats (out);
        closeWindow (out);
        target = sink;
    }
    if (target)
        for (const auto& text : out)
            target (text);
}

void TransportLogFilter::setSink (Sink newSink)
{
    // Declared outside the locked block so that the old sink, with whatever it captured, is
    // destroyed after the mutex is released.
    Sink old;
    {
        std::lock_guard<std::mutex> hold (lock);
        old = std::exchange (sink, std::move (newSink));
    }
}

void TransportLogFilter::clearSink()
{
    setSink (nullptr);
}

// The caller holds the lock. Besides reporting, this opens a fresh budget, so a flush also
// restarts the count, though it leaves windowStart alone.
void TransportLogFilter::closeWindow (std::vector<std::string>& out)
{
    if (heldBack > 0)
        out.push_back ("log: " + std::to_string (heldBack) + " more lines held back (too many in a short time)");
    emitted = 0;
    heldBack = 0;
}

// The caller holds the lock. Forgetting the texts means the next copy of each counts as new and is
// not suppressed as a repeat.
void TransportLogFilter::reportRepeats (std::vector<std::string>& out)
{
    for (const auto& [text, entry] : remembered)
        if (entry.repeats > 0)
            out.push_back (text + " (" + std::to_string (entry.repeats) + " more times)");
    remembered.clear();
}

TransportLogFilter& transportLogFilter()
{
    // Never destroyed: the stack may still log from its threads while the process ends.
    static auto* filter = new TransportLogFilter (nullptr, 60, nullptr, 5.0, 10.0);
    return *filter;
}

std::string redactAddresses (const std::string& line)
{
    static const std::regex ipv4 (R"(\b\d{1,3}(\.\d{1,3}){3}(:\d+)?\b)");
    static const std::regex ipv6 (R"(\[?([0-9a-fA-F]{0,4}:){3,7}[0-9a-fA-F]{0,4}\]?(:\d+)?)");
    // Short forms with "::" and at most one other colon ("fe80::1", "::1", "fd00::5"),
    // which the pattern above leaves alone. The character before must not belong to a
    // word, so that scoped names such as "Agent::add" stay as they are.
    static const std::regex ipv6Short (
        R"((^|[^0-9A-Za-z_:.])\[?(?:[0-9a-fA-F]{1,4}::(?:[0-9a-fA-F]{1,4})?|::[0-9a-fA-F]{1,4})\]?(?::\d+)?(?![0-9A-Za-z_:]))");
    // Lines come from several transport threads, and the regex engine fills the locale's
    // character cache on first use without a lock of its own.
    static std::mutex regexLock;
    const std::lock_guard<std::mutex> guard (regexLock);
    // The dotted form has to go first: in an IPv6 address that ends in a dotted part, the IPv6
    // pattern would take the first number and leave the other three in the line.
    auto text = std::regex_replace (line, ipv4, "<ip>");
    text = std::regex_replace (text, ipv6, "<ip>");
    // The pattern consumes the character before the address, so $1 puts it back.
    return std::regex_replace (text, ipv6Short, "$1<ip>");
}

// Replacing addresses before the push also makes lines that differ only in an address equal, so
// the filter counts them as repeats.
std::string transportLine (rtc::LogLevel level, const std::string& message)
{
    return std::string ("rtc ") + levelName (level) + ": " + redactAddresses (message);
}

void initTransportLogging (bool verbose, TransportLogFilter::Sink sink)
{
    const auto level = verbose ? rtc::LogLevel::Debug : (sink ? rtc::LogLevel::Info : rtc::LogLevel::Warning);
    if (! sink)
    {
        rtc::InitLogger (level, nullptr);
        return;
    }
    auto& filter = transportLogFilter();
    // Set before the logger starts, so its first lines already have a destination. The callback
    // captures nothing and looks the filter up each time, so a later setSink takes effect without
    // another InitLogger.
    filter.setSink (std::move (sink));
    rtc::InitLogger (level, [] (rtc::LogLevel lineLevel, std::string message)
                     { transportLogFilter().push (transportLine (lineLevel, message)); });
}

// Belongs before clearSink: without a sink the pending counts are reset and written nowhere.
void flushTransportLogging()
{
    transportLogFilter().flush();
}
} // namespace tamzo::orvixlink::help
