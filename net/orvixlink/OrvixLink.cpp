#include "net/orvixlink/OrvixLink.h"

#include <cstdint>
#include <cstring>

int orvixlink_peers (RoomPeerRecord*, int)
{
    return 0; // the networking library is not part of the program yet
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
