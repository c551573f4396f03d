// Scenes copied from another project file into the scene list
// (SceneDocument, fourth source).

#include "document/SceneDocument.h"

#include "document/plist/Plist.h"
#include "platform/PlatformPaths.h"

#include <algorithm>

// Brings scenes from another project file into the list in three stages: a file chooser, a dialog
// with a tick box per scene, and an insertion that settles name clashes and the active index. The
// first two stages answer through callbacks, so each tests the weak token before it touches the
// document. The scenes read from the file travel inside the dialog's callback and reach the list
// only on confirmation. The running mixer is left alone; only the list, the unsaved mark, the
// scene box and the title change.
void SceneDocument::importScenes()
{
    if (host.blockedByRemoteHelp())
        return;
    const auto folder = mixer.currentFile != juce::File() && mixer.currentFile.existsAsFile() ? mixer.currentFile.getParentDirectory()
                                                                                              : platform::PlatformPaths::documentsRoot();
    host.chooseFile ({ false, tr ("Import scenes from a project file"), folder, "*.zantulite" }, [this, weak = token()] (const juce::File& chosen)
                     {
        if (weak.expired() || ! chosen.existsAsFile())
            return;
        showImportScenesDialog (chosen, readImportableScenes (chosen)); });
}

std::vector<Scene> SceneDocument::readImportableScenes (const juce::File& file)
{
    std::vector<Scene> found;
    const auto root = readPlistFile (file);
    // A root that is not an object, or one whose "scenes" is not an array, gives an empty result,
    // which the dialog step turns into a warning. Elements without an object "state" are skipped
    // one by one, so the rest of the file still imports. Only a missing "name" becomes "Scene"; a
    // name that is present but empty stays empty.
    if (const auto* list = root.isObject() ? root["scenes"].getArray() : nullptr)
        for (const auto& element : *list)
            if (element.isObject() && element["state"].isObject())
                found.push_back ({ element.getDynamicObject()->hasProperty ("name") ? element["name"].toString() : juce::String ("Scene"),
                                   element["state"], false });
    return found;
}

void SceneDocument::showImportScenesDialog (const juce::File& file, std::vector<Scene> incoming)
{
    if (incoming.empty())
    {
        host.tell (SceneQuestion::warning, tr ("Import Scene"), "\"" + file.getFileName() + tr ("\" has no scenes to import."));
        return;
    }
    SceneImportRequest request;
    request.title = tr ("Import Scene");
    request.message = tr ("Choose the scenes to import from \"") + file.getFileName() + "\":";
    for (const auto& scene : incoming)
    {
        // A state without a "strips" array counts as 0 channels and stays selectable; a scene with
        // one strip reads "Verse   (1 channel)".
        const auto* strips = scene.state["strips"].getArray();
        const int count = strips != nullptr ? strips->size() : 0;
        request.labels.add (scene.name + "   (" + juce::String (count) + (count == 1 ? tr (" channel)") : tr (" channels)")));
    }
    request.positions.emplace_back (1, tr ("At the top of the list"));
    // Ids are the insert index plus one. With three scenes the top is 1, after the first is 2,
    // after the last is 4, and the end is 5; 4 and 5 lead to the same place, because the insertion
    // clamps to the list size.
    for (size_t i = 0; i < scenes.size(); ++i)
        request.positions.emplace_back ((int) i + 2, tr ("After \"") + scenes[i].name + "\"");
    request.positions.emplace_back ((int) scenes.size() + 2, tr ("At the end of the list"));
    request.selectedPosition = (int) scenes.size() + 2;

    // The labels are built by now, so the scenes can be moved into the callback, which needs them
    // after this function has returned. Labels and scenes share one order, which lets a tick box's
    // index pick its scene.
    host.showImportScenesDialog (request, [this, weak = token(), incoming = std::move (incoming)] (const std::vector<bool>& ticked, int positionId)
                                 {
        if (weak.expired())
            return;
        juce::StringArray names;
        // Taken before the insertion, which makes the list longer. The names are read back from
        // the list at the same clamped position, so the message shows them as numbered.
        const int before = (int) scenes.size();
        const int added = insertImportedScenes (incoming, ticked, positionId);
        if (added == 0)
            return;
        const int position = positionId < 1 ? 0 : std::min (positionId - 1, before);
        for (int i = 0; i < added; ++i)
            names.add (scenes[(size_t) (position + i)].name);
        host.tell (SceneQuestion::info, tr ("Import Scene"),
                   juce::String (added) + (added == 1 ? tr (" scene") : tr (" scenes")) + tr (" imported:\n- ") + names.joinIntoString ("\n- ")
                       + tr ("\n\nThe mixer does not change until you recall the scene.")); });
}

int SceneDocument::insertImportedScenes (const std::vector<Scene>& incoming, const std::vector<bool>& ticked, int positionId)
{
    std::vector<Scene> accepted;
    // A name counts as taken when the list has it or an earlier scene of this import does, so two
    // ticked scenes of one name also end up apart.
    auto taken = [&] (const juce::String& name)
    {
        return firstSceneNamed (name) >= 0 || std::any_of (accepted.begin(), accepted.end(), [&] (const Scene& s)
                                                           { return s.name == name; });
    };
    for (size_t i = 0; i < incoming.size() && i < ticked.size(); ++i)
    {
        if (! ticked[i])
            continue;
        auto name = incoming[i].name;
        // The number is always added to the original name: with "Verse" and "Verse 2" taken the
        // result is "Verse 3", not "Verse 2 2".
        for (int k = 2; taken (name); ++k)
            name = incoming[i].name + " " + juce::String (k);
        accepted.push_back ({ name, incoming[i].state, false });
    }
    if (accepted.empty())
        return 0;

    const int position = positionId < 1 ? 0 : std::min (positionId - 1, (int) scenes.size());
    scenes.insert (scenes.begin() + position, accepted.begin(), accepted.end());
    // Scenes put at or before the active one push it down: active 2 with two scenes inserted at 1
    // becomes 4. With no active scene the index is -1, which no position reaches, so it stays
    // none.
    if (position <= activeScene)
        activeScene += (int) accepted.size();
    mixer.unsavedChanges = true;
    refreshSceneList();
    mixer.updateWindowTitle();
    return (int) accepted.size();
}
