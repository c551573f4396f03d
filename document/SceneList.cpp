// The scene list: its rules, the toolbar's and the scene menu's operations,
// and the recall behind an output fade (SceneDocument, first source).

#include "document/SceneDocument.h"

#include <algorithm>

namespace
{
// Keeps activeScene, the list and the scene box in step while scenes are recalled, stored,
// renamed, deleted, copied and moved, and builds and answers the scene menu. Requests arrive as
// box ids, item texts or menu ids and are turned into list indices before a scene is touched.
// Operations that reorder the list adjust activeScene themselves and then refresh the box. Two
// hooks let the mixer's undo history ask for the active scene's key and set the active scene from
// a key. A recall that changes the device runs between a fade-out and a delayed fade-in.
constexpr double fadeOutSeconds = 0.005, fadeInSeconds = 0.025;
// These match the two times at 48 kHz: 0.005 s is 240 samples and 0.025 s is 1200.
constexpr float fadeOutStepWithoutRate = 1.0f / 240.0f, fadeInStepWithoutRate = 1.0f / 1200.0f;

// The step per sample that covers the full range from 0 to 1 in the given time; at 44.1 kHz a 5 ms
// fade gives 1 / 220.5.
float fadeStep (double rate, double seconds, float fallback)
{
    // Written as a negated comparison so that NaN takes the fallback too, as does the 0 published
    // before the engine starts.
    if (! (rate > 0.0) || ! std::isfinite (rate))
        return fallback;
    // A fade shorter than one sample is held to a step of 1.
    return (float) (1.0 / std::max (1.0, seconds * rate));
}

/** "3  Verse": the scene's number and its name, as the scene menu shows it. */
juce::String menuText (size_t i, const juce::String& name) { return juce::String ((int) i + 1) + "  " + name; }
} // namespace

SceneDocument::SceneDocument (MixerDocument& m, MixerHost& mh, SceneHost& h) : mixer (m), mixerHost (mh), host (h)
{
    // Both hooks capture this, so the mixer has to outlive this object, whose destructor takes
    // them out again.
    mixer.activeSceneKey = [this]
    { return sceneKeyAt (activeScene); };
    mixer.restoreActiveScene = [this] (std::uint64_t key)
    { activateSceneWithKey (key); };
}

SceneDocument::~SceneDocument()
{
    *alive = false;
    mixer.activeSceneKey = nullptr;
    mixer.restoreActiveScene = nullptr;
}

// Keys are handed out on first request and the counter never goes back, so the key of a deleted
// scene is not given to a later one. 0 stands for "no scene", which is why the counter starts at
// 1.
std::uint64_t SceneDocument::sceneKeyAt (int n)
{
    if (n < 0 || n >= (int) scenes.size())
        return 0;
    auto& key = scenes[(size_t) n].key;
    if (key == 0)
        key = nextSceneKey++;
    return key;
}

void SceneDocument::activateSceneWithKey (std::uint64_t key)
{
    // None is the starting point, so a key whose scene has been deleted leaves no scene active.
    activeScene = noActiveScene;
    // Without this return, 0 would match scenes that have not been given a key yet.
    if (key == 0)
        return;
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].key == key)
            activeScene = (int) i;
}

void SceneDocument::changed()
{
    mixer.unsavedChanges = true;
    mixer.updateWindowTitle();
}

// Exact match with letter case. Names may repeat, so the requests made by item text act on the
// first scene of that name; -1 when there is none.
int SceneDocument::firstSceneNamed (const juce::String& name) const
{
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].name == name)
            return (int) i;
    return -1;
}

//==================================================================================================
void SceneDocument::startWithInitScene()
{
    scenes.clear();
    scenes.push_back ({ tr ("Init Scene"), mixer.captureMixerState (true), false });
    activeScene = 0;
}

void SceneDocument::refreshSceneList()
{
    if (scenes.empty())
        return;
    const int count = (int) scenes.size();
    // With three scenes an index of 5 becomes 2; a negative index becomes none and is not raised
    // to 0.
    activeScene = activeScene < 0 ? noActiveScene : std::min (activeScene, count - 1);

    std::vector<std::pair<int, juce::String>> items;
    items.emplace_back (importFromOtherSceneId, tr ("Import from other scene"));
    // Scenes without a name are left out, but the others keep index + 1 as their id, so an id
    // still leads to the right scene. The cap keeps scene ids at 9000 or below, clear of the
    // import entry's 9001.
    for (int i = 0; i < std::min (count, maxBoxScenes); ++i)
        if (scenes[(size_t) i].name.isNotEmpty())
            items.emplace_back (i + 1, scenes[(size_t) i].name);
    // With none active the box selects nothing and ">" steps to the first scene.
    const auto tooltip = activeScene >= 0 ? scenes[(size_t) activeScene].name : juce::String();
    host.showSceneList (items, activeScene + 1, tooltip, activeScene > 0, activeScene + 1 < count);
}

