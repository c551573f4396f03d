/*
 * Renders an effect under fixed conditions, stores the result as a binary file and later compares
 * a fresh render with it. renderSoundSet produces the renders, writeSoundSet saves them, and
 * readSoundReference loads them together with their seeds. soundMatchesReference reads the file
 * first, renders with the seeds found there and compares the two sets index by index. The render
 * order and the field order in the file therefore tie these functions together: a change to either
 * invalidates stored files.
 */
#include "tests/support/effects/SoundReference.h"

#include "tests/support/Signals.h"
#include "tests/support/effects/EffectTestKit.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#ifndef ZANTU_SOUND_REFERENCE_DIR
#define ZANTU_SOUND_REFERENCE_DIR "tests/effects/sound_reference"
#endif

namespace testkit
{
namespace
{
constexpr double rateHz = 48000.0;
constexpr int maxBlock = 512;
constexpr int frames = 2048;
constexpr uint32_t blockSeed = 7;
// The order must follow the branches of makeSignal, and soundRenderLabel divides by a literal 3,
// so a fourth name needs changes there too.
constexpr std::array<const char*, 3> signalNames { "noise", "sweep", "impulse" };
constexpr uint32_t fileMagic = 0x32525a53; // "SZR2"

StereoSignal makeSignal (size_t which)
{
    if (which == 0)
        return { whiteNoise (frames, 101, 0.3f), whiteNoise (frames, 202, 0.3f) };
    if (which == 1)
    {
        // exponential sweep: phase = 2 pi f0 T / ln(f1/f0) * (exp(t/T ln(f1/f0)) - 1)
        std::vector<float> x (frames);
        const double f0 = 20.0, f1 = 20000.0, lengthS = frames / rateHz, k = std::log (f1 / f0);
        for (int i = 0; i < frames; ++i)
        {
            const double t = i / rateHz;
            // The slope of the phase is the frequency f0 * exp(k t / T): 20 Hz at t = 0, and with
            // k = ln 1000 it reaches 20 kHz at T = 2048 / 48000, about 42.7 ms.
            x[(size_t) i] = (float) (0.5 * std::sin (2.0 * M_PI * f0 * lengthS / k * (std::exp (t / lengthS * k) - 1.0)));
        }
        return StereoSignal::fromMono (x);
    }
    return StereoSignal::fromMono (impulse (frames, 0, 0.8f));
}

double rms (const std::vector<float>& l, const std::vector<float>& r)
{
    double sum = 0.0;
    for (size_t i = 0; i < l.size(); ++i)
        sum += (double) l[i] * l[i] + (double) r[i] * r[i];
    // Both channels count, hence the 2; the floor of 1 turns empty input into 0 instead of 0 / 0.
    // r must be at least as long as l.
    return std::sqrt (sum / (2.0 * (double) std::max<size_t> (1, l.size())));
}
} // namespace

std::vector<SoundRender> renderSoundSet (CreateFunction create, SettingSeeds seeds, std::span<const ParamOverride> overrides)
{
    std::vector<SoundRender> set;
    // Seed 0 stands for the defaults. Settings are the outer loop, so render 5 is seeds[0] with
    // the impulse.
    for (const auto seed : { 0u, seeds[0], seeds[1] })
        for (size_t signal = 0; signal < signalNames.size(); ++signal)
        {
            std::unique_ptr<InsertEffect> fx;
            create (fx);
            // One failed creation empties the whole set, which soundMatchesReference then reports
            // as a count mismatch.
            if (fx == nullptr)
                return {};
            FakeEffectHost host (*fx, rateHz, maxBlock, blockSeed);
            host.prepare();
            if (seed != 0)
                host.setRandomParams (seed);
            for (const auto& o : overrides)
                host.setParam (o.index, o.value);
            auto out = host.render (makeSignal (signal));
            SoundRender render { std::move (out.left), std::move (out.right), {} };
            for (size_t i = 0; i < render.readouts.size(); ++i)
                render.readouts[i] = fx->readouts[i].load();
            set.push_back (std::move (render));
        }
    return set;
}

std::string soundRenderLabel (size_t index, SettingSeeds seeds)
{
    const size_t setting = (index / 3) % 3;
    return (setting == 0 ? std::string ("defaults") : "random " + std::to_string (seeds[setting - 1])) + " / " + signalNames[index % 3];
}

// Layout: magic, count, two seeds, then per render the frame count, four readouts, left and right
// samples, in the machine's own byte order. Nine renders of 2048 frames take 16 + 9 * (4 + 16 +
// 16384) = 147652 bytes. The right channel must hold at least as many samples as the left, whose
// length is written.
bool writeSoundSet (const std::string& folder, int code, SettingSeeds seeds, const std::vector<SoundRender>& set)
{
    std::ofstream out (folder + "/" + std::to_string (code) + ".bin", std::ios::binary);
    const auto put = [&out] (const void* data, size_t bytes)
    { out.write (static_cast<const char*> (data), (std::streamsize) bytes); };
    const uint32_t count = (uint32_t) set.size();
    put (&fileMagic, 4);
    put (&count, 4);
    put (seeds.data(), sizeof (seeds));
    for (const auto& r : set)
    {
        const uint32_t n = (uint32_t) r.left.size();
        put (&n, 4);
        put (r.readouts.data(), sizeof (r.readouts));
        put (r.left.data(), n * sizeof (float));
        put (r.right.data(), n * sizeof (float));
    }
    return out.good();
}

std::vector<SoundRender> readSoundReference (int code, SettingSeeds& seeds)
{
    std::ifstream in (std::string (ZANTU_SOUND_REFERENCE_DIR) + "/" + std::to_string (code) + ".bin", std::ios::binary);
    const auto get = [&in] (void* data, size_t bytes)
    { return (bool) in.read (static_cast<char*> (data), (std::streamsize) bytes); };
    uint32_t magic = 0, count = 0;
    // The checks stop at the first failure. The limits of 64 renders here and 2^20 frames below
    // bound what a damaged file can make the code allocate. A seed of 0 is refused because it
    // would select the defaults. The caller's seeds may already be overwritten when the result is
    // empty.
    if (! get (&magic, 4) || magic != fileMagic || ! get (&count, 4) || count > 64 || ! get (seeds.data(), sizeof (seeds)) || seeds[0] == 0 || seeds[1] == 0)
        return {};
    std::vector<SoundRender> set (count);
    for (auto& r : set)
    {
        uint32_t n = 0;
        if (! get (&n, 4) || n > (1u << 20))
            return {};
        r.left.resize (n);
        r.right.resize (n);
        if (! get (r.readouts.data(), sizeof (r.readouts)) || ! get (r.left.data(), n * sizeof (float)) || ! get (r.right.data(), n * sizeof (float)))
            return {};
    }
    return set;
}

::testing::AssertionResult soundMatchesReference (int code, CreateFunction create, SoundMatch match, double maxErrorDb,
                                                  std::span<const ParamOverride> overrides)
{
    SettingSeeds seeds {};
    const auto reference = readSoundReference (code, seeds);
    if (reference.empty())
        return ::testing::AssertionFailure() << "no readable reference for code " << code << " in " << ZANTU_SOUND_REFERENCE_DIR;
    const auto current = renderSoundSet (create, seeds, overrides);
    if (current.size() != reference.size())
        return ::testing::AssertionFailure() << "reference holds " << reference.size() << " renders, the set has " << current.size();

    std::ostringstream faults;
    for (size_t i = 0; i < current.size(); ++i)
    {
        const auto& ref = reference[i];
        const auto& now = current[i];
        if (now.left.size() != ref.left.size())
        {
            faults << soundRenderLabel (i, seeds) << ": length differs\n";
            continue;
        }
        std::vector<float> errL (ref.left.size()), errR (ref.left.size());
        for (size_t s = 0; s < ref.left.size(); ++s)
        {
            errL[s] = now.left[s] - ref.left[s];
            errR[s] = now.right[s] - ref.right[s];
        }
        const double err = rms (errL, errR), level = rms (ref.left, ref.right);
        // This must come before the comparisons: a NaN error would make errorDb NaN, and NaN >
        // maxErrorDb is false, so the render would pass.
        if (! std::isfinite (err))
            faults << soundRenderLabel (i, seeds) << ": not finite\n";
        else if (match == SoundMatch::bitExact)
        {
            // memcmp looks at the bits, so 0.0 against -0.0 fails although the error is 0 and
            // prints as minus infinity dB.
            if (std::memcmp (now.left.data(), ref.left.data(), ref.left.size() * sizeof (float)) != 0
                || std::memcmp (now.right.data(), ref.right.data(), ref.right.size() * sizeof (float)) != 0)
                faults << soundRenderLabel (i, seeds) << ": not bit-identical (error " << 20.0 * std::log10 (err / std::max (level, 1e-30)) << " dB)\n";
        }
        else
        {
            // A reference below -60 dBFS is judged against -60 dBFS, so near-silence
            // does not turn rounding into a large relative error.
            const double errorDb = 20.0 * std::log10 (std::max (err, 1e-30) / std::max (level, 1e-3));
            if (errorDb > maxErrorDb)
                faults << soundRenderLabel (i, seeds) << ": error " << errorDb << " dB relative to the reference\n";
        }
        // The tolerance is absolute below 1 and relative above: a reference of 20 allows 0.02, one
        // of 0.05 allows 0.001. Writing the test as not (difference <= tolerance) makes a NaN
        // readout fail.
        for (size_t k = 0; k < ref.readouts.size(); ++k)
            if (now.readouts[k] != ref.readouts[k] && ! (std::abs (now.readouts[k] - ref.readouts[k]) <= 1e-3f * std::max (1.0f, std::abs (ref.readouts[k]))))
                faults << soundRenderLabel (i, seeds) << ": readout " << k << " is " << now.readouts[k] << ", reference " << ref.readouts[k] << "\n";
    }
    if (! faults.str().empty())
        return ::testing::AssertionFailure() << "code " << code << ":\n"
                                             << faults.str();
    return ::testing::AssertionSuccess();
}
} // namespace testkit
