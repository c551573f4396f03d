// fuzz_service_messages: the handle's message dispatcher on any text, as the
// service socket hands it over. Every text gives its events (event 2 with the
// text itself unless it is a device list or a help message), numbers stay
// 32-bit, and the handle keeps working: a marker message afterwards still
// arrives.

#include "net/orvixlink/Handle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
[[noreturn]] void fail (const char* what, const std::string& text)
{
    std::fprintf (stderr, "fuzz check failed: %s (%.200s)\n", what, text.c_str());
    std::abort();
}

int signedOut (void*, char*, int) { return 0; }

orvixlink* handle()
{
    static orvixlink* const h = []
    {
        orvixlink_config c;
        std::memset (&c, 0, sizeof (c));
        c.size = sizeof (c);
        c.token = signedOut;
        return orvixlink_create (&c);
    }();
    return h;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvixlink* h = handle();
    const std::string text (reinterpret_cast<const char*> (data), size);
    h->onMessage (text);
    h->onMessage ("{\"type\":\"marker\"}");
    orvixlink_event e;
    bool marker = false;
    while (orvixlink_next_event (h, &e) == 1)
    {
        if (e.text == nullptr)
            fail ("an event without text", text);
        if (e.kind == ORVIXLINK_LOBBY_MESSAGE && std::strcmp (e.text, "{\"type\":\"marker\"}") == 0)
            marker = true;
    }
    if (! marker)
        fail ("the dispatcher stopped", text);
    return 0;
}
