#include "media/lyrics/VoiceActivity.h"

#include "media/lyrics/SongAudio.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace Karaoke
{
namespace
{
constexpr float silenceDb = -90.0f;
constexpr double bedShare = 0.1;

// The spectrum of each 10 ms frame through a 30 ms Hann window centred on it (zero-padded to
// 512 points). A window of only the frame's own 160 samples holds two or three periods of a low
// note, and what it reads of the note then turns with the note's phase at the frame's start: a
// held chord seemed to come and go four to six times a second, as syllables do.
constexpr int fftOrder = 9;
constexpr int fftSize = 1 << fftOrder;
constexpr size_t windowFrames = 3;
// Bands of at least four bins (31.25 Hz each) over the 120 Hz to 7 kHz the song was filtered to;
// bands 1 to 9 are the speech band.
constexpr std::array<double, 13> bandEdgesHz { 120, 250, 400, 600, 850, 1150, 1500, 2000, 2600, 3300, 4200, 5400, 7000 };
constexpr size_t numBands = bandEdgesHz.size() - 1;
constexpr size_t firstSpeechBand = 1, endSpeechBand = 10;
/** A band's bed is the level the quietest fifth of the sounding frames stays below in it. */
constexpr double bandBedShare = 0.2;
/** The frame's gain over the bed is read in the bands the bed sounds in (within 20 dB of its
    loudest band): the gain the lowest quarter of them stays below, so that the bands the voice
    fills do not count and a bed that swells (a tremolo, a fade) is followed as a whole. */
constexpr double gainBandShare = 0.01, gainRankShare = 0.25;
/** No frame's gain counts above the one three quarters of the frames stay below. */
constexpr double gainCapShare = 0.75;
/** A band's steady part is the level the quietest twentieth of the sounding frames stays
    below; a band swells when its bed stands a quarter above that. */
constexpr double steadyShare = 0.05, swellShare = 0.25;
/** The bed's gain is read from the frame and its neighbours: five frames, 50 ms. */
constexpr int gainFrames = 2;
/** A band with (next to) no bed counts a bed 40 dB under the loudest one. */
constexpr double emptyBandShare = 1.0e-4;
/** A voice lasts at least 30 ms, which the window spreads over five frames (a click of a beat
    spreads over three or four); gaps of at most 20 ms inside it are voice. One shorter than
    100 ms with no other voice within 300 ms of it is a moment of the bed, not a syllable. */
constexpr size_t shortestVoiceFrames = 5, longestGapFrames = 2, shortestLoneVoiceFrames = 10, loneGapFrames = 30;

using Bands = std::array<float, numBands>;

std::vector<Bands> bandPowers (const std::vector<float>& samples, size_t frameSamples)
{
    juce::dsp::FFT fft (fftOrder);
    const size_t windowSamples = windowFrames * frameSamples, lead = (windowSamples - frameSamples) / 2;
    std::vector<float> window (windowSamples), data (2 * fftSize);
    for (size_t i = 0; i < windowSamples; ++i)
        window[i] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * ((double) i + 0.5) / (double) windowSamples));
    std::array<std::pair<int, int>, numBands> bins {};
    for (size_t b = 0; b < numBands; ++b)
        bins[b] = { (int) std::ceil (bandEdgesHz[b] * fftSize / recognitionRateHz), (int) std::ceil (bandEdgesHz[b + 1] * fftSize / recognitionRateHz) };

    std::vector<Bands> powers;
    powers.reserve (samples.size() / frameSamples + 1);
    for (size_t at = 0; at + frameSamples <= samples.size(); at += frameSamples)
    {
        std::fill (data.begin(), data.end(), 0.0f);
        for (size_t i = 0; i < windowSamples; ++i)
            if (at + i >= lead && at + i - lead < samples.size() && std::isfinite (samples[at + i - lead]))
                data[i] = samples[at + i - lead] * window[i];
        fft.performFrequencyOnlyForwardTransform (data.data(), true);
        Bands bands {};
        for (size_t b = 0; b < numBands; ++b)
            for (int k = bins[b].first; k < bins[b].second; ++k)
                bands[b] += data[(size_t) k] * data[(size_t) k];
        powers.push_back (bands);
    }
    return powers;
}

/** Each frame's band powers as the mean over it and reach frames either side. */
std::vector<Bands> smoothed (const std::vector<Bands>& powers, int reach)
{
    std::vector<Bands> out (powers.size());
    for (size_t f = 0; f < powers.size(); ++f)
    {
        const size_t from = f >= (size_t) reach ? f - (size_t) reach : 0;
        const size_t to = std::min (powers.size(), f + (size_t) reach + 1);
        for (size_t b = 0; b < numBands; ++b)
        {
            double sum = 0.0;
            for (size_t k = from; k < to; ++k)
                sum += powers[k][b];
            out[f][b] = (float) (sum / (double) (to - from));
        }
    }
    return out;
}

/** The value the given share of the values stays below (the values are reordered). */
float shareOf (std::vector<float>& values, double share)
{
    const auto nth = values.begin() + (ptrdiff_t) ((double) (values.size() - 1) * share);
    std::nth_element (values.begin(), nth, values.end());
    return *nth;
}

