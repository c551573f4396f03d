/*
 * Records what an agent reports through its callbacks, connects two such agents inside one process
 * and sends numbered datagrams between them. The callbacks write under one mutex and the getters
 * return copies taken under it, so a test can poll while the agents run. pump writes a sequence
 * number and a byte pattern that onData computes again on the other side, so the two must change
 * together.
 */
#include "tests/net/ice/IceAgentHarness.h"

#include <cstring>

namespace icetest
{
using namespace tamzo::orvixlink::ice;

AgentSide::AgentSide (const IceConfig& config, bool controlling)
{
    IceAgent::Callbacks callbacks;
    callbacks.onState = [this] (IceState s)
    {
        const std::lock_guard<std::mutex> guard (lock);
        recordedStates.push_back (s);
    };
    callbacks.onCandidate = [this] (const Candidate& c)
    {
        const std::lock_guard<std::mutex> guard (lock);
        recordedCandidates.push_back (c);
    };
    callbacks.onGatheringDone = [this]
    {
        const std::lock_guard<std::mutex> guard (lock);
        gatheringDone = true;
    };
    callbacks.onData = [this] (const uint8_t* data, size_t size)
    {
        const std::lock_guard<std::mutex> guard (lock);
        uint32_t sequence = 0;
        // A datagram shorter than the sequence number counts as corrupt. The number is in host
        // byte order, which is enough because both ends share one process.
        if (size >= 4)
            std::memcpy (&sequence, data, 4);
        bool intact = size >= 4;
        // Byte i holds the low 8 bits of sequence + i: for sequence 300, byte 4 is 304 - 256 = 48.
        for (size_t i = 4; i < size && intact; ++i)
            intact = data[i] == (uint8_t) (sequence + i);
        if (! intact)
            ++corruptCount;
        // Corrupt datagrams are counted as received too, so a test has to look at corrupt() as
        // well as the result of pump.
        ++receivedCount;
    };
    agent = std::make_unique<IceAgent> (config, controlling, std::move (callbacks));
}

AgentSide::~AgentSide()
{
    // Ending the agent in the destructor body comes before the destruction of any member, so a
    // callback during its teardown still finds the mutex and the records.
    agent.reset();
}

std::vector<IceState> AgentSide::states() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return recordedStates;
}

bool AgentSide::gathered() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return gatheringDone;
}

size_t AgentSide::received() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return receivedCount;
}

size_t AgentSide::corrupt() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return corruptCount;
}

std::vector<Candidate> AgentSide::candidates() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return recordedCandidates;
}

bool connectSides (AgentSide& a, AgentSide& b, int timeoutMs)
{
    a.agent->gather();
    b.agent->gather();
    // The candidates are handed over once, below, so both lists must be finished first. The
    // timeout applies to this wait and again to the last one, up to twice timeoutMs in all.
    if (! waitUntil ([&]
                     { return a.gathered() && b.gathered(); },
                     timeoutMs))
        return false;
    a.agent->setRemoteCredentials (b.agent->localUfrag(), b.agent->localPassword());
    b.agent->setRemoteCredentials (a.agent->localUfrag(), a.agent->localPassword());
    for (const auto& c : b.agent->localCandidates())
        a.agent->addRemoteCandidate (c);
    for (const auto& c : a.agent->localCandidates())
        b.agent->addRemoteCandidate (c);
    // Read from the recorders: a state callback runs just after the agent's own state changed.
    const auto completed = [] (const AgentSide& side)
    {
        const auto states = side.states();
        // Only the last state counts: a side that completed and then left that state is not
        // connected.
        return ! states.empty() && states.back() == IceState::completed;
    };
    return waitUntil ([&]
                      { return completed (a) && completed (b); },
                      timeoutMs);
}

bool pump (AgentSide& from, AgentSide& to, int count, size_t size, int window, int timeoutMs)
{
    // The count before the first send is the baseline, so pump can run repeatedly on the same
    // pair.
    const size_t start = to.received();
    std::vector<uint8_t> datagram (std::max<size_t> (size, 4));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (int i = 0; i < count; ++i)
    {
        // With a window of 8, datagram 8 waits until one has arrived. Nothing is sent again, so a
        // lost datagram narrows the window for the rest of the run.
        while ((int) (to.received() - start) + window <= i)
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        const auto sequence = (uint32_t) i;
        std::memcpy (datagram.data(), &sequence, 4);
        for (size_t k = 4; k < datagram.size(); ++k)
            datagram[k] = (uint8_t) (sequence + k);
        if (! from.agent->send (datagram.data(), datagram.size()))
            return false;
    }
    // The count must match exactly, so one lost datagram gives false. The wait lasts at least a
    // second, even when sending used up the time.
    return waitUntil ([&]
                      { return to.received() - start == (size_t) count; },
                      std::max (1000, (int) std::chrono::duration_cast<std::chrono::milliseconds> (end - std::chrono::steady_clock::now()).count()));
}
} // namespace icetest
