#pragma once

// The main window as the scene list and the project file see it: SceneHost
// over the toolbar's scene group, message boxes and text prompts near the
// mouse, the native file chooser, the settings file, the engine's output fade
// and the announcement sink. Message thread.

#include "document/SceneHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MainComponent;

class MainSceneHost : public SceneHost
{
public:
    /** Replaces the native file chooser (tests, tools); empty for the native one. */
    using ChooserLauncher = std::function<void (const SceneFileRequest&, std::function<void (const juce::File&)>)>;
    static ChooserLauncher& chooserLauncher();
    /** Receives message boxes in place of the window (tools); empty shows them. */
    using MessageSink = std::function<void (const juce::String& title, const juce::String& message)>;
    static MessageSink& messageSink();

    explicit MainSceneHost (MainComponent& main);

    void showSceneList (const std::vector<std::pair<int, juce::String>>& items, int selectedId, const juce::String& tooltip,
                        bool previousEnabled, bool nextEnabled) override;
    void setStoreButtonText (const juce::String& text) override;
    void ask (const SceneQuestion& box, std::function<void (int)> answer) override;
    void tell (SceneQuestion::Icon icon, const juce::String& title, const juce::String& message) override;
    void askText (const SceneTextPrompt& prompt, std::function<void (const juce::String&)> confirmed) override;
    void chooseFile (const SceneFileRequest& request, std::function<void (const juce::File&)> done) override;
    juce::String readSetting (const juce::String& key) override;
    void writeSetting (const juce::String& key, const juce::String& value) override;
    void announce (const juce::String& text) override;
    double publishedSampleRate() override;
    void setSceneFade (float step, float target) override;
    void replaceWithDefaultChannels() override;
    void replaceWithMasterChannel() override;
    void showNewSceneWizard (NewSceneInfo info, std::function<void (const NewSceneRequest&)> done) override;
    bool remoteHelpStopsFileDialog() override;
    void post (std::function<void()> function) override;
    bool blockedByRemoteHelp() override;
    void saveAudioDeviceState() override;
    void stopMessageLoop (bool restart) override;
    bool runningProcessing64() override;
    void showImportScenesDialog (const SceneImportRequest& request,
                                 std::function<void (const std::vector<bool>&, int)> confirmed) override;

    /** Stops the message loop (the framework's quit); tests count instead. */
    static std::function<void()>& loopStopper();

    /** How long a message box waits for the window to be on the screen, and how often it looks. */
    static constexpr int maxWaitForWindowMs = 30000, maxWaitForSplashMs = 600000, waitStepMs = 100;

private:
    void tellOnceShowing (SceneQuestion::Icon icon, const juce::String& title, const juce::String& message, int waitedMs);

    MainComponent& main;
    /** The chooser of the last Open or Save As; a new one replaces it. */
    std::unique_ptr<juce::FileChooser> fileChooser;
};
