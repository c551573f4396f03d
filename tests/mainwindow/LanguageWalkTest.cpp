// A window built in Indonesian shows no English text the table translates:
// every visible label, button, box and text field of the main window, and of
// the windows opened from it, is walked, with the language as start-up leaves it.

#include "MainFixture.h"

#include "ShownTexts.h"

#include "common/base/DataFolders.h"
#include "document/ui/NewTrackWizard.h"
#include "plugins/ui/InsertMenu.h"
#include "plugins/ui/SearchPanel.h"
#include "ui/controls/EffectEditorFactory.h"
#include "ui/controls/GlassPopup.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripInternals.h"

namespace
{
using shownTexts::englishWithARow;

// Adds the program-wide uiLanguage to the fixture's state: 1 is Indonesian here, and 0 is what
// each test leaves behind.
struct LanguageWalk : MainFixture
{
    void TearDown() override
    {
        // Cancelled dialogs and popups finish through the message loop, so the loop runs while the
        // window they came from still exists; the base class destroys that window.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        runMessages (30);
        MainFixture::TearDown();
        // The value outlives the window, so without this the next test in the same process would
        // start in Indonesian.
        uiLanguage.store (0);
    }

    /** A main window built as start-up builds it with "helpLang" = "id". */
    void startInIndonesian()
    {
        // The setting is written out and the settings object released before the window is built,
        // so the constructor finds "id" already stored.
        auto settings = openMainSettings();
        settings->setValue ("helpLang", "id");
        settings->saveIfNeeded();
        settings.reset();
        uiLanguage.store (1); // as start-up decides it, before any component takes a text

        main = std::make_unique<MainComponent>();
        main->setSize (1600, 900);
        runMessages (100);
    }

    /** The component the program has in front: a modal dialog or popup, else null. */
    static juce::Component* modalInFront() { return juce::Component::getCurrentlyModalComponent(); }
};
} // namespace

TEST_F (LanguageWalk, aWindowStartedInIndonesianShowsNoEnglishTextThatHasARow)
{
    startInIndonesian();
    // Building the window must leave the language at 1; had it fallen back to 0, the walk below
    // would judge a window that was never Indonesian.
    ASSERT_EQ (uiLanguage.load(), 1);
    const auto found = englishWithARow (*main);
    EXPECT_TRUE (found.isEmpty()) << found.size() << " texts:\n"
                                  << found.joinIntoString ("\n");
}

TEST_F (LanguageWalk, aLanguageChangeWhileRunningReachesEveryShownText)
{
    // No language is stored here and uiLanguage is still 0, so the window first takes its English
    // texts and the change has something to replace.
    main = std::make_unique<MainComponent>();
    main->setSize (1600, 900);
    runMessages (100);
    // A slot whose menu was opened keeps the menu it built.
    ASSERT_FALSE (main->mixer.strips.isEmpty());
    // Slot 0's menu is built before the change, because a chooser makes its items only on first
    // opening and would otherwise never hold English ones.
    StripInternals::of (*main->mixer.strips[0]).insertMenus.refreshInsertSlotMenu (0);
    main->setupControl.changeLanguage (1);
    runMessages (100);
    const auto found = englishWithARow (*main);
    EXPECT_TRUE (found.isEmpty()) << found.size() << " texts:\n"
                                  << found.joinIntoString ("\n");
}

