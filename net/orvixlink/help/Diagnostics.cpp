#include "net/orvixlink/help/Diagnostics.h"

#include <map>

namespace tamzo::orvixlink::help
{
std::string candidateLabel (const rtc::Candidate& candidate)
{
    using Type = rtc::Candidate::Type;
    using Transport = rtc::Candidate::TransportType;
    const char* type = "unknown";
    switch (candidate.type())
    {
        case Type::Host:
            type = "host";
            break;
        case Type::ServerReflexive:
            type = "srflx";
            break;
        case Type::PeerReflexive:
            type = "prflx";
            break;
        case Type::Relayed:
            type = "relay";
            break;
        case Type::Unknown:
            break;
    }
    const char* transport = "?";
    switch (candidate.transportType())
    {
        case Transport::Udp:
            transport = "udp";
            break;
        case Transport::TcpActive:
        case Transport::TcpPassive:
        case Transport::TcpSo:
        case Transport::TcpUnknown:
            transport = "tcp";
            break;
        case Transport::Unknown:
            break;
    }
    return std::string (type) + "/" + transport;
}

std::string describeCandidates (const std::string& sdp)
{
    std::map<std::string, int> counts;
    try
    {
        const rtc::Description description (sdp);
        for (const auto& candidate : description.candidates())
            ++counts[candidateLabel (candidate)];
    }
    catch (const std::exception&)
    {
        return "unreadable";
    }
    if (counts.empty())
        return "none";
    std::string text;
    for (const auto& [label, count] : counts)
    {
        if (! text.empty())
            text += ", ";
        text += std::to_string (count) + " " + label;
    }
    return text;
}

std::string relayCounts (const rtc::Description& description)
{
    int relayed = 0, other = 0;
    for (const auto& candidate : description.candidates())
        ++(candidate.type() == rtc::Candidate::Type::Relayed ? relayed : other);
    if (other == 0 && relayed > 0)
        return "relay only";
    return "relay " + std::to_string (relayed) + ", other " + std::to_string (other);
}

const char* iceStateName (rtc::PeerConnection::IceState state)
{
    static const char* const names[] = { "new", "checking", "connected", "completed", "failed", "disconnected", "closed" };
    const auto i = (size_t) state;
    return i < std::size (names) ? names[i] : "?";
}

const char* connectionStateName (rtc::PeerConnection::State state)
{
    static const char* const names[] = { "new", "connecting", "connected", "disconnected", "failed", "closed" };
    const auto i = (size_t) state;
    return i < std::size (names) ? names[i] : "?";
}

const char* signallingStateName (rtc::PeerConnection::SignalingState state)
{
    static const char* const names[] = { "stable", "have local offer", "have remote offer", "have local pranswer" };
    const auto i = (size_t) state;
    return i < std::size (names) ? names[i] : "have remote pranswer";
}

const char* gatheringStateName (rtc::PeerConnection::GatheringState state)
{
    switch (state)
    {
        case rtc::PeerConnection::GatheringState::New:
            return "new";
        case rtc::PeerConnection::GatheringState::InProgress:
            return "in progress";
        default:
            return "complete";
    }
}
} // namespace tamzo::orvixlink::help