void SceneDocument::recallScene (int n)
{
    if (n < 0 || n >= (int) scenes.size())
        return;
    // Comes before activeScene changes, so that edits made so far are recorded while the
    // activeSceneKey hook still gives the scene they were made in.
    mixer.pushUndoIfChanged();
    activeScene = n;

    if (mixer.stateChangesDevice (scenes[(size_t) n].state))
    {
        // A new generation makes a fade-in still pending from an earlier recall give up, so it
        // cannot raise the output during this device change.
        const int generation = ++sceneFadeGeneration;
        host.setSceneFade (fadeStep (host.publishedSampleRate(), fadeOutSeconds, fadeOutStepWithoutRate), 0.0f);
        // The state is applied only after this wait, so that the device changes behind the faded
        // output.
        mixer.waitForEngineFade();
        // The scene is taken from the list now: the wait ran no other code, but this keeps the
        // rule that the list is read at the moment of the apply.
        if (n < (int) scenes.size())
            mixer.applyMixerState (scenes[(size_t) n].state);
        endSceneFade (generation);
    }
    else
    {
        mixer.applyMixerState (scenes[(size_t) n].state);
    }

    // Captured after the apply, so the history gets the recalled mix as its own entry, tagged with
    // the new active scene. Undo snapshots are captured with false, the states kept in scenes with
    // true.
    auto snapshot = mixer.captureMixerState (false);
    mixer.pushUndoSnapshot (snapshot, MixerDocument::toJson (snapshot));
    mixer.updateWindowTitle();
    refreshSceneList();
    if (activeScene < (int) scenes.size())
        host.announce ("Scene " + scenes[(size_t) activeScene].name);
}

void SceneDocument::endSceneFade (int generation)
{
    // If recalls with generations 4 and 5 follow each other closely, the timer of 4 finds 5 and
    // returns, and only the later one fades in. The rate is read when the timer fires, because the
    // recall may have changed it.
    mixerHost.callAfterDelay (fadeInDelayMs, [this, generation, weak = token()]
                              {
        if (weak.expired() || generation != sceneFadeGeneration)
            return;
        host.setSceneFade (fadeStep (host.publishedSampleRate(), fadeInSeconds, fadeInStepWithoutRate), 1.0f); });
}

//==================================================================================================
void SceneDocument::storeCurrentScene()
{
    // A locked scene, or none active, makes this a silent no-op, unlike storeSceneAt, which tells
    // the user about the lock.
    if (scenes.empty() || activeScene < 0 || activeScene >= (int) scenes.size() || scenes[(size_t) activeScene].locked)
        return;
    scenes[(size_t) activeScene].state = mixer.captureMixerState (true);
    changed();
}

void SceneDocument::showStoreSceneDialog()
{
    const bool inList = activeScene >= 0 && activeScene < (int) scenes.size();
    const auto initial = inList ? scenes[(size_t) activeScene].name : juce::String ("Scene 1");
    host.askText ({ tr ("Store Scene"), tr ("Scene name:"), initial, tr ("Store") }, [this, weak = token()] (const juce::String& typed)
                  {
        if (weak.expired())
            return;
        const auto name = typed.trim();
        if (name.isNotEmpty())
            confirmAndStoreScene (name); });
}

void SceneDocument::confirmAndStoreScene (const juce::String& name)
{
    const int found = firstSceneNamed (name);
    if (found < 0)
    {
        storeSceneAt (-1, name);
        return;
    }
    SceneQuestion box;
    box.icon = SceneQuestion::warning;
    box.title = tr ("Replace Scene");
    box.message = tr ("A scene named \"") + name + tr ("\" already exists.\nDo you want to replace it?");
    box.buttons = { { tr ("Replace"), 1 }, { tr ("Cancel"), 0 } };
    host.ask (box, [this, weak = token(), found, name] (int result)
              {
        if (! weak.expired() && result == 1)
            storeSceneAt (found, name); });
}

void SceneDocument::storeSceneAt (int n, const juce::String& name)
{
    if (n < 0)
    {
        // Only a new scene needs this: pending edits go into the history before activeScene moves
        // to the added entry. The entry starts with an empty state and is filled by the capture
        // below.
        mixer.pushUndoIfChanged();
        scenes.push_back ({ name, {}, false });
        n = (int) scenes.size() - 1;
    }
    if (n >= (int) scenes.size())
        return;
    if (scenes[(size_t) n].locked)
    {
        host.tell (SceneQuestion::info, tr ("Scene locked"), tr ("This scene is locked. Unlock it first (the padlock in the scene list)."));
        return;
    }
    scenes[(size_t) n].state = mixer.captureMixerState (true);
    // The activeSceneKey hook reads activeScene, so the index is set before the snapshot is
    // retagged. Saving comes last, when list, state and active index agree.
    activeScene = n;
    mixer.retagCurrentSnapshot();
    mixer.unsavedChanges = true;
    refreshSceneList();
    mixer.updateWindowTitle();
    saveFile();

    host.setStoreButtonText (tr ("Saved"));
    mixerHost.callAfterDelay (savedLabelMs, [this, weak = token()]
                              {
        if (! weak.expired())
            host.setStoreButtonText (tr ("Store")); });
}

