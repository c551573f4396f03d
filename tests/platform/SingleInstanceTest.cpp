// One instance per user: a second launch hands its command line to the first
// over the socket, a live socket is never taken over, and a line the listener
// received but whose delivery runs only after the listener ended is dropped.

#include "platform/SingleInstance.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace
{
/** A temporary home with the socket in the private folder of TMPDIR (no runtime folder). */
struct SingleInstanceRig : ::testing::Test
{
    testkit::TempDataFolder temp;
    const juce::String name { "zantumix-test-" + juce::String (juce::Time::currentTimeMillis()) };
    const char* runtime = std::getenv ("XDG_RUNTIME_DIR");
    const std::string savedRuntime = runtime != nullptr ? runtime : "";

    void SetUp() override { setenv ("XDG_RUNTIME_DIR", "", 1); }

    void TearDown() override
    {
        if (runtime != nullptr)
            setenv ("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
        else
            unsetenv ("XDG_RUNTIME_DIR");
    }

    /** Hands a line over as a second launch does, then waits until the listener has closed the
        connection, which it does only after it has posted the line. */
    bool handOverAndWaitForTheListener (const juce::String& line) const
    {
        const auto path = platform::singleInstanceSocketPath (name).toStdString();
        sockaddr_un addr {};
        if (path.empty() || path.size() >= sizeof (addr.sun_path))
            return false;
        addr.sun_family = AF_UNIX;
        std::memcpy (addr.sun_path, path.c_str(), path.size());
        const int fd = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const auto text = line.toStdString();
        bool closedByListener = connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof (addr)) == 0
                                && send (fd, text.data(), text.size(), MSG_NOSIGNAL) == (ssize_t) text.size()
                                && shutdown (fd, SHUT_WR) == 0;
        if (closedByListener)
        {
            char c = 0;
            pollfd p { fd, POLLIN, 0 };
            closedByListener = poll (&p, 1, 10000) == 1 && recv (fd, &c, 1, 0) == 0;
        }
        close (fd);
        return closedByListener;
    }
};
} // namespace

TEST_F (SingleInstanceRig, secondLaunchPassesItsCommandLineToTheFirst)
{
    EXPECT_FALSE (platform::passToRunningInstance (name, "nobody listens"));

    juce::StringArray received;
    {
        platform::SingleInstanceListener listener (name, [&] (const juce::String& line)
                                                   { received.add (line); });
        ASSERT_TRUE (listener.isListening());
        EXPECT_TRUE (platform::passToRunningInstance (name, "--open \"$(not run)\" file.zantumix"));
        EXPECT_TRUE (testkit::pumpUntil ([&]
                                         { return received.size() == 1; }));
        EXPECT_EQ (received, juce::StringArray ("--open \"$(not run)\" file.zantumix"));

        // A second listener does not steal a live socket.
        platform::SingleInstanceListener second (name, [] (const juce::String&) {});
        EXPECT_FALSE (second.isListening());
        EXPECT_TRUE (platform::passToRunningInstance (name, "to the first"));
        EXPECT_TRUE (testkit::pumpUntil ([&]
                                         { return received.contains ("to the first"); }));
    }
    EXPECT_FALSE (platform::passToRunningInstance (name, "after the first ended"));

    // The name is free again once the first has ended.
    platform::SingleInstanceListener again (name, [] (const juce::String&) {});
    EXPECT_TRUE (again.isListening());
}

TEST_F (SingleInstanceRig, aLinePostedBeforeTheListenerEndedIsDroppedAfterIt)
{
    juce::StringArray received;
    {
        platform::SingleInstanceListener listener (name, [&] (const juce::String& line)
                                                   { received.add (line); });
        ASSERT_TRUE (listener.isListening());
        ASSERT_TRUE (platform::passToRunningInstance (name, "last"));
        // The listener takes one connection after the other: once it has closed this one,
        // it has posted "last" and then "closing" to the message thread.
        ASSERT_TRUE (handOverAndWaitForTheListener ("closing"));
    }
    // Both deliveries were posted while the listener lived and run only now.
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_TRUE (received.isEmpty()) << received.joinIntoString (", ");
}
