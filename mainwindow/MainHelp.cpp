// The main window's help settings: help balloons (the tooltip window), the
// help language, the toolbar's tooltips and accessible titles.

#include "mainwindow/MainComponent.h"

#include "engine/core/ProgramFlags.h"
#include "mainwindow/HelpMenu.h"
#include "mainwindow/LearnedKeys.h"
#include "platform/A11y.h"
#include "ui/controls/HelpText.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

// Puts the present helpBalloonsEnabled and uiLanguage into effect, so both must be set before the
// call. With save false nothing is written.
void MainComponent::applyHelpSettings (bool save)
{
    if (! helpBalloonsEnabled)
        panels[PanelNames::helpBalloons].reset();
    else
        panels.make (PanelNames::helpBalloons);

    widgets.helpBalloonsButton.setColour (juce::TextButton::textColourOffId, juce::Colour (helpBalloonsEnabled ? accentBlue : textDim));
    widgets.helpBalloonsButton.repaint();
    toolbarWidgetsControl.installToolbarTooltips();
    // The text is fetched again so that a notice already offered follows a change of language.
    if (update.offeredUpdateVersion.isNotEmpty())
        widgets.updateNoticeLabel.setText (helpTextWithValues ("update.available", update.offeredUpdateVersion, {}), juce::dontSendNotification);

    if (save)
        if (auto* s = settings())
        {
            s->setValue ("helpBalloons", helpBalloonsEnabled);
            // Language 1 is stored as "id", any other number as "en". langChosen becomes true with
            // every save, whichever setting was changed.
            s->setValue ("helpLang", uiLanguage.load() == 1 ? "id" : "en");
            s->setValue ("langChosen", true);
            s->saveIfNeeded();
        }
}
