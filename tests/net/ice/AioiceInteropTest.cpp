// The agent against an independent ICE agent: python3-aioice, controlled, driven by
// interop/aioice_peer.py on 127.0.0.1, once on a symmetric path and once answering every
// check from another port than the one the check went to.

#include "net/orvixlink/rtc/ice/IceAgent.h"
#include "tests/net/ice/IceAgentHarness.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tamzo::orvixlink::ice;
using icetest::AgentSide;

namespace
{
/** aioice_peer.py as a child process, spoken to in lines. */
class AioicePeer
{
public:
    explicit AioicePeer (bool answerFromAnotherPort)
    {
        int toChild[2], fromChild[2];
        if (::pipe2 (toChild, O_CLOEXEC) != 0 || ::pipe2 (fromChild, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> args = { ZANTU_DEBIAN_PYTHON, ZANTU_ICE_TEST_DIR "/interop/aioice_peer.py", "--limit", "60" };
        if (answerFromAnotherPort)
            args.push_back ("--answer-from-another-port");
        child = ::fork();
        if (child == 0)
        {
            ::dup2 (toChild[0], STDIN_FILENO);
            ::dup2 (fromChild[1], STDOUT_FILENO);
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back (a.data());
            argv.push_back (nullptr);
            ::execv (argv[0], argv.data());
            ::_exit (127);
        }
        ::close (toChild[0]);
        ::close (fromChild[1]);
        input = toChild[1];
        output = fromChild[0];
    }

    ~AioicePeer()
    {
        if (input >= 0)
        {
            write ("quit");
            ::close (input);
        }
        if (child > 0)
        {
            int status = 0;
            if (! icetest::waitUntil ([&]
                                      { return ::waitpid (child, &status, WNOHANG) == child; },
                                      5000))
            {
                ::kill (child, SIGKILL);
                ::waitpid (child, &status, 0);
            }
        }
        if (output >= 0)
            ::close (output);
    }

    void write (const std::string& line)
    {
        const std::string text = line + "\n";
        size_t done = 0;
        while (done < text.size())
        {
            const auto n = ::write (input, text.data() + done, text.size() - done);
            if (n <= 0)
                return;
            done += (size_t) n;
        }
    }

    /** The next line, or empty after timeoutMs. */
    std::string readLine (int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        for (;;)
        {
            const auto newline = buffer.find ('\n');
            if (newline != std::string::npos)
            {
                const auto line = buffer.substr (0, newline);
                buffer.erase (0, newline + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return {};
            pollfd p { output, POLLIN, 0 };
            if (::poll (&p, 1, (int) left) <= 0)
                continue;
            char chunk[4096];
            const auto n = ::read (output, chunk, sizeof chunk);
            if (n <= 0)
                return {};
            buffer.append (chunk, (size_t) n);
        }
    }

    pid_t child = -1;
    int input = -1, output = -1;
    std::string buffer;
};

/** Gathers ours, swaps credentials and candidates with the peer; false when the peer
    gave no usable description. */
bool exchangeDescriptions (AgentSide& ours, AioicePeer& theirs)
{
    ours.agent->gather();
    if (! icetest::waitUntil ([&]
                              { return ours.gathered(); },
                              5000))
        return false;
    std::string ufrag, pwd;
    std::vector<Candidate> candidates;
    for (;;)
    {
        const auto line = theirs.readLine (20000);
        if (line.empty())
            return false;
        if (line == "end")
            break;
        Candidate c;
        if (line.rfind ("ufrag ", 0) == 0)
            ufrag = line.substr (6);
        else if (line.rfind ("pwd ", 0) == 0)
            pwd = line.substr (4);
        else if (Candidate::fromLine (line, c))
            candidates.push_back (c);
    }
    if (ufrag.empty() || pwd.empty() || candidates.empty())
        return false;
    theirs.write ("ufrag " + ours.agent->localUfrag());
    theirs.write ("pwd " + ours.agent->localPassword());
    for (const auto& c : ours.agent->localCandidates())
        theirs.write (c.toLine());
    theirs.write ("end");
    ours.agent->setRemoteCredentials (ufrag, pwd);
    for (const auto& c : candidates)
        ours.agent->addRemoteCandidate (c);
    return true;
}

IceConfig loopbackConfig()
{
    IceConfig config;
    config.loopbackOnly = true;
    return config;
}

bool reached (const AgentSide& side, IceState wanted)
{
    for (auto s : side.states())
        if (s == wanted)
            return true;
    return false;
}
} // namespace

TEST (IceAgentAioice, aSymmetricPathCompletesBothSides)
{
    AioicePeer theirs (false);
    AgentSide ours (loopbackConfig(), true);
    ASSERT_TRUE (exchangeDescriptions (ours, theirs));
    EXPECT_TRUE (icetest::waitUntil ([&]
                                     { return ours.agent->state() == IceState::completed; },
                                     15000));
    EXPECT_EQ (theirs.readLine (15000), "connected");
}

TEST (IceAgentAioice, aSignedResponseFromAnotherPortFailsThePairAndNeverConnects)
{
    // Pins the symmetry check on check responses: aioice answers each of our checks,
    // correctly signed, from a second port; the pair must fail, never be selected or
    // nominated, and ICE must end failed, not completed.
    AioicePeer theirs (true);
    AgentSide ours (loopbackConfig(), true);
    ASSERT_TRUE (exchangeDescriptions (ours, theirs));
    EXPECT_TRUE (icetest::waitUntil ([&]
                                     { return ours.agent->state() == IceState::failed; },
                                     30000));
    EXPECT_FALSE (reached (ours, IceState::connected));
    EXPECT_FALSE (reached (ours, IceState::completed));
    Candidate local, remote;
    EXPECT_FALSE (ours.agent->selectedPair (local, remote));
}
