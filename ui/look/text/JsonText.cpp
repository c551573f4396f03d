/*
 * Turns JSON text into juce::var values and judges beforehand whether a text is fit to be read.
 * Bytes go through parseBytes to parseShallow, which runs four checks over the whole text and then
 * calls parse, where a Reader descends through the nested values. Reader reports errors by
 * throwing Failure, which parse and parseValue catch, so none leaves through them. Those two run
 * no checks themselves: a caller that uses them directly must first have ruled out deep nesting,
 * overlong numbers and a minus without a digit. Nothing is kept between calls.
 */
#include "ui/look/text/JsonText.h"

#include "platform/RegularFile.h"
#include "ui/look/text/TextBytes.h"
#include "ui/look/text/UniqueProperties.h"

#include <cstring>
#include <limits>
#include <vector>

namespace
{
/** Calls visit with each byte of the text that stands outside a string, until visit returns
    true; true when it did. Byte by byte: the characters that count are ASCII, which never occurs
    inside a UTF-8 sequence, and stepping by code points would run past the end of invalid UTF-8
    (a lead byte at the end of the text claims bytes beyond its terminator). The framework's
    parser takes strings in single quotes as well, so a string ends at the quote that began it. */
template <typename Visit>
bool anyOutsideStrings (const juce::String& text, Visit&& visit)
{
    // Zero outside a string, otherwise the quote character that opened it, so an apostrophe inside
    // double quotes does not end the string.
    char quote = 0;
    bool escaped = false;
    for (const char* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = *p;
        if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
            continue;
        }
        // Quote characters themselves are not handed to visit. A string left open runs to the end
        // of the text, and the result is then false.
        if (c == '"' || c == '\'')
            quote = c;
        else if (visit (p))
            return true;
    }
    return false;
}

/** The framework's JSON reader, step for step, with one difference: an object's keys are gathered
    and the object is built once they are all read (UniqueProperties), where the framework sets
    each key as it comes, which takes n * n steps for n keys. Everything else, what it accepts
    and what each text reads as, down to its error messages, is the framework's; its nesting
    and numbers rest on the callers' guards as the framework's do. */
class Reader
{
public:
    // Both pointers look into the caller's string without owning it, so that string must outlive
    // the reader. start stays put for fail to count lines from.
    explicit Reader (juce::String::CharPointerType text) : start (text), at (text) {}

    struct Failure
    {
        // Complete with line and column, ready to be shown.
        juce::String message;
    };

    juce::var objectOrArray()
    {
        skipWhitespace();
        if (matchIf ('{'))
            return object();
        if (matchIf ('['))
            return array();
        // An empty or blank text is no error: it reads as a void value. What follows the closing
        // bracket of the outermost value is not looked at.
        if (! isEnd())
            fail ("Expected '{' or '['", at);
        return {};
    }

    juce::var any()
    {
        skipWhitespace();
        // Taken after the whitespace, so that a syntax error points at the value itself and a
        // number can be read again from its first digit.
        const auto begin = at;
        switch (next())
        {
            case '{':
                return object();
            case '[':
                return array();
            case '"':
                return string ('"');
            case '\'':
                return string ('\'');
            // Whitespace may stand between the minus and its digits. number takes the first
            // character after it as a digit without looking, which is what hasBareMinus guards.
            case '-':
                skipWhitespace();
                return number (true);
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                at = begin;
                return number (false);
            case 't':
                // A partial match has already moved the position, which does no harm because a
                // mismatch ends in the failure below.
                if (matchWord ("rue"))
                    return true;
                break;
            case 'f':
                if (matchWord ("alse"))
                    return false;
                break;
            case 'n':
                // null reads as a void var.
                if (matchWord ("ull"))
                    return {};
                break;
            default:
                break;
        }
        fail ("Syntax error", begin);
    }

private:
    juce::String::CharPointerType start, at;

