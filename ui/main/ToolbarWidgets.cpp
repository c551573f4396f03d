#include "ui/main/ToolbarWidgets.h"

#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

namespace AccountUi
{
Button::Button() : juce::Button ("Account")
{
    setTooltip (tr ("Your account, Orvix Link, updates and settings."));
    startTimer (pollMs);
}

Button::~Button()
{
    stopTimer();
}

void Button::timerCallback()
{
    const bool signedIn = hasSignIn != nullptr && hasSignIn();
    auto text = signedIn && displayName != nullptr ? displayName() : juce::String();
    if (text.isEmpty())
        text = tr ("Sign in");
    if (text != shownText)
    {
        shownText = text;
        repaint();
    }
}

void Button::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    g.setColour (juce::Colour (highlighted ? textBright : textNormal));
    g.setFont (ZantuLook::font (13.0f, "Regular"));
    g.drawText (shownText.isEmpty() ? tr ("Sign in") : shownText, getLocalBounds(), juce::Justification::centred);
}
} // namespace AccountUi

void SyncIndicator::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (synced ? accentBlue : textDim));
    const auto area = getLocalBounds().toFloat().reduced (4.0f);
    const float d = juce::jmin (area.getWidth(), area.getHeight());
    g.fillEllipse (area.withSizeKeepingCentre (d, d));
}

void SyncIndicator::mouseUp (const juce::MouseEvent&)
{
    if (onClick != nullptr)
        onClick();
}

void SampleRateIndicator::setRate (double newRateHz)
{
    if (newRateHz != rateHz)
    {
        rateHz = newRateHz;
        repaint();
    }
}

void SampleRateIndicator::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (rateHz > 0.0 ? textNormal : textDim));
    g.setFont (ZantuLook::font (12.0f, "Regular"));
    const auto text = rateHz > 0.0 ? juce::String (rateHz / 1000.0, 1) + " kHz" : juce::String ("--");
    g.drawText (text, getLocalBounds(), juce::Justification::centred);
}

void SampleRateIndicator::mouseUp (const juce::MouseEvent&)
{
    if (onClick != nullptr)
        onClick();
}
