// fuzz_ws_frames: the WebSocket client's frame reader and upgrade check on any
// bytes. The first byte picks how the rest is cut into reads (so frames split
// at every point); the bytes are then read as server frames, and once more as
// an upgrade answer. A message never exceeds the cap, a close carries no code
// or one that may travel (so the client never echoes another), a close or
// failure ends the stream, and nothing may crash or read out of bounds.

#include "net/orvixlink/signalling/WebSocketClient.h"
#include "platform/text/WebSocketClose.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace
{
using tamzo::orvixlink::FrameAssembler;

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t step = 1 + data[0] % 64;
    const std::string_view input (reinterpret_cast<const char*> (data + 1), size - 1);
    constexpr size_t cap = 4096; // small, so the cap is reached from fuzzer-sized inputs
    FrameAssembler frames (cap);
    bool ended = false;
    for (size_t at = 0; at < input.size() && ! ended; at += step)
    {
        frames.append (input.substr (at, step));
        std::string text;
        int32_t code = 0;
        for (auto kind = frames.next (text, code); kind != FrameAssembler::Kind::nothing; kind = frames.next (text, code))
        {
            if (kind == FrameAssembler::Kind::message && text.size() > cap)
                fail ("a message above the cap");
            if (kind == FrameAssembler::Kind::ping && text.size() > 125)
                fail ("a control payload above 125 bytes");
            if (kind == FrameAssembler::Kind::failed && code != 1002 && code != 1007 && code != 1009)
                fail ("a failure without a protocol close code");
            if (kind == FrameAssembler::Kind::closed && code != 0 && ! WebSocketClose::isValidCode (code))
                fail ("a close with a code that may not travel");
            if (kind == FrameAssembler::Kind::closed || kind == FrameAssembler::Kind::failed)
            {
                ended = true;
                if (frames.next (text, code) != FrameAssembler::Kind::nothing)
                    fail ("events after the end");
                break;
            }
        }
    }

    const auto check = tamzo::orvixlink::checkUpgradeResponse (input, "dGhlIHNhbXBsZSBub25jZQ==");
    if (check.ok == ! check.why.empty())
        fail ("an upgrade verdict without its reason");
    if (check.ok && check.status != 101)
        fail ("an upgrade accepted without 101");
    return 0;
}
