// sound_reference_record FOLDER CODE:SEED,SEED[/INDEX=VALUE...]...
//     writes the sound reference set of each type code, with its two random
//     settings from the given seeds and the parameters after the slashes held
//     at their values, into FOLDER/CODE.bin
// sound_reference_record --levels CODE:SEED,SEED...
//     prints the RMS of each render in dBFS (to choose seeds that are not near silence)
// sound_reference_record --seeds FILE...
//     prints the CODE:SEED,SEED argument that recorded each file
// See tests/support/effects/SoundReference.h for what a set holds and how to
// record it from an older commit.

#include "effects/registry/EffectRegistry.h"
#include "tests/support/effects/SoundReference.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
CreateFunction createFor (int code)
{
    for (const auto& row : insertEffectTypes())
        if (row.code == code)
            return row.create;
    return nullptr;
}

bool parseCase (const char* text, int& code, testkit::SettingSeeds& seeds, std::vector<testkit::ParamOverride>& overrides)
{
    unsigned a = 0, b = 0;
    int used = 0;
    if (std::sscanf (text, "%d:%u,%u%n", &code, &a, &b, &used) != 3 || a == 0 || b == 0)
        return false;
    seeds = { a, b };
    overrides.clear();
    for (const char* p = text + used; *p == '/';)
    {
        int index = 0, more = 0;
        float value = 0.0f;
        if (std::sscanf (p, "/%d=%f%n", &index, &value, &more) != 2)
            return false;
        overrides.push_back ({ index, value });
        p += more;
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    // As in the test binaries: a message manager exists and this thread is its
    // thread (effects that hand work to the message thread take that path).
    juce::MessageManager::getInstance();
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: sound_reference_record FOLDER|--levels CODE:SEED,SEED... | --seeds FILE...\n");
        return 1;
    }
    int failures = 0;
    const bool levels = std::strcmp (argv[1], "--levels") == 0;
    for (int i = 2; i < argc; ++i)
    {
        if (std::strcmp (argv[1], "--seeds") == 0)
        {
            std::ifstream in (argv[i], std::ios::binary);
            uint32_t header[4] {};
            in.read (reinterpret_cast<char*> (header), sizeof (header));
            std::printf ("%s %u,%u\n", argv[i], header[2], header[3]);
            continue;
        }
        int code = 0;
        testkit::SettingSeeds seeds {};
        std::vector<testkit::ParamOverride> overrides;
        const auto create = parseCase (argv[i], code, seeds, overrides) ? createFor (code) : nullptr;
        const auto set = create != nullptr ? testkit::renderSoundSet (create, seeds, overrides) : std::vector<testkit::SoundRender> {};
        if (levels && ! set.empty())
        {
            std::printf ("%s", argv[i]);
            for (const auto& r : set)
            {
                double sum = 0.0;
                for (size_t s = 0; s < r.left.size(); ++s)
                    sum += (double) r.left[s] * r.left[s] + (double) r.right[s] * r.right[s];
                std::printf (" %6.1f", 10.0 * std::log10 (sum / (2.0 * (double) r.left.size()) + 1e-30));
            }
            std::printf ("\n");
        }
        else if (set.empty() || ! testkit::writeSoundSet (argv[1], code, seeds, set))
        {
            std::fprintf (stderr, "%s: nothing recorded\n", argv[i]);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
