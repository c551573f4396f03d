// The media controller on its own, without a main window: the player's direct
// outputs applied to the engine and stored in "playerOutIds", and the Media
// window's host record answering from the engine and the settings.

#include "mainwindow/media/MediaController.h"

#include "mixer/RouteNames.h"
#include "tests/support/ControllerHosts.h"
#include "tests/support/TempDataFolder.h"
#include "ui/strip/ChannelStrip.h"

#include <gtest/gtest.h>

namespace
{
/** The recording settings and the recorder of a window that is not there: they answer nothing. */
struct NoRecorder : MediaController::RecordSettings, MediaController::Recorder
{
    juce::File retroFolder() const override { return {}; }
    void setRetroRecord (bool) override {}
    void setMedia (MediaController*) noexcept override {}
    std::vector<std::pair<int, juce::String>> retroSourceItems() const override { return {}; }
    void setRetroSource (int) override {}
    void retroSaveLast() override {}
    void updateRecIndicators() override {}
};

struct MediaAlone : ::testing::Test
{
    testkit::TempDataFolder home;
    juce::Component window;
    std::unique_ptr<juce::PropertiesFile> settingsFile = testkit::settingsFileAt (home.root().getChildFile ("media.settings"));
    NoRecorder recorder;
    juce::uint32 createdAtMs = 0;
    AudioEngine engine;
    PanelRegistry panels;
    SideDocks::RightBar rightBar;
    juce::OwnedArray<ChannelStrip> strips;
    CommandTable commands;
    MediaController media { { window, settingsFile, createdAtMs, recorder, recorder, [] {} }, engine, panels, rightBar, strips, commands };
};
} // namespace

TEST_F (MediaAlone, the_player_outputs_reach_the_engine_and_the_settings_and_the_record_reads_them)
{
    deviceOutputCount = 6;
    auto record = media.makeRecorderHost();
    EXPECT_EQ (record.outputsSummary(), "Channel only");

    media.togglePlayerOut (701);
    media.togglePlayerOut (751);
    EXPECT_EQ (settingsFile->getValue ("playerOutIds"), "1,10");
    EXPECT_EQ (engine.playerOutIds[0].load(), 1);
    EXPECT_EQ (engine.playerOutIds[1].load(), 10);
    EXPECT_EQ (record.outputsSummary(), "2 outputs");

    media.togglePlayerOut (700); // only through a channel again
    EXPECT_EQ (settingsFile->getValue ("playerOutIds", "unset"), "");
    EXPECT_EQ (engine.playerOutIds[0].load(), 0);
    EXPECT_EQ (record.outputsSummary(), "Channel only");

    // The longest take: minutes from the settings, anything not a positive number no limit.
    for (const auto& [text, seconds] : { std::pair<const char*, double> { "2", 120.0 }, { "-4", 0.0 }, { "nan", 0.0 }, { "inf", 0.0 } })
    {
        settingsFile->setValue ("recorderMaxMinutes", text);
        EXPECT_EQ (record.maxRecordSeconds(), seconds) << text;
    }
    EXPECT_FALSE (record.playerPinned());
    EXPECT_EQ (media.recorderContent(), nullptr) << "no Media window was made";
}
