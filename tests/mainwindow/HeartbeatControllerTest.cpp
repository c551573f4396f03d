// The heartbeat without a main window: over parts that record the steps they
// are asked for, a tick runs the window's steps in their fixed order and each
// heavier step on its own phase of the tick count, and a tempo that is not a
// number reaches no readout.

#include "mainwindow/heartbeat/HeartbeatController.h"
#include "control/MidiRouter.h"
#include "engine/core/AudioEngine.h"
#include "engine/core/ProgramFlags.h"
#include "mixer/MixerModel.h"
#include "platform/FolderLock.h"
#include "tests/document/FakeSceneHost.h"
#include "ui/controls/FaderMidi.h"
#include "ui/strip/ChannelStrip.h"

#include <gtest/gtest.h>

namespace
{
/** Every part whose steps the tick runs, recording each step it is asked for. */
struct RecordingHost : HeartbeatSteps::Tempo,
                       HeartbeatSteps::Learned,
                       HeartbeatSteps::StripDrag,
                       HeartbeatSteps::WindowButtons,
                       HeartbeatSteps::RecIndicators,
                       HeartbeatSteps::Remote,
                       HeartbeatSteps::Document,
                       HeartbeatSteps::MidiRoutes,
                       HeartbeatSteps::Rail,
                       HeartbeatSteps::Pads,
                       HeartbeatSteps::ServerBuffer,
                       HeartbeatSteps::Setup
{
    std::vector<juce::String> steps;

    void syncTransposeLink() override { steps.push_back ("transpose"); }
    void applyLearnedValue (const juce::String&, int, bool) override { steps.push_back ("learned"); }
    void edgeScrollDuringDrag() override { steps.push_back ("edgeScroll"); }
    void followTempo (float, bool) override { steps.push_back ("tempo"); }
    void updateWindowToggles() override { steps.push_back ("toggles"); }
    void updateRecIndicators() override { steps.push_back ("rec"); }
    void updateTransposeDisplay() override { steps.push_back ("key"); }
    void publishState (juce::uint32, const std::function<juce::uint32()>&) override { steps.push_back ("remote"); }
    void tickDocument() override { steps.push_back ("document"); }
    void rebuildMidiRoutes() override { steps.push_back ("routes"); }
    void pollStripRail() override { steps.push_back ("rail"); }
    void tidyPads() override { steps.push_back ("pads"); }
    void followServerBuffer() override { steps.push_back ("buffer"); }
    void offerAudioDiagnostics() override { steps.push_back ("diagnostics"); }
    AppCaptureManager* appCapture() override
    {
        steps.push_back ("capture");
        return nullptr;
    }
};

struct Heartbeat : ::testing::Test
{
    RecordingHost host;
    AudioEngine engine;
    juce::AudioDeviceManager devices;
    MixerModel channels;
    juce::OwnedArray<ChannelStrip> strips;
    juce::Viewport viewport;
    MidiRouter router;
    juce::Label midiLabel;
    SyncIndicator sync;
    CpuMeter cpu;
    FrameClocks clocks = FrameClocks::system();
    std::unique_ptr<juce::PropertiesFile> noSettings;
    std::unique_ptr<platform::FolderLock> noLock;
    FakeSceneHost boxes;
    HeartbeatController heartbeat { { host, host, host, host, host, host, host, host, host, host, host, host }, clocks, { noSettings, noLock, boxes }, engine, devices, channels, strips, viewport, router, midiLabel, sync, cpu };

    void SetUp() override
    {
        heartbeat.clocks.msCounter = []
        { return (juce::uint32) 100000; };
        FaderMidi::ccMap().clear();
        FaderMidi::mapsChanged() = false;
        heartbeat.copySeenLearnTable();
    }
};

TEST_F (Heartbeat, aTickRunsTheWindowsStepsInOrderAndEachHeavierStepOnItsOwnPhase)
{
    EXPECT_FALSE (heartbeat.isTimerRunning()) << "the window starts it once its device is open";
    const std::vector<juce::String> every { "transpose", "edgeScroll", "tempo", "toggles", "rec", "remote", "document" };
    const auto with = [&every] (std::vector<juce::String> middle, std::vector<juce::String> end)
    {
        auto steps = every;
        steps.insert (steps.end(), middle.begin(), middle.end());
        steps.push_back ("pads");
        steps.insert (steps.end(), end.begin(), end.end());
        return steps;
    };
    // The status block runs on the tick that takes the count to a multiple of 15.
    const std::vector<juce::String> status { "buffer", "key", "diagnostics" };
    const std::map<int, std::vector<juce::String>> expected {
        { 0, with ({ "rail" }, {}) },
        { 1, with ({}, {}) },
        { 3, with ({ "rail" }, { "capture" }) },
        { 7, with ({ "routes" }, {}) },
        { 14, with ({}, status) },
        { 15, with ({ "rail" }, {}) },
        { 22, with ({ "routes" }, {}) },
        { 29, with ({}, status) },
    };
    for (int t = 0; t < 30; ++t)
    {
        ASSERT_EQ (heartbeat.tickCount, (juce::uint32) t);
        host.steps.clear();
        heartbeat.timerCallback();
        if (const auto it = expected.find (t); it != expected.end())
        {
            EXPECT_EQ (host.steps, it->second) << "tick " << t;
        }
    }
}

// Pins a sound server's new buffer size followed only at the next status look, up to half a
// second later: the output delay the picture of a video is timed by stayed the old size's.
TEST_F (Heartbeat, aBlockSizeTheDeviceChangedIsFollowedOnTheNextTick)
{
    const auto followsOn = [this] (int tick)
    {
        while (heartbeat.tickCount != (juce::uint32) tick)
            heartbeat.timerCallback();
        host.steps.clear();
        heartbeat.timerCallback();
        return std::count (host.steps.begin(), host.steps.end(), "buffer") == 1;
    };
    struct Case
    {
        int callbackBlock, outputBlock;
        bool followed;
    };
    // Before the first callback (0) and while the blocks match, only the status look follows.
    for (const auto c : { Case { 0, 256, false }, Case { 256, 256, false }, Case { 256, 4096, true }, Case { 4096, 256, true } })
    {
        engine.callbackBlock.store (c.callbackBlock);
        engine.outputBlock.store (c.outputBlock);
        EXPECT_EQ (followsOn ((int) heartbeat.tickCount + 1), c.followed) << c.callbackBlock << " against " << c.outputBlock;
    }
    engine.callbackBlock.store (256);
    engine.outputBlock.store (256);
    EXPECT_TRUE (followsOn (29)) << "the status look itself";
}

TEST_F (Heartbeat, aTempoThatIsNotANumberReachesNoReadout)
{
    const float before = ProgramFlags::programTempo.load();
    ProgramFlags::programTempo.store (std::numeric_limits<float>::quiet_NaN());
    heartbeat.timerCallback();
    ProgramFlags::programTempo.store (before);
    EXPECT_EQ (std::count (host.steps.begin(), host.steps.end(), "tempo"), 0);
}
} // namespace
