#include "online/RoomPeersStandIn.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace
{
// The online client does not serve the library's participant list yet: this one stands in.
std::mutex standInLock;
std::vector<RoomPeerRecord> standInPeers;
} // namespace

int standInRoomPeers (RoomPeerRecord* records, int max)
{
    const std::lock_guard<std::mutex> lock (standInLock);
    if (records == nullptr || max <= 0)
        return 0;
    const int count = std::min (max, (int) standInPeers.size());
    std::copy_n (standInPeers.begin(), count, records);
    return count;
}

void RoomPeersStandIn::setPeers (std::vector<RoomPeerRecord> records)
{
    const std::lock_guard<std::mutex> lock (standInLock);
    standInPeers = std::move (records);
}

int RoomPeerRecord::id() const
{
    int32_t value = 0;
    std::memcpy (&value, bytes, sizeof (value));
    return value;
}

juce::String RoomPeerRecord::name() const
{
    // The record comes from remote peers: never read past its own bytes.
    const auto* text = reinterpret_cast<const char*> (bytes + nameOffset);
    return juce::String::fromUTF8 (text, (int) strnlen (text, nameBytes));
}
