// fuzz_remote_requests: the web remote's HTTP request reader on any bytes,
// cut into reads as the first byte says, then the checks every request meets
// (its Host and Origin, the token of its query). A refused or unfinished head
// gives no request; a read one has a method and a target, a body no longer
// than its length and no longer than the cap, and lower-case header names;
// nothing may crash or read out of bounds.

#include "control/RemoteRequestReader.h"
#include "control/WebRemote.h"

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
    const size_t step = 1 + data[0] % 128;
    const auto* input = reinterpret_cast<const char*> (data + 1);
    const size_t length = size - 1;
    RemoteRequestReader reader;
    for (size_t at = 0; at < length; at += step)
        if (const auto state = reader.append (input + at, std::min (step, length - at));
            state == RemoteRequestReader::State::complete || state == RemoteRequestReader::State::refused)
            break;

    const auto request = reader.request();
    const auto state = reader.state();
    if ((state == RemoteRequestReader::State::readingHead || state == RemoteRequestReader::State::refused) && request.has_value())
        fail ("a request from a head that was not read");
    if (! request.has_value())
        return 0;
    if (request->method.isEmpty() || request->target.isEmpty())
        fail ("a request without a method or a target");
    if (request->contentLength < 0 || request->contentLength > RemoteRequest::maxContentLength)
        fail ("a content length outside its range");
    if (request->body.getNumBytesAsUTF8() > (size_t) request->contentLength * 3)
        fail ("a body longer than its length");
    for (const auto& [name, value] : request->headers)
        if (name != name.toLowerCase())
            fail ("a header name that is not lower-case");

    const auto host = request->header ("host");
    const bool allowed = WebRemote::isAllowedHost (host, 8787, { "127.0.0.1", "192.168.0.7", "fe80::1" });
    if (allowed && host.isEmpty())
        fail ("a request without a Host allowed");
    WebRemote::isSameOrigin (request->header ("origin"), host);
    request->queryParameter ("t");
    return 0;
}
