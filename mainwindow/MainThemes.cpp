// The main window's recolouring for the look in use: what is not painted
// straight from the look variables, in the window, its strips and every
// desktop window (the theme trio and the coalesced refresh that runs it are
// the themes controller's).

#include "mainwindow/MainComponent.h"

#include "platform/A11y.h"
#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"
#include "ui/look/text/Translation.h"

namespace
{
constexpr juce::uint32 armColour = 0xffe5352b;
constexpr juce::uint32 darkButtonOn = 0xff1a1a1e;
} // namespace

void MainComponent::recolourForTheme()
{
    themesControl.refreshThemeButtonLabel();
    lookAndFeel.installColours();
    setOpaque (juce::Colour (bodyBg).isOpaque());
    for (auto* strip : mixer.strips)
    {
        strip->recolourControls (armColour, darkButtonOn);
        strip->sendLookAndFeelChange();
        strip->repaint();
    }
    widgets.panicButton.setColour (juce::TextButton::textColourOffId, juce::Colour (muteRed));
    // The bottom row's readouts were coloured once, in the theme the window started with.
    widgets.statusLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
    widgets.tempoLabel.setColour (juce::Label::textColourId, juce::Colour (tempoControl.shownBpmAuto ? accentBlue : textNormal));
    toolbarWidgetsControl.updateDuckingButton();
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* top = desktop.getComponent (i))
        {
            top->sendLookAndFeelChange();
            top->repaint();
        }
    sendLookAndFeelChange();
    repaint();
}
