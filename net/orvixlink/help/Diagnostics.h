#pragma once

// The texts with which a help peer narrates its progress: candidate labels by kind and
// transport ("host/udp"), the candidate summary of a description, and the state names
// of the connection. None of them carries a network address. Pure functions.

#include "net/orvixlink/rtc/Rtc.h"

#include <string>

namespace tamzo::orvixlink::help
{
/** "host/udp", "relay/tcp", "unknown/?". */
std::string candidateLabel (const rtc::Candidate& candidate);

/** "2 host/udp, 1 relay/udp" in label order; "none" without candidates, "unreadable"
    when the text is not a session description. */
std::string describeCandidates (const std::string& sdp);

/** "relay only" or "relay R, other O" for a description's candidates. */
std::string relayCounts (const rtc::Description& description);

const char* iceStateName (rtc::PeerConnection::IceState state);
const char* connectionStateName (rtc::PeerConnection::State state);
const char* signallingStateName (rtc::PeerConnection::SignalingState state);
const char* gatheringStateName (rtc::PeerConnection::GatheringState state);
} // namespace tamzo::orvixlink::help
