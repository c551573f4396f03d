/*
 * Checks that an answer to the language question sets the program's language, the framework's
 * translations and the stored settings before the caller's continuation runs, and that it runs
 * once. Some cases open the box with ask, answer it by button or key and pump messages until the
 * continuation has filled in a Seen record. Others call onChosen directly and check at once. Every
 * case runs under both the framework's look and the program's. The language, the default look and
 * the translations are shared by the whole process, so the fixture resets them after each case.
 */
#include "app/LanguageChoice.h"
#include "common/base/DataFolders.h"

#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

namespace
{
// What the continuation saw when it ran.
struct Seen
{
    int calls = 0;
    // Neither English (0) nor Indonesian (1), so a continuation that never ran cannot pass for a
    // choice.
    int language = -1;
    bool frameworkIndonesian = false;
};

// The question is asked before the main window installs the program's look
// and feel, and may be asked after it: both looks' alert windows are tried.
enum class Look
{
    framework,
    program,
};

// The temporary folder is a member, so it exists before SetUp runs and lasts until TearDown is
// done.
struct LanguageChoiceTest : ::testing::TestWithParam<Look>
{
    testkit::TempDataFolder temp;
    Seen seen;
    // Stays null for Look::framework. Passing that null to setDefaultLookAndFeel selects the
    // framework's own look.
    std::unique_ptr<ZantuMixLookAndFeel> look;

    void SetUp() override
    {
        uiLanguage = 0;
        if (GetParam() == Look::program)
        {
            // Kept in the fixture because setDefaultLookAndFeel does not take ownership.
            look = std::make_unique<ZantuMixLookAndFeel>();
            juce::LookAndFeel::setDefaultLookAndFeel (look.get());
        }
    }

    void TearDown() override
    {
        // Unset while the look still exists, as the member is destroyed only after TearDown.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        uiLanguage = 0;
        // Without mappings translate returns its input, so "Batal" in the next case can only come
        // from that case's own choice.
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        // A case that stopped early may leave its box open. exitModalState ends the modal state at
        // once, so the loop moves on to the next box, but the callbacks arrive later through the
        // message loop.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
        // Lets those late callbacks run while the fixture is alive, since the continuation holds a
        // pointer to it.
        testkit::pumpFor (20);
    }

    // Records the state at the moment of the call, which shows that the language was in force
    // before the continuation ran and not just by the end of the case.
    std::function<void()> continuation()
    {
        return [this]
        {
            ++seen.calls;
            seen.language = uiLanguage.load();
            // "Cancel" turns into "Batal" only while the Indonesian mappings are installed, so
            // this tests the framework's texts apart from uiLanguage.
            seen.frameworkIndonesian = juce::translate ("Cancel") == "Batal";
        };
    }

