/*
 * Turns the words after --bench into a BenchOptions, or stops at the first one it cannot accept
 * and puts the reason in error. One pass walks the list; an option with a value also consumes the
 * next word, which a strict text reader turns into a number before its range is checked. A
 * repeated option overwrites the earlier one, so of --quick and --seconds the later wins.
 */
#include "tools/engine_render/BenchOptions.h"

namespace EngineSoak
{
namespace
{
/** A whole number of at most four digits, or none. */
std::optional<int> countOf (const juce::String& text)
{
    // Four digits keep getIntValue far from overflow. A sign or space is refused, so "-1" cannot
    // slip in as the "every case" mark; "0064" passes as 64.
    if (text.isEmpty() || text.length() > 4 || ! text.containsOnly ("0123456789"))
        return std::nullopt;
    return text.getIntValue();
}

/** A plain decimal number (digits with at most one point), or none. */
std::optional<double> secondsOf (const juce::String& text)
{
    // With no point both searches give -1 and agree; "1.2.3" has two different positions and
    // fails. The last test refuses a lone ".", while ".5" and "5." pass.
    if (text.isEmpty() || text.length() > 12 || ! text.containsOnly ("0123456789.") || text.indexOfChar ('.') != text.lastIndexOfChar ('.')
        || ! text.containsAnyOf ("0123456789"))
        return std::nullopt;
    return text.getDoubleValue();
}
} // namespace

std::optional<BenchOptions> readBenchOptions (const juce::StringArray& args, juce::String& error)
{
    BenchOptions options;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (arg == "--quick")
        {
            options.secondsPerCase = 1.0;
            continue;
        }
        const bool takesValue = arg == "--seconds" || arg == "--block" || arg == "--channels" || arg == "--inserts" || arg == "--workers";
        if (! takesValue)
        {
            error = "unknown bench option " + arg;
            return std::nullopt;
        }
        if (i + 1 >= args.size())
        {
            error = "missing value after " + arg;
            return std::nullopt;
        }
        // The next word is taken whatever it looks like: "--block --quick" is refused as a bad
        // block size, not read as two options.
        const auto value = args[++i];
        if (arg == "--seconds")
        {
            const auto seconds = secondsOf (value);
            if (! seconds || *seconds < 0.1 || *seconds > 600.0)
            {
                error = "--seconds takes a length from 0.1 to 600, not " + value;
                return std::nullopt;
            }
            options.secondsPerCase = *seconds;
        }
        else if (arg == "--block")
        {
            const auto block = countOf (value);
            if (! block || (*block != 64 && *block != 256))
            {
                error = "--block takes 64 or 256, not " + value;
                return std::nullopt;
            }
            options.onlyBlock = *block;
        }
        else if (arg == "--channels")
        {
            const auto channels = countOf (value);
            if (! channels || (*channels != 16 && *channels != 64 && *channels != 128))
            {
                error = "--channels takes 16, 64 or 128, not " + value;
                return std::nullopt;
            }
            options.onlyChannels = *channels;
        }
        else if (arg == "--inserts")
        {
            if (value != "four" && value != "fxchain6")
            {
                error = "--inserts takes four or fxchain6, not " + value;
                return std::nullopt;
            }
            options.onlyInserts = value == "fxchain6" ? 1 : 0;
        }
        else
        {
            const auto workers = countOf (value);
            // 0 is a real choice here (no workers), which is why this field marks "every case"
            // with -1.
            if (! workers || *workers > 255)
            {
                error = "--workers takes a count 0..255, not " + value;
                return std::nullopt;
            }
            options.onlyWorkers = *workers;
        }
    }
    return options;
}
} // namespace EngineSoak
