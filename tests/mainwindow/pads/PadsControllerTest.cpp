// The pads controller on its own, without a main window: the kit kept in the
// setting "samplePads", written only once it was marked, and a setting that
// is not a kit leaving the live kit alone.

#include "mainwindow/pads/PadsController.h"

#include "engine/core/AudioEngine.h"
#include "tests/support/ControllerHosts.h"
#include "tests/support/TempDataFolder.h"
#include "ui/strip/ChannelStrip.h"

#include <gtest/gtest.h>

namespace
{
/** The right column's width as the docks keep it: left alone. */
struct NoRightColumn : PadsController::Host
{
    void restoreRightBarWidth() override {}
};

struct PadsAlone : ::testing::Test
{
    testkit::TempDataFolder home;
    NoRightColumn host;
    juce::Component window;
    std::unique_ptr<juce::PropertiesFile> settingsFile = testkit::settingsFileAt (home.root().getChildFile ("pads.settings"));
    AudioEngine engine;
    PanelRegistry panels;
    SideDocks::RightBar rightBar;
    juce::OwnedArray<ChannelStrip> strips;
    PadsController pads { host, window, settingsFile, engine.pads, panels, rightBar, strips };
};
} // namespace

TEST_F (PadsAlone, the_kit_is_written_once_marked_and_read_back_unless_the_setting_is_no_kit)
{
    engine.pads.masterGain = -3.0f;
    pads.storePadKitIfMarked();
    EXPECT_FALSE (settingsFile->containsKey ("samplePads")) << "nothing marked, nothing written";

    pads.padKitMarked = true;
    pads.storePadKitIfMarked();
    EXPECT_FALSE (pads.padKitMarked);
    ASSERT_TRUE (settingsFile->containsKey ("samplePads"));

    engine.pads.masterGain = -12.0f;
    pads.restorePadKit();
    EXPECT_EQ (engine.pads.masterGain, -3.0f);

    for (const char* text : { "{ \"masterGain\": -6", "not a kit", "17" })
    {
        engine.pads.masterGain = -12.0f;
        settingsFile->setValue ("samplePads", text);
        pads.restorePadKit();
        EXPECT_EQ (engine.pads.masterGain, -12.0f) << text;
    }
}
