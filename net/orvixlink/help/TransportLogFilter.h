#pragma once

// The transport's own log on its way into a help session's log: every stack line gets
// its level ("rtc info: "), loses its network addresses ("<ip>"), and passes a filter
// that folds repeats of one line (once per 5 s, with the count of those left out) and
// lets at most 60 lines through in each 10 s window (the rest are counted and
// reported when the window closes). One process-wide filter; its sink is the log of
// the most recently built help peer.
//
// Threads: the stack logs from its own threads, several at once; the filter's mutex
// serialises the counting, and the sink runs outside it on the logging thread.

#include "net/orvixlink/rtc/Rtc.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tamzo::orvixlink::help
{
class TransportLogFilter
{
public:
    using Sink = std::function<void (const std::string&)>;
    using Clock = std::function<double()>;

    /** An empty clock means the steady clock in seconds. */
    TransportLogFilter (Sink sink, int lineBudget, Clock clock, double repeatWindowSeconds,
                        double countingWindowSeconds);

    /** Files one line: emitted, folded into a repeat, or held back. */
    void push (const std::string& line);
    /** Reports every folded repeat and the window's held-back count to the sink now. */
    void flush();

    void setSink (Sink newSink);
    void clearSink();

private:
    struct Entry
    {
        double lastEmission = 0.0;
        int32_t emissions = 0;
        uint64_t repeats = 0;
    };

    void closeWindow (std::vector<std::string>& out);
    void reportRepeats (std::vector<std::string>& out);
    void deliver (const std::vector<std::string>& lines);

    std::mutex lock;
    Sink sink;
    const double repeatWindow;
    const uint64_t lineBudget;
    const double countingWindow;
    Clock clock;
    std::map<std::string, Entry> remembered;
    double windowStart = -1e9;
    uint64_t emitted = 0;
    uint64_t heldBack = 0;
};

/** The process-wide filter (60 lines, steady clock, 5 s, 10 s), built on first use. */
TransportLogFilter& transportLogFilter();

/** Routes the stack's log into the filter with `sink` as its sink (Debug when verbose,
    else Info), or, without a sink, logs at Warning into nothing and leaves the
    filter's sink alone. */
void initTransportLogging (bool verbose, TransportLogFilter::Sink sink);

/** Flushes the process-wide filter. */
void flushTransportLogging();

/** Every IPv4 address (with port), IPv6 address (with brackets and port) and short IPv6
    form ("fe80::1", "::1") of a line replaced by "<ip>". */
std::string redactAddresses (const std::string& line);

/** "rtc " + level name + ": " + the redacted message: the line the stack's callback files. */
std::string transportLine (rtc::LogLevel level, const std::string& message);
} // namespace tamzo::orvixlink::help
