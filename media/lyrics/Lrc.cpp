#include "media/lyrics/Lrc.h"

#include "platform/text/Utf8.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
bool onlyChars (const juce::String& text, const char* allowed)
{
    return text.isNotEmpty() && text.containsOnly (allowed);
}

// The text after the first ":" up to the last "]" of a tag line such as "[ti:Song]".
juce::String tagValue (const juce::String& line)
{
    const auto rest = line.fromFirstOccurrenceOf (":", false, false);
    return rest.containsChar (']') ? rest.upToLastOccurrenceOf ("]", false, false) : rest;
}

// Tag values and words are written on one line and may not open or close a tag.
juce::String oneLine (const juce::String& text)
{
    return text.replace ("\r\n", " ").replaceCharacters ("\r\n", "  ");
}

juce::String outsideTags (const juce::String& text)
{
    // Single angle quotation marks: the word reads as it did without opening a tag.
    return oneLine (text).replaceCharacters ("<>", juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xb9\xe2\x80\xba")));
}

juce::String textOf (const std::string_view bytes)
{
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

// The sheet as valid UTF-8: each byte that does not start a whole, valid sequence becomes
// U+FFFD. The framework's string walk trusts a lead byte's length, so a stray 0xff near the
// end of a cut would step past the terminator.
juce::String validText (const juce::String& text)
{
    const std::string_view bytes (text.toRawUTF8());
    if (Utf8::isValid (bytes))
        return text;
    std::string out;
    out.reserve (bytes.size() + 16);
    for (size_t i = 0; i < bytes.size();)
    {
        if (const size_t length = Utf8::sequenceLength (bytes, i); length > 0)
        {
            out.append (bytes.substr (i, length));
            i += length;
        }
        else
        {
            out.append ("\xef\xbf\xbd");
            ++i;
        }
    }
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}

// One pass over the line's bytes: the brackets and tag marks are ASCII, so finding them in the
// UTF-8 bytes never splits a character, and every byte is looked at a bounded number of times.
void addTimedLine (const juce::String& line, Karaoke::Lyrics& lyrics)
{
    const std::string_view all (line.toRawUTF8(), line.getNumBytesAsUTF8());
    const auto afterBracket = all.substr (1);
    const auto close = afterBracket.find (']');
    double lineStart = 0.0;
    if (! Karaoke::parseLrcTime (textOf (afterBracket.substr (0, close)), lineStart))
        return;

    Karaoke::Line out;
    out.start = lineStart;
    double provisionalEnd = lineStart;
    auto body = close == std::string_view::npos ? std::string_view() : afterBracket.substr (close + 1);

    if (auto open = body.find ('<'); open != std::string_view::npos)
    {
        while (open != std::string_view::npos)
        {
            body = body.substr (open + 1);
            const auto tagEnd = body.find ('>');
            double at = 0.0;
            if (! Karaoke::parseLrcTime (textOf (body.substr (0, tagEnd)), at))
                at = 0.0;
            body = tagEnd == std::string_view::npos ? std::string_view() : body.substr (tagEnd + 1);
            open = body.find ('<');
            const auto text = textOf (body.substr (0, open)).trim();
            if (text.isNotEmpty())
                out.words.push_back ({ text, at, at });
            else
                provisionalEnd = at;
        }
    }
    else if (const auto text = textOf (body).trim(); text.isNotEmpty())
    {
        out.words.push_back ({ text, lineStart, lineStart });
    }

    if (out.words.empty())
        return;
    for (size_t i = 0; i + 1 < out.words.size(); ++i)
        out.words[i].end = out.words[i + 1].start;
    auto& last = out.words.back();
    last.end = std::max (last.start, provisionalEnd);
    out.end = provisionalEnd < lineStart ? last.end : provisionalEnd;
    lyrics.lines.push_back (std::move (out));
}
} // namespace

bool Karaoke::parseLrcTime (const juce::String& text, double& seconds)
{
    if (! text.containsChar (':'))
        return false;
    const auto minutes = text.upToFirstOccurrenceOf (":", false, false);
    const auto secs = text.fromFirstOccurrenceOf (":", false, false);
    if (! onlyChars (minutes, "0123456789") || ! onlyChars (secs, "0123456789."))
        return false;
    const double value = minutes.getDoubleValue() * 60.0 + secs.getDoubleValue();
    if (! std::isfinite (value))
        return false;
    seconds = value;
    return true;
}

juce::String Karaoke::formatLrcTime (double seconds)
{
    const double clamped = std::isfinite (seconds) ? std::max (0.0, seconds) : 0.0;
    // Past about 2.9e16 hundredths a long long overflows; no song lasts that long.
    const auto h = (long long) std::llround (std::min (clamped * 100.0, 9.0e15));
    return juce::String::formatted ("%02lld:%02lld.%02lld", h / 6000, (h / 100) % 60, h % 100);
}

Karaoke::Lyrics Karaoke::parseLrc (const juce::String& text)
{
    Lyrics lyrics;
    juce::StringArray lines;
    lines.addLines (validText (text));
    for (auto line : lines)
    {
        line = line.trim();
        if (line.startsWith ("[ti:"))
            lyrics.title = tagValue (line);
        else if (line.startsWith ("[ar:"))
            lyrics.artist = tagValue (line);
        else if (line.startsWith ("[zantu:partial]"))
            lyrics.complete = false;
        else if (line.startsWith ("["))
            addTimedLine (line, lyrics);
    }

    for (size_t i = 0; i < lyrics.lines.size(); ++i)
    {
        auto& line = lyrics.lines[i];
        if (! (line.start < line.end))
            line.end = i + 1 < lyrics.lines.size() ? lyrics.lines[i + 1].start : line.start + 4.0;
    }
    return lyrics;
}

juce::String Karaoke::writeLrc (const Lyrics& lyrics)
{
    juce::String out;
    if (lyrics.title.isNotEmpty())
        out << "[ti:" << oneLine (lyrics.title) << "]\n";
    if (lyrics.artist.isNotEmpty())
        out << "[ar:" << oneLine (lyrics.artist) << "]\n";
    out << "[re:Zantu Mix]\n[by:auto]\n";
    if (! lyrics.complete)
        out << "[zantu:partial]\n";
    for (const auto& line : lyrics.lines)
    {
        out << "[" << formatLrcTime (line.start) << "]";
        for (const auto& word : line.words)
            out << " <" << formatLrcTime (word.start) << ">" << outsideTags (word.text);
        out << " <" << formatLrcTime (line.end) << ">\n";
    }
    return out;
}

juce::String Karaoke::joinWords (const std::vector<Word>& words)
{
    juce::String out;
    for (const auto& w : words)
    {
        if (out.isNotEmpty() || &w != &words.front())
            out << " ";
        out << w.text;
    }
    return out;
}
