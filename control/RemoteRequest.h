#pragma once

// One HTTP request as the web remote reads it: the request line, the headers
// (names lower-cased, a later line replacing an earlier one) and the body. A
// head that two readers could frame or read differently is marked with its
// fault, and the server refuses it as soon as the head has come, before any
// body is awaited (RFC 9112): with 400 a control byte (a bare CR included) in
// the request line, a header that must come once (Host, Origin,
// Content-Length, Sec-WebSocket-Key) twice, a Content-Length that is not one
// plain decimal within maxContentLength, a Content-Length beside a
// Transfer-Encoding, a header name that is no token (white space before its
// colon included), a control byte in a header value, or a line folded onto
// the one before it (one that begins with a space or a tab); with 501 a
// Transfer-Encoding alone, as the server implements no transfer coding.
// Built from raw network bytes, so every byte that is not valid UTF-8 (and
// every NUL) is read as "?" before it becomes text. Any thread.

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <string>

struct RemoteRequest
{
    juce::String method, target, path, query;
    std::map<juce::String, juce::String> headers;
    /** The largest body read: a longer "content-length" is cut to it. */
    static constexpr int maxContentLength = 65536;

    /** "content-length" as a body size: 0 when absent or when the head has a fault. */
    int contentLength = 0;

    enum class HeadFault
    {
        none,
        controlByteInRequestLine,
        repeatedSingleHeader,
        badContentLength,
        lengthWithTransferEncoding,
        badHeaderName,
        controlByteInValue,
        foldedLine,
        transferCoding
    };
    /** Why the head is refused; none for a head that is served. */
    HeadFault fault = HeadFault::none;
    bool isRefused() const noexcept { return fault != HeadFault::none; }
    /** The status a refused head is answered with: 501 for a transfer coding, else 400. */
    int refusalStatus() const noexcept { return fault == HeadFault::transferCoding ? 501 : 400; }
    juce::String body;
    /** The body's bytes as they came: JSON is parsed from these, checked whole (a NUL or invalid
        UTF-8 anywhere refuses it), never from the cleaned text. */
    std::string bodyBytes;

    /** A header's value by its lower-case name; empty when absent. */
    juce::String header (const juce::String& name) const;
    /** The last "name=" part of the query, URL-decoded with "+" read as a space; a decoded NUL
        or byte that is not valid UTF-8 is read as "?", an escape without two hex digits kept. */
    juce::String queryParameter (const juce::String& name) const;

    /** The request of a head (the text before the blank line); none when the request line has
        fewer than two parts. A line that begins with a space or a tab refuses the head (foldedLine);
        other lines without a colon after their first byte are ignored. */
    static std::optional<RemoteRequest> parseHead (const std::string& head);
    /** Bytes as text, with NUL and invalid UTF-8 read as "?". */
    static juce::String textOf (const std::string& bytes);
};
