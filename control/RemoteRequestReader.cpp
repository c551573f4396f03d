#include "control/RemoteRequestReader.h"

RemoteRequestReader::State RemoteRequestReader::append (const char* bytes, size_t size)
{
    if (current == State::complete || current == State::refused)
        return current;
    if (current == State::readingHead)
    {
        // The blank line may straddle two reads: the search starts three bytes back.
        const size_t from = buffer.size() >= 3 ? buffer.size() - 3 : 0;
        buffer.append (bytes, size);
        headEnd = buffer.find ("\r\n\r\n", from);
        if (headEnd == std::string::npos)
        {
            if (buffer.size() > maxHeadBytes)
                current = State::refused;
            return current;
        }
        if (headEnd > maxHeadBytes)
            return current = State::refused;
        parsed = RemoteRequest::parseHead (buffer.substr (0, headEnd));
        if (! parsed)
            return current = State::refused;
        buffer.erase (0, headEnd + 4);
        // Refused as soon as its head is read: a body whose length the head cannot tell
        // plainly is never awaited.
        if (parsed->isRefused())
        {
            buffer.clear();
            return current = State::complete;
        }
        current = State::readingBody;
    }
    else
    {
        const size_t wanted = (size_t) parsed->contentLength - buffer.size();
        buffer.append (bytes, std::min (size, wanted));
    }
    if (buffer.size() >= (size_t) parsed->contentLength)
    {
        buffer.resize ((size_t) parsed->contentLength);
        current = State::complete;
    }
    return current;
}

std::optional<RemoteRequest> RemoteRequestReader::request() const
{
    if (! parsed)
        return std::nullopt;
    auto r = *parsed;
    r.bodyBytes = current == State::readingHead ? std::string() : buffer;
    r.body = RemoteRequest::textOf (r.bodyBytes);
    return r;
}
