// The setup controller's interface language and help settings (SetupController.h):
// the help balloons (the tooltip window) with their button and the saved choice,
// and the switch of the language, which reaches the menu bar, the toolbar and
// every strip: the parts built after the setup hear it as its listeners.

#include "mainwindow/setup/SetupController.h"

#include "common/base/DataFolders.h"
#include "common/base/JuceTranslations.h"
#include "mainwindow/FallbackTooltipWindow.h"
#include "mainwindow/HelpMenu.h"
#include "mainwindow/MainPanels.h"
#include "mainwindow/ToolbarLogic.h"
#include "platform/FolderLock.h"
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

    main.helpBalloonsButton.setColour (juce::TextButton::textColourOffId, juce::Colour (helpBalloonsEnabled ? accentBlue : textDim));
    main.helpBalloonsButton.repaint();
    // The toolbar's tooltips and the update notice.
    for (auto* listener : languageListeners)
        listener->helpSettingsApplied();

    if (save)
        if (auto* s = main.settings.get())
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
    applyHelpSettings (true);
    // Start-up reads the language file first: it gets the choice too, so the
    // next start builds every window in one language.
    if (main.settingsLock == nullptr || ! main.settingsLock->heldElsewhere())
        if (auto file = openLanguageSettings(); file != nullptr && file->isValidFile())
        {
            file->setValue ("helpLang", language == 1 ? "id" : "en");
            file->setValue ("langChosen", true);
            file->saveIfNeeded();
        }
    // Texts the window and its strips keep are made again in the new language: the toolbar's
    // and the theme button's, and the menu bar's titles (it keeps the names it was given until
    // its model says they changed, which it reads on a later turn).
    for (auto* listener : languageListeners)
        listener->languageChanged();
    for (auto* strip : main.strips)
        strip->retranslate();
    main.frame.resized();
    if (language != before)
        main.boxes.tell (SceneQuestion::info, tr ("Language changed"),
                         tr ("Menus, dialogs and tooltips use the new language now. Close Zantu Mix and open it again to change the rest of the windows."));
}
