// fuzz_json: the networking library's JSON reader and writer on any bytes.
// Whatever parses must write to a text that parses again to an equal value
// (numbers to the writer's nine digits), and that second text must be a fixed
// point; no input may crash, read out of bounds or recurse without limit.

#include "net/orvixlink/core/Json.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace
{
using tamzo::orvixlink::json::Value;

[[noreturn]] void fail (const char* what, const std::string& text)
{
    std::fprintf (stderr, "fuzz check failed: %s (%.200s)\n", what, text.c_str());
    std::abort();
}

bool closeTo (const Value& a, const Value& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind)
    {
        case Value::Kind::number:
            return a.number == b.number || std::fabs (a.number - b.number) <= 5e-9 * std::fabs (a.number);
        case Value::Kind::array:
            if (a.items.size() != b.items.size())
                return false;
            for (size_t i = 0; i < a.items.size(); ++i)
                if (! closeTo (a.items[i], b.items[i]))
                    return false;
            return true;
        case Value::Kind::object:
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

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string_view input (reinterpret_cast<const char*> (data), size);
    const Value first = tamzo::orvixlink::json::parse (input);
    const std::string text = first.write();
    const Value second = tamzo::orvixlink::json::parse (text);
    if (! closeTo (first, second))
        fail ("written value does not read back", text);
    const std::string again = second.write();
    if (! (tamzo::orvixlink::json::parse (again) == second) || tamzo::orvixlink::json::parse (again).write() != again)
        fail ("second text is no fixed point", again);
    // Typed reads on whatever came out never convert out of range.
    for (const auto& [key, member] : first.members)
        (void) member.intOr (0);
    return 0;
}
