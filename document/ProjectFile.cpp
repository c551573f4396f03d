// The ".zantulite" project file, the file commands, the unsaved-changes prompt
// and the recent files (SceneDocument, second source).

#include "document/SceneDocument.h"

#include "document/RemoteHelpGate.h"
#include "document/plist/Plist.h"
#include "platform/PlatformPaths.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns the scene list into a property list file and back, and runs the file commands around it.
// Saving first captures the live mixer into the active scene, while opening checks the file in a
// local list before it replaces anything. Commands that discard the current mixer pass their work
// to the unsaved-changes prompt as a continuation. The dialogs answer through callbacks, which
// check that the document still exists. Successful saves under a new name and successful opens
// update the recent files.
constexpr const char* projectPattern = "*.zantulite";

/** An integer read from a file: finite numbers only, else the fallback. */
int integerOr (const juce::var& value, int fallback)
{
    // Text and booleans give the fallback as well, rather than being converted.
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return fallback;
    const double number = (double) value;
    if (! std::isfinite (number))
        return fallback;
    // Clamping comes first because casting a double outside the int range is undefined. 3e9
    // becomes 2147483647, and 2.7 is cut to 2.
    return (int) std::clamp (number, -2147483648.0, 2147483647.0);
}
} // namespace

juce::File SceneDocument::withProjectExtension (const juce::File& chosen)
{
    // The test ignores case, so a name ending in upper-case letters is kept. Otherwise an existing
    // extension is replaced, not extended: "show.txt" loses its ".txt".
    if (chosen.getFileName().endsWithIgnoreCase (projectExtension))
        return chosen;
    return chosen.withFileExtension (projectExtension);
}

//==================================================================================================
juce::var SceneDocument::projectObject()
{
    // A locked scene keeps its stored state, so mixer edits made while it's active don't reach the
    // file through it.
    if (! scenes.empty() && activeScene >= 0 && activeScene < (int) scenes.size() && ! scenes[(size_t) activeScene].locked)
    {
        scenes[(size_t) activeScene].state = mixer.captureMixerState (true);
        changed();
    }

    auto* root = new juce::DynamicObject();
    // The var takes shared ownership of the object at once, so it's released with the last
    // reference.
    juce::var result (root);
    root->setProperty ("app", "Zantu Mix");
    root->setProperty ("version", 1);
    root->setProperty ("activeScene", activeScene);
    juce::Array<juce::var> list;
    for (const auto& scene : scenes)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("name", scene.name);
        entry->setProperty ("state", scene.state);
        // Written only when set; openFile reads a missing entry as unlocked.
        if (scene.locked)
            entry->setProperty ("locked", true);
        list.add (juce::var (entry));
    }
    root->setProperty ("scenes", list);
    // The pads are stored once for the project, beside the scenes.
    root->setProperty ("samplePads", mixerHost.samplePads());
    return result;
}

bool SceneDocument::writeProjectFile (const juce::File& target) { return writePlistFile (target, projectObject()); }

void SceneDocument::saveFile()
{
    // A default File means the mixer has never been saved or opened. The chooser then takes over
    // and this call ends before anything is written.
    if (mixer.currentFile == juce::File())
    {
        saveFileAs();
        return;
    }
    // unsavedChanges is cleared only after a successful write. confirmUnsaved relies on this to
    // tell whether it may go on.
    if (writeProjectFile (mixer.currentFile))
    {
        mixer.unsavedChanges = false;
        mixer.updateWindowTitle();
        return;
    }
    host.tell (SceneQuestion::warning, tr ("Save Failed"), tr ("Could not write \"") + mixer.currentFile.getFileName() + "\".");
}

void SceneDocument::saveAsTo (const juce::File& target)
{
    // The current file changes only after the write, so a failed attempt leaves later saves going
    // to the earlier file.
    if (! writeProjectFile (target))
    {
        host.tell (SceneQuestion::warning, tr ("Save Failed"), tr ("Could not write \"") + target.getFileName() + "\".");
        return;
    }
    mixer.currentFile = target;
    addRecentFile (target);
    mixer.unsavedChanges = false;
    mixer.updateWindowTitle();
}

void SceneDocument::saveFileAs()
{
    const auto proposed = mixer.currentFile != juce::File() ? mixer.currentFile
                                                            : platform::PlatformPaths::documentsRoot().getChildFile ("Untitled.zantulite");
    if (host.remoteHelpStopsFileDialog())
        return;
    host.chooseFile ({ true, tr ("Save Zantu Mix Duvu file"), proposed, projectPattern }, [this, weak = token()] (const juce::File& chosen)
                     {
        // An empty file is how a cancelled chooser answers.
        if (weak.expired() || chosen == juce::File())
            return;
        const auto target = withProjectExtension (chosen);
        // The chooser warned about the file it was given; a file the extension makes of it is
        // another one, and is only replaced when the user says so.
        if (target != chosen && target.exists())
        {
            SceneQuestion box;
            box.icon = SceneQuestion::warning;
            box.title = tr ("Replace File");
            box.message = "\"" + target.getFileName() + tr ("\" already exists.") + "\n" + tr ("Do you want to replace it?");
            box.buttons = { { tr ("Replace"), 1 }, { tr ("Cancel"), 0 } };
            // The target is captured by value, since the outer callback has returned by the time
            // the question is answered.
            host.ask (box, [this, weak, target] (int result)
                      {
                if (! weak.expired() && result == 1)
                    saveAsTo (target); });
            return;
        }
        saveAsTo (target); });
}

