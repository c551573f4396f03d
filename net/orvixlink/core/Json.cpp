/*
 * Reads and writes JSON through one value type. Parsing is a recursive descent over a text view,
 * with limits on size and nesting, and the whole text must be one value; a failure gives a null
 * value, the same as the literal null. Writing walks the tree and appends to one string. The typed
 * getters return a fallback when the kind does not match, so callers can read unexpected messages
 * without checking each step.
 */
#include "net/orvixlink/core/Json.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace tamzo::orvixlink::json
{
namespace
{
constexpr size_t maxTextBytes = 1048576;
// The top value has depth 0 and depth 17 is refused, which bounds the recursion. A number inside
// 16 nested arrays has depth 16 and is read; inside 17 arrays it fails.
constexpr int maxDepth = 17;

/** The C locale as an object, made once: numbers must not follow the process's LC_NUMERIC
    (a decimal comma would write 0.5 as "0,5" and misread every number). */
locale_t cNumericLocale()
{
    static const locale_t c = newlocale (LC_ALL_MASK, "C", (locale_t) 0);
    return c;
}

void writeNumber (double x, std::string& out)
{
    if (! std::isfinite (x))
    {
        out += "null"; // no JSON reader accepts nan or inf
        return;
    }
    char buffer[48];
    // Whole numbers are written without exponent or decimal point: 3.0 gives "3". The bound keeps
    // the cast to long long in range; 1e15 itself takes the other branch and gives "1e+15".
    if (x == std::floor (x) && std::fabs (x) < 1e15)
    {
        std::snprintf (buffer, sizeof (buffer), "%lld", (long long) x);
    }
    else
    {
        // uselocale is per thread: other threads keep their own locale meanwhile.
        const locale_t c = cNumericLocale();
        // If the C locale could not be made, previous stays null and the number is written in the
        // thread's current locale.
        const locale_t previous = c != (locale_t) 0 ? uselocale (c) : (locale_t) 0;
        // Nine significant digits are kept: 0.12345678912 is written as 0.123456789, so a fraction
        // may not read back exactly.
        std::snprintf (buffer, sizeof (buffer), "%.9g", x);
        if (previous != (locale_t) 0)
            uselocale (previous);
    }
    out += buffer;
}

// Escapes what JSON forbids inside a string and copies other bytes unchanged, so UTF-8 passes
// through without being checked.
void writeString (const std::string& s, std::string& out)
{
    out += '"';
    for (const char ch : s)
    {
        // Where char is signed, a byte from 0x80 up would be negative and pass the test for
        // control characters below.
        const auto b = (unsigned char) ch;
        switch (b)
        {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (b < 0x20)
                {
                    char escape[8];
                    std::snprintf (escape, sizeof (escape), "\\u%04x", b);
                    out += escape;
                }
                else
                {
                    out += ch;
                }
        }
    }
    out += '"';
}

// One pass over the text. Each method starts at pos and leaves it after what it consumed; pos
// never passes the end of the text. Once ok is false the enclosing calls return without reading
// on. The text is only viewed, so it must outlive the reader.
class Reader
{
public:
    explicit Reader (std::string_view t) : text (t) {}

    Value top()
    {
        Value v = value (0);
        skipSpace();
        // Anything but white space after the value makes the whole text invalid: "1 2" gives null,
        // not 1.
        if (! ok || pos != text.size())
            return {};
        return v;
    }

private:
    std::string_view text;
    size_t pos = 0;
    bool ok = true;

    bool atEnd() const { return pos >= text.size(); }
    // Call only when atEnd is false, as there is no bounds check.
    char peek() const { return text[pos]; }

    void skipSpace()
    {
        while (! atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++pos;
    }

    Value fail()
    {
        ok = false;
        return {};
    }

    // substr shortens itself at the end of the text, so a cut-off word such as "tru" compares
    // unequal and reads nothing beyond.
    bool matches (std::string_view word) const { return text.substr (pos, word.size()) == word; }

    // Picks the reader by the first character. What is no string, array, object or known word goes
    // to numberValue, which rejects it if it is no number.
    Value value (int depth)
    {
        if (depth >= maxDepth)
            return fail();
        skipSpace();
        if (atEnd())
            return fail();
        const char c = peek();
        if (c == '"')
        {
            std::string s;
            if (! string (s))
                return fail();
            return Value (std::move (s));
        }
        if (c == '[')
            return array (depth);
        if (c == '{')
            return object (depth);
        // What follows the word is not looked at here: in "truex" the x is left over, and the
        // caller fails on it.
        if (matches ("true"))
        {
            pos += 4;
            return Value (true);
        }
        if (matches ("false"))
        {
            pos += 5;
            return Value (false);
        }
        if (matches ("null"))
        {
            pos += 4;
            return {};
        }
        return numberValue();
    }

    // Needs at least one byte left, which value has checked.
    Value numberValue()
    {
        // strtod skips white space of its own (\f and \v too): white space here is no number.
        const char c = peek();
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '\0')
            return fail();
        // strtod needs a terminated text; a number is short, so copy a bounded run of the bytes
        // that can belong to one (the reader's text need not be terminated).
        char buffer[512];
        size_t n = 0;
        while (pos + n < text.size() && n < sizeof (buffer) - 1)
        {
            const char d = text[pos + n];
            if (d == '\0' || d == ' ' || d == '\t' || d == '\n' || d == '\r' || d == ',' || d == ']' || d == '}' || d == ':' || d == '"')
                break;
            buffer[n] = d;
            ++n;
        }
        buffer[n] = '\0';
        char* end = nullptr;
        const locale_t cLocale = cNumericLocale();
        const double x = cLocale != (locale_t) 0 ? strtod_l (buffer, &end, cLocale) : std::strtod (buffer, &end);
        // strtod may stop before the end of the copied run. For "1x" used is 1 and n is 2; pos
        // moves by 1 and the x is left for the caller to reject.
        const size_t used = (size_t) (end - buffer);
        // Nothing consumed means no number. The finite test refuses "inf" and "nan", which strtod
        // accepts, and overflow such as 1e999.
        if (used == 0 || ! std::isfinite (x))
            return fail();
        if (used == n && n == sizeof (buffer) - 1)
            return fail(); // a run of 511 number bytes is no number of a message
        pos += used;
        return Value (x);
    }

    static int hexDigit (char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Reads exactly four hex digits, most significant first: "00e9" goes 0, 0, 14, 233. On failure
    // pos stays where it was and unit may be partly filled.
    bool hex4 (uint32_t& unit)
    {
        if (text.size() - pos < 4)
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int d = hexDigit (text[pos + (size_t) i]);
            if (d < 0)
                return false;
            unit = unit * 16 + (uint32_t) d;
        }
        pos += 4;
        return true;
    }

    // Writes one code point in one to four bytes. The lead byte carries the top bits and each
    // following byte six more: 0x20AC becomes E2 82 AC.
    static void appendUtf8 (uint32_t cp, std::string& out)
    {
        if (cp < 0x80)
        {
            out += (char) cp;
        }
        else if (cp < 0x800)
        {
            out += (char) (0xC0 | (cp >> 6));
            out += (char) (0x80 | (cp & 0x3F));
        }
        else if (cp <= 0xFFFF)
        {
            out += (char) (0xE0 | (cp >> 12));
            out += (char) (0x80 | ((cp >> 6) & 0x3F));
            out += (char) (0x80 | (cp & 0x3F));
        }
        else
        {
            out += (char) (0xF0 | (cp >> 18));
            out += (char) (0x80 | ((cp >> 12) & 0x3F));
            out += (char) (0x80 | ((cp >> 6) & 0x3F));
            out += (char) (0x80 | (cp & 0x3F));
        }
    }

    // Appends the decoded text to out, which may hold a part of it when this returns false. It
    // skips white space itself because object calls it directly for a key.
    bool string (std::string& out)
    {
        skipSpace();
        if (atEnd() || peek() != '"')
            return false;
        ++pos;
        for (;;)
        {
            if (atEnd())
                return false;
            const auto b = (unsigned char) text[pos++];
            if (b == '"')
                return true;
            // A raw control character is an error; in JSON it has to be escaped.
            if (b < 0x20)
                return false;
            if (b != '\\')
            {
                out += (char) b;
                continue;
            }
            if (atEnd())
                return false;
            const char e = text[pos++];
            switch (e)
            {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\x08';
                    break;
                case 'f':
                    out += '\x0C';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u':
                {
                    uint32_t unit = 0;
                    if (! hex4 (unit))
                        return false;
                    // A high surrogate is half of a character above 0xFFFF, so a second escape
                    // with the low half must follow at once.
                    if (unit >= 0xD800 && unit <= 0xDBFF)
                    {
                        uint32_t low = 0;
                        if (text.size() - pos < 2 || text[pos] != '\\' || text[pos + 1] != 'u')
                            return false;
                        pos += 2;
                        if (! hex4 (low) || low < 0xDC00 || low > 0xDFFF)
                            return false;
                        // Joins the halves, ten bits from each. For D83D and DE00: 0x10000 + (0x3D
                        // << 10) + 0x200 = 0x1F600.
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8 (unit, out);
                    break;
                }
                default:
                    return false;
            }
        }
    }

    Value array (int depth)
    {
        ++pos;
        Value result = Value::makeArray();
        skipSpace();
        if (! atEnd() && peek() == ']')
        {
            ++pos;
            return result;
        }
        for (;;)
        {
            Value item = value (depth + 1);
            // Failure has to be read from ok, because the value returned for it is the same null
            // that a literal null gives.
            if (! ok)
                return {};
            result.items.push_back (std::move (item));
            skipSpace();
            if (! atEnd() && peek() == ',')
            {
                // After a comma another item is required: in "[1,]" value meets the bracket, finds
                // no number and fails.
                ++pos;
                continue;
            }
            break;
        }
        skipSpace();
        if (atEnd() || peek() != ']')
            return fail();
        ++pos;
        return result;
    }

    Value object (int depth)
    {
        ++pos;
        Value result = Value::makeObject();
        skipSpace();
        if (! atEnd() && peek() == '}')
        {
            ++pos;
            return result;
        }
        for (;;)
        {
            std::string key;
            // A key must be a quoted string, so a closing brace right after a comma fails here.
            if (! string (key))
                return fail();
            skipSpace();
            if (atEnd() || peek() != ':')
                return fail();
            ++pos;
            Value member = value (depth + 1);
            if (! ok)
                return {};
            // A repeated key keeps its last value: {"a":1,"a":2} gives 2.
            result.members[key] = std::move (member);
            skipSpace();
            if (! atEnd() && peek() == ',')
            {
                ++pos;
                continue;
            }
            break;
        }
        skipSpace();
        if (atEnd() || peek() != '}')
            return fail();
        ++pos;
        return result;
    }
};
} // namespace

Value Value::makeArray()
{
    Value v;
    v.kind = Kind::array;
    return v;
}

Value Value::makeObject()
{
    Value v;
    v.kind = Kind::object;
    return v;
}

// One null for the whole process, so that get can return a reference even when there is nothing to
// refer to.
const Value& sharedNull()
{
    static const Value null;
    return null;
}

// A missing key and a value that is no object both give the shared null, so get("a").get("b")
// works at any level. A found member is returned by reference and lives only as long as this
// object keeps it.
const Value& Value::get (const std::string& key) const
{
    if (kind != Kind::object)
        return sharedNull();
    const auto it = members.find (key);
    return it != members.end() ? it->second : sharedNull();
}

std::string Value::stringOr (const std::string& fallback) const { return kind == Kind::string ? text : fallback; }

double Value::numberOr (double fallback) const { return kind == Kind::number ? number : fallback; }

int32_t Value::intOr (int32_t fallback) const
{
    if (kind != Kind::number || ! std::isfinite (number))
        return fallback;
    // Cuts toward zero before the range test: 2.9 gives 2, -2.9 gives -2 and 2147483647.5 still
    // fits, while 2147483648 gives the fallback.
    const double t = std::trunc (number);
    // Converting a double outside the target's range is undefined: 1e300 is legal JSON.
    if (t < -2147483648.0 || t > 2147483647.0)
        return fallback;
    return (int32_t) t;
}

bool Value::boolOr (bool fallback) const { return kind == Kind::boolean ? flag : fallback; }

// Appends to out and recurses with the same string, so nested values need no temporary copies. The
// nesting limit of the reader does not apply to trees built in code.
void Value::writeTo (std::string& out) const
{
    switch (kind)
    {
        case Kind::null:
            out += "null";
            break;
        case Kind::boolean:
            out += flag ? "true" : "false";
            break;
        case Kind::number:
            writeNumber (number, out);
            break;
        case Kind::string:
            writeString (text, out);
            break;
        case Kind::array:
        {
            out += '[';
            bool first = true;
            for (const auto& item : items)
            {
                if (! first)
                    out += ',';
                first = false;
                item.writeTo (out);
            }
            out += ']';
            break;
        }
        case Kind::object:
        {
            out += '{';
            bool first = true;
            for (const auto& [key, member] : members)
            {
                if (! first)
                    out += ',';
                first = false;
                writeString (key, out);
                out += ':';
                member.writeTo (out);
            }
            out += '}';
            break;
        }
    }
}

std::string Value::write() const
{
    std::string out;
    writeTo (out);
    return out;
}

// Deep comparison: arrays and objects compare their elements through this operator again. Numbers
// must match exactly, so texts "1" and "1.0" parse to equal values, and a NaN equals nothing.
bool Value::operator== (const Value& other) const
{
    if (kind != other.kind)
        return false;
    switch (kind)
    {
        case Kind::null:
            return true;
        case Kind::boolean:
            return flag == other.flag;
        case Kind::number:
            return number == other.number;
        case Kind::string:
            return text == other.text;
        case Kind::array:
            return items == other.items;
        case Kind::object:
            return members == other.members;
    }
    return false;
}

Value parse (std::string_view text)
{
    // Refused before any reading, which bounds the work and memory one message can cost. A text of
    // exactly the limit is still read.
    if (text.size() > maxTextBytes)
        return {};
    return Reader (text).top();
}
} // namespace tamzo::orvixlink::json
