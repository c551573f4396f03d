#include "media/lyrics/VoiceActivity.h"

#include "media/lyrics/SongAudio.h"

#include <algorithm>
#include <cmath>

namespace Karaoke
{
namespace
{
constexpr float silenceDb = -90.0f;
constexpr double bedShare = 0.1;
} // namespace

VoiceActivity::VoiceActivity (const std::vector<float>& samples)
{
    const auto frameSamples = (size_t) (frameSeconds * recognitionRateHz);
    std::vector<float> levelDb;
    levelDb.reserve (samples.size() / frameSamples + 1);
    for (size_t at = 0; at + frameSamples <= samples.size(); at += frameSamples)
    {
        double sum = 0.0;
        for (size_t i = at; i < at + frameSamples; ++i)
            sum += (double) samples[i] * samples[i];
        const double meanSquare = sum / (double) frameSamples;
        // A frame of damaged samples (not a number) counts as silence.
        levelDb.push_back (meanSquare > 1.0e-9 && std::isfinite (meanSquare) ? (float) (10.0 * std::log10 (meanSquare)) : silenceDb);
    }
    if (levelDb.empty())
        return;
    auto sorted = levelDb;
    const auto nth = sorted.begin() + (ptrdiff_t) ((double) (sorted.size() - 1) * bedShare);
    std::nth_element (sorted.begin(), nth, sorted.end());
    bed = *nth;
    const float threshold = std::max (bed + marginDb, floorDb);
    voiced.reserve (levelDb.size());
    for (const float db : levelDb)
        voiced.push_back (db > threshold);
}

std::pair<size_t, size_t> VoiceActivity::framesOf (double startSeconds, double endSeconds) const
{
    if (! (startSeconds < endSeconds) || voiced.empty())
        return { 0, 0 };
    const auto toFrame = [this] (double seconds)
    { return (size_t) std::clamp (seconds / frameSeconds, 0.0, (double) voiced.size()); };
    return { toFrame (startSeconds), toFrame (endSeconds) };
}

std::optional<std::pair<double, double>> VoiceActivity::voiceWithin (double startSeconds, double endSeconds) const
{
    const auto [from, to] = framesOf (startSeconds, endSeconds);
    std::optional<size_t> first, last;
    for (size_t f = from; f < to; ++f)
        if (voiced[f])
        {
            if (! first)
                first = f;
            last = f;
        }
    if (! first)
        return std::nullopt;
    return std::make_pair ((double) *first * frameSeconds, (double) (*last + 1) * frameSeconds);
}

std::vector<std::pair<double, double>> VoiceActivity::stretchesWithin (double startSeconds, double endSeconds, double joinSeconds) const
{
    const auto [from, to] = framesOf (startSeconds, endSeconds);
    std::vector<std::pair<double, double>> stretches;
    std::optional<size_t> first, last;
    const auto close = [&]
    {
        if (first)
            stretches.push_back ({ (double) *first * frameSeconds, (double) (*last + 1) * frameSeconds });
        first.reset();
    };
    for (size_t f = from; f < to; ++f)
        if (voiced[f])
        {
            if (first && (double) (f - *last - 1) * frameSeconds > joinSeconds)
                close();
            if (! first)
                first = f;
            last = f;
        }
    close();
    return stretches;
}

double VoiceActivity::voicedSecondsWithin (double startSeconds, double endSeconds) const
{
    const auto [from, to] = framesOf (startSeconds, endSeconds);
    size_t count = 0;
    for (size_t f = from; f < to; ++f)
        count += voiced[f] ? 1 : 0;
    return (double) count * frameSeconds;
}
} // namespace Karaoke
