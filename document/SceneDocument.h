#pragma once

// document: the scene list and the project file. The mixer document's scenes
// (named scene-form mixer states with a padlock) and the active one, their
// operations from the toolbar's scene group and the scene menu, new scenes
// from the new-scene wizard, the recall behind an output fade when the audio
// device changes, and the ".zantulite" project file with the file commands,
// the unsaved-changes prompt and the recent files. It works on the running
// mixer through MixerDocument (capture, apply, undo, title) and on the
// program around it through SceneHost. No GUI; message thread only.
//
// Design note
// -----------
// Once the main window exists the list is never empty, and activeScene is
// clamped into it by every refresh, except that it may name no scene at all
// (noActiveScene): an undo or redo back to a mix whose scene has since been
// deleted leaves none active, and Save and Store then write into no scene.
// Each scene carries a key of its own (given the first time one is asked
// for), which the undo history keeps with its snapshots to follow a scene
// through moves, deletions and imports. Dialog answers and chooser results arrive
// later: each holds a weak token of the document and checks again what it
// depends on (the list may have changed under an open dialog).
//
// Menus are returned as plain item lists (SceneMenuItem) that the main window
// turns into popup menus; the ids are those of the scene menu. The File menu
// holds the same items shifted by fileMenuSceneOffset so that they never meet
// the File menu's own ids (its commands, and recent files from 1000).

#include "document/MixerDocument.h"
#include "document/SceneHost.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

/** A scene: a name (need not be unique), a scene-form mixer state and the padlock. */
struct Scene
{
    juce::String name;
    juce::var state;
    bool locked = false;
    /** Names this scene for the undo history; 0 until the list gives it one. A copy of a
        scene is another scene and starts again at 0. */
    std::uint64_t key = 0;
};

/** One item of a scene menu; a separator has id 0 and no text. */
struct SceneMenuItem
{
    int id = 0;
    juce::String text;
    bool enabled = true, ticked = false;
    std::vector<SceneMenuItem> submenu;
    juce::String submenuName;
};

class SceneDocument
{
public:
    static constexpr int importFromOtherSceneId = 9001;
    static constexpr int sceneMenuBase = 100, importMenuBase = 700;
    static constexpr int maxMenuScenes = 600, maxImportMenuScenes = 300, maxBoxScenes = 9000;
    /** Added to the scene menu's ids inside the File menu (a free range there). */
    static constexpr int fileMenuSceneOffset = 20000;
    static constexpr int savedLabelMs = 1000;
    static constexpr int fadeInDelayMs = 75;
    static constexpr int maxRecentFiles = 10;
    static constexpr const char* projectExtension = ".zantulite";

    SceneDocument (MixerDocument& mixer, MixerHost& mixerHost, SceneHost& host);
    ~SceneDocument();

    SceneDocument (const SceneDocument&) = delete;
    SceneDocument& operator= (const SceneDocument&) = delete;

    //==============================================================================================
    // The scene list.

    static constexpr int noActiveScene = -1;

    std::vector<Scene> scenes;
    /** The active scene's index, or noActiveScene. */
    int activeScene = 0;
    int sceneFadeGeneration = 0;

    /** One unlocked "Init Scene" holding the mixer as it is; the active one. */
    void startWithInitScene();
    /** Clamps activeScene (none stays none), refills the scene box and enables the previous and
        next buttons. */
    void refreshSceneList();
    /** Makes scene n the running mixer (behind an output fade when the device changes). */
    void recallScene (int n);
    /** Fades the output back in 75 ms from now, unless a newer fade has started by then. */
    void endSceneFade (int generation);

    /** "scene.store": the mixer into the active scene, without asking or saving. */
    void storeCurrentScene();
    void showStoreSceneDialog();
    void confirmAndStoreScene (const juce::String& name);
    /** Stores into scene n, or into a new scene of the name at the end when n < 0. */
    void storeSceneAt (int n, const juce::String& name);
    /** n < 0 renames the active scene. */
    void showRenameSceneDialog (int n);
    void confirmDeleteScene (int n);
    void duplicateActiveScene();
    /** Moves the scene at box id from to box id to (both from 1). */
    void moveScene (int fromId, int toId);

    // The scene box's requests, by item text (the first scene of that name).
    void sceneBoxChanged (int id);
    bool canDeleteSceneItem (const juce::String& text) const;
    void deleteSceneItem (const juce::String& text);
    void renameSceneItem (const juce::String& text);
    void toggleSceneLock (const juce::String& text);
    bool isSceneLocked (const juce::String& text) const;