TEST_F (LanguageWalk, theWindowsOpenedFromAWindowStartedInIndonesianShowNoEnglishTextThatHasARow)
{
    // The effect windows get the editors the program registers at start-up.
    const auto codesBefore = registeredEffectEditorCodes();
    installDedicatedEffectEditors();
    // The registry is program-wide, so the destructor gives an empty maker to the codes this test
    // added and leaves those in before alone. As a local object it also runs when an ASSERT
    // returns early.
    struct Unregister
    {
        std::vector<int> before;
        ~Unregister()
        {
            for (int code : registeredEffectEditorCodes())
                if (std::find (before.begin(), before.end(), code) == before.end())
                    registerEffectEditorMaker (code, {});
        }
    } unregister { codesBefore };

    startInIndonesian();
    ASSERT_FALSE (main->mixer.strips.isEmpty());
    auto& strip = *main->mixer.strips[0];
    // Puts an effect in slot k. The menu is refreshed first so that the chooser has an item to
    // select; then the chooser and the channel get the same code, for example 4 in both for the
    // compressor.
    auto put = [&strip] (int k, int code)
    {
        StripInternals::of (strip).insertMenus.refreshInsertSlotMenu (k);
        StripInternals::of (strip).insertsSection.setInsertSlotChoice (k, code, false);
        strip.channel().setInsertEffect (k, Channel::effectCreator (code));
    };
    constexpr int eq = 3, compressor = 4, fxChain = 37;
    // Opens the wizard and moves it on with the given card. It returns the whole dialog, so the
    // frame is walked along with the content, or null when the modal component is not a wizard
    // dialog, which fails the loop's ASSERT_NE.
    auto wizardOn = [this] (int type) -> juce::Component*
    {
        main->mixer.showNewTrackWizard();
        auto* dialog = dynamic_cast<juce::DialogWindow*> (modalInFront());
        auto* wizard = dialog != nullptr ? dynamic_cast<NewTrackWizard*> (dialog->getContentComponent()) : nullptr;
        if (wizard == nullptr)
            return nullptr;
        wizard->typeCards.setSelected (type);
        wizard->selectType();
        return dialog;
    };

    // Each window is opened the way the program opens it; what it returns is walked.
    const std::pair<const char*, std::function<juce::Component*()>> windows[] = {
        { "effect window (Compressor)", [&]() -> juce::Component*
          {
              // The three effect cases use slots 0, 1 and 2, so each finds its own entry in
              // insertWindows; a refused opening gives null.
              put (0, compressor);
              return StripInternals::of (strip).insertsSection.openInsertEditor (0) ? StripInternals::of (strip).insertsSection.insertWindows[0].get() : nullptr;
          } },
        { "effect window (EQ)", [&]() -> juce::Component*
          {
              put (1, eq);
              return StripInternals::of (strip).insertsSection.openInsertEditor (1) ? StripInternals::of (strip).insertsSection.insertWindows[1].get() : nullptr;
          } },
        { "FX Chain editor", [&]() -> juce::Component*
          {
              put (2, fxChain);
              return StripInternals::of (strip).insertsSection.openInsertEditor (2) ? StripInternals::of (strip).insertsSection.insertWindows[2].get() : nullptr;
          } },
        { "plug-in search", [&]() -> juce::Component*
          {
              // Slot 3 is one that no earlier case has filled.
              StripInternals::of (strip).insertMenus.openInsertSearch (3, InsertMenuIds::searchAll);
              return GlassPopup::current();
          } },
        { "new-track wizard, Audio card", [&]
          { return wizardOn (0); } },
        { "new-track wizard, Instrument card", [&]
          { return wizardOn (1); } },
        { "new-track wizard, Group card", [&]
          { return wizardOn (3); } },
        { "window sets dialog", [&]() -> juce::Component*
          {
              main->docks.showSaveWindowSetDialog();
              return modalInFront();
          } },
        { "Key Commands window", [&]() -> juce::Component*
          {
              main->keysControl.showKeyCommands();
              return main->panels[PanelNames::keyCommandsWindow].get();
          } },
        { "Media window", [&]() -> juce::Component*
          {
              main->mediaControl.showRecorder (true);
              auto* content = main->mediaControl.recorderContent();
              // The walk starts at the top-level component, so the window around the content is
              // covered too.
              return content != nullptr ? content->getTopLevelComponent() : nullptr;
          } },
    };
    for (const auto& [what, open] : windows)
    {
        SCOPED_TRACE (what);
        auto* window = open();
        ASSERT_NE (window, nullptr);
        // Running messages may delete the window; the safe pointer then turns null and the test
        // fails cleanly instead of walking a dangling pointer.
        juce::Component::SafePointer<juce::Component> safe (window);
        runMessages (50);
        ASSERT_NE (safe.getComponent(), nullptr);
        const auto found = englishWithARow (*safe);
        EXPECT_TRUE (found.isEmpty()) << found.size() << " texts:\n"
                                      << found.joinIntoString ("\n");
        // A dialog left open could be taken by modalInFront for the next case's window, so each
        // case ends with none.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        runMessages (30);
    }
}