void SceneDocument::showRenameSceneDialog (int n)
{
    // A negative n falls back to the active scene; when none is active it is still negative and
    // the next check returns.
    if (n < 0)
        n = activeScene;
    if (scenes.empty() || n < 0 || n >= (int) scenes.size() || scenes[(size_t) n].locked)
        return;
    host.askText ({ tr ("Rename Scene"), tr ("Scene name:"), scenes[(size_t) n].name, tr ("Rename") },
                  [this, weak = token(), n] (const juce::String& typed)
                  {
                      if (weak.expired())
                          return;
                      const auto name = typed.trim();
                      // The list may have shrunk while the prompt was open, so the index is
                      // checked again. Blank input keeps the old name, and a name already in use
                      // is accepted.
                      if (name.isNotEmpty() && n < (int) scenes.size())
                          scenes[(size_t) n].name = name;
                      changed();
                      refreshSceneList();
                  });
}

void SceneDocument::confirmDeleteScene (int n)
{
    // The last remaining scene cannot be deleted, which keeps the list from becoming empty.
    if (n < 0 || scenes.size() < 2 || n >= (int) scenes.size() || scenes[(size_t) n].locked)
        return;
    const auto name = scenes[(size_t) n].name;
    SceneQuestion box;
    box.icon = SceneQuestion::warning;
    box.title = tr ("Delete Scene");
    box.message = tr ("Delete scene \"") + name + "\"?";
    box.buttons = { { tr ("Delete"), 1 }, { tr ("Cancel"), 0 } };
    host.ask (box, [this, weak = token(), n, name] (int result)
              {
        // The conditions are tested again, as the list may have changed under the open question.
        // Comparing the name stops the deletion when another scene has moved to index n.
        if (weak.expired() || result != 1 || scenes.size() < 2 || n >= (int) scenes.size() || scenes[(size_t) n].name != name)
            return;
        const int wasActive = activeScene;
        scenes.erase (scenes.begin() + n);
        // Deleting scene 1 while 3 is active makes the active index 2, the same scene as before.
        if (n < activeScene)
            --activeScene;
        // Clamping would turn none (-1) into scene 0, so none is left out. Deleting the active
        // last scene of four gives index 2.
        if (activeScene != noActiveScene)
            activeScene = std::clamp (activeScene, 0, (int) scenes.size() - 1);
        mixer.unsavedChanges = true;
        // When the active scene is gone, the mixer takes over the one now at its index; the recall
        // also refreshes the title and the box.
        if (n == wasActive)
            recallScene (activeScene);
        else
        {
            mixer.updateWindowTitle();
            refreshSceneList();
        } });
}

void SceneDocument::duplicateActiveScene()
{
    if (scenes.empty() || activeScene < 0)
        return;
    activeScene = std::min (activeScene, (int) scenes.size() - 1);
    // Copies the stored state, not the running mixer, along with the padlock, so the copy of a
    // locked scene is locked.
    auto copy = scenes[(size_t) activeScene];
    copy.name << " copy";
    // With the original's key the two scenes could not be told apart when an undo looks one up by
    // key.
    copy.key = 0;
    scenes.insert (scenes.begin() + activeScene + 1, copy);
    ++activeScene;
    mixer.retagCurrentSnapshot();
    changed();
    refreshSceneList();
}

void SceneDocument::moveScene (int a, int b)
{
    const int count = (int) scenes.size();
    if (a == b || a < 1 || b < 1 || a > count || b > count)
        return;
    const int from = a - 1, to = b - 1;
    auto moved = scenes[(size_t) from];
    // After the removal, inserting at the target index puts the scene exactly there: moving 1 to 3
    // in A B C D gives B C A D. The scene keeps its key, so the undo history still finds it.
    scenes.erase (scenes.begin() + from);
    scenes.insert (scenes.begin() + to, moved);
    // The active index follows its scene. In that example B goes from 1 to 0; moving 3 to 1
    // instead gives C A B D, and A goes from 0 to 1.
    if (activeScene == from)
        activeScene = to;
    else if (from < activeScene && activeScene <= to)
        --activeScene;
    else if (to <= activeScene && activeScene < from)
        ++activeScene;
    changed();
    refreshSceneList();
}

