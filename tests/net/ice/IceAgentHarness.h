#pragma once

// One side of an ICE test connection: an agent with recorders of its callbacks (read
// under the recorder's lock), and the helpers that connect two sides and pump
// numbered datagrams from one to the other.

#include "net/orvixlink/rtc/ice/IceAgent.h"
#include "tests/net/ice/IceTestSupport.h"

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace icetest
{
class AgentSide
{
public:
    AgentSide (const tamzo::orvixlink::ice::IceConfig& config, bool controlling);
    ~AgentSide();

    std::vector<tamzo::orvixlink::ice::IceState> states() const;
    bool gathered() const;
    size_t received() const;
    size_t corrupt() const;
    std::vector<tamzo::orvixlink::ice::Candidate> candidates() const;

    std::unique_ptr<tamzo::orvixlink::ice::IceAgent> agent;

private:
    mutable std::mutex lock;
    std::vector<tamzo::orvixlink::ice::IceState> recordedStates;
    std::vector<tamzo::orvixlink::ice::Candidate> recordedCandidates;
    bool gatheringDone = false;
    size_t receivedCount = 0;
    size_t corruptCount = 0;
    uint32_t expectedSequence = 0;
};

/** Gathers both, hands each the other's credentials and candidates, and waits until
    both are completed. */
bool connectSides (AgentSide& a, AgentSide& b, int timeoutMs);

/** Sends count datagrams of size bytes (numbered) from one side to the other, with at
    most window in flight, and waits for them all. */
bool pump (AgentSide& from, AgentSide& to, int count, size_t size, int window, int timeoutMs);
} // namespace icetest
