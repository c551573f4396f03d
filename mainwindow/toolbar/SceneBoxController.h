#pragma once

// The toolbar's scene group: the scene box with its picker rows, the arrows,
// Store and New, the scene menu at the box and the choice of a scene to
// import channels from, all over the scene list (document/SceneDocument.h).
// It performs the scene commands ("scene.next", "scene.prev", "scene.store")
// of the command table it is handed. The group's widgets are the window's;
// the import of another scene's channels is the mixer controller's. Message
// thread.

#include "document/SceneDocument.h"
#include "mainwindow/commands/CommandTable.h"
#include "mainwindow/commands/MenuParts.h"
#include "ui/strip/StripParts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MixerController;

class SceneBoxController : public MenuParts::SceneItems
{
public:
    /** The scene group's widgets, in the window. */
    struct Widgets
    {
        PresetComboBox& sceneBox;
        juce::TextButton &scenePrevButton, &sceneNextButton, &storeSceneButton, &newSceneButton;
    };

    /** The window (it hears the box's popup clicks and its boxes stand over it), the mixer that
        imports another scene's channels, the scene list, the widgets and the command table
        outlive the controller. */
    SceneBoxController (juce::Component& frame, MixerController& mixer, SceneDocument& sceneDocument, Widgets widgets, CommandTable& commands);

    /** Gives the group's buttons, box and picker rows their actions on the scene list. */
    void setUp();

    /** The scene menu, every id raised by idOffset. */
    juce::PopupMenu addSceneMenuItems (int idOffset = 0) const override;
    /** The scene menu at the scene box (its popup click). */
    void showSceneBoxMenu();
    /** The store flow of a typed name: empty stores nothing, a known name asks first. */
    void confirmAndStoreScene (const juce::String& name);
    /** The name the Store dialog proposes. */
    juce::String proposedSceneName() const;
    void handleSceneBoxChange();
    void chooseSceneToImportFrom();
    juce::PopupMenu buildImportSceneMenu() const;
    bool moveScene (int from, int to);

    /** The scene list popup's row callbacks. */
    std::function<bool (const juce::String&)> sceneDeleteTest;
    std::function<void (const juce::String&)> sceneDelete, sceneLockToggle, sceneRename;
    std::function<bool (const juce::String&)> sceneLockQuery;
    std::function<void (int, int)> sceneMove;

private:
    juce::Component& frame;
    MixerController& mixer;
    SceneDocument& sceneDocument;
    PresetComboBox& sceneBox;
    juce::TextButton &scenePrevButton, &sceneNextButton, &storeSceneButton, &newSceneButton;
    CommandTable::Entries commandEntries;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SceneBoxController)
};
