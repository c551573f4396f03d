// The setup controller's interface language and help settings (SetupController.h):
// the help balloons (the tooltip window) with their button and the saved choice,
// and the switch of the language, which reaches the menu bar, the toolbar and
// every strip through the Host.

#include "mainwindow/setup/SetupController.h"

#include "common/base/DataFolders.h"
#include "common/base/JuceTranslations.h"
#include "mainwindow/FallbackTooltipWindow.h"
#include "mainwindow/HelpMenu.h"
#include "mainwindow/MainPanels.h"
#include "mainwindow/ToolbarLogic.h"
#include "ui/controls/HelpText.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

void SetupController::applyHelpSettings (bool save)
{
    if (! helpBalloonsEnabled)
        panels[PanelNames::helpBalloons].reset();
    else
        panels.make (PanelNames::helpBalloons);

    host.helpBalloonsButton().setColour (juce::TextButton::textColourOffId, juce::Colour (helpBalloonsEnabled ? accentBlue : textDim));
    host.helpBalloonsButton().repaint();
    host.installToolbarTooltips();
    if (host.offeredUpdateVersion().isNotEmpty())
        host.updateNoticeLabel().setText (helpTextWithValues ("update.available", host.offeredUpdateVersion(), {}), juce::dontSendNotification);

    if (save)
        if (auto* s = host.settings())
        {
            s->setValue ("helpBalloons", helpBalloonsEnabled);
            s->setValue ("helpLang", uiLanguage.load() == 1 ? "id" : "en");
            s->setValue ("langChosen", true);
            s->saveIfNeeded();
        }
}

void SetupController::changeLanguage (int language)
{
    const int before = uiLanguage.load();
    uiLanguage.store (language);
    installJuceTranslations();
    // The menu bar reads its titles again; it kept the old language's until a menu opened.
    host.menuItemsChanged();
    applyHelpSettings (true);
    // Start-up reads the language file first: it gets the choice too, so the
    // next start builds every window in one language.
    if (! host.settingsHeldElsewhere())
        if (auto file = openLanguageSettings(); file != nullptr && file->isValidFile())
        {
            file->setValue ("helpLang", language == 1 ? "id" : "en");
            file->setValue ("langChosen", true);
            file->saveIfNeeded();
        }
    // Texts the window and its strips keep are made again in the new language.
    host.applyToolbarTexts();
    host.refreshThemeButtonLabel();
    for (auto* strip : host.strips())
        strip->retranslate();
    host.window().resized();
    // The window's menu bar keeps the names it was given until its model says they changed.
    host.menuItemsChanged();
    if (language != before)
        host.tell (SceneQuestion::info, tr ("Language changed"),
                   tr ("Menus, dialogs and tooltips use the new language now. Close Zantu Mix and open it again to change the rest of the windows."));
}
