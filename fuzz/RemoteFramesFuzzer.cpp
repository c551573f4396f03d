// fuzz_remote_frames: the web remote's reader of a phone's WebSocket frames on
// any bytes. The first byte picks how the rest is cut into reads (so frames
// split at every point). A text message is valid UTF-8 and never over the cap,
// a ping's payload fits a control frame, a failure carries a close code the
// protocol names, a close or failure ends the stream, and nothing may crash
// or read out of bounds.

#include "control/RemoteFrameReader.h"
#include "platform/text/Utf8.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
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
    const auto* input = reinterpret_cast<const char*> (data + 1);
    const size_t length = size - 1;
    constexpr size_t cap = 4096; // small, so the cap is reached from fuzzer-sized inputs
    RemoteFrameReader frames (cap);
    bool ended = false;
    for (size_t at = 0; at < length && ! ended; at += step)
    {
        frames.append (input + at, std::min (step, length - at));
        for (auto event = frames.next(); event.kind != RemoteFrameReader::Kind::nothing; event = frames.next())
        {
            using Kind = RemoteFrameReader::Kind;
            if (event.kind == Kind::text && (event.payload.size() > cap || ! Utf8::isValid (event.payload)))
                fail ("a text message over the cap or not UTF-8");
            if ((event.kind == Kind::ping || event.kind == Kind::pong) && event.payload.size() > RemoteFrameReader::maxControlPayload)
                fail ("a control payload above 125 bytes");
            if (event.kind == Kind::failed && event.code != 1002 && event.code != 1003 && event.code != 1007 && event.code != 1009)
                fail ("a failure without its close code");
            if (event.kind == Kind::close && event.code != 0 && ! RemoteFrameReader::isValidCloseCode (event.code))
                fail ("a close with a code no peer may send");
            if (event.kind == Kind::close || event.kind == Kind::failed)
            {
                ended = true;
                if (frames.next().kind != Kind::nothing)
                    fail ("events after the end");
                break;
            }
        }
    }
    return 0;
}
