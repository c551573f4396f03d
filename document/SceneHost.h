#pragma once

// What the scene list and the project file need of the program around them:
// the toolbar's scene group, dialogs and file choosers answered through
// callbacks, the settings file, the engine's output fade, the announcement
// sink and a posted message. The main window implements it; the tests script
// it. Message thread only.
//
// Every callback handed to the host may run later or never. The host drops it
// when its window has gone; the document checks its own lifetime as well.

#include "document/NewScene.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>
#include <vector>

/** A message box: an icon, a title, a message and its buttons (text, result). */
struct SceneQuestion
{
    enum Icon
    {
        noIcon,
        info,
        warning,
        question
    };
    Icon icon = warning;
    juce::String title, message;
    std::vector<std::pair<juce::String, int>> buttons;
};

/** A dialog with one text field "name" (label "Name:"), Cancel and one confirming button. */
struct SceneTextPrompt
{
    juce::String title, message, initialText, confirmButton;
};

/** A native file chooser launched asynchronously. */
struct SceneFileRequest
{
    bool save = false;
    juce::String title;
    juce::File initial;
    juce::String pattern;
};

/** The scene import dialog: one tick box per label (all on) and the insert positions. */
struct SceneImportRequest
{
    juce::String title, message;
    juce::StringArray labels;
    std::vector<std::pair<int, juce::String>> positions;
    int selectedPosition = 0;
};

class SceneHost
{
public:
    virtual ~SceneHost() = default;

    /** Fills the scene box (id, text) in order, selects an id without notification, sets its
        tooltip and enables the previous and next buttons. */
    virtual void showSceneList (const std::vector<std::pair<int, juce::String>>& items, int selectedId,
                                const juce::String& tooltip, bool previousEnabled, bool nextEnabled) = 0;
    /** Sets the Store button's text, repainting only when it changes. */
    virtual void setStoreButtonText (const juce::String& text) = 0;

    /** Asks the question near the mouse; the answer arrives later (0 when the box is closed). */
    virtual void ask (const SceneQuestion& box, std::function<void (int result)> answer) = 0;
    /** Shows an information or warning box with the single button "OK". */
    virtual void tell (SceneQuestion::Icon icon, const juce::String& title, const juce::String& message) = 0;
    /** The text prompt; confirmed calls back with the field's text as typed, cancel never. */
    virtual void askText (const SceneTextPrompt& prompt, std::function<void (const juce::String& text)> confirmed) = 0;
    /** Launches a chooser (replacing the previous one); the first chosen file, or an empty File
        when cancelled. */
    virtual void chooseFile (const SceneFileRequest& request, std::function<void (const juce::File& chosen)> done) = 0;

    virtual juce::String readSetting (const juce::String& key) = 0;
    /** Sets the value and saves the settings file when it changed. */
    virtual void writeSetting (const juce::String& key, const juce::String& value) = 0;

    /** The spoken announcement (medium priority), only while a screen reader runs. */
    virtual void announce (const juce::String& text) = 0;

    /** The device rate the engine published at its start, 0 before. */
    virtual double publishedSampleRate() = 0;
    /** The engine's output fade: the per-sample step first, then the target. */
    virtual void setSceneFade (float step, float target) = 0;

    /** Clears the selection, removes every strip (last first) and makes the default strips,
        laid out with links to strips that are gone dropped. */
    virtual void replaceWithDefaultChannels() = 0;
    /** The same with one Master channel in place of the default strips, none selected. */
    virtual void replaceWithMasterChannel() = 0;

    /** Shows the new-scene wizard, modal without blocking; done runs at most once, from its own
        message after the dialog has closed, never for Cancel, Escape or the close button. */
    virtual void showNewSceneWizard (NewSceneInfo info, std::function<void (const NewSceneRequest&)> done) = 0;

    /** True when remote help stops a file chooser (its own notice is then shown). */
    virtual bool remoteHelpStopsFileDialog() = 0;

    /** Runs the function from a posted message. */
    virtual void post (std::function<void()> function) = 0;

    /** True while a remote-help session refuses a quit or an import (it shows its own notice). */
    virtual bool blockedByRemoteHelp() = 0;
    /** Writes the audio device's state into the settings. */
    virtual void saveAudioDeviceState() = 0;
    /** Stops the message loop, so the shell shuts down; with restart set it starts the program
        again afterwards. */
    virtual void stopMessageLoop (bool restart) = 0;
    /** The precision the engine runs with now. */
    virtual bool runningProcessing64() = 0;

    /** Shows the scene import dialog; "Import" calls back with the tick boxes' states and the
        chosen position's id. */
    virtual void showImportScenesDialog (const SceneImportRequest& request,
                                         std::function<void (const std::vector<bool>& ticked, int positionId)> confirmed) = 0;
};
