// Shots of the application shell's own windows.

#include "app/LanguageChoice.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/DialogUtil.h"

namespace
{
using uishot::Placement;

// The first-start question as LanguageChoice::ask shows it.
std::unique_ptr<juce::Component> languageShot()
{
    auto box = DialogUtil::createAlertWindow (LanguageChoice::makeQuestion());
    jassert (box != nullptr);
    LanguageChoice::giveButtonsTheirOwnResults (*box);
    return box;
}

const uishot::Registration language ({ "shell.language", { 560, 320 }, Placement::window, languageShot });
} // namespace
