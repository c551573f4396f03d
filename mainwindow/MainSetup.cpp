// The main window's switch of the interface language, which reaches the whole
// window: the menu bar, the toolbar and every strip.

#include "mainwindow/MainComponent.h"

#include "common/base/DataFolders.h"
#include "common/base/JuceTranslations.h"
#include "platform/A11y.h"
#include "ui/look/text/Translation.h"

void MainComponent::changeLanguage (int language)
{
    const int before = uiLanguage.load();
    uiLanguage.store (language);
    installJuceTranslations();
    // The menu bar reads its titles again; it kept the old language's until a menu opened.
    commandsControl.menuItemsChanged();
    applyHelpSettings (true);
    // Start-up reads the language file first: it gets the choice too, so the
    // next start builds every window in one language.
    if (settingsLock == nullptr || ! settingsLock->heldElsewhere())
        if (auto file = openLanguageSettings(); file != nullptr && file->isValidFile())
        {
            file->setValue ("helpLang", language == 1 ? "id" : "en");
            file->setValue ("langChosen", true);
            file->saveIfNeeded();
        }
    // Texts the window and its strips keep are made again in the new language.
    toolbarWidgetsControl.applyToolbarTexts();
    themesControl.refreshThemeButtonLabel();
    for (auto* strip : mixer.strips)
    {
        strip->refreshAccessibleTitles();
        for (int slot = 0; slot < 4; ++slot)
        {
            strip->insertMenus.insertMenuBuilt[(size_t) slot] = false; // a menu built once keeps its texts otherwise
            strip->insertMenus.refreshInsertSlotMenu (slot);
        }
        strip->routing.rebuildIoLists (-1, -1, nullptr);
        strip->routingLists.refreshMidiPortMenu();
        // The box shows the chosen item's text only when the choice changes.
        auto& channelBox = strip->inputSection.midiChannelBox;
        const int channel = channelBox.getSelectedId();
        channelBox.changeItemText (1, tr ("All"));
        channelBox.setSelectedId (0, juce::dontSendNotification);
        channelBox.setSelectedId (channel, juce::dontSendNotification);
    }
    resized();
    // The window's menu bar keeps the names it was given until its model says they changed.
    commandsControl.menuItemsChanged();
    if (language != before)
        sceneHost.tell (SceneQuestion::info, tr ("Language changed"),
                        tr ("Menus, dialogs and tooltips use the new language now. Close Zantu Mix and open it again to change the rest of the windows."));
}