    // Null when nothing is modal or the modal component is not an alert window.
    static juce::AlertWindow* openBox()
    {
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    // Looks through the box's direct children for the exact button text; null if there is none.
    static juce::TextButton* button (juce::AlertWindow& box, const juce::String& text)
    {
        for (auto* child : box.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == text)
                return b;
        return nullptr;
    }

    void answerAndWait()
    {
        ASSERT_TRUE (testkit::pumpUntil ([this]
                                         { return seen.calls > 0; }));
        // Waiting ends at the first call. These further 50 ms give a wrong second call time to
        // show up in the count.
        testkit::pumpFor (50);
        EXPECT_EQ (seen.calls, 1);
    }

    // Opens the file afresh, so the answer is what was saved to disk and not a value held in
    // memory. "(none)" tells a missing key from an empty value.
    static juce::String stored (const juce::File& file, const char* key)
    {
        juce::PropertiesFile settings (file, makeMainSettingsOptions());
        return settings.getValue (key, "(none)");
    }
};

// A key as the window's key handling receives it.
void press (juce::Component& window, const juce::KeyPress& key)
{
    // Called directly, so the case does not depend on the window having keyboard focus.
    window.keyPressed (key);
}

// A look-and-feel that cannot make an alert window.
struct NoAlertLook : juce::LookAndFeel_V4
{
    juce::AlertWindow* createAlertWindow (const juce::String&, const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                                          juce::MessageBoxIconType, int, juce::Component*) override
    {
        return nullptr;
    }
};
} // namespace

TEST_P (LanguageChoiceTest, asksInBothLanguagesWithTheEnglishButtonFirst)
{
    const auto question = LanguageChoice::makeQuestion();
    EXPECT_EQ (question.getTitle(), "Language / Bahasa");
    EXPECT_TRUE (question.getMessage().startsWith ("Choose the language of Zantu Mix.\nPilih bahasa Zantu Mix.\n\n"));
    EXPECT_EQ (question.getIconType(), juce::MessageBoxIconType::QuestionIcon);
    ASSERT_EQ (question.getNumButtons(), 2);
    EXPECT_EQ (question.getButtonText (0), "English");
    EXPECT_EQ (question.getButtonText (1), "Bahasa Indonesia");

    // The bilingual message maps to itself in Indonesian too.
    uiLanguage = 1;
    EXPECT_EQ (LanguageChoice::makeQuestion().getMessage(), question.getMessage());
}

TEST_P (LanguageChoiceTest, indonesianIsAppliedAndStoredInBothFilesBeforeTheContinuationRunsOnce)
{
    LanguageChoice::ask (continuation());
    EXPECT_EQ (seen.calls, 0); // ask returns before the answer

    auto* box = openBox();
    ASSERT_NE (box, nullptr);
    auto* indonesian = button (*box, "Bahasa Indonesia");
    ASSERT_NE (indonesian, nullptr);
    // triggerClick only posts the click; it takes effect when answerAndWait pumps messages.
    indonesian->triggerClick();
    answerAndWait();

    EXPECT_EQ (seen.language, 1);
    EXPECT_TRUE (seen.frameworkIndonesian);
    for (auto& file : { languageSettingsFile(), makeDataFolders().settingsFile })
    {
        EXPECT_EQ (stored (file, "helpLang"), "id") << file.getFullPathName();
        EXPECT_EQ (stored (file, "langChosen"), "1") << file.getFullPathName();
    }
}

TEST_P (LanguageChoiceTest, englishReturnAndEscapeGiveEnglishTheLetterBIndonesian)
{
    enum class Answer
    {
        englishButton,
        escapeKey,
        returnKey,
        letterB,
    };
    const std::pair<Answer, const char*> answers[] = {
        { Answer::englishButton, "en" },
        { Answer::escapeKey, "en" },
        { Answer::returnKey, "en" },
        { Answer::letterB, "id" },
    };
    for (auto& [answer, expected] : answers)
    {
        // The count must start from 0 on each pass: answerAndWait waits for it to rise and then
        // expects exactly 1.
        seen = {};
        // "id" gives 1, so that pass starts from 0; "en" gives 0 and starts from 1.
        const int language = juce::String (expected) == "id" ? 1 : 0;
        uiLanguage = 1 - language; // the other one, to see it change
        LanguageChoice::ask (continuation());
        auto* box = openBox();
        ASSERT_NE (box, nullptr);
        switch (answer)
        {
            case Answer::englishButton:
                button (*box, "English")->triggerClick();
                break;
            case Answer::escapeKey:
                press (*box, juce::KeyPress (juce::KeyPress::escapeKey));
                break;
            case Answer::returnKey:
                press (*box, juce::KeyPress (juce::KeyPress::returnKey));
                break;
            case Answer::letterB:
                press (*box, juce::KeyPress ('b'));
                break;
        }
        answerAndWait();
        EXPECT_EQ (seen.language, language) << expected;
        EXPECT_EQ (stored (languageSettingsFile(), "helpLang"), expected);
        EXPECT_EQ (stored (languageSettingsFile(), "langChosen"), "1");
    }
}

TEST_P (LanguageChoiceTest, aBoxThatCannotBeMadeStartsInEnglishAtOnce)
{
    NoAlertLook noAlerts;
    juce::LookAndFeel::setDefaultLookAndFeel (&noAlerts);
    // Starts in Indonesian, so the 0 expected below has to be set by ask.
    uiLanguage = 1;
    LanguageChoice::ask (continuation());
    // The local look is about to go out of scope, so the case's own look, or null for the
    // framework's, is put back first.
    juce::LookAndFeel::setDefaultLookAndFeel (look.get());

    // No messages are pumped here: with no box to wait for, the continuation has already run
    // inside ask.
    EXPECT_EQ (seen.calls, 1);
    EXPECT_EQ (seen.language, 0);
    EXPECT_FALSE (seen.frameworkIndonesian);
    EXPECT_EQ (stored (languageSettingsFile(), "helpLang"), "en");
}

TEST_P (LanguageChoiceTest, anUnwritableLanguageFileStillAppliesTheLanguageAndRunsTheContinuation)
{
    // A file where the language file's folder should be: nothing can be saved there.
    ASSERT_TRUE (languageSettingsFile().getParentDirectory().replaceWithText ("not a folder"));

    // Hands over the box's result directly, so no box opens and the checks can follow without
    // pumping.
    LanguageChoice::onChosen (LanguageChoice::indonesianResult, continuation());
    EXPECT_EQ (seen.calls, 1);
    EXPECT_EQ (seen.language, 1);
    EXPECT_TRUE (seen.frameworkIndonesian);
    EXPECT_FALSE (languageSettingsFile().exists());
    // The main settings file lies elsewhere and still receives the choice when the language file
    // cannot be saved.
    EXPECT_EQ (stored (makeDataFolders().settingsFile, "helpLang"), "id");
}

TEST_P (LanguageChoiceTest, aDamagedSettingsFileIsKeptAsideNotOverwritten)
{
    const auto file = languageSettingsFile();
    // Cut off inside a tag, so it cannot be parsed as XML.
    const juce::String damaged ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"x\"");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (damaged.toRawUTF8(), (size_t) damaged.getNumBytesAsUTF8()));

    LanguageChoice::onChosen (LanguageChoice::englishResult, continuation());
    EXPECT_EQ (seen.calls, 1);
    // The damaged file is kept byte for byte beside a new one that holds the choice; the main
    // window says so when it opens.
    const auto aside = takeSetAsideSettings();
    // Fatal, as the first entry is read next.
    ASSERT_EQ (aside.size(), 1);
    EXPECT_EQ (aside[0].loadFileAsString(), damaged);
    // The fallback is false, so true can only come from the newly written file.
    EXPECT_TRUE (openLanguageSettings()->getBoolValue ("langChosen", false));
}

// The generator makes the case names end in "/framework" or "/program" instead of an index, so a
// failure shows which look it ran under.
INSTANTIATE_TEST_SUITE_P (BothLooks, LanguageChoiceTest, ::testing::Values (Look::framework, Look::program), [] (const auto& info)
                          { return info.param == Look::framework ? std::string ("framework") : std::string ("program"); });
