/*
 * Connects the scene widgets, menus and commands to one SceneDocument, which holds the scene list
 * and the active index; no copy of either is kept here. The constructor registers the commands,
 * and setUp gives the widgets their actions. The menus are built from the list each time they open
 * and answer asynchronously through a weak reference, because the controller may be gone by then.
 * An id that comes back is either turned into a list index or handed to the document.
 */
#include "mainwindow/toolbar/SceneBoxController.h"

#include "mainwindow/mixer/MixerController.h"
#include "online/OrvixLinkClient.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

namespace
{
constexpr int menuItemHeight = 30;
// Import rows start at 100, so the 0 of a dismissed menu cannot be taken for scene index 0.
constexpr int importSceneIdBase = 100;

juce::PopupMenu::Options menuOptions (juce::Component& target)
{
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    return juce::PopupMenu::Options().withTargetComponent (&target).withStandardItemHeight (menuItemHeight);
}
} // namespace

SceneBoxController::SceneBoxController (juce::Component& frameIn, MixerController& mixerIn, SceneDocument& sceneDocumentIn, Widgets widgets,
                                        CommandTable& commands)
    : frame (frameIn), mixer (mixerIn), sceneDocument (sceneDocumentIn), sceneBox (widgets.sceneBox), scenePrevButton (widgets.scenePrevButton),
      sceneNextButton (widgets.sceneNextButton), storeSceneButton (widgets.storeSceneButton), newSceneButton (widgets.newSceneButton),
      commandEntries (commands)
{
    // The steps stop at the ends of the list: they act (and report so) without recalling.
    commandEntries.add ("scene.next", [this]
                        {
                            // With three scenes and the last one active, 2 + 1 < 3 fails and
                            // nothing is recalled.
                            if (sceneDocument.activeScene + 1 < (int) sceneDocument.scenes.size())
                                sceneDocument.recallScene (sceneDocument.activeScene + 1); })
        .add ("scene.prev", [this]
              {
                  if (sceneDocument.activeScene > 0)
                      sceneDocument.recallScene (sceneDocument.activeScene - 1); })
        .add ("scene.store", [this]
              { sceneDocument.storeCurrentScene(); });
}

void SceneBoxController::setUp()
{
    storeSceneButton.setTooltip (tr ("Store current mixer into this scene and save the file (Cmd+S)"));
    newSceneButton.setTooltip (tr ("Create a new scene from the current mixer, after the active one"));
    sceneBox.getProperties().set ("centredBig", true);
    storeSceneButton.onClick = [this]
    { sceneDocument.showStoreSceneDialog(); };
    scenePrevButton.onClick = [this]
    { sceneDocument.recallScene (sceneDocument.activeScene - 1); };
    sceneNextButton.onClick = [this]
    { sceneDocument.recallScene (sceneDocument.activeScene + 1); };
    newSceneButton.onClick = [this]
    { sceneDocument.newScene(); };
    sceneBox.onChange = [this]
    { handleSceneBoxChange(); };
    // The box reaches these public members through lambdas that look them up at call time, so a
    // member replaced later takes effect without wiring the box again. They have to be filled
    // before a row is used, since calling an empty std::function throws.
    sceneDeleteTest = [this] (const juce::String& name)
    { return sceneDocument.canDeleteSceneItem (name); };
    sceneDelete = [this] (const juce::String& name)
    { sceneDocument.deleteSceneItem (name); };
    // The result of moveScene is dropped here, so a refused move simply leaves the list as it was.
    sceneMove = [this] (int from, int to)
    { moveScene (from, to); };
    sceneLockToggle = [this] (const juce::String& name)
    { sceneDocument.toggleSceneLock (name); };
    sceneLockQuery = [this] (const juce::String& name)
    { return sceneDocument.isSceneLocked (name); };
    sceneRename = [this] (const juce::String& name)
    { sceneDocument.renameSceneItem (name); };
    // The box's own popup is the scene picker, whose rows edit the list through these.
    sceneBox.isStored = [this] (const juce::String& name)
    { return sceneDeleteTest (name); };
    sceneBox.onDelete = [this] (const juce::String& name)
    { sceneDelete (name); };
    sceneBox.onMove = [this] (int from, int to)
    { sceneMove (from, to); };
    sceneBox.onToggleLock = [this] (const juce::String& name)
    { sceneLockToggle (name); };
    sceneBox.isLocked = [this] (const juce::String& name)
    { return sceneLockQuery (name); };
    sceneBox.onRename = [this] (const juce::String& name)
    { sceneRename (name); };
    // A popup click on the box (or its text) shows the scene menu there.
    sceneBox.addMouseListener (&frame, true);
    sceneDocument.onChooseSceneToImportFrom = [this]
    { chooseSceneToImportFrom(); };
    sceneDocument.onImportChannelsFromScene = [this] (int source)
    { mixer.importChannelsFromScene (source); };
}

