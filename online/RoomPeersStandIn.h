#pragma once

// online (library zantu_online): the room participant list the routing lists
// and the rooms read until the online client serves the networking library's
// own list. Services layer: juce_core; no GUI. It answers that nobody is
// there. Any thread (the records are plain bytes).

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

/** A room participant record as the networking library fills it: the id at byte 0, the name as
    UTF-8 at byte 64, NUL-terminated within its 264 bytes (read bounded all the same). */
struct RoomPeerRecord
{
    static constexpr size_t size = 328, nameOffset = 64, nameBytes = size - nameOffset;
    unsigned char bytes[size] {};
    int id() const;
    juce::String name() const;
};

/** The room's participant list: fills up to max records, returns the count. Until the online
    client serves the library's list it answers the stand-in's list (nobody in the program). */
int standInRoomPeers (RoomPeerRecord* records, int max);

/** The participant list standInRoomPeers answers: empty in the program. Tests put records in it
    to have people in the room. Any thread (copied under a lock). */
class RoomPeersStandIn
{
public:
    static void setPeers (std::vector<RoomPeerRecord> records);
};
