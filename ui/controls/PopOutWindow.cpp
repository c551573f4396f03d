/*
 * Paints a panel's title as a placeholder and passes a window's close, move and resize events on
 * to optional callbacks.
 */
#include "ui/controls/PopOutWindow.h"

#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace
{
constexpr int titleMargin = 12;
constexpr float outlineAlpha = 0.35f;
} // namespace

PanelStandIn::PanelStandIn (const juce::String& title, int width, int height)
{
    setName (title);
    setTitle (title);
    setSize (width, height);
}

void PanelStandIn::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (bodyBg));
    g.setColour (juce::Colour (textDim).withAlpha (outlineAlpha));
    g.drawRect (getLocalBounds());
    g.setColour (juce::Colour (textDim));
    g.drawFittedText (tr (getName()), getLocalBounds().reduced (titleMargin, 0), juce::Justification::centred, 3);
}

PopOutWindow::PopOutWindow (const juce::String& title, std::unique_ptr<juce::Component> content)
    : juce::DocumentWindow (title, juce::Colour (bodyBg), juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    // The window takes ownership of the content and sizes itself to fit it. This can already call
    // resized(), before an owner has set onBoundsChanged, hence the null test there.
    setContentOwned (content.release(), true);
    setResizable (true, false);
}

void PopOutWindow::closeButtonPressed()
{
    // Hidden first, so onClose finds the window already off the screen.
    setVisible (false);
    if (onClose != nullptr)
        onClose();
}

void PopOutWindow::moved()
{
    juce::DocumentWindow::moved();
    if (onBoundsChanged != nullptr)
        onBoundsChanged();
}

void PopOutWindow::resized()
{
    // The base class lays out the content first, so the callback runs after that.
    juce::DocumentWindow::resized();
    if (onBoundsChanged != nullptr)
        onBoundsChanged();
}
