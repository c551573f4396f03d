/*
 * Draws one pad's sample as a waveform and lets its start and end markers be moved by mouse or
 * through two accessible values in seconds. Markers are stored as fractions of the sample from 0
 * to 1; WaveTrim turns pixels into fractions and keeps the pair in order. Edits from both routes
 * pass through store(), which writes the pad, notifies the callbacks and repaints. paint() reads
 * the same atomics and takes its peaks from a cache that updatePeaks() keys by sample id and
 * column count.
 */
#include "pads/ui/WaveEdit.h"

#include "platform/PlatformPaths.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float minSpan = 0.001f, maxStart = 0.999f;
constexpr double proxyMaxSeconds = 3600.0, proxyStepSeconds = 0.01;
constexpr juce::uint32 waveColour = 0xff8f9bb5, shadeColour = 0xa0000000;
/** A column looks at about this many frames once it spans more. */
constexpr int64_t framesPerColumn = 64;

juce::String secondsText (double seconds)
{
    return juce::String (seconds, 3) + tr (" seconds");
}
} // namespace

juce::File padWaveShownFile()
{
    return platform::PlatformPaths::applicationSupport (platform::PlatformPaths::appFolderName).getChildFile ("padwave_shown");
}

namespace WaveTrim
{
double fractionAt (double x, int w) noexcept
{
    // Matches the 2 px margin paint() leaves at each side: at width 104, x 2, 52 and 102 give 0,
    // 0.5 and 1. Below width 6 the span is held at 1, so the divisor cannot be zero or negative.
    const double span = w < 6 ? 1.0 : (double) (w - 4);
    return std::clamp ((x - 2.0) / span, 0.0, 1.0);
}

std::pair<float, float> dragged (float start, float end, double f, bool moveEnd) noexcept
{
    // The moved marker stops 0.001 short of the other instead of pushing it: with start 0.4, an f
    // of 0.1 puts the end at 0.401. The other one changes only if it was out of range or left no
    // room for that gap.
    if (moveEnd)
    {
        const float s = std::clamp (start, 0.0f, maxStart);
        const auto e = std::max ((double) start + minSpan, f);
        return { s, e < (double) s + minSpan ? s + minSpan : (float) std::min (e, 1.0) };
    }
    const float s = (float) std::clamp (std::min ((double) end - minSpan, f), 0.0, (double) maxStart);
    return { s, end < s + minSpan ? s + minSpan : std::min (end, 1.0f) };
}
} // namespace WaveTrim

WaveEdit::WaveEdit (SamplePads& p) : pads (p)
{
    setTitle (tr ("Sample waveform"));
    const auto makeProxy = [this] (bool isEnd, const juce::String& title, const juce::String& help)
    {
        A11y::ValueSpec value;
        value.getValue = [this, isEnd]
        {
            const auto& pad = pads.pads[(size_t) index];
            return (double) (isEnd ? pad.end.load() : pad.start.load()) * durationSeconds();
        };
        value.getText = [this, isEnd]
        {
            const auto& pad = pads.pads[(size_t) index];
            return secondsText ((double) (isEnd ? pad.end.load() : pad.start.load()) * durationSeconds());
        };
        value.setValue = [this, isEnd] (double seconds)
        { setSeconds (isEnd, seconds); };
        value.minimum = 0.0;
        // The maximum is fixed and not the sample's length; dragged() cuts what is too large, so
        // 3600 s on a 2 s sample sets the end to 1.
        value.maximum = proxyMaxSeconds;
        value.step = proxyStepSeconds;
        auto proxy = std::make_unique<A11y::ValueProxy> (title, help, std::move (value));
        addAndMakeVisible (*proxy);
        proxies.push_back (std::move (proxy));
    };
    makeProxy (false, tr ("Sample start"), tr ("Where playback starts, in seconds"));
    makeProxy (true, tr ("Sample end"), tr ("Where playback stops, in seconds"));
}

WaveEdit::~WaveEdit() = default;

const PadSample* WaveEdit::shownSample() const
{
    return pads.pads[(size_t) std::clamp (index, 0, SamplePads::numPads - 1)].sample.load();
}

double WaveEdit::durationSeconds() const
{
    const auto* sample = shownSample();
    if (sample == nullptr || sample->sampleRate <= 0.0)
        return 0.0;
    return (double) sample->length / sample->sampleRate;
}

void WaveEdit::store (std::pair<float, float> range)
{
    auto& pad = pads.pads[(size_t) index];
    // Both values are written before onChange and onEdited run, so a callback that reads the pad
    // finds the new range.
    pad.start.exchange (range.first);
    pad.end.exchange (range.second);
    if (pads.onChange)
        pads.onChange();
    repaint();
    if (onEdited)
        onEdited();
}

void WaveEdit::setSeconds (bool setEnd, double seconds)
{
    const auto d = durationSeconds();
    // The duration must be positive for the division below. In a 2 s sample, 0.5 s becomes 0.25.
    if (shownSample() == nullptr || d <= 0.0 || ! std::isfinite (seconds))
        return;
    const auto& pad = pads.pads[(size_t) index];
    store (WaveTrim::dragged (pad.start.load(), pad.end.load(), seconds / d, setEnd));
}

void WaveEdit::mouseDown (const juce::MouseEvent& e)
{
    if (shownSample() == nullptr)
        return;
    const auto f = WaveTrim::fractionAt (e.position.x, getWidth());
    const auto& pad = pads.pads[(size_t) index];
    // The nearer marker is chosen once and held for the whole drag; a tie goes to the start. With
    // markers at 0.2 and 0.8, a press at 0.6 takes the end, and the mouseDrag() call moves it
    // there at once.
    dragEnd = std::abs (f - (double) pad.end.load()) < std::abs (f - (double) pad.start.load());
    mouseDrag (e);
}

