/*
 * Paints the toolbar's two badges, one for the tempo clock's state and one for the device's sample
 * rate. Both draw the same rounded body first and then their text in a colour adjusted to read on
 * it. Static helpers turn a state or rate into text, colour and symbol without touching the
 * component. A press only calls the installed callback.
 */
#include "ui/meters/StatusBadges.h"

#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
void paintBody (juce::Graphics& g, const juce::Component& c)
{
    // The half-pixel inset centres the one-pixel border on whole pixels. The font set at the end
    // stays in force for the text the caller draws next.
    const juce::Rectangle<float> body (0.5f, 0.5f, (float) std::max (0, c.getWidth() - 1), (float) std::max (0, c.getHeight() - 1));
    g.setColour (juce::Colour (topbarBg));
    g.fillRoundedRectangle (body, 4.0f);
    g.setColour (juce::Colour (buttonBorder));
    g.drawRoundedRectangle (body, 4.0f, 1.0f);
    g.setFont (ZantuLook::font (11.0f, "Bold"));
}

/** The rate in tenths of a kHz, rounded half away from zero (22050 Hz gives 221). */
long long tenthsOfKhz (double rateHz)
{
    return std::llround (rateHz / 100.0);
}
} // namespace

juce::Colour SyncIndicator::stateColour (int s)
{
    switch (s)
    {
        case 1:
            return juce::Colour (soloYellow);
        case 2:
            return juce::Colour (accentBlue);
        case 3:
            return juce::Colour (meterGreen);
        default:
            return juce::Colour (textDim);
    }
}

juce::String SyncIndicator::stateText (int s, bool mtc)
{
    if (s < 1 || s > 3)
        return tr ("Sync");
    return mtc ? tr ("MTC") : tr ("EXT");
}

SyncIndicator::Symbol SyncIndicator::stateSymbol (int s)
{
    // States 0 and 1 share the dot, so their text and colour tell them apart.
    return s == 2 ? Symbol::square : (s == 3 ? Symbol::triangle : Symbol::dot);
}

void SyncIndicator::mouseDown (const juce::MouseEvent&)
{
    if (onClick != nullptr)
        onClick();
}

void SyncIndicator::paint (juce::Graphics& g)
{
    paintBody (g, *this);
    // The integer halving keeps the symbol on whole pixels: a height of 27 gives 13. The text
    // column ends at x = 46 and the widest symbols start at w - 18, so they stay apart from a
    // width of 64 up.
    const float w = (float) getWidth(), h = (float) getHeight(), mid = (float) (getHeight() / 2);
    // The state's colour (the solo yellow for EXT) on the badge's bar colour, which a light theme
    // makes pale, read as small text (the badge's letters are bold, but small).
    g.setColour (readableOn (stateColour (state), juce::Colour (topbarBg), bodyTextContrast + 0.2));
    g.drawText (stateText (state, isMtc), juce::Rectangle<float> (8.0f, 0.0f, 38.0f, h), juce::Justification::centredLeft, true);
    switch (stateSymbol (state))
    {
        case Symbol::dot:
            g.fillEllipse (w - 17.0f, mid - 3.0f, 6.0f, 6.0f);
            break;
        case Symbol::square:
            g.fillRect (w - 18.0f, mid - 4.0f, 8.0f, 8.0f);
            break;
        case Symbol::triangle:
        {
            juce::Path p;
            p.addTriangle (w - 18.0f, mid - 5.0f, w - 18.0f, mid + 5.0f, w - 9.0f, mid);
            g.fillPath (p);
            break;
        }
    }
}

void SampleRateIndicator::setRate (double rateHz)
{
    // A NaN kept as the rate would fail the comparison below on every later call, so each one
    // would repaint.
    const double next = std::isfinite (rateHz) ? rateHz : 0.0;
    if (std::abs (next - rate) <= 0.5)
        return;
    rate = next;
    setTitle (tr ("Sample rate"));
    setDescription (rate > 0.0 ? juce::String (rate / 1000.0, 1) + tr (" kilohertz. Click to change.") : tr ("No audio device"));
    repaint();
}

juce::String SampleRateIndicator::rateText (double rateHz)
{
    // Written as a negated test so that NaN is refused along with zero and negative rates.
    if (! (rateHz > 0.0) || ! std::isfinite (rateHz))
        return "--- kHz";
    const double whole = std::round (rateHz / 1000.0);
    juce::String number;
    // 48000 lies on a whole kHz and gives "48"; 44100 is 100 Hz off 44 and gives "44.1"; 192000
    // takes the decimal for being at least 100000 and gives "192.0".
    if (rateHz >= 100000.0 || std::abs (rateHz - whole * 1000.0) >= 0.5)
    {
        const auto tenths = tenthsOfKhz (rateHz);
        number = juce::String (tenths / 10) + "." + juce::String (tenths % 10);
    }
    else
        number = juce::String ((long long) whole);
    return number + tr (" kHz");
}

void SampleRateIndicator::mouseDown (const juce::MouseEvent&)
{
    if (onClick != nullptr)
        onClick();
}

void SampleRateIndicator::paint (juce::Graphics& g)
{
    paintBody (g, *this);
    g.setColour (readableOn (juce::Colour (rate > 0.0 ? textBright : textDim), juce::Colour (topbarBg), bodyTextContrast + 0.2));
    g.drawText (rateText (rate), getLocalBounds(), juce::Justification::centred, true);
}