    [[noreturn]] void fail (const juce::String& message, juce::String::CharPointerType where) const
    {
        int line = 1, column = 1;
        for (auto p = start; p < where && ! p.isEmpty(); ++p)
        {
            ++column;
            if (*p == '\n')
            {
                column = 1;
                ++line;
            }
        }
        throw Failure { juce::String (line) + ":" + juce::String (column) + ": error: " + message };
    }

    void skipWhitespace() { at = at.findEndOfWhitespace(); }
    // Steps past the terminator too: whoever receives 0 must fail or set the position back before
    // reading on.
    juce::juce_wchar next() { return at.getAndAdvance(); }
    juce::juce_wchar peek() const { return *at; }
    bool isEnd() const { return peek() == 0; }

    bool matchIf (char c)
    {
        if (peek() != (juce::juce_wchar) c)
            return false;
        ++at;
        return true;
    }

    // Does not go back on a mismatch; the characters that did match stay consumed.
    bool matchWord (const char* word)
    {
        while (*word != 0)
            if (! matchIf (*word++))
                return false;
        return true;
    }

    // Expects the opening quote to be consumed already, and consumes the closing one.
    juce::String string (juce::juce_wchar quote)
    {
        juce::MemoryOutputStream buffer (256);
        for (;;)
        {
            auto c = next();
            if (c == quote)
                break;
            if (c == '\\')
            {
                const auto escapeAt = at;
                c = next();
                switch (c)
                {
                    case 'a':
                        c = '\a';
                        break;
                    case 'b':
                        c = '\b';
                        break;
                    case 'f':
                        c = '\f';
                        break;
                    case 'n':
                        c = '\n';
                        break;
                    case 'r':
                        c = '\r';
                        break;
                    case 't':
                        c = '\t';
                        break;
                    case 'u':
                    {
                        c = 0;
                        for (int i = 0; i < 4; ++i)
                        {
                            const auto digit = juce::CharacterFunctions::getHexDigitValue (next());
                            if (digit < 0)
                                fail ("Syntax error in unicode escape sequence", escapeAt);
                            // Each digit shifts the earlier ones up by four bits: 0041 becomes 0,
                            // 0, 4 and then 0x41, the letter A.
                            c = (juce::juce_wchar) ((c << 4) + (juce::juce_wchar) digit);
                        }
                        break;
                    }
                    default: // the character itself: quotes, backslash, slash and any other
                        break;
                }
            }
            if (c == 0)
                fail ("Unexpected EOF in string constant", at);
            buffer.appendUTF8Char (c);
        }
        return buffer.toUTF8();
    }

    juce::var number (bool negative)
    {
        const auto begin = at;
        // The sum has no overflow check of its own and relies on hasOverlongNumber having passed
        // the text.
        juce::int64 value = next() - '0';
        for (;;)
        {
            const auto before = at;
            const auto c = next();
            const auto digit = (int) c - '0';
            if (digit >= 0 && digit < 10)
            {
                value = value * 10 + digit;
                continue;
            }
            if (c == 'e' || c == 'E' || c == '.')
            {
                // A fraction or exponent makes the number a double, so the digits gathered so far
                // are dropped and it is read again from the start. The sign was consumed before
                // begin and is applied afterwards.
                at = begin;
                const auto real = juce::CharacterFunctions::readDoubleValue (at);
                return negative ? -real : real;
            }
            if (juce::CharacterFunctions::isWhitespace (c) || c == ',' || c == '}' || c == ']' || c == 0)
            {
                // The character that ended the number belongs to the enclosing object or array,
                // which still has to see the comma or bracket.
                at = before;
                break;
            }
            fail ("Syntax error in number", before);
        }
        const auto signedValue = negative ? -value : value;
        // A magnitude that fits 31 bits becomes an int, a larger one an int64: 2147483647 is an
        // int, 2147483648 and -2147483648 are int64.
        return (value >> 31) != 0 ? juce::var (signedValue) : juce::var ((int) signedValue);
    }

