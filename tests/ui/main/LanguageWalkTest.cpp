// A window built in Indonesian shows no English text the table translates:
// every visible label, button, box and text field of the main window is
// walked, with the language as start-up leaves it.

#include "MainFixture.h"

#include "app/base/DataFolders.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripParts.h"

namespace
{
/** The shown texts of a component and its visible children, each with where it was seen. */
void collectTexts (juce::Component& c, const juce::String& path, std::vector<std::pair<juce::String, juce::String>>& out)
{
    // Preset and scene boxes show names, which are the user's (and name files).
    if (! c.isVisible() || dynamic_cast<PresetComboBox*> (&c) != nullptr)
        return;
    const auto here = path + "/" + (c.getName().isNotEmpty() ? c.getName() : c.getComponentID().isNotEmpty() ? c.getComponentID()
                                                                                                             : juce::String (typeid (c).name()));
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        out.emplace_back (label->getText(), here);
    else if (auto* button = dynamic_cast<juce::TextButton*> (&c))
        out.emplace_back (button->getButtonText(), here); // other buttons draw pictures, their text is a name
    else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&c))
        out.emplace_back (toggle->getButtonText(), here);
    else if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
    {
        out.emplace_back (box->getText(), here);
        out.emplace_back (box->getTextWhenNothingSelected(), here + " (nothing selected)");
    }
    else if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
        out.emplace_back (editor->getTextToShowWhenEmpty(), here + " (empty)");
    for (auto* child : c.getChildren())
        collectTexts (*child, here, out);
}

/** The texts shown in English although the table has their Indonesian. */
juce::StringArray englishWithARow (juce::Component& root)
{
    std::vector<std::pair<juce::String, juce::String>> texts;
    for (auto* child : root.getChildren())
        collectTexts (*child, {}, texts);
    juce::StringArray found;
    for (const auto& [text, where] : texts)
        if (text.trim().isNotEmpty() && tr (text) != text)
            found.addIfNotAlreadyThere ("\"" + text + "\" -> \"" + tr (text) + "\" at " + where);
    return found;
}

struct LanguageWalk : MainFixture
{
    void TearDown() override
    {
        MainFixture::TearDown();
        uiLanguage.store (0);
    }
};
} // namespace

TEST_F (LanguageWalk, aWindowStartedInIndonesianShowsNoEnglishTextThatHasARow)
{
    auto settings = openMainSettings();
    settings->setValue ("helpLang", "id");
    settings->saveIfNeeded();
    settings.reset();
    uiLanguage.store (1); // as start-up decides it, before any component takes a text

    main = std::make_unique<MainComponent>();
    main->setSize (1600, 900);
    runMessages (100);
    ASSERT_EQ (uiLanguage.load(), 1);
    const auto found = englishWithARow (*main);
    EXPECT_TRUE (found.isEmpty()) << found.size() << " texts:\n"
                                  << found.joinIntoString ("\n");
}

TEST_F (LanguageWalk, aLanguageChangeWhileRunningReachesEveryShownText)
{
    main = std::make_unique<MainComponent>();
    main->setSize (1600, 900);
    runMessages (100);
    // A slot whose menu was opened keeps the menu it built.
    ASSERT_FALSE (main->strips.isEmpty());
    main->strips[0]->refreshInsertSlotMenu (0);
    main->changeLanguage (1);
    runMessages (100);
    const auto found = englishWithARow (*main);
    EXPECT_TRUE (found.isEmpty()) << found.size() << " texts:\n"
                                  << found.joinIntoString ("\n");
}
