// fuzz_service_messages: the handle's message dispatcher on any text, as the
// service socket hands it over, with the handle's transport host and help
// host: the text itself, then the text as the room of a "room" message (room
// transports open and close), then a leave. Every text gives its events, the
// tempo record stays within its ranges, and the handle keeps working: a
// marker message afterwards still arrives.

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

int someToken (void*, char* buffer, int)
{
    std::memcpy (buffer, "tok", 3);
    return 3;
}

orvixlink* handle()
{
    static orvixlink* const h = []
    {
        orvixlink_config c;
        std::memset (&c, 0, sizeof (c));
        c.size = sizeof (c);
        c.token = someToken;
        c.serviceAddress = "wss://127.0.0.1:9/ws"; // out of reach: the socket only retries
        c.helpRoles = 3;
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
    h->onMessage ("{\"type\":\"room\",\"room\":" + text + "}");
    orvixlink_tempo_record tempo;
    orvixlink_tempo (h, &tempo);
    if (! (tempo.bpm >= 40.0 && tempo.bpm <= 208.0) || tempo.beatsPerBar < 1 || tempo.beatsPerBar > 7)
        fail ("a tempo outside its ranges", text);
    h->onMessage ("{\"type\":\"left\"}");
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
