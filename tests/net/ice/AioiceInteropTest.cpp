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
class AioicePeer : public icetest::LinePeer
{
public:
    explicit AioicePeer (bool answerFromAnotherPort)
        : LinePeer (arguments (answerFromAnotherPort), "quit")
    {
    }

    /** The next line, or empty after timeoutMs. */
    std::string readLine (int timeoutMs) { return nextLine (timeoutMs).value_or (std::string()); }

private:
    static std::vector<std::string> arguments (bool answerFromAnotherPort)
    {
        std::vector<std::string> args = { ZANTU_DEBIAN_PYTHON, ZANTU_ICE_TEST_DIR "/interop/aioice_peer.py", "--limit", "60" };
        if (answerFromAnotherPort)
            args.push_back ("--answer-from-another-port");
        return args;
    }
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
