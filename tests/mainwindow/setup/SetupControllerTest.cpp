// The setup controller on its own, without a main window: the recording
// settings as the settings file holds them, a value that is missing, out of
// range or not a usable folder falling back on its default; the help settings
// and the language told to the later parts that listen.

#include "mainwindow/setup/SetupController.h"

#include "common/base/DataFolders.h"
#include "control/LearnHost.h"
#include "control/MidiRouter.h"
#include "document/SceneDocument.h"
#include "hardware/capture/AppCaptureManager.h"
#include "mainwindow/online/OnlineController.h"
#include "mainwindow/update/UpdateController.h"
#include "platform/FolderLock.h"
#include "tests/document/FakeSceneHost.h"
#include "tests/support/ControllerHosts.h"
#include "tests/support/TempDataFolder.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <gtest/gtest.h>

namespace
{
/** The hardware side of a window that is not there: it answers nothing. */
struct NothingElseHost : SetupController::Host
{
    HardwareWindowHost makeHardwareWindowHost() override { return {}; }
};

/** The retrospective recorder, counting the indicators' updates. */
struct CountingRecorder : MediaController::Recorder
{
    std::vector<std::pair<int, juce::String>> retroSourceItems() const override { return {}; }
    void setRetroSource (int) override {}
    void retroSaveLast() override {}
    void updateRecIndicators() override { ++indicatorUpdates; }

    int indicatorUpdates = 0;
};

struct SetupAlone : ::testing::Test
{
    testkit::TempDataFolder home;
    juce::Component window;
    std::unique_ptr<juce::PropertiesFile> file = testkit::settingsFileAt (home.root().getChildFile ("setup.settings"));
    std::unique_ptr<platform::FolderLock> noLock;
    juce::TextButton helpButton;
    juce::OwnedArray<ChannelStrip> noStrips;
    std::unique_ptr<AppCaptureManager> noCapture;
    std::unique_ptr<MidiInputPorts> noPorts;
    LearnHost noLearn;
    juce::Label noticeLabel;
    FakeSceneHost boxes;
    std::unique_ptr<SceneDocument> noScenes;
    UpdateController update { window, noticeLabel, file, [] (std::function<void()> continuation)
                              { continuation(); } };
    PanelRegistry panels;
    AccountUi::Button accountButton;
    SideDocks::RightBar rightBar;
    OnlineController online { { window, file, panels, accountButton, [] {}, rightBar, [] {}, [] {}, [] (const juce::String&, const juce::var&) {} } };
    NothingElseHost host;
    CountingRecorder recorder;
    AudioEngine engine;
    juce::AudioDeviceManager devices;
    CommandTable commands;
    SetupController setup { { window, file, noLock, helpButton, noStrips, noCapture, noPorts, noLearn, boxes, noScenes, update, online }, host, engine, devices, panels, commands };

    void SetUp() override { setup.setRecorder (&recorder); }
};
} // namespace

TEST_F (SetupAlone, the_recording_settings_fall_back_on_missing_or_unusable_values)
{
    const auto player = recordingFolder().getChildFile ("Player");
    const auto chosen = home.root().getChildFile ("Takes");
    const struct
    {
        const char* maxMinutes; // null: absent
        const char* format;
        juce::String folder;
        int expectMinutes;
        bool expectAif;
        juce::File expectFolder;
    } rows[] = {
        { nullptr, nullptr, {}, 0, false, player },
        { "90", "aif", chosen.getFullPathName(), 90, true, chosen },
        { "-20", "AIF", "Takes", 0, false, player }, // a relative folder names no place
        { "junk", "wav", "", 0, false, player },
    };
    for (const auto& row : rows)
    {
        file->clear();
        if (row.maxMinutes != nullptr)
            file->setValue ("recorderMaxMinutes", row.maxMinutes);
        if (row.format != nullptr)
            file->setValue ("retroFormat", row.format);
        if (row.folder.isNotEmpty())
            file->setValue ("retroFolder", row.folder);
        EXPECT_EQ (setup.recorderMaxMinutes(), row.expectMinutes) << row.maxMinutes;
        EXPECT_EQ (setup.retroFormatIsAif(), row.expectAif) << row.format;
        EXPECT_EQ (setup.retroFolder().getFullPathName(), row.expectFolder.getFullPathName()) << row.folder;
    }

    // A negative take length is stored as no limit; the format is written as the file reads it.
    setup.setRecorderMaxMinutes (-5);
    EXPECT_EQ (file->getValue ("recorderMaxMinutes"), "0");
    setup.setRetroFormat (true);
    EXPECT_TRUE (setup.retroFormatIsAif());
    // Retrospective Record is stored, switched in the engine and shown on the toolbar.
    setup.setRetroRecord (false);
    EXPECT_FALSE (engine.retro.enabled.load());
    EXPECT_FALSE (file->getBoolValue ("retroRecord", true));
    setup.setRetroRecord (true);
    EXPECT_TRUE (engine.retro.enabled.load());
    EXPECT_TRUE (file->getBoolValue ("retroRecord", false));
    EXPECT_EQ (recorder.indicatorUpdates, 2);
}

TEST_F (SetupAlone, without_a_settings_file_nothing_is_written_and_the_defaults_hold)
{
    file.reset();
    setup.setRetroFormat (true);
    EXPECT_FALSE (setup.retroFormatIsAif());
    setup.setRecorderMaxMinutes (30);
    EXPECT_EQ (setup.recorderMaxMinutes(), 30) << "kept for this run";
    EXPECT_EQ (setup.retroFolder().getFullPathName(), recordingFolder().getChildFile ("Player").getFullPathName());
}

TEST_F (SetupAlone, the_help_settings_and_the_language_reach_each_listener_until_it_leaves)
{
    struct Counting : MenuParts::LanguageListener
    {
        void helpSettingsApplied() override { ++help; }
        void languageChanged() override { ++language; }
        int help = 0, language = 0;
    } first, second;
    setup.addLanguageListener (first);
    setup.addLanguageListener (second);
    const int language = uiLanguage.load();

    setup.applyHelpSettings (false);
    EXPECT_EQ (first.help, 1);
    EXPECT_EQ (second.help, 1);
    EXPECT_EQ (first.language, 0) << "the help settings alone keep the texts";

    // The same language again: the texts are made again, no box says it changed.
    setup.changeLanguage (language);
    EXPECT_EQ (first.help, 2);
    EXPECT_EQ (first.language, 1);
    EXPECT_EQ (second.language, 1);
    EXPECT_TRUE (boxes.told.empty());

    setup.removeLanguageListener (first);
    setup.changeLanguage (language);
    EXPECT_EQ (first.language, 1) << "a listener that left is not told";
    EXPECT_EQ (second.language, 2);
    setup.removeLanguageListener (second);
}
