#include "control/RemoteRequest.h"

#include "ui/look/text/TextBytes.h"

#include <algorithm>
#include <vector>

namespace
{
/** A byte of an HTTP token (RFC 9110 5.6.2). */
bool isTokenByte (char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view ("!#$%&'*+-.^_`|~").find (c) != std::string_view::npos;
}
} // namespace

juce::String RemoteRequest::textOf (const std::string& bytes)
{
    std::string clean;
    clean.reserve (bytes.size());
    for (size_t i = 0; i < bytes.size();)
    {
        if (const auto n = TextBytes::sequenceLength ((const uint8_t*) bytes.data(), bytes.size(), i); n > 0)
        {
            clean.append (bytes, i, n);
            i += n;
        }
        else
        {
            clean += '?';
            ++i;
        }
    }
    return juce::String::fromUTF8 (clean.data(), (int) clean.size());
}

juce::String RemoteRequest::header (const juce::String& name) const
{
    const auto it = headers.find (name);
    return it != headers.end() ? it->second : juce::String();
}

juce::String RemoteRequest::queryParameter (const juce::String& name) const
{
    // Decoded to bytes here, then read as text like any bytes from the network: an escape may
    // stand for a NUL or for bytes that are no UTF-8 (the framework's decoder reads a broken
    // sequence past the end of its bytes).
    const auto decode = [] (const juce::String& text)
    {
        const char* bytes = text.toRawUTF8();
        const size_t size = text.getNumBytesAsUTF8();
        std::string out;
        out.reserve (size);
        for (size_t i = 0; i < size; ++i)
        {
            const int high = i + 2 < size ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (uint8_t) bytes[i + 1]) : -1;
            const int low = i + 2 < size ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (uint8_t) bytes[i + 2]) : -1;
            if (bytes[i] == '%' && high >= 0 && low >= 0)
            {
                out += (char) (high << 4 | low);
                i += 2;
            }
            else
                out += bytes[i] == '+' ? ' ' : bytes[i];
        }
        return textOf (out);
    };
    juce::String value;
    juce::StringArray parts;
    parts.addTokens (query, "&", {});
    for (const auto& part : parts)
        if (part.startsWith (name + "="))
            value = decode (part.substring (name.length() + 1));
    return value;
}

std::optional<RemoteRequest> RemoteRequest::parseHead (const std::string& head)
{
    // Lines are checked on their bytes: text conversion reads a NUL as "?".
    std::vector<std::string> lines;
    for (size_t from = 0;;)
    {
        const auto end = head.find ('\n', from);
        auto line = head.substr (from, end == std::string::npos ? std::string::npos : end - from);
        if (! line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back (std::move (line));
        if (end == std::string::npos)
            break;
        from = end + 1;
    }

    // The request line holds no control byte (RFC 9112 3): one, a bare CR or a tab among them,
    // could end or split the line for one reader and not for another.
    const bool controlInRequestLine = std::any_of (lines[0].begin(), lines[0].end(), [] (char c)
                                                   { return (uint8_t) c < 0x20 || c == 0x7f; });
    juce::StringArray words;
    words.addTokens (textOf (lines[0]), " ", {});
    words.removeEmptyStrings();
    if (words.size() < 2)
        return std::nullopt;

    RemoteRequest request;
    request.method = words[0];
    request.target = words[1];
    const int question = request.target.indexOfChar ('?');
    request.path = question >= 0 ? request.target.substring (0, question) : request.target;
    request.query = question >= 0 ? request.target.substring (question + 1) : juce::String();

    const auto refuse = [&request] (HeadFault fault)
    {
        if (request.fault == HeadFault::none)
            request.fault = fault;
    };
    if (controlInRequestLine)
        refuse (HeadFault::controlByteInRequestLine);
    for (size_t i = 1; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        // A line that begins with white space continues the one before it (obsolete folding,
        // RFC 9112 5.2): another reader would join "Content-Length: 2" and " 0" into "2 0",
        // so the head is refused, colon or none.
        if (! line.empty() && (line[0] == ' ' || line[0] == '\t'))
        {
            refuse (HeadFault::foldedLine);
            continue;
        }
        const auto colon = line.find (':');
        if (colon == 0 || colon == std::string::npos)
            continue;
        // A name is a token (RFC 9110 5.1): white space before the colon is no name.
        const auto nameBytes = line.substr (0, colon);
        if (! std::all_of (nameBytes.begin(), nameBytes.end(), isTokenByte))
            refuse (HeadFault::badHeaderName);
        // A value holds visible bytes, spaces and tabs only (RFC 9110 5.5).
        if (std::any_of (line.begin() + (std::ptrdiff_t) colon + 1, line.end(), [] (char c)
                         { return ((uint8_t) c < 0x20 && c != '\t') || c == 0x7f; }))
            refuse (HeadFault::controlByteInValue);
        const auto name = textOf (nameBytes).toLowerCase();
        if (request.headers.count (name) > 0 && (name == "host" || name == "origin" || name == "content-length" || name == "sec-websocket-key"))
            refuse (HeadFault::repeatedSingleHeader);
        request.headers[name] = textOf (line.substr (colon + 1)).trim();
    }

    // One plain decimal (RFC 9110 8.6), read digit by digit so that no length overflows; a list
    // such as "2, 2" is refused like any other text.
    if (request.headers.count ("content-length") > 0)
    {
        const auto length = request.header ("content-length");
        juce::int64 n = 0;
        bool plain = length.isNotEmpty();
        for (int i = 0; i < length.length() && plain; ++i)
        {
            plain = length[i] >= '0' && length[i] <= '9';
            n = n * 10 + (length[i] - '0');
            plain = plain && n <= RemoteRequest::maxContentLength;
        }
        if (! plain)
            refuse (HeadFault::badContentLength);
        // A length beside a transfer coding could frame the body two ways (RFC 9112 6.3).
        if (request.headers.count ("transfer-encoding") > 0)
            refuse (HeadFault::lengthWithTransferEncoding);
        request.contentLength = request.isRefused() ? 0 : (int) n;
    }
    // No transfer coding is implemented, so a body framed by one cannot be read (RFC 9112 6.1).
    else if (request.headers.count ("transfer-encoding") > 0)
        refuse (HeadFault::transferCoding);
    return request;
}
