// The tempo on a controller with no main window: taps timed by the test's
// clock set, show and save the tempo, an arriving MIDI Clock overrides them,
// and the internal clock brings back the tempo the user set.

#include "mainwindow/tempo/TempoController.h"
#include "engine/core/ProgramFlags.h"
#include "tests/support/ControllerHosts.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace
{

struct TempoControllerTest : ::testing::Test
{
    testkit::TempDataFolder home;
    std::unique_ptr<juce::PropertiesFile> settingsFile = std::make_unique<juce::PropertiesFile> (testkit::settingsOptions ("tempo", "TempoControllerTest"));
    juce::PropertiesFile& settings = *settingsFile;
    double nowMs = 10000.0;
    std::function<double()> clock = [this]
    { return nowMs; };
    AudioEngine engine;
    juce::OwnedArray<ChannelStrip> strips;
    juce::Label tempoLabel;
    juce::Component syncIndicator;
    juce::TextButton keyDownButton, keyButton, keyUpButton;
    CommandTable commands;
    TempoController tempo { settingsFile, clock, engine, strips, { tempoLabel, syncIndicator, keyDownButton, keyButton, keyUpButton }, commands };

    void TearDown() override
    {
        ProgramFlags::programTempo.store (120.0f);
        ProgramFlags::tempoSource.store (ProgramFlags::tempoFromUser);
        ProgramFlags::beatResetRequest.store (false);
    }

    void tapAt (double ms)
    {
        nowMs = ms;
        tempo.tapTempo();
    }
};
} // namespace

TEST_F (TempoControllerTest, tapsFollowTheHostClockUnlessAMidiClockArrives)
{
    tapAt (10000.0);
    tapAt (10400.0);
    EXPECT_EQ (tempo.currentTempoBpm, 150.0);
    EXPECT_EQ (settings.getDoubleValue ("tempoBpm"), 150.0);
    EXPECT_EQ (tempoLabel.getText(), "150.0 BPM");
    EXPECT_EQ (ProgramFlags::programTempo.load(), 150.0f);
    EXPECT_TRUE (ProgramFlags::beatResetRequest.load());

    // A clock on any port that arrived within half a second sets the tempo itself.
    tempo.setSyncSource ("*", true);
    EXPECT_EQ (settings.getValue ("clockPort"), "*");
    EXPECT_TRUE (engine.externalSync.load());
    engine.lastClockMs.store (engine.clockNowMs());
    tapAt (10600.0);
    tapAt (10800.0);
    EXPECT_EQ (tempo.currentTempoBpm, 150.0);

    // Under MTC the taps count again (after a pause, afresh), and a typed text with no digit
    // keeps the shared tempo.
    tempo.setSyncSource ("mtc:*", true);
    tapAt (13000.0);
    tapAt (13250.0);
    EXPECT_EQ (tempo.currentTempoBpm, 240.0);
    ProgramFlags::programTempo.store (97.0f);
    ProgramFlags::tempoSource.store (ProgramFlags::tempoFromMidiClock);
    tempoLabel.setText ("fast", juce::dontSendNotification);
    tempo.typedTempo();
    EXPECT_EQ (tempo.currentTempoBpm, 97.0);
    EXPECT_EQ (tempoLabel.getText(), "97.0 BPM");
    EXPECT_EQ (settings.getDoubleValue ("tempoBpm"), 240.0) << "what the clock gave is not saved";

    // The internal clock takes the tempo back from the outside clock.
    ProgramFlags::tempoSource.store (ProgramFlags::tempoFromMidiClock);
    tempo.setSyncSource ({}, true);
    EXPECT_FALSE (engine.externalSync.load());
    EXPECT_EQ (ProgramFlags::tempoSource.load(), ProgramFlags::tempoFromUser);
    EXPECT_EQ (settings.getValue ("clockPort"), "");
}

TEST_F (TempoControllerTest, theKeyButtonsShowTheKeyWithNoTransposerToFollowIt)
{
    tempo.bumpTranspose (1);
    tempo.bumpTranspose (1);
    EXPECT_EQ (tempo.transposeLink.getKey(), 2);
    EXPECT_EQ (keyButton.getButtonText(), TransposeLink::readout (2));
    for (int k = 0; k < 20; ++k)
        tempo.bumpTranspose (-1);
    EXPECT_EQ (tempo.transposeLink.getKey(), TransposeLink::minKey);
    tempo.bumpTranspose (0);
    EXPECT_EQ (keyButton.getButtonText(), TransposeLink::readout (0));
}