//==================================================================================================
void SceneDocument::sceneBoxChanged (int id)
{
    // This entry is no scene, so the refresh puts the box's selection back on the active one. The
    // import request then runs from its own message, after the box's callback has returned.
    if (id == importFromOtherSceneId)
    {
        refreshSceneList();
        host.post ([this, weak = token()]
                   {
            if (! weak.expired() && onChooseSceneToImportFrom)
                onChooseSceneToImportFrom(); });
        return;
    }
    // Choosing the scene that is already active does nothing, so its unstored edits are not
    // overwritten. With none active the comparison is with 0, and every scene can be recalled.
    if (id > 0 && id != activeScene + 1)
        recallScene (id - 1);
}

bool SceneDocument::canDeleteSceneItem (const juce::String& text) const
{
    // The import entry is recognised both translated and untranslated. The padlock is not looked
    // at here; confirmDeleteScene refuses locked scenes.
    return scenes.size() > 1 && text != "Import from other scene" && text != tr ("Import from other scene");
}

void SceneDocument::deleteSceneItem (const juce::String& text)
{
    host.post ([this, weak = token(), text]
               {
        if (! weak.expired())
            confirmDeleteScene (firstSceneNamed (text)); });
}

void SceneDocument::renameSceneItem (const juce::String& text)
{
    host.post ([this, weak = token(), text]
               {
        // A name no longer in the list must stop here, because showRenameSceneDialog takes a
        // negative index to mean the active scene.
        if (const int n = firstSceneNamed (text); ! weak.expired() && n >= 0)
            showRenameSceneDialog (n); });
}

// The padlock blocks storing, renaming and deleting, while recalling and moving ignore it. The box
// is not refreshed, since showSceneList carries no lock state.
void SceneDocument::toggleSceneLock (const juce::String& text)
{
    const int n = firstSceneNamed (text);
    if (n < 0)
        return;
    scenes[(size_t) n].locked = ! scenes[(size_t) n].locked;
    changed();
}

bool SceneDocument::isSceneLocked (const juce::String& text) const
{
    const int n = firstSceneNamed (text);
    return n >= 0 && scenes[(size_t) n].locked;
}

//==================================================================================================
std::vector<SceneMenuItem> SceneDocument::sceneMenuItems (int offset) const
{
    std::vector<SceneMenuItem> items;
    const size_t count = scenes.size();
    // At most 600 entries, so the ids run from 100 to 699 and end just below the import entries at
    // 700.
    for (size_t i = 0; i < std::min (count, (size_t) maxMenuScenes); ++i)
        items.push_back ({ offset + sceneMenuBase + (int) i, menuText (i, scenes[i].name), true, (int) i == activeScene, {}, {} });
    items.push_back ({});
    items.push_back ({ offset + 1, tr ("New Scene"), true, false, {}, {} });
    items.push_back ({ offset + 2, tr ("Duplicate Scene"), true, false, {}, {} });
    items.push_back ({ offset + 3, tr ("Delete Scene"), count > 1, false, {}, {} });
    items.push_back ({ offset + 4, tr ("Rename Scene"), true, false, {}, {} });
    items.push_back ({});
    items.push_back ({ offset + 6, tr ("Import Scene"), true, false, {}, {} });
    SceneMenuItem others;
    others.submenuName = tr ("Import from other scene");
    others.enabled = count > 1;
    // The active scene is skipped but the ids still follow list indices: with scene 1 of 0 to 2
    // active, the entries are 700 and 702.
    for (size_t j = 0; j < std::min (count, (size_t) maxImportMenuScenes); ++j)
        if ((int) j != activeScene)
            others.submenu.push_back ({ offset + importMenuBase + (int) j, menuText (j, scenes[j].name), true, false, {}, {} });
    items.push_back (others);
    items.push_back ({ offset + 5, tr ("Save as Template"), true, false, {}, {} });
    return items;
}

// Expects ids without the offset, so a caller with File menu ids has to subtract
// fileMenuSceneOffset first. Id 702 asks to import channels from scene 2, id 102 recalls scene 2;
// recallScene ignores an index past the end of the list.
void SceneDocument::handleSceneMenu (int id)
{
    if (id >= importMenuBase && id < importMenuBase + maxImportMenuScenes)
    {
        if (onImportChannelsFromScene)
            onImportChannelsFromScene (id - importMenuBase);
        return;
    }
    if (id >= sceneMenuBase && id < sceneMenuBase + maxMenuScenes)
    {
        recallScene (id - sceneMenuBase);
        return;
    }
    switch (id)
    {
        case 1:
            newScene();
            break;
        case 2:
            duplicateActiveScene();
            break;
        case 3:
            confirmDeleteScene (activeScene);
            break;
        case 4:
            showRenameSceneDialog (activeScene);
            break;
        case 5:
            saveSceneAsTemplate();
            break;
        case 6:
            importScenes();
            break;
        default:
            break;
    }
}
