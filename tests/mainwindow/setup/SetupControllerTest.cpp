// The setup controller on its own, without a main window: the recording
// settings as the settings file holds them, a value that is missing, out of
// range or not a usable folder falling back on its default.

#include "mainwindow/setup/SetupController.h"

#include "common/base/DataFolders.h"
#include "tests/support/ControllerHosts.h"
#include "tests/support/TempDataFolder.h"
#include "ui/strip/ChannelStrip.h"

#include <gtest/gtest.h>

namespace
{
/** A host over a settings file of its own; everything else answers nothing. */
struct FileOnlyHost : testkit::WindowAndSettingsHost<SetupController::Host>
{
    explicit FileOnlyHost (const juce::File& path) : WindowAndSettingsHost (path) {}

    void writeSetting (const juce::String& key, const juce::var& value, bool) override
    {
        if (file != nullptr)
            file->setValue (key, value);
    }
    void tell (SceneQuestion::Icon, const juce::String& title, const juce::String&) override { told.add (title); }
    void showAbout() override {}
    juce::TextButton& helpBalloonsButton() override { return helpButton; }
    void installToolbarTooltips() override {}
    juce::String offeredUpdateVersion() override { return {}; }
    juce::Label& updateNoticeLabel() override { return noticeLabel; }
    void menuItemsChanged() override {}
    bool settingsHeldElsewhere() override { return false; }
    void applyToolbarTexts() override {}
    void refreshThemeButtonLabel() override {}
    const juce::OwnedArray<ChannelStrip>& strips() override { return noStrips; }
    void chooseProcessing (bool) override {}
    void checkForUpdates() override {}
    void showKeyCommands() override {}
    AppCaptureManager* appCapture() override { return nullptr; }
    bool roomsDockShown() override { return false; }
    void setRoomsDock (bool) override {}
    void toggleOrvixBell() override {}
    bool webRemoteAvailable() override { return false; }
    void showWebRemote() override {}
    HardwareWindowHost makeHardwareWindowHost() override { return {}; }
    MidiInputPorts* midiPorts() override { return nullptr; }
    void saveDisabledPorts() override {}
    void saveAudioDeviceState() override {}
    void confirmUnsaved (std::function<void()> continuation) override { continuation(); }
    std::vector<std::pair<int, juce::String>> retroSourceItems() override { return {}; }
    void setRetroSource (int) override {}
    void updateRecIndicators() override { ++indicatorUpdates; }
    juce::PopupMenu playerOutMenu() override { return {}; }
    void togglePlayerOut (int) override {}

    juce::StringArray told;
    int indicatorUpdates = 0;
    juce::TextButton helpButton;
    juce::Label noticeLabel;
    juce::OwnedArray<ChannelStrip> noStrips;
};

struct SetupAlone : ::testing::Test
{
    testkit::TempDataFolder home;
    FileOnlyHost host { home.root().getChildFile ("setup.settings") };
    AudioEngine engine;
    juce::AudioDeviceManager devices;
    PanelRegistry panels;
    CommandTable commands;
    SetupController setup { host, engine, devices, panels, commands };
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
        host.file->clear();
        if (row.maxMinutes != nullptr)
            host.file->setValue ("recorderMaxMinutes", row.maxMinutes);
        if (row.format != nullptr)
            host.file->setValue ("retroFormat", row.format);
        if (row.folder.isNotEmpty())
            host.file->setValue ("retroFolder", row.folder);
        EXPECT_EQ (setup.recorderMaxMinutes(), row.expectMinutes) << row.maxMinutes;
        EXPECT_EQ (setup.retroFormatIsAif(), row.expectAif) << row.format;
        EXPECT_EQ (setup.retroFolder().getFullPathName(), row.expectFolder.getFullPathName()) << row.folder;
    }

    // A negative take length is stored as no limit; the format is written as the file reads it.
    setup.setRecorderMaxMinutes (-5);
    EXPECT_EQ (host.file->getValue ("recorderMaxMinutes"), "0");
    setup.setRetroFormat (true);
    EXPECT_TRUE (setup.retroFormatIsAif());
    // Retrospective Record is stored, switched in the engine and shown on the toolbar.
    setup.setRetroRecord (false);
    EXPECT_FALSE (engine.retro.enabled.load());
    EXPECT_FALSE (host.file->getBoolValue ("retroRecord", true));
    setup.setRetroRecord (true);
    EXPECT_TRUE (engine.retro.enabled.load());
    EXPECT_TRUE (host.file->getBoolValue ("retroRecord", false));
    EXPECT_EQ (host.indicatorUpdates, 2);
}

TEST_F (SetupAlone, without_a_settings_file_nothing_is_written_and_the_defaults_hold)
{
    host.file.reset();
    setup.setRetroFormat (true);
    EXPECT_FALSE (setup.retroFormatIsAif());
    setup.setRecorderMaxMinutes (30);
    EXPECT_EQ (setup.recorderMaxMinutes(), 30) << "kept for this run";
    EXPECT_EQ (setup.retroFolder().getFullPathName(), recordingFolder().getChildFile ("Player").getFullPathName());
}