    juce::var object()
    {
        // Just behind the opening brace, so that an object never closed is reported where it began
        // and not at the end of the text.
        const auto declaredAt = at;
        std::vector<juce::String> keys;
        std::vector<juce::var> values;
        for (;;)
        {
            skipWhitespace();
            auto where = at;
            const auto c = next();
            // Checked at the top of every round, so this accepts an empty object and also a comma
            // before the closing brace.
            if (c == '}')
                break;
            if (c == 0)
                fail ("Unexpected EOF in object declaration", declaredAt);
            if (c != '"')
                fail ("Expected a property name in double-quotes", where);
            where = at;
            auto key = string ('"');
            if (key.isEmpty())
                fail ("Invalid property name", where);
            skipWhitespace();
            where = at;
            if (next() != ':')
                fail ("Expected ':'", where);
            // Keys and values grow in step: entry i of both vectors belongs to the same member.
            // any may recurse into further objects, which have vectors of their own.
            keys.push_back (std::move (key));
            values.push_back (any());
            skipWhitespace();
            if (matchIf (','))
                continue;
            if (matchIf ('}'))
                break;
            fail ("Expected ',' or '}'", at);
        }
        const auto resolved = UniqueProperties::resolve (keys);
        keys.clear();
        std::vector<juce::var> kept;
        kept.reserve (resolved.names.size());
        // Puts the values in the order of the resolved names, so that kept[i] goes with names[i].
        // The values are moved out, so an index must not occur twice.
        for (const auto index : resolved.lastIndex)
            kept.push_back (std::move (values[index]));
        // Releases the values that were not kept before the object is built.
        values.clear();
        return UniqueProperties::makeObject (resolved.names, kept);
    }

    juce::var array()
    {
        juce::var result = juce::Array<juce::var>();
        // Points into the array held by result, so items are added in place; result must not be
        // reassigned while the loop runs.
        auto* items = result.getArray();
        const auto declaredAt = at;
        for (;;)
        {
            skipWhitespace();
            // As in object, the check at the top lets both an empty array and a trailing comma
            // through.
            if (matchIf (']'))
                break;
            if (isEnd())
                fail ("Unexpected EOF in array declaration", declaredAt);
            items->add (any());
            skipWhitespace();
            if (matchIf (','))
                continue;
            if (matchIf (']'))
                break;
            fail ("Expected ',' or ']'", at);
        }
        return result;
    }
};
} // namespace

