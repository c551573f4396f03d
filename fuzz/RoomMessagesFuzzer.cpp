// fuzz_room_messages: the room transport's room message handler on any text, as
// the service's room channel hands it over. A fresh transport (not started)
// with a recording channel takes the text, then a member join as a marker. The
// member table stays within its 16 slots with one member per slot, the media
// key epoch stays a byte (or none), and the marker still joins while a slot is
// free.

#include "net/orvixlink/room/RoomTransport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace
{
[[noreturn]] void fail (const char* what, const std::string& text)
{
    std::fprintf (stderr, "fuzz check failed: %s (%.200s)\n", what, text.c_str());
    std::abort();
}

struct SilentChannel : tamzo::orvixlink::SignallingChannel
{
    bool send (const std::string&) override { return true; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace tamzo::orvixlink;
    const std::string text (reinterpret_cast<const char*> (data), size);
    Config c;
    c.roomId = "fuzz-room";
    c.selfId = "fuzz-self";
    c.channel = std::make_shared<SilentChannel>();
    c.minRingFrames = 0;
    RoomTransport transport (c, nullptr);
    transport.handleRoomMessage (json::parse (text));

    const auto before = transport.peers();
    json::Value marker = json::Value::makeObject();
    marker["type"] = "peer-joined";
    marker["id"] = "fuzz-marker-id";
    marker["s"] = "fuzz-marker-instance";
    transport.handleRoomMessage (marker);
    const auto after = transport.peers();

    std::set<int> slots;
    std::set<std::string> ids;
    for (const auto& p : after)
    {
        if (p.index < 0 || p.index >= RoomTransport::maxMembers || ! slots.insert (p.index).second)
            fail ("a member outside the slots or two in one", text);
        if (! ids.insert (p.id).second || p.id.empty() || p.id == c.selfId)
            fail ("a member twice, without an id or oneself", text);
    }
    if (before.size() < (size_t) RoomTransport::maxMembers && ids.count ("fuzz-marker-id") == 0)
        fail ("the marker did not join", text);
    const int32_t epoch = transport.currentEpochNow();
    if (epoch < -1 || epoch > 255)
        fail ("an epoch outside a byte", text);
    return 0;
}