void WaveEdit::mouseDrag (const juce::MouseEvent& e)
{
    if (shownSample() == nullptr)
        return;
    const auto& pad = pads.pads[(size_t) index];
    store (WaveTrim::dragged (pad.start.load(), pad.end.load(), WaveTrim::fractionAt (e.position.x, getWidth()), dragEnd));
}

void WaveEdit::updatePeaks (const PadSample* sample, int columns)
{
    const uint64_t key = sample != nullptr ? sample->id : 0;
    if (key == peaks.sampleId && columns == peaks.columns)
        return;
    peaks.sampleId = key;
    peaks.columns = columns;
    ++peaks.builds;
    peaks.values.assign ((size_t) std::max (columns, 0) * 2, 0.0f);
    if (sample == nullptr || columns <= 0 || sample->length < 1)
        return;

    const int64_t n = sample->length;
    const auto* left = sample->left.data();
    // A missing or short right channel is replaced by the left, so mono averages to itself.
    const auto* right = sample->right.size() >= (size_t) n ? sample->right.data() : left;
    if (sample->left.size() < (size_t) n)
        return;
    for (int64_t i = 0; i < columns; ++i)
    {
        // Neighbouring ranges share a boundary and leave no gap: 10 frames in 4 columns give 0-2,
        // 2-5, 5-7 and 7-10, ends excluded. With fewer frames than columns, d + 1 still gives each
        // column one frame.
        const int64_t d = n * i / columns;
        const int64_t e = std::max (n * (i + 1) / columns, d + 1);
        const int64_t m = std::min (e, n);
        // Ranges under 128 frames are read in full. A range of 1000 gives a step of 15 and so 67
        // reads.
        const int64_t step = (e - d) / framesPerColumn >= 2 ? (e - d) / framesPerColumn : 1;
        float lo = 0.0f, hi = 0.0f;
        for (int64_t j = d; j < m; j += step)
        {
            const float v = (left[j] + right[j]) * 0.5f;
            lo = std::min (lo, v);
            hi = std::max (hi, v);
        }
        peaks.values[(size_t) (2 * i)] = lo;
        peaks.values[(size_t) (2 * i + 1)] = hi;
    }
}

void WaveEdit::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (meterBg));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);

    const auto* sample = shownSample();
    if (sample == nullptr)
    {
        g.setColour (readableOn (juce::Colour (textDim), juce::Colour (meterBg)));
        g.setFont (13.0f);
        g.drawText (tr ("Drop a .wav / .aif / .mp3 file on this pad"), 0, 0, w, h, juce::Justification::centred);
        return;
    }

    const int ww = std::max (w - 4, 0), wh = std::max (h - 8, 0);
    updatePeaks (sample, ww);

    g.setColour (juce::Colour (waveColour));
    const int mid = wh / 2 + 4;
    const float half = 0.5f * (float) wh;
    for (int i = 0; i < ww && (size_t) (2 * i + 1) < peaks.values.size(); ++i)
    {
        const float top = (float) mid - peaks.values[(size_t) (2 * i + 1)] * half;
        // The extra pixel keeps silence visible as a line one pixel high. At height 108, mid is 54
        // and half is 50, so peaks of 0.5 and -0.5 span 29 to 80.
        const float bottom = (float) mid - peaks.values[(size_t) (2 * i)] * half + 1.0f;
        if (bottom > top)
            g.fillRect ((float) (i + 2), top, 1.0f, bottom - top);
    }

    const auto& pad = pads.pads[(size_t) index];
    const float start = pad.start.load(), end = pad.end.load();
    // These offsets leave out the 2 px margin, which is added at each use. With 200 columns a
    // start of 0.25 gives 50, so the shade ends at x 52 and the 2 px marker is centred there.
    const int sx = (int) ((float) ww * start), ex = (int) ((float) ww * end);
    g.setColour (juce::Colour (shadeColour));
    g.fillRect (2, 0, sx, h);
    g.fillRect (ex + 2, 0, ww - ex, h);

    g.setColour (juce::Colour (accentBlue));
    g.fillRect (sx + 1, 0, 2, h);
    g.fillRect (ex + 1, 0, 2, h);
    // The markers' letters and the times lie on the wave's well, which some themes make mid grey
    // (Light) or nearly their text colour (Arctic): both are moved until they read on it as small
    // text (the letters are bold, but 11 px).
    g.setColour (readableOn (juce::Colour (accentBlue), juce::Colour (meterBg)));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText ("S", sx + 5, 1, 12, 12, juce::Justification::centredLeft);
    g.drawText ("E", ex - 13, 1, 12, 12, juce::Justification::centredRight);

    const auto d = durationSeconds();
    g.setColour (readableOn (juce::Colour (textNormal), juce::Colour (meterBg)));
    g.setFont (11.0f);
    g.drawText (juce::String ((double) start * d, 3) + " s", sx + 5, h - 15, 70, 13, juce::Justification::centredLeft);
    g.drawText (juce::String ((double) end * d, 3) + " s", ex - 71, h - 15, 70, 13, juce::Justification::centredRight);
}

void WaveEdit::resized()
{
    // Both accessible values take the whole waveform as their area, wherever their markers stand.
    for (auto& proxy : proxies)
        proxy->setBounds (getLocalBounds());
}