namespace JsonText
{
bool nestsTooDeeply (const juce::String& text, int maxDepth)
{
    // Counts the brackets open at once, not their total. With maxDepth 2, [[],[]] passes and [[[
    // is refused at its third bracket. The limit matters because Reader calls itself for each
    // level and uses stack as it goes.
    int depth = 0;
    const auto opensTooDeep = [&depth, maxDepth] (const char* p)
    {
        if (*p == '[' || *p == '{')
            return ++depth > maxDepth;
        if (*p == ']' || *p == '}')
            --depth;
        return false;
    };
    return anyOutsideStrings (text, opensTooDeep);
}

std::optional<juce::String> readCapped (const juce::File& file, size_t maxBytes)
{
    // The cap is held to the largest int64 before the cast, since a greater size_t would turn
    // negative.
    const auto bytes = platform::readRegularFile (file, (juce::int64) std::min<size_t> (maxBytes, (size_t) std::numeric_limits<juce::int64>::max()));
    if (! bytes.has_value())
        return std::nullopt;
    return TextBytes::documentText (bytes->getData(), bytes->getSize());
}

juce::var parseBytes (const void* data, size_t size)
{
    const auto text = TextBytes::utf8Text (data, size);
    // A void result covers both bytes that yield no text and a text that parseShallow refuses.
    return text.has_value() ? parseShallow (*text) : juce::var();
}

bool hasBareMinus (const juce::String& text)
{
    const auto minusWithoutDigit = [] (const char* p)
    {
        if (*p != '-')
            return false;
        // Skips whitespace because Reader allows it after a minus: "- 5" passes, while "-x", "-.5"
        // and a minus at the end of the text are reported. The terminator is no whitespace, so the
        // loop stops there.
        auto next = p + 1;
        while (*next == ' ' || *next == '\t' || *next == '\r' || *next == '\n')
            ++next;
        return *next < '0' || *next > '9';
    };
    return anyOutsideStrings (text, minusWithoutDigit);
}

bool hasOverlongNumber (const juce::String& text)
{
    // The limits of the framework's number reader: a number's leading digits are gathered into
    // a 64-bit integer, an exponent's into an int that later takes the count of digits beyond
    // the seventeenth; fractions are read without a sum.
    constexpr juce::int64 integerLimit = std::numeric_limits<juce::int64>::max();
    constexpr juce::int64 exponentLimit = 99999999;
    const char* const start = text.toRawUTF8();
    char quote = 0;
    bool escaped = false;
    // limit belongs to the current run of digits and is chosen when the run starts; value is the
    // run's sum so far.
    juce::int64 limit = 0, value = 0;
    bool inRun = false;
    for (const char* p = start; *p != 0; ++p)
    {
        const auto c = *p;
        if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c < '0' || c > '9')
        {
            // Whatever is not a digit ends the run, so in 1.5e10 the 1, the 5 and the 10 are
            // judged separately, under different limits.
            inRun = false;
            if (c == '"' || c == '\'')
                quote = c;
            continue;
        }
        if (! inRun)
        {
            inRun = true;
            value = 0;
            // The one or two bytes before the run tell its kind. In 1e-5 the minus follows an e,
            // so 5 is an exponent; in -5 it does not, so 5 is an integer. The distance from start
            // keeps p[-2] inside the text.
            const auto before = p > start ? p[-1] : ' ';
            const auto exponent = before == 'e' || before == 'E'
                                  || ((before == '-' || before == '+') && p - start >= 2 && (p[-2] == 'e' || p[-2] == 'E'));
            // -1 marks a fraction, whose digits are passed over unchecked.
            limit = before == '.' ? -1 : exponent ? exponentLimit
                                                  : integerLimit;
        }
        if (limit < 0)
            continue;
        const auto digit = c - '0';
        // Tests before multiplying, so the check itself cannot overflow. At 922337203685477580 a
        // further 7 just reaches the int64 maximum and passes, while an 8 is refused. Leading
        // zeros add nothing to the sum.
        if (value > (limit - digit) / 10)
            return true;
        value = value * 10 + digit;
    }
    return false;
}

bool isValidUtf8 (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    // Reader steps by code points and relies on well-formed sequences to stay within the text.
    return juce::CharPointer_UTF8::isValidString (bytes, (int) std::strlen (bytes));
}

juce::Result parse (const juce::String& text, juce::var& result)
{
    try
    {
        // result is assigned after the whole value has been read, so a failure leaves it
        // untouched. Success may still mean a void value, for an empty text.
        result = Reader (text.getCharPointer()).objectOrArray();
    }
    catch (const Reader::Failure& failure)
    {
        return juce::Result::fail (failure.message);
    }
    return juce::Result::ok();
}

juce::var parseValue (const juce::String& text)
{
    try
    {
        // Unlike parse, this also takes a bare number, string or word. A void result can mean null
        // as well as a failure.
        return Reader (text.getCharPointer()).any();
    }
    catch (const Reader::Failure&)
    {
        return {};
    }
}

juce::var parseShallow (const juce::String& text, int maxDepth)
{
    // These run before parse because Reader takes what they establish for granted. A text whose
    // outermost value is neither object nor array passes them but fails in parse, so a lone 5
    // gives void too.
    if (! isValidUtf8 (text) || nestsTooDeeply (text, maxDepth) || hasOverlongNumber (text) || hasBareMinus (text))
        return {};
    juce::var result;
    if (parse (text, result).failed())
        return {};
    return result;
}
} // namespace JsonText
