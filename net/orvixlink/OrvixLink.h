#pragma once

// net/orvixlink (library zantu_orvixlink): the program's side of the
// networking library: its records and calls as the rooms, the online client
// and the routing lists read them. Services layer: juce_core and platform; no
// GUI. Until the networking library arrives it answers that nobody is there.
// Any thread (the records are plain bytes).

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

/** The networking library's participant list: fills up to max records, returns the count. Until
    the library arrives it answers the stand-in's list (nobody in the program). */
int orvixlink_peers (RoomPeerRecord* records, int max);

/** The participant list orvixlink_peers answers until the networking library arrives: empty in the
    program. Tests put records in it to have people in the room. Any thread (copied under a lock). */
class RoomPeersStandIn
{
public:
    static void setPeers (std::vector<RoomPeerRecord> records);
};
