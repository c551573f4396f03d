// The property-list codec on large documents: a document holding one array of N integers
// written, and a document holding one dict of K keys read (keys in counting order, and
// again in falling order), each the best of a few runs, in seconds.
// plist_bench [items] [keys] [runs]   (defaults 1000000, 320000, 3)

#include "document/plist/Plist.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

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

/** A document of one dict with the keys, each holding its number; a prefix per call keeps the
    key names new to the program's name pool, as a file opened once would be. */
juce::String dictDocument (int keys, bool falling, const juce::String& prefix)
{
    juce::MemoryOutputStream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n  <dict>\n";
    for (int i = 0; i < keys; ++i)
    {
        const int n = falling ? keys - 1 - i : i;
        out << "    <key>" << prefix << n << "</key>\n    <integer>" << n << "</integer>\n";
    }
    out << "  </dict>\n</plist>\n";
    return out.toUTF8();
}

int argument (int argc, char** argv, int index, int fallback)
{
    if (argc <= index)
        return fallback;
    const int value = std::atoi (argv[index]);
    if (value < 1)
    {
        std::fprintf (stderr, "plist_bench: \"%s\" is not a positive count\n", argv[index]);
        std::exit (2);
    }
    return value;
}
} // namespace

int main (int argc, char** argv)
{
    const int items = argument (argc, argv, 1, 1000000);
    const int keys = argument (argc, argv, 2, 320000);
    const int runs = argument (argc, argv, 3, 3);

    juce::Array<juce::var> list;
    list.ensureStorageAllocated (items);
    for (int i = 0; i < items; ++i)
        list.add (i);
    auto* root = new juce::DynamicObject();
    const juce::var document (root);
    root->setProperty ("items", list);
    size_t written = 0;
    const double write = bestOf (runs,
                                 [&]
                                 {
                                     const double start = juce::Time::getMillisecondCounterHiRes();
                                     written = (size_t) plistDocumentText (document).getNumBytesAsUTF8();
                                     return secondsSince (start);
                                 });
    std::printf ("write, array of %d items: %.3f s (%.1f MB)\n", items, write, (double) written / 1.0e6);
    std::fflush (stdout);

    int round = 0;
    for (const bool falling : { false, true })
    {
        int read = 0;
        const double seconds = bestOf (runs,
                                       [&]
                                       {
                                           const auto text = dictDocument (keys, falling, "r" + juce::String (round++) + "k");
                                           const double start = juce::Time::getMillisecondCounterHiRes();
                                           const auto value = readPlistText (text);
                                           const double seconds = secondsSince (start);
                                           read = value.isObject() ? value.getDynamicObject()->getProperties().size() : -1;
                                           return seconds;
                                       });
        std::printf ("read, dict of %d keys (%s): %.3f s, %d read\n", keys, falling ? "falling order" : "counting order", seconds, read);
        std::fflush (stdout);
    }
    return 0;
}