/** The runs of frames that hold the value given, as [start, end) frames in order. */
std::vector<std::pair<size_t, size_t>> runsOf (const std::vector<bool>& voiced, bool value)
{
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t f = 0; f < voiced.size();)
    {
        if (voiced[f] != value)
        {
            ++f;
            continue;
        }
        size_t end = f;
        while (end < voiced.size() && voiced[end] == value)
            ++end;
        runs.push_back ({ f, end });
        f = end;
    }
    return runs;
}

void setFrames (std::vector<bool>& voiced, std::pair<size_t, size_t> run, bool value)
{
    std::fill (voiced.begin() + (ptrdiff_t) run.first, voiced.begin() + (ptrdiff_t) run.second, value);
}

/** Gaps of at most longestGapFrames inside the voice close; runs of voice shorter than
    shortestVoiceFrames go; then a run shorter than shortestLoneVoiceFrames with no other run
    within loneGapFrames goes too. */
void keepSteadyVoice (std::vector<bool>& voiced)
{
    const size_t n = voiced.size();
    for (const auto& gap : runsOf (voiced, false))
        if (gap.first > 0 && gap.second < n && gap.second - gap.first <= longestGapFrames)
            setFrames (voiced, gap, true);
    for (const auto& run : runsOf (voiced, true))
        if (run.second - run.first < shortestVoiceFrames)
            setFrames (voiced, run, false);
    const auto runs = runsOf (voiced, true);
    for (size_t r = 0; r < runs.size(); ++r)
    {
        const auto [from, to] = runs[r];
        const bool nearBefore = r > 0 && from - runs[r - 1].second <= loneGapFrames;
        const bool nearAfter = r + 1 < runs.size() && runs[r + 1].first - to <= loneGapFrames;
        if (to - from < shortestLoneVoiceFrames && ! nearBefore && ! nearAfter)
            setFrames (voiced, runs[r], false);
    }
}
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
    bed = shareOf (sorted, bedShare);

    // The bed in each band, read over five frames so that the chance of noise in one frame does
    // not count: the part that stays (what it keeps to in its quietest moments) and the part
    // that swells, up to the level the quietest fifth of the sounding frames stays below.
    const auto powers = bandPowers (samples, frameSamples);
    const auto gainPowers = smoothed (powers, gainFrames);
    Bands steady {}, swell {}, bedPower {};
    std::vector<float> column;
    column.reserve (gainPowers.size());
    for (size_t b = 0; b < numBands; ++b)
    {
        column.clear();
        for (size_t f = 0; f < gainPowers.size(); ++f)
            if (levelDb[f] > silenceDb)
                column.push_back (gainPowers[f][b]);
        if (column.empty())
            continue;
        bedPower[b] = shareOf (column, bandBedShare);
        steady[b] = shareOf (column, steadyShare);
        swell[b] = bedPower[b] - steady[b];
    }
    const double loudestBed = *std::max_element (bedPower.begin(), bedPower.end());
    // The bed's swell is read in the bands it sounds in (within 20 dB of its loudest) and swells
    // in; a band that only stays (a held chord under a tremolo of noise) keeps its level
    // whatever the rest does, and so is neither read as swelling with it nor as voice when the
    // rest falls quiet.
    std::vector<size_t> gainBands;
    for (size_t b = 0; b < numBands; ++b)
        if (swell[b] > 0.0f && bedPower[b] >= loudestBed * gainBandShare && swell[b] >= swellShare * bedPower[b])
            gainBands.push_back (b);
    const double emptyBand = std::max (loudestBed * emptyBandShare, 1.0e-12);
    const auto gainRank = (size_t) ((double) gainBands.size() * gainRankShare);

    // How far the swelling part of the bed is up in each frame: the gain the lowest quarter of
    // those bands stays below, so that the bands the voice fills do not count.
    std::vector<float> gains (gainBands.size()), frameGain (powers.size(), -1.0f), sounding;
    for (size_t f = 0; f < powers.size(); ++f)
    {
        if (levelDb[f] <= floorDb)
            continue;
        frameGain[f] = 1.0f;
        if (gainBands.empty())
            continue;
        for (size_t i = 0; i < gainBands.size(); ++i)
        {
            const auto b = gainBands[i];
            gains[i] = (float) std::max (0.0, ((double) gainPowers[f][b] - steady[b]) / swell[b]);
        }
        std::nth_element (gains.begin(), gains.begin() + (ptrdiff_t) gainRank, gains.end());
        frameGain[f] = gains[gainRank];
        sounding.push_back (frameGain[f]);
    }
    // A voice in every band the bed swells in (a chord under a low voice) lifts the frame's gain
    // with it: no frame's gain is taken above the one most of the song's frames stay below.
    const double mostGain = sounding.empty() ? 1.0 : shareOf (sounding, gainCapShare);

    // A frame is voice when its speech band stands marginDb over the bed as loud as the bed is
    // in that frame, and the frame is louder than the floor.
    const double excessShare = std::pow (10.0, marginDb / 10.0) - 1.0;
    voiced.assign (levelDb.size(), false);
    for (size_t f = 0; f < powers.size(); ++f)
    {
        if (frameGain[f] < 0.0f)
            continue;
        const double gain = std::min ((double) frameGain[f], mostGain);
        double over = 0.0, under = 0.0;
        for (size_t b = firstSpeechBand; b < endSpeechBand; ++b)
        {
            const double expected = std::max (steady[b] + gain * swell[b], emptyBand);
            over += std::max (0.0, (double) powers[f][b] - expected);
            under += expected;
        }
        voiced[f] = over > excessShare * under;
    }
    keepSteadyVoice (voiced);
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
