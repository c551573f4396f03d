/*
 * Turns pairs of block peaks into two falling bars and a held peak number. pushPeaks converts them
 * to decibels, moves the bar levels, raises the held peak and compares rounded copies with those
 * last shown to decide on a repaint. paint works from the unrounded levels and gets each bar's
 * height through litFraction. A click resets the held peak and leaves the bars to fall by
 * themselves.
 */
#include "media/ui/StereoMeter.h"

#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace RecorderUi
{
namespace
{
constexpr float floorDb = -100.0f;
constexpr juce::uint32 clipRed = 0xFFFF2A2A;

float peakToDb (float x)
{
    // The limit 0.00001 is -100 dB itself. Silence, NaN and infinity all give floorDb, so none of
    // them can stick in the held peak.
    return std::isfinite (x) && x > 0.00001f ? std::max (floorDb, 20.0f * std::log10 (x)) : floorDb;
}

float follow (float shown, float target)
{
    // Up at once, down by steps: a bar at -10 dB with a target of -40 dB goes to -11.5 dB, and max
    // stops the fall at the target.
    return shown < target ? target : std::max (shown - StereoMeter::fallPerTickDb, target);
}
} // namespace

StereoMeter::StereoMeter()
{
    setTitle (tr ("Media level"));
    setTooltip (tr ("Media output level. The number is the highest peak: click to reset."));
}

StereoMeter::~StereoMeter() = default;

bool StereoMeter::pushPeaks (float left, float right)
{
    const float l = peakToDb (std::abs (left)), r = peakToDb (std::abs (right));
    peakHold = std::max ({ peakHold, l, r });
    levelLeft = follow (levelLeft, l);
    levelRight = follow (levelRight, r);
    // Doubling before rounding gives half-decibel steps: -12.2 dB becomes -24 and -12.3 dB becomes
    // -25, which counts as a move.
    const int sl = (int) std::lround (2.0f * levelLeft), sr = (int) std::lround (2.0f * levelRight);
    const int sp = (int) std::lround (10.0f * peakHold);
    if (sl == shownLeft && sr == shownRight && sp == shownPeak)
        return false;
    shownLeft = sl;
    shownRight = sr;
    shownPeak = sp;
    repaint();
    return true;
}

float StereoMeter::litFraction (float levelDb)
{
    // The curve gives loud levels more of the bar: -12 dB makes u 0.8 and lights about 0.70 of it.
    const float u = juce::jlimit (0.0f, 1.0f, (std::max (levelDb, -60.0f) + 60.0f) / 60.0f);
    return (0.6f * u + 0.4f) * u;
}

void StereoMeter::mouseDown (const juce::MouseEvent&)
{
    peakHold = floorDb;
    repaint();
}

void StereoMeter::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int n = std::min (h, 14);
    g.setFont (juce::Font (9.0f, juce::Font::bold));
    g.setColour (juce::Colour (peakHold >= 0.0f ? clipRed : textBright));
    g.drawText (peakHold <= -59.9f ? juce::String ("-inf") : juce::String (peakHold, 1), 0, 0, w, n, juce::Justification::centred, true);

    g.setColour (juce::Colour (meterBg));
    g.fillRect (0, n, w, h - n);

    // At w = 30 each bar is 12 wide, covering 2 to 14 and 16 to 28.
    const int y0 = n + 4, bh = std::max (h - n - 8, 0), bw = (w - 6) / 2;
    if (bw <= 0 || bh <= 0)
        return;
    // The gradient spans the full bar, not the lit part, so each colour stays at its own level
    // while the bar moves.
    juce::ColourGradient lit (juce::Colour (meterRed), 0.0f, (float) y0, juce::Colour (meterGreen), 0.0f, (float) (y0 + bh), false);
    lit.addColour (0.15, juce::Colour (meterRed));
    lit.addColour (0.3, juce::Colour (meterYellow));
    const int xs[] = { 2, bw + 4 };
    const float levels[] = { levelLeft, levelRight };
    for (int k = 0; k < 2; ++k)
    {
        g.setColour (juce::Colour (meterDark));
        g.fillRect (xs[k], y0, bw, bh);
        const int litHeight = (int) (litFraction (levels[k]) * (float) bh);
        g.setGradientFill (lit);
        g.fillRect (xs[k], y0 + bh - litHeight, bw, litHeight);
    }
}
} // namespace RecorderUi
