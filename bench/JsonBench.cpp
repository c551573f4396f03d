// The program's JSON reader on large objects: a text holding one object of K keys read (keys in
// counting order, and again in falling order), each the best of a few runs, in seconds; with
// --framework the framework's own parser reads the same texts, up to the given count of keys
// (it takes n * n steps: minutes at 320 k keys, most of an hour at 1 M).
// json_bench [--framework MAXKEYS] [runs] [keys...]   (defaults: 3 runs, 320000 and 1000000 keys)

#include "ui/look/text/JsonText.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
/** The least of the runs' times; each run times its own part, in seconds. */
double bestOf (int runs, const std::function<double()>& run)
{
    double best = 1.0e30;
    for (int i = 0; i < runs; ++i)
        best = std::min (best, run());
    return best;
}

double secondsSince (double startMs) { return (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0; }

/** An object of the keys, each holding its number; a prefix per call keeps the key names new to
    the program's name pool, as a file opened once would be. The prefixes rise from call to call,
    so a name never goes in before the names of an earlier call that the pool still holds (it
    moves every name after the place of a new one). */
juce::String objectText (int keys, bool falling, const juce::String& prefix)
{
    juce::MemoryOutputStream out;
    out << "{\n";
    for (int i = 0; i < keys; ++i)
    {
        const int n = falling ? keys - 1 - i : i;
        out << "  \"" << prefix << n << "\": " << n << (i + 1 < keys ? ",\n" : "\n");
    }
    out << "}\n";
    return out.toUTF8();
}

int count (const char* text)
{
    const int value = std::atoi (text);
    if (value < 1)
    {
        std::fprintf (stderr, "json_bench: \"%s\" is not a positive count\n", text);
        std::exit (2);
    }
    return value;
}
} // namespace

int main (int argc, char** argv)
{
    int frameworkUpTo = 0, runs = 3, at = 1;
    if (argc > 2 && std::strcmp (argv[1], "--framework") == 0)
    {
        frameworkUpTo = count (argv[2]);
        at = 3;
    }
    if (argc > at)
        runs = count (argv[at++]);
    std::vector<int> sizes;
    while (at < argc)
        sizes.push_back (count (argv[at++]));
    if (sizes.empty())
        sizes = { 320000, 1000000 };

    int round = 0;
    for (const int keys : sizes)
    {
        for (const bool falling : { false, true })
        {
            for (const bool framework : { false, true })
            {
                if (framework && keys > frameworkUpTo)
                    continue;
                int read = 0;
                const double seconds = bestOf (framework ? 1 : runs,
                                               [&]
                                               {
                                                   const auto text = objectText (keys, falling, "r" + juce::String (round++).paddedLeft ('0', 4) + "k");
                                                   const double start = juce::Time::getMillisecondCounterHiRes();
                                                   juce::var value;
                                                   if (framework)
                                                       juce::JSON::parse (text, value);
                                                   else
                                                       value = JsonText::parseShallow (text);
                                                   const double taken = secondsSince (start);
                                                   read = value.isObject() ? value.getDynamicObject()->getProperties().size() : -1;
                                                   return taken;
                                               });
                std::printf ("%s, object of %d keys (%s): %.3f s, %d read\n", framework ? "framework's parser" : "JsonText", keys,
                             falling ? "falling order" : "counting order", seconds, read);
                std::fflush (stdout);
            }
        }
    }
    return 0;
}
