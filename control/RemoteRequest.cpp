#include "control/RemoteRequest.h"

#include "ui/look/text/TextBytes.h"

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
    juce::String value;
    juce::StringArray parts;
    parts.addTokens (query, "&", {});
    for (const auto& part : parts)
        if (part.startsWith (name + "="))
            value = juce::URL::removeEscapeChars (part.substring (name.length() + 1).replaceCharacter ('+', ' '));
    return value;
}

std::optional<RemoteRequest> RemoteRequest::parseHead (const std::string& head)
{
    juce::StringArray lines;
    lines.addTokens (textOf (head), "\n", {});
    if (lines.isEmpty())
        return std::nullopt;
    for (auto& line : lines)
        if (line.endsWithChar ('\r'))
            line = line.dropLastCharacters (1);

    juce::StringArray words;
    words.addTokens (lines[0], " ", {});
    words.removeEmptyStrings();
    if (words.size() < 2)
        return std::nullopt;

    RemoteRequest request;
    request.method = words[0];
    request.target = words[1];
    const int question = request.target.indexOfChar ('?');
    request.path = question >= 0 ? request.target.substring (0, question) : request.target;
    request.query = question >= 0 ? request.target.substring (question + 1) : juce::String();

    for (int i = 1; i < lines.size(); ++i)
    {
        const int colon = lines[i].indexOfChar (':');
        if (colon <= 0)
            continue;
        const auto name = lines[i].substring (0, colon).trim().toLowerCase();
        if (request.headers.count (name) > 0 && (name == "host" || name == "origin" || name == "content-length" || name == "sec-websocket-key"))
            request.repeatsSingleHeader = true;
        request.headers[name] = lines[i].substring (colon + 1).trim();
    }

    // Digits only, capped as they are read so that no length overflows.
    const auto length = request.header ("content-length");
    juce::int64 n = 0;
    bool digits = length.isNotEmpty();
    for (int i = 0; i < length.length() && digits; ++i)
    {
        digits = juce::CharacterFunctions::isDigit (length[i]);
        n = juce::jmin ((juce::int64) RemoteRequest::maxContentLength, n * 10 + (length[i] - '0'));
    }
    request.contentLength = digits && n >= 1 ? (int) n : 0;
    return request;
}
