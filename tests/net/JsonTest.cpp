#include "net/orvixlink/core/Json.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>

using tamzo::orvixlink::json::parse;
using tamzo::orvixlink::json::Value;
using Kind = Value::Kind;

namespace
{
std::string nested (int depth, const std::string& inner)
{
    return std::string ((size_t) depth, '[') + inner + std::string ((size_t) depth, ']');
}

struct ParseCase
{
    const char* name;
    std::string text;
    bool parses;
    std::string written; // the value written back (when it parses)
};
} // namespace

TEST (JsonParse, edgeCasesOfTheReader)
{
    const ParseCase cases[] = {
        { "white space around an object", " \t\r\n{\"a\":1} \n", true, "{\"a\":1}" },
        { "a byte after the object", "{\"a\":1}x", false, "" },
        { "empty text", "", false, "" },
        { "white space alone", "  \n ", false, "" },
        { "form feed is no white space", "\f1", false, "" },
        { "vertical tab before a number", "[\v1]", false, "" },
        { "lone bracket", "[", false, "" },
        { "comma before closing bracket", "[1,]", false, "" },
        { "missing comma", "[1 2]", false, "" },
        { "member without colon", "{\"a\" 1}", false, "" },
        { "comma before closing brace", "{\"a\":1,}", false, "" },
        { "bare key", "{a:1}", false, "" },
        { "true cut short", "tru", false, "" },
        { "true followed by a letter", "truex", false, "" },
        { "leading zeros", "007", true, "7" },
        { "plus sign", "+5", true, "5" },
        { "hexadecimal", "0x1A", true, "26" },
        { "overflow to infinity", "1e400", false, "" },
        { "spelled infinity", "inf", false, "" },
        { "not a number", "nan", false, "" },
        { "seventeen nested arrays", nested (17, ""), true, nested (17, "") },
        { "eighteen nested arrays", nested (18, ""), false, "" },
        { "a number inside seventeen arrays", nested (17, "1"), false, "" },
        { "surrogate pair", "\"\\ud83d\\ude00\"", true, "\"\xF0\x9F\x98\x80\"" },
        { "high surrogate alone", "\"\\ud83d\"", false, "" },
        { "high surrogate with a plain escape after", "\"\\ud83d\\n\"", false, "" },
        { "low surrogate alone", "\"\\ude00\"", true, "\"\xED\xB8\x80\"" },
        { "escape u0000 gives NUL", "\"a\\u0000b\"", true, std::string ("\"a\\u0000b\"") },
        { "two-byte escape", "\"\\u00e9\"", true, "\"\xC3\xA9\"" },
        { "short unicode escape", "\"\\u12\"", false, "" },
        { "raw TAB in a string", "\"a\tb\"", false, "" },
        { "raw byte 0xE9 in a string", "\"caf\xE9\"", true, "\"caf\xE9\"" },
        { "unknown escape", "\"\\x\"", false, "" },
        { "unterminated string", "\"abc", false, "" },
        { "escaped slash", "\"a\\/b\"", true, "\"a/b\"" },
        { "duplicate keys keep the second", "{\"k\":1,\"k\":2}", true, "{\"k\":2}" },
        { "keys in byte order", "{\"type\":1,\"a\":2,\"B\":3}", true, "{\"B\":3,\"a\":2,\"type\":1}" },
        { "literals", "[true,false,null]", true, "[true,false,null]" },
        { "empty containers", "[{},[]]", true, "[{},[]]" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const Value v = parse (c.text);
        if (! c.parses)
        {
            EXPECT_TRUE (v.isNull());
            continue;
        }
        EXPECT_EQ (v.write(), c.written);
    }
}

TEST (JsonParse, sizeLimitIsOneMebibyte)
{
    std::string exact (1048576, ' ');
    exact[0] = '1';
    EXPECT_EQ (parse (exact).kind, Kind::number);
    exact.push_back (' ');
    EXPECT_TRUE (parse (exact).isNull());
}

TEST (JsonWrite, everyForm)
{
    Value object = Value::makeObject();
    object["type"] = "x";
    object["a"] = true;
    const struct
    {
        const char* name;
        Value value;
        std::string text;
    } cases[] = {
        { "null", Value(), "null" },
        { "false", Value (false), "false" },
        { "fifteen-digit whole number", Value (999999999999999.0), "999999999999999" },
        { "ten to the fifteenth", Value (1e15), "1e+15" },
        { "2.5", Value (2.5), "2.5" },
        { "minus zero", Value (-0.0), "0" },
        { "3.0", Value (3.0), "3" },
        { "one third", Value (1.0 / 3.0), "0.333333333" },
        { "0.1 + 0.2", Value (0.1 + 0.2), "0.3" },
        { "negative whole", Value (-42.0), "-42" },
        { "NaN", Value (std::numeric_limits<double>::quiet_NaN()), "null" },
        { "infinity", Value (std::numeric_limits<double>::infinity()), "null" },
        { "minus infinity", Value (-std::numeric_limits<double>::infinity()), "null" },
        { "control bytes", Value (std::string ("\x01\x08\x1F\t\n\r", 6)), "\"\\u0001\\u0008\\u001f\\t\\n\\r\"" },
        { "quote and backslash", Value ("a\"b\\c"), "\"a\\\"b\\\\c\"" },
        { "0x7F, slash and UTF-8 pass through", Value ("\x7F/\xC3\xA9"), "\"\x7F/\xC3\xA9\"" },
        { "object in key order", object, "{\"a\":true,\"type\":\"x\"}" },
        { "empty array", Value::makeArray(), "[]" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.value.write(), c.text);
    }
    EXPECT_TRUE (parse (Value (std::nan ("")).write()).isNull()); // null is what a reader then sees
}

TEST (JsonRead, typedReadsTakeTheFallbackForOtherKinds)
{
    const Value v = parse (R"({"n":2.9,"m":-2.9,"big":1e300,"neg":-1e300,"edge":2147483647,"low":-2147483648,"over":2147483648,"s":"t","b":true,"one":1})");
    ASSERT_TRUE (v.isObject());
    EXPECT_EQ (v.get ("n").intOr (7), 2);
    EXPECT_EQ (v.get ("m").intOr (7), -2);
    EXPECT_EQ (v.get ("big").intOr (7), 7);
    EXPECT_EQ (v.get ("neg").intOr (7), 7);
    EXPECT_EQ (v.get ("edge").intOr (7), 2147483647);
    EXPECT_EQ (v.get ("low").intOr (7), -2147483647 - 1);
    EXPECT_EQ (v.get ("over").intOr (7), 7);
    EXPECT_EQ (Value (std::nan ("")).intOr (7), 7);
    EXPECT_EQ (v.get ("s").intOr (7), 7);
    EXPECT_EQ (v.get ("s").stringOr ("f"), "t");
    EXPECT_EQ (v.get ("n").stringOr ("f"), "f");
    EXPECT_TRUE (v.get ("b").boolOr (false));
    EXPECT_FALSE (v.get ("one").boolOr (false));
    EXPECT_EQ (v.get ("missing").numberOr (1.5), 1.5);
    EXPECT_TRUE (Value (3.0).get ("a").isNull()); // a lookup on a non-object finds nothing
}

namespace
{
/** A locale with a decimal comma, made into a temporary LOCPATH; restores "C" on the way out. */
class DecimalCommaLocale
{
public:
    DecimalCommaLocale()
    {
        folder = std::filesystem::temp_directory_path() / ("zantu-locale-" + std::to_string (::getpid()));
        std::filesystem::create_directories (folder);
        const std::string command = "localedef -i de_DE -f UTF-8 " + (folder / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
        built = std::system (command.c_str()) == 0 || std::filesystem::exists (folder / "de_DE.UTF-8" / "LC_NUMERIC");
        ::setenv ("LOCPATH", folder.c_str(), 1);
        active = built && std::setlocale (LC_ALL, "de_DE.UTF-8") != nullptr;
    }

    ~DecimalCommaLocale()
    {
        std::setlocale (LC_ALL, "C");
        ::unsetenv ("LOCPATH");
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }

    bool built = false, active = false;
    std::filesystem::path folder;
};
} // namespace

TEST (JsonLocale, numbersStayInTheCLocaleUnderADecimalComma)
{
    DecimalCommaLocale locale;
    ASSERT_TRUE (locale.active) << "localedef could not make de_DE.UTF-8 (package locales)";
    char probe[16];
    std::snprintf (probe, sizeof (probe), "%.1f", 0.5);
    ASSERT_STREQ (probe, "0,5"); // the process locale really writes a comma

    EXPECT_EQ (Value (0.5).write(), "0.5");
    EXPECT_EQ (Value (-1.25e-7).write(), "-1.25e-07");
    const Value v = parse ("[0.5,1e-3]");
    ASSERT_TRUE (v.isArray());
    EXPECT_EQ (v.items[0].number, 0.5);
    EXPECT_EQ (v.items[1].number, 0.001);
    EXPECT_TRUE (parse ("0,5").isNull());
}

namespace
{
Value randomValue (std::mt19937& rng, int depth)
{
    std::uniform_int_distribution<int> kind (0, depth >= 16 ? 3 : 5);
    switch (kind (rng))
    {
        case 0:
            return Value();
        case 1:
            return Value ((rng() & 1) != 0);
        case 2:
        {
            switch (rng() % 4)
            {
                case 0:
                    return Value ((double) (int32_t) rng());
                case 1:
                    return Value (std::uniform_real_distribution<double> (-1e6, 1e6) (rng));
                case 2:
                    return Value (std::ldexp (std::uniform_real_distribution<double> (-1.0, 1.0) (rng), (int) (rng() % 2000) - 1000));
                default:
                    return Value (1e15 + (double) (rng() % 1000));
            }
        }
        case 3:
        {
            std::string s;
            const int n = (int) (rng() % 12);
            for (int i = 0; i < n; ++i)
                s += (char) (rng() % 256);
            return Value (s);
        }
        case 4:
        {
            Value a = Value::makeArray();
            const int n = (int) (rng() % 4);
            for (int i = 0; i < n; ++i)
                a.push (randomValue (rng, depth + 1));
            return a;
        }
        default:
        {
            Value o = Value::makeObject();
            const int n = (int) (rng() % 4);
            for (int i = 0; i < n; ++i)
                o[std::string (1, (char) ('a' + rng() % 26)) + std::to_string (i)] = randomValue (rng, depth + 1);
            return o;
        }
    }
}

/** Equal, with numbers compared to the nine significant digits the writer keeps. */
bool closeTo (const Value& a, const Value& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind)
    {
        case Kind::number:
            return a.number == b.number || std::fabs (a.number - b.number) <= 5e-9 * std::fabs (a.number);
        case Kind::array:
            if (a.items.size() != b.items.size())
                return false;
            for (size_t i = 0; i < a.items.size(); ++i)
                if (! closeTo (a.items[i], b.items[i]))
                    return false;
            return true;
        case Kind::object:
        {
            if (a.members.size() != b.members.size())
                return false;
            auto j = b.members.begin();
            for (auto i = a.members.begin(); i != a.members.end(); ++i, ++j)
                if (i->first != j->first || ! closeTo (i->second, j->second))
                    return false;
            return true;
        }
        default:
            return a == b;
    }
}
} // namespace

TEST (JsonRoundTrip, randomValuesSurviveWriteThenParse)
{
    const unsigned seed = std::random_device {}();
    SCOPED_TRACE ("seed " + std::to_string (seed));
    std::mt19937 rng (seed);
    for (int i = 0; i < 2000; ++i)
    {
        const Value v = randomValue (rng, 0);
        const std::string text = v.write();
        const Value back = parse (text);
        ASSERT_TRUE (closeTo (v, back)) << text;
        // After one pass the nine-digit numbers are what they read back as: a fixed point.
        const std::string again = back.write();
        ASSERT_TRUE (parse (again) == back) << again;
        ASSERT_EQ (parse (again).write(), again);
    }
}