void SceneDocument::openFileDialog()
{
    confirmUnsaved ([this, weak = token()]
                    {
        if (weak.expired() || host.remoteHelpStopsFileDialog())
            return;
        // The folder of the current file may have been removed or its drive unplugged, so it's
        // used only while it exists.
        const auto folder = mixer.currentFile != juce::File() && mixer.currentFile.getParentDirectory().isDirectory()
                                ? mixer.currentFile.getParentDirectory()
                                : platform::PlatformPaths::documentsRoot();
        host.chooseFile ({ false, tr ("Open Zantu Mix Duvu file"), folder, projectPattern }, [this, weak] (const juce::File& chosen)
                         {
            // This one test covers a cancelled chooser as well as a file that has vanished.
            if (! weak.expired() && chosen.existsAsFile())
                openFile (chosen); }); });
}

void SceneDocument::openFailed (const juce::File& file)
{
    host.tell (SceneQuestion::warning, tr ("Open Failed"), "\"" + file.getFileName() + tr ("\" is not a valid Zantu Mix file."));
}

bool SceneDocument::openFile (const juce::File& file)
{
    const auto root = readPlistFile (file);
    // Anything but an object with a non-empty scene array is refused here, before the document has
    // changed.
    const auto* list = root.isObject() ? root["scenes"].getArray() : nullptr;
    if (list == nullptr || list->isEmpty())
    {
        openFailed (file);
        return false;
    }

    std::vector<Scene> loaded;
    for (const auto& element : *list)
    {
        // An entry without a state object is skipped and the rest still load; the file fails only
        // if none is left.
        if (! element.isObject() || ! element["state"].isObject())
            continue;
        auto* object = element.getDynamicObject();
        Scene scene;
        // Only a missing name gets the default. A name stored as empty stays empty.
        scene.name = object->hasProperty ("name") ? element["name"].toString() : juce::String ("Scene");
        scene.state = element["state"];
        scene.locked = (bool) element.getProperty ("locked", false);
        loaded.push_back (std::move (scene));
    }
    if (loaded.empty())
    {
        openFailed (file);
        return false;
    }

    scenes = std::move (loaded);
    // The index must fit the loaded list: a stored 5 with three scenes selects 2, and a negative
    // one selects 0.
    activeScene = std::clamp (integerOr (root["activeScene"], 0), 0, (int) scenes.size() - 1);
    mixer.applyMixerState (scenes[(size_t) activeScene].state);
    // A file without this entry leaves the present pads as they are.
    if (root.getDynamicObject()->hasProperty ("samplePads"))
        mixerHost.setSamplePads (root["samplePads"]);

    mixer.currentFile = file;
    addRecentFile (file);
    // Reset after the new state is in place, so undo can't lead back into the mixer of the earlier
    // file. The unsaved flag is cleared after that, whatever the calls before it have set.
    mixer.resetUndoHistory();
    mixer.unsavedChanges = false;
    refreshSceneList();
    mixer.updateWindowTitle();
    return true;
}

void SceneDocument::newFile()
{
    confirmUnsaved ([this, weak = token()]
                    {
        if (weak.expired())
            return;
        // The default channels and empty pads are put in place before the first scene is made, and
        // the history is reset after both.
        host.replaceWithDefaultChannels();
        mixerHost.setSamplePads ({});
        startWithInitScene();
        mixer.currentFile = juce::File();
        mixer.resetUndoHistory();
        mixer.unsavedChanges = false;
        refreshSceneList();
        mixer.updateWindowTitle(); });
}

// The continuation runs at once when nothing is unsaved, after "Don't Save", or after a successful
// save. Cancelling or a failed write drops it.
void SceneDocument::confirmUnsaved (std::function<void()> continuation)
{
    // Called before the flag is read, so that edits not yet recorded are taken into account.
    mixer.pushUndoIfChanged();
    if (! mixer.unsavedChanges)
    {
        if (continuation)
            continuation();
        return;
    }
    SceneQuestion box;
    box.icon = SceneQuestion::question;
    box.title = tr ("Unsaved Changes");
    box.message = tr ("Do you want to save the changes to this mixer?");
    box.buttons = { { tr ("Save"), 1 }, { tr ("Don't Save"), 2 }, { tr ("Cancel"), 0 } };
    host.ask (box, [this, weak = token(), continuation = std::move (continuation)] (int result)
              {
        if (weak.expired())
            return;
        if (result == 2)
        {
            if (continuation)
                continuation();
            return;
        }
        if (result != 1)
            return;
        if (mixer.currentFile == juce::File())
        {
            // The user repeats the command once the new file is written.
            saveFileAs();
            return;
        }
        saveFile();
        // saveFile has finished by now, so the flag tells whether the write succeeded.
        if (! mixer.unsavedChanges && continuation)
            continuation(); });
}

//==================================================================================================
void SceneDocument::addRecentFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    // Removing the path first moves a known file to the front instead of listing it twice. Case
    // counts, so paths differing in case are separate entries.
    recentFiles.removeString (path, false);
    recentFiles.insert (0, path);
    // The oldest entries are at the end and go first.
    while (recentFiles.size() > maxRecentFiles)
        recentFiles.remove (recentFiles.size() - 1);
    host.writeSetting ("recentFiles", recentFiles.joinIntoString ("\n"));
}

void SceneDocument::loadRecentFiles()
{
    recentFiles.clear();
    // The stored text is filtered rather than trusted to be well formed: blank lines and repeats
    // are dropped, the first occurrence keeps its place, and lines beyond the limit are ignored.
    for (const auto& line : juce::StringArray::fromLines (host.readSetting ("recentFiles")))
        if (line.isNotEmpty() && ! recentFiles.contains (line) && recentFiles.size() < maxRecentFiles)
            recentFiles.add (line);
}
