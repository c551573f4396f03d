// fuzz_stun: the ICE agent's STUN parser on any bytes. Whatever parses must rebuild
// (attributes in order, zero padding) into bytes that parse again to the same
// attributes; the integrity, fingerprint and address readers run on every parsed
// message; no input may crash or read outside the datagram. The datagram ends at an
// inaccessible page, so that the hash library (which ASan does not see into) faults at
// once on a read past it.

#include "fuzz/GuardedBuffer.h"
#include "net/orvixlink/rtc/ice/Stun.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
using namespace tamzo::orvixlink;
using namespace tamzo::orvixlink::ice;

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // An exact copy, so that a read past the datagram is a read past the mapping.
    static fuzzkit::GuardedBuffer datagram;
    const uint8_t* const bytes = datagram.copy (data, size);
    StunMessage m;
    if (! parseStun (bytes, size, m))
        return 0;
    checkIntegrity (bytes, size, m, "key");
    checkFingerprint (bytes, size, m);
    turn::addr_record_t address;
    for (const uint16_t type : { stun::xorMappedAddress, stun::xorPeerAddress, stun::xorRelayedAddress })
        m.xorAddress (type, address);
    uint64_t number = 0;
    m.number64 (stun::iceControlling, number);
    (void) m.errorCode();

    StunWriter w (m.method, m.messageClass, m.transactionId);
    for (const auto& a : m.attributes)
        if (a.type != stun::messageIntegrity && a.type != stun::fingerprint)
            w.add (a.type, a.value.data(), a.value.size());
    const auto rebuilt = w.finish ("key", true);
    StunMessage again;
    if (! parseStun (rebuilt.data(), rebuilt.size(), again))
        fail ("a rebuilt message does not parse");
    if (again.method != m.method || again.messageClass != m.messageClass)
        fail ("method or class changed");
    if (! checkIntegrity (rebuilt.data(), rebuilt.size(), again, "key") || ! checkFingerprint (rebuilt.data(), rebuilt.size(), again))
        fail ("a sealed message does not verify");
    size_t kept = 0;
    for (const auto& a : m.attributes)
    {
        if (a.type == stun::messageIntegrity || a.type == stun::fingerprint)
            continue;
        if (kept >= again.attributes.size() || again.attributes[kept].type != a.type || again.attributes[kept].value != a.value)
            fail ("an attribute changed");
        ++kept;
    }
    return 0;
}
