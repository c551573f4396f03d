// The transport log filter on a fake clock: the line budget with its held-back report,
// folded repeats, the flush, level names and the address redaction.

#include "net/orvixlink/help/TransportLogFilter.h"

#include <gtest/gtest.h>

using namespace tamzo::orvixlink::help;

namespace
{
// The sink and the clock lambdas capture this, so a Fixture has to stay at the address where it
// was built. now and lines stand before filter because members are initialised in declaration
// order, and both exist by the time the filter can call back.
struct Fixture
{
    double now = 0.0;
    std::vector<std::string> lines;
    TransportLogFilter filter {
        [this] (const std::string& line)
        { lines.push_back (line); },
        60, [this]
        { return now; },
        5.0, 10.0
    };
};
} // namespace

TEST (HelpTransportLogFilter, LineBudgetHoldsBackAndReportsOnTheNextWindow)
{
    Fixture f;
    // Each text is different, so no line folds into another and only the budget of 60 applies. The
    // clock runs from 0.0 to 6.0, inside one window of 10 seconds.
    for (int i = 0; i < 61; ++i)
    {
        f.now = i * 0.1;
        f.filter.push ("line " + std::to_string (i));
    }
    ASSERT_EQ (f.lines.size(), 60u) << "the first line goes out at once, the 61st is held back";
    EXPECT_EQ (f.lines.front(), "line 0");
    f.now = 9.99;
    f.filter.push ("late in the window");
    EXPECT_EQ (f.lines.size(), 60u);
    f.now = 10.0;
    f.filter.push ("next window");
    ASSERT_EQ (f.lines.size(), 62u);
    EXPECT_EQ (f.lines[60], "log: 2 more lines held back (too many in a short time)");
    EXPECT_EQ (f.lines[61], "next window");

    Fixture one;
    for (int i = 0; i < 61; ++i)
        one.filter.push ("line " + std::to_string (i));
    one.now = 10.0;
    one.filter.push ("after");
    ASSERT_EQ (one.lines.size(), 62u);
    EXPECT_EQ (one.lines[60], "log: 1 more lines held back (too many in a short time)");
}

TEST (HelpTransportLogFilter, RepeatsFoldIntoTheNextEmissionAndTheFlush)
{
    Fixture f;
    // The pushes at 1.0 and 2.0 come within 5 seconds of the first emission and are only counted.
    // The one at 6.0 is past that interval, so it goes out with the count of 2, which leaves
    // itself out.
    for (double t : { 0.0, 1.0, 2.0, 6.0 })
    {
        f.now = t;
        f.filter.push ("same");
    }
    EXPECT_EQ (f.lines, (std::vector<std::string> { "same", "same (2 more times since the last line)" }));

    Fixture g;
    g.filter.push ("again");
    g.now = 1.0;
    g.filter.push ("again");
    // At 1.0 the interval is still open, so without the flush this repeat would stay unreported.
    g.filter.flush();
    EXPECT_EQ (g.lines, (std::vector<std::string> { "again", "again (1 more times)" }));
    g.filter.flush();
    EXPECT_EQ (g.lines.size(), 2u) << "a flush forgets what it reported";
}

TEST (HelpTransportLogFilter, WithoutSinkTheCountersStillMove)
{
    Fixture f;
    f.filter.clearSink();
    // This push reaches no sink but still counts as the first emission, so the same text at 1.0 is
    // a repeat and the flush reports just that one.
    f.filter.push ("dropped");
    f.filter.setSink ([&] (const std::string& line)
                      { f.lines.push_back (line); });
    f.now = 1.0;
    f.filter.push ("dropped");
    f.filter.flush();
    EXPECT_EQ (f.lines, (std::vector<std::string> { "dropped (1 more times)" }));
}

TEST (HelpTransportLogFilter, AddressesAreRedacted)
{
    // The port and the brackets go with the address, and octets are not range checked. Two colons,
    // as in a time of day, leave the text alone, while three make it an address.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "from 192.168.1.20:5000 ok", "from <ip> ok" },
        { "999.999.999.999", "<ip>" },
        { "1.2.3.4.5", "<ip>.5" },
        { "a1.2.3.4", "a1.2.3.4" },
        { "peer 2001:db8::1 port", "peer <ip> port" },
        { "[2001:db8::1]:3478", "<ip>" },
        { "12:34:56:78", "<ip>" },
        { "x:::y", "x<ip>y" },
        { "at 12:34:56 now", "at 12:34:56 now" },
        // Short forms: the one-colon-pair addresses are addresses too.
        { "link fe80::1 up", "link <ip> up" },
        { "loopback ::1", "loopback <ip>" },
        { "(fd00::5)", "(<ip>)" },
        { "[fe80::1]:5000 gone", "<ip> gone" },
        { "Agent::add failed", "Agent::add failed" },
        { "rtc::Description", "rtc::Description" },
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ (redactAddresses (input), expected) << input;
}

TEST (HelpTransportLogFilter, LevelNames)
{
    using L = rtc::LogLevel;
    const std::vector<std::pair<L, const char*>> cases = {
        { L::Fatal, "rtc error: x" },
        { L::Error, "rtc error: x" },
        { L::Warning, "rtc warn: x" },
        { L::Info, "rtc info: x" },
        { L::Debug, "rtc debug: x" },
        { L::Verbose, "rtc debug: x" },
        { L::None, "rtc debug: x" },
        { (L) 42, "rtc debug: x" },
    };
    for (const auto& [level, expected] : cases)
        EXPECT_EQ (transportLine (level, "x"), expected);
    // The level prefix and the redaction are applied in the same call.
    EXPECT_EQ (transportLine (L::Info, "to 10.0.0.1:3478"), "rtc info: to <ip>");
}
