// fuzz_relay_datagrams: the relay client's handling of datagrams once they are
// authenticated: welcomes with their policy lists, pongs, relay pings, policy
// updates, refusals, member lists and media, with any packet number and on
// either leg. The client has no credentials and no thread, so nothing is sent;
// every callback checks what it is handed.

#include "net/orvixlink/room/RelayClient.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tamzo::orvixlink;

namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

RelayClient& client()
{
    static RelayClient c ([]
                          {
        RelayClient::Callbacks cb;
        cb.media = [] (uint8_t kind, uint8_t, uint8_t, const uint8_t* p, size_t n) {
            if ((kind != 16 && kind != 17) || n > (size_t) RelayClient::maxPayloadBytes || (n > 0 && p == nullptr))
                fail ("media outside its limits");
        };
        cb.members = [] (const std::vector<std::pair<uint8_t, uint32_t>>& list) {
            if (list.size() > 255)
                fail ("more members than the count allows");
        };
        cb.policy = [] (const relay::Policy& p) {
            for (int v : p.peerBufferMs)
                if (v < 0 || v > 65535)
                    fail ("peer buffer out of range");
            if (p.pingMs < 0 || p.pingMs > 65535 || p.redundancy < -1 || p.redundancy > 255)
                fail ("policy value out of range");
        };
        return cb; }());
    return c;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const int leg = (data[0] & 1) ? 2 : 1;
    const uint32_t pn = (uint32_t) data[1] | (uint32_t) data[2] << 8 | (uint32_t) data[3] << 16 | (uint32_t) data[4] << 24;
    // The datagram as it stands after unprotection: header, kind, b, c, payload, and the tag.
    std::vector<uint8_t> datagram (data + 5, data + size);
    datagram.resize (datagram.size() + 16, 0);
    client().handleOpenedDatagramForTesting (datagram.data(), datagram.size(), leg, pn);
    return 0;
}