    /** The scene menu; every id raised by idOffset. */
    std::vector<SceneMenuItem> sceneMenuItems (int idOffset = 0) const;
    void handleSceneMenu (int id);
    /** Runs when the scene box asks for a scene to import channels from. */
    std::function<void()> onChooseSceneToImportFrom;
    /** Runs for the scene menu's "Import from other scene" items, with the source scene. */
    std::function<void (int sourceScene)> onImportChannelsFromScene;

    //==============================================================================================
    // New scenes.

    static constexpr int portCheckDelayMs = 500;
    /** Ports set to None this soon after the window was made are not reported. */
    static constexpr juce::uint32 portReportQuietMs = 20000;

    /** "New Scene": commits the edits as a snapshot, then shows the wizard with what it offers. */
    void newScene();
    /** What the wizard offers: the scenes, the hardware, the port labels, the templates. */
    NewSceneInfo newSceneInfo();
    /** Makes the scene the wizard asked for, inside an output fade. */
    void completeNewScene (const NewSceneRequest& request);
    /** The request's device, rate and buffer size; with a rate or a size, the port check runs
        500 ms later. */
    void applyHardwareRequest (const NewSceneRequest& request);
    /** Sets inputs and outputs that the device lacks to None and reports how many (not in the
        window's first 20 s); the count. */
    int movePortsOffMissingHardware();
    /** Deletes every saved template file whose template name is exactly the name. */
    static void deleteSceneTemplates (const juce::String& name);

    //==============================================================================================
    // The project file.

    juce::StringArray recentFiles;

    /** The document as the project file's root object (the active scene captured unless locked). */
    juce::var projectObject();
    bool writeProjectFile (const juce::File& target);
    void saveFile();
    void saveFileAs();
    void openFileDialog();
    /** Opens a project file; false (with "Open Failed" shown) when it is not one. */
    bool openFile (const juce::File& file);
    void newFile();
    /** Runs the continuation unless the user keeps unsaved changes or saving fails. */
    void confirmUnsaved (std::function<void()> continuation);
    /** Puts the path at the front of the recent files (an exact match moves) and saves the list. */
    void addRecentFile (const juce::File& file);
    /** Reads the setting "recentFiles". */
    void loadRecentFiles();

    /** The name with the project extension (letter case ignored), another extension replaced. */
    static juce::File withProjectExtension (const juce::File& chosen);

    //==============================================================================================
    // Scene templates.

    static constexpr const char* templateExtension = ".zantulitetemplate";
    /** Library/ZantuMixDuvu/SceneTemplates (not created). */
    static juce::File sceneTemplateFolder();
    /** The files directly in the folder, sorted by path without regard to letter case. */
    static juce::Array<juce::File> listSceneTemplates();
    /** The file's "name", else (missing, empty, unreadable) its name without the extension. */
    static juce::String sceneTemplateName (const juce::File& file);
    /** "Save as Template": asks for a name, asks again before replacing a template. */
    void saveSceneAsTemplate();
    /** The mixer without its device and port names, as the named template. */
    void writeSceneTemplate (const juce::String& name);
    /** Writes a template file holding the state under the name (its file name made legal); false
        when the name gives no file name or the file cannot be written. */
    static bool writeSceneTemplateFile (const juce::String& name, const juce::var& state);

    //==============================================================================================
    // Scenes imported from another project file.

    /** "Import Scene": a chooser for the project file, then the import dialog. */
    void importScenes();
    /** The file's usable scenes (an object "state"), named "Scene" without a name, unlocked. */
    static std::vector<Scene> readImportableScenes (const juce::File& file);
    /** The dialog for the scenes read from the file ("has no scenes to import" without any). */
    void showImportScenesDialog (const juce::File& file, std::vector<Scene> incoming);
    /** Inserts the ticked scenes as one block at the position's id (1 the top, i + 2 after scene
        i, past the end the end), numbering names that clash; the count inserted. */
    int insertImportedScenes (const std::vector<Scene>& incoming, const std::vector<bool>& ticked, int positionId);

    //==============================================================================================
    // Quit, restart and the processing precision.

    void requestQuit();
    void requestRestart();
    /** Switches the precision from the next start: 64-bit when true. */
    void chooseProcessing (bool use64);

private:
    MixerDocument& mixer;
    MixerHost& mixerHost;
    SceneHost& host;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    std::uint64_t nextSceneKey = 1;

    std::weak_ptr<bool> token() const { return alive; }
    /** The key of scene n, given it now when it has none; 0 when n is outside the list. */
    std::uint64_t sceneKeyAt (int n);
    /** Makes the scene of the key active, or none when no scene has it. */
    void activateSceneWithKey (std::uint64_t key);
    juce::String tr (const juce::String& text) const { return mixerHost.translate (text); }
    void changed();
    int firstSceneNamed (const juce::String& name) const;
    void saveAsTo (const juce::File& target);
    void openFailed (const juce::File& file);
};
