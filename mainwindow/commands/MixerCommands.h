#pragma once

// The commands of the project file, the mixer document and the strip area:
// the File commands ("file.*") on the scene list's project file, the Edit
// commands ("edit.*") on the mixer document, the selection and the channel
// clipboard, and the strip area's commands ("mixer.*": selection and preset
// stepping, the strip width and the focused zoom; "channel.*" and "master.*":
// slot transfers and the strip key commands). It fills the command table with
// them when it is built and takes them out when it goes; the documents and
// controllers it is handed outlive it. Message thread.

#include "mainwindow/commands/CommandTable.h"
#include "mainwindow/heartbeat/HeartbeatSteps.h"

class MixerController;
class MixerDocument;
class SceneDocument;
class StripsController;

class MixerCommands : public HeartbeatSteps::Document
{
public:
    /** The parts mask of a whole strip copy. */
    static constexpr unsigned allParts = 63;
    static constexpr int narrowestStripWidth = 52, widestStripWidth = 180, defaultStripWidth = 100;

    MixerCommands (CommandTable& commands, SceneDocument& sceneDocument, MixerDocument& document, MixerController& mixer,
                   StripsController& strips);

    /** The tick's undo change check and window title, through the document. */
    void tickDocument() override;

private:
    void addFileCommands();
    void addEditCommands();
    void addStripAreaCommands();
    /** Steps the preset of the strip in preset mode, else moves the selection. */
    void stepSelectionOrPreset (int dir);
    /** Moves or copies the first selected strip's insert or send slots to its right-hand visible
        neighbour (the left one for the last strip); false when there is no such pair. */
    bool transferToNeighbour (int kind, bool copy);

    SceneDocument& sceneDocument;
    MixerDocument& document;
    MixerController& mixer;
    StripsController& strips;
    CommandTable::Entries commandEntries;
};
