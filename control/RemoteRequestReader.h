#pragma once

// Gathers one HTTP request of the web remote from bytes as they arrive: the
// head up to the blank line (at most maxHeadBytes), then as much body as its
// "content-length" names (capped by RemoteRequest::maxContentLength). Bytes
// after the body are ignored: the server answers one request per connection.
// A head with a fault (RemoteRequest::fault) is complete at its end, without
// a body, for the server to refuse at once.
// One thread at a time.

#include "control/RemoteRequest.h"

#include <optional>
#include <string>

class RemoteRequestReader
{
public:
    static constexpr size_t maxHeadBytes = 65535;

    enum class State
    {
        readingHead,
        readingBody,
        complete,
        refused // a head over the cap or a request line without a method and a target
    };

    /** Takes the next bytes; returns the state after them. */
    State append (const char* bytes, size_t size);
    State state() const noexcept { return current; }

    /** The request read so far, with the body that has arrived (taken as UTF-8 text); set from
        the end of the head on. */
    std::optional<RemoteRequest> request() const;

private:
    std::string buffer;
    size_t headEnd = std::string::npos;
    std::optional<RemoteRequest> parsed;
    State current = State::readingHead;
};
