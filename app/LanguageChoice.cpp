#include "app/LanguageChoice.h"

#include "common/base/DataFolders.h"
#include "common/base/JuceTranslations.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"

namespace LanguageChoice
{
namespace
{
const char* const englishButton = "English";
const char* const indonesianButton = "Bahasa Indonesia";

// Writes the answer into an opened settings file, only when the file was
// read without error (a damaged file is not replaced by one holding only
// these keys), and saves at once.
void store (juce::PropertiesFile& settings, const char* code)
{
    if (! settings.isValidFile())
        return;
    settings.setValue ("helpLang", code);
    settings.setValue ("langChosen", true);
    settings.saveIfNeeded();
}
} // namespace

juce::MessageBoxOptions makeQuestion()
{
    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::QuestionIcon)
        .withTitle (tr ("Language / Bahasa"))
        .withMessage (tr ("Choose the language of Zantu Mix.\nPilih bahasa Zantu Mix.\n\nYou can change it later in Setup > Language.\nAnda bisa mengubahnya nanti di Setup > Bahasa (Language)."))
        .withButton (tr (englishButton))
        .withButton (tr (indonesianButton));
}

// The alert look gives the second of two buttons the result 0 and the Escape
// key, which would make Indonesian the same answer as a dismissed box. The
// Indonesian button gets a result of its own and loses Escape (which then
// closes the box with 0, English); its letter key stays.
void giveButtonsTheirOwnResults (juce::AlertWindow& window)
{
    for (auto* child : window.getChildren())
    {
        auto* button = dynamic_cast<juce::TextButton*> (child);
        if (button == nullptr)
            continue;

        if (button->getButtonText() == tr (indonesianButton))
        {
            const auto text = button->getButtonText();
            const juce::KeyPress letter ((int) juce::CharacterFunctions::toLowerCase (text[0]), 0, 0);
            const bool hadLetter = button->isRegisteredForShortcut (letter);
            button->clearShortcuts();
            if (hadLetter)
                button->addShortcut (letter);
            button->setCommandToTrigger (nullptr, indonesianResult, false);
        }
        else if (button->getButtonText() == tr (englishButton))
        {
            button->setCommandToTrigger (nullptr, englishResult, false);
        }
    }
}

void ask (std::function<void()> continuation)
{
    // Asked at the first start, before any window: in the middle of the screen, wherever the
    // pointer was left.
    DialogUtil::showMessageBoxCentred (
        makeQuestion(),
        [continuation = std::move (continuation)] (int result)
        { onChosen (result, continuation); },
        giveButtonsTheirOwnResults);
}

void onChosen (int result, const std::function<void()>& continuation)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const bool indonesian = result == indonesianResult;
    uiLanguage = indonesian ? 1 : 0;
    installJuceTranslations();

    const char* code = indonesian ? "id" : "en";
    store (*openLanguageSettings(), code);
    // The main window reads the language again from its own settings file.
    store (*openMainSettings(), code);

    if (continuation)
        continuation();
}
} // namespace LanguageChoice
