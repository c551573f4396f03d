// The theme trio and the coalesced refresh on a controller with no main
// window: a burst of look changes costs one recolour and stores the look, and
// the button names the theme in use, or says a hand-made look is none.

#include "mainwindow/toolbar/ThemesController.h"
#include "tests/support/TempDataFolder.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

namespace
{
// Stands in for the main window. The controller reports a finished theme refresh to its host, so
// this tally tells one merged refresh from several.
class RecolourCounter final : public ThemesController::Host
{
public:
    void recolourForTheme() override { ++recolours; }

    int recolours = 0;
};

struct ThemesControllerTest : ::testing::Test
{
    testkit::TempDataFolder home;
    // The look lives in globals that outlast a test, so it is captured before a theme is applied
    // and TearDown puts it back.
    LookSnapshot savedLook = LookSnapshot::capture();
    std::unique_ptr<juce::PropertiesFile> settingsFile = std::make_unique<juce::PropertiesFile> ([]
                                                                                                 {
                                                                                                       juce::PropertiesFile::Options o;
                                                                                                       o.applicationName = "themes";
                                                                                                       o.filenameSuffix = ".settings";
                                                                                                       o.folderName = "ThemesControllerTest";
                                                                                                       return o; }());
    juce::PropertiesFile& settings = *settingsFile;
    RecolourCounter host;
    juce::TextButton themeButton;
    // Built from the host, settings file and button above, so it has to stay declared after them;
    // it is then also destroyed first.
    ThemesController themes { host, settingsFile, themeButton };

    void TearDown() override
    {
        savedLook.restore();
        lastChosenThemeName() = {};
    }

    static void runMessages (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
};
} // namespace

TEST_F (ThemesControllerTest, aBurstOfLookChangesCostsOneRecolourAndStoresTheLook)
{
    const auto list = buildThemeList();
    ASSERT_GE (list.size(), 2u);
    applyThemeLook (list[1].values);
    const double first = juce::Time::getMillisecondCounterHiRes();
    // No messages run between these calls, so a refresh delivered by the message loop can only
    // come after the whole burst.
    for (int i = 0; i < 3; ++i)
        themes.themeWatcher.themeChanged();
    while (themes.themeRefreshCount == 0 && juce::Time::getMillisecondCounterHiRes() - first < 2000.0)
        runMessages (5);
    // The loop above ends at the first refresh. This extra wait gives a wrongly queued second one
    // time to show in the counts.
    runMessages (150);
    EXPECT_EQ (themes.themeRefreshCount, 1);
    EXPECT_EQ (host.recolours, 1);
    EXPECT_FALSE (themes.themeRefreshPending);
    ThemeValues stored;
    readThemeLook (stored, settings.getValue ("theme"));
    EXPECT_EQ (stored, captureCurrentLook());
}

TEST_F (ThemesControllerTest, theButtonNamesTheThemeInUseAndCustomForAHandMadeLook)
{
    const auto list = buildThemeList();
    ASSERT_GE (list.size(), 2u);
    // Themes are chosen by a number that starts at 1, so 2 picks list[1].
    themes.chooseTheme (2);
    EXPECT_EQ (themeButton.getButtonText(), tr (list[1].name));
    EXPECT_TRUE (themes.themeMenuRows()[1].current);

    auto look = captureCurrentLook();
    // One changed colour is enough to match no theme. The cast is needed because a look holds
    // signed ints and 0xff123456 does not fit in one.
    look["bodyBg"] = (int) 0xff123456;
    applyThemeLook (look);
    // Called directly, so the label is checked without waiting for the delayed refresh.
    themes.refreshThemeButtonLabel();
    EXPECT_EQ (themeButton.getButtonText(), tr ("Custom"));
    for (const auto& row : themes.themeMenuRows())
        EXPECT_FALSE (row.current) << row.name;
}