void SceneBoxController::confirmAndStoreScene (const juce::String& typed)
{
    // Trimming comes before the test, so a name of spaces counts as empty, and " Intro " goes on
    // as "Intro".
    if (const auto name = typed.trim(); name.isNotEmpty())
        sceneDocument.confirmAndStoreScene (name);
}

juce::String SceneBoxController::proposedSceneName() const
{
    // An active index outside the list, as with no scenes at all, falls through to the fixed name.
    if (sceneDocument.activeScene >= 0 && sceneDocument.activeScene < (int) sceneDocument.scenes.size())
        return sceneDocument.scenes[(size_t) sceneDocument.activeScene].name;
    return "Scene 1";
}

void SceneBoxController::handleSceneBoxChange() { sceneDocument.sceneBoxChanged (sceneBox.getSelectedId()); }

juce::PopupMenu SceneBoxController::buildImportSceneMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("Import from scene:"));
    // Each id carries the scene's own index, not its row in the menu. With three scenes and index
    // 1 active, the rows get 100 and 102, so subtracting the base finds the right scene despite
    // the gap.
    for (size_t i = 0; i < sceneDocument.scenes.size(); ++i)
        if ((int) i != sceneDocument.activeScene)
            menu.addItem ((int) i + importSceneIdBase, sceneDocument.scenes[i].name);
    return menu;
}

void SceneBoxController::chooseSceneToImportFrom()
{
    if (blockedByRemoteHelp())
        return;
    // Two or more scenes guarantee at least one row once the active scene is left out; otherwise a
    // message explains why no menu appears.
    if (sceneDocument.scenes.size() > 1)
    {
        buildImportSceneMenu().showMenuAsync (menuOptions (sceneBox).withMinimumWidth (sceneBox.getWidth()),
                                              [safe = juce::WeakReference<SceneBoxController> (this)] (int result)
                                              {
                                                  if (safe != nullptr && result >= importSceneIdBase)
                                                      safe->mixer.importChannelsFromScene (result - importSceneIdBase); });
        return;
    }
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, tr ("Import from other scene"),
                                            tr ("There is no other scene in this project to import from."), "OK", &frame);
}

// Positions count from 1, as the range test shows: with four scenes 1 to 4 are accepted, and 0 or
// 5 returns false. Equal positions also return false, so true means that the move was passed to
// the document. An empty list refuses everything.
bool SceneBoxController::moveScene (int from, int to)
{
    const int count = (int) sceneDocument.scenes.size();
    if (from == to || from < 1 || to < 1 || from > count || to > count)
        return false;
    sceneDocument.moveScene (from, to);
    return true;
}

void SceneBoxController::showSceneBoxMenu()
{
    // Built without an offset, so the chosen id can go to handleSceneMenu unchanged.
    addSceneMenuItems().showMenuAsync (menuOptions (sceneBox), [safe = juce::WeakReference<SceneBoxController> (this)] (int result)
                                       {
                                           if (safe != nullptr && result > 0)
                                               safe->sceneDocument.handleSceneMenu (result); });
}

juce::PopupMenu SceneBoxController::addSceneMenuItems (int idOffset) const
{
    // A named std::function lets the lambda call itself for nested submenus. Capturing it by
    // reference is sound because the building ends before this method returns.
    std::function<juce::PopupMenu (const std::vector<SceneMenuItem>&)> build = [&build] (const std::vector<SceneMenuItem>& items)
    {
        juce::PopupMenu menu;
        for (const auto& item : items)
        {
            // The order of the tests matters: id 0 without children is a separator, while id 0
            // with children still becomes a submenu. A named submenu with no children needs a
            // non-zero id to get past this test.
            if (item.id == 0 && item.submenu.empty())
                menu.addSeparator();
            else if (! item.submenu.empty() || item.submenuName.isNotEmpty())
                menu.addSubMenu (item.submenuName, build (item.submenu), item.enabled);
            else
                menu.addItem (item.id, item.text, item.enabled, item.ticked);
        }
        return menu;
    };
    // The offset is applied by sceneMenuItems; the builder copies the ids as they come.
    return build (sceneDocument.sceneMenuItems (idOffset));
}
