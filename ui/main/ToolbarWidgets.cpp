/*
 * Shows the account button as one line of text and keeps it current by polling: a timer asks the
 * sign-in slots for the name, caches the answer and repaints only when it changed, so painting
 * reads nothing but the cache.
 */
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
    // The cache stays empty until the first poll, 500 ms after construction.
    g.drawText (shownText.isEmpty() ? tr ("Sign in") : shownText, getLocalBounds(), juce::Justification::centred);
}
} // namespace AccountUi
