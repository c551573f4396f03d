/*
 * Runs the linkprobe program against a fake service and checks both what it prints and what the
 * service receives.
 */
#include "tests/net/FakeService.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using tamzo::orvixlink::fake::FakeService;

namespace
{
// Returns what the command writes to standard output once it has ended; empty when the pipe cannot
// be opened. Standard error is missing unless the command redirects it.
std::string run (const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen (command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread (buffer, 1, sizeof (buffer), p)) > 0)
            out.append (buffer, n);
        ::pclose (p);
    }
    return out;
}
} // namespace

TEST (Linkprobe, printsEventsAndLogLinesAndSendsOnceConnected)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    const std::string out = run (std::string (ZANTU_LINKPROBE) + " " + service.url() + " --token abc --device Desk --seconds 1.5 --send '{\"type\":\"chat\",\"n\":1}'");
    EXPECT_NE (out.find ("log orvixlink: service socket connected\n"), std::string::npos) << out;
    EXPECT_NE (out.find ("event 1 -1 1 \n"), std::string::npos) << out;
    EXPECT_NE (out.find ("event 1 -1 4 \n"), std::string::npos) << out;
    // Index 2, because two opening texts go out before the one given to --send.
    EXPECT_EQ (service.waitMessage (2), "{\"type\":\"chat\",\"n\":1}");

    const std::string signedOut = run (std::string (ZANTU_LINKPROBE) + " " + service.url() + " --seconds 0.5");
    EXPECT_NE (signedOut.find ("event 1 -1 2 \n"), std::string::npos) << signedOut;
    // The 2>&1 belongs to the shell and brings the usage line into the pipe whichever stream
    // carries it.
    EXPECT_EQ (run (std::string (ZANTU_LINKPROBE) + " --seconds 2>&1"), "usage: linkprobe ADDRESS [--token T] [--device NAME] [--seconds N] [--send JSON]\n");
}
