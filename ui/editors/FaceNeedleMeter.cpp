#include "ui/editors/FaceNeedleMeter.h"

#include <cmath>

namespace Face
{
void NeedleMeter::setValue (float newReading)
{
    if (std::isfinite (newReading))
        reading = juce::jlimit (-40.0f, 6.0f, newReading);
}

void NeedleMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto bezel = juce::Rectangle<float> (1.0f, 1.0f, std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f));
    g.setGradientFill (blackBezel ? juce::ColourGradient (juce::Colour (0xff2a2a2c), 0.0f, 0.0f, juce::Colour (0xff060607), 0.0f, h, false)
                                  : juce::ColourGradient (juce::Colour (0xff8a8e96), 0.0f, 0.0f, juce::Colour (0xff3b3d43), 0.0f, h, false));
    g.fillRoundedRectangle (bezel, 9.0f);
    g.setColour (juce::Colour (blackBezel ? 0xff000000 : 0xff2a2b2f));
    g.drawRoundedRectangle (bezel, 9.0f, 1.5f);

    // The needle swings through 90 degrees from -40 dB to the top of the scale.
    const auto pivot = juce::Point<float> (w / 2.0f, h * 0.9f);
    const auto turn = juce::degreesToRadians (-45.0f + 90.0f * (reading + 40.0f) / 46.0f);
    const auto length = h * 0.7f;
    g.setColour (juce::Colour (0xffd23c2c));
    g.drawLine ({ pivot, pivot + juce::Point<float> (length * std::sin (turn), -length * std::cos (turn)) }, 1.5f);
}
} // namespace Face
