#include "ui/look/text/XmlText.h"

#include "ui/look/text/JsonText.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace XmlText
{
namespace
{
bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameStart (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameChar (char c)
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

/** Walks a document byte by byte (every character that counts is ASCII, which never occurs
    inside a UTF-8 sequence) and stops at the first fault, or past maxDepth: the scan never
    recurses, so it measures any depth. Names are ASCII and entities the five predefined ones or
    character references: the framework's parser loops on some malformed names and entities, so
    it only ever sees a document this grammar accepts. */
struct Scan
{
    const char* p;
    bool whole = false;

    /** Skips a name; false when there is none. */
    bool name (std::string_view* out = nullptr)
    {
        if (! isNameStart (*p))
            return false;
        const char* start = p;
        while (isNameChar (*p))
            ++p;
        if (out != nullptr)
            *out = std::string_view (start, (size_t) (p - start));
        return true;
    }

    /** Skips an entity or character reference at '&'. */
    bool entity()
    {
        ++p;
        if (*p == '#')
        {
            ++p;
            const bool hex = *p == 'x';
            if (hex)
                ++p;
            const char* digits = p;
            while ((*p >= '0' && *p <= '9') || (hex && ((*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F'))))
                ++p;
            if (p == digits || p - digits > 8 || *p != ';')
                return false;
            ++p;
            return true;
        }
        for (const char* known : { "lt;", "gt;", "amp;", "quot;", "apos;" })
            if (std::strncmp (p, known, std::strlen (known)) == 0)
            {
                p += std::strlen (known);
                return true;
            }
        return false;
    }

    bool skipPast (const char* end)
    {
        const char* found = std::strstr (p, end);
        if (found == nullptr)
            return false;
        p = found + std::strlen (end);
        return true;
    }

    /** Skips a start tag's attributes up to '>' or "/>"; sets empty for the second. */
    bool attributes (bool& empty)
    {
        for (;;)
        {
            const char* before = p;
            while (isSpace (*p))
                ++p;
            if (*p == '>' || (*p == '/' && p[1] == '>'))
            {
                empty = *p == '/';
                p += empty ? 2 : 1;
                return true;
            }
            if (p == before || ! name())
                return false;
            while (isSpace (*p))
                ++p;
            if (*p++ != '=')
                return false;
            while (isSpace (*p))
                ++p;
            const char quote = *p++;
            if (quote != '"' && quote != '\'')
                return false;
            while (*p != quote)
            {
                if (*p == 0 || *p == '<')
                    return false;
                if (*p == '&')
                {
                    if (! entity())
                        return false;
                }
                else
                    ++p;
            }
            ++p;
        }
    }

    struct Open
    {
        std::string_view name;
        bool text = false, children = false;
    };

    /** Marks the innermost element as holding text or children; false when it then holds both.
        The program's files never mix the two, and a tag whose "<" was damaged turns into text
        beside its siblings. */
    static bool mark (std::vector<Open>& open, bool text)
    {
        if (open.empty())
            return true;
        auto& top = open.back();
        (text ? top.text : top.children) = true;
        return ! (top.text && top.children);
    }

    Scan (const char* text, int maxDepth) : p (text)
    {
        std::vector<Open> open;
        int roots = 0;
        while (*p != 0)
        {
            if (*p != '<')
            {
                // Text outside the root element is whitespace only.
                if (! isSpace (*p) && (open.empty() || ! mark (open, true)))
                    return;
                if (*p == '&')
                {
                    if (! entity())
                        return;
                }
                else
                    ++p;
                continue;
            }
            if (std::strncmp (p, "<!--", 4) == 0)
            {
                p += 4;
                if (! skipPast ("-->"))
                    return;
                continue;
            }
            if (std::strncmp (p, "<![CDATA[", 9) == 0)
            {
                if (! mark (open, true))
                    return;
                if (open.empty())
                    return;
                p += 9;
                if (! skipPast ("]]>"))
                    return;
                continue;
            }
            if (p[1] == '?')
            {
                // Processing instructions (the XML declaration) come before the root only.
                if (! open.empty() || roots > 0)
                    return;
                p += 2;
                if (! skipPast ("?>"))
                    return;
                continue;
            }
            if (p[1] == '!')
            {
                // A document type declaration, with an internal subset in brackets. The
                // framework's parser ends it where its "<" and ">" balance: where that is not
                // the end found here (a stray "<" in a damaged declaration), it would read on
                // into the document as declaration and make a document of what follows.
                if (! open.empty() || roots > 0)
                    return;
                int brackets = 0, angles = 1;
                for (p += 2; *p != 0 && ! (*p == '>' && brackets == 0); ++p)
                {
                    brackets += *p == '[' ? 1 : *p == ']' ? -1
                                                          : 0;
                    angles += *p == '<' ? 1 : *p == '>' ? -1
                                                        : 0;
                    if (angles == 0)
                        return;
                }
                if (*p == 0 || angles != 1)
                    return;
                ++p;
                continue;
            }
            if (p[1] == '/')
            {
                p += 2;
                std::string_view closed;
                if (! name (&closed))
                    return;
                while (isSpace (*p))
                    ++p;
                if (*p++ != '>' || open.empty() || open.back().name != closed)
                    return;
                open.pop_back();
                continue;
            }
            ++p;
            std::string_view opened;
            bool empty = false;
            if (! name (&opened) || ! attributes (empty) || ! mark (open, false))
                return;
            if (open.empty() && ++roots > 1)
                return;
            if (empty)
                continue;
            if ((int) open.size() >= maxDepth)
                return;
            open.push_back ({ opened });
        }
        whole = open.empty() && roots == 1;
    }
};
} // namespace

bool isWhole (const juce::String& text)
{
    return Scan (text.toRawUTF8(), maxNesting).whole;
}

std::unique_ptr<juce::XmlElement> parseStrict (const juce::String& text)
{
    if (! JsonText::isValidUtf8 (text) || ! isWhole (text))
        return nullptr;
    juce::XmlDocument document (text);
    auto root = document.getDocumentElement();
    if (root == nullptr || document.getLastParseError().isNotEmpty())
        return nullptr;
    return root;
}
} // namespace XmlText
