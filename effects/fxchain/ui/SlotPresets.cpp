// The preset controls of a slot: "<" and ">" step through Default and the
// saved presets of the slot's inner effect, "Preset" opens the menu with
// Save, Show in File Manager, Default and the presets with delete and rename. They
// are the same files the window of the effect alone uses. Every dialog and
// asynchronous step holds a weak reference to the panel.

#include "effects/fxchain/ui/SlotPanel.h"

#include "platform/A11y.h"
#include "ui/controls/EffectPresets.h"
#include "ui/controls/PresetMenuItem.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include <cmath>

namespace ChannelStrip
{
// One launcher is shared by all SlotPanel objects, so replacing it changes what the reveal step of
// each slot starts.
platform::ProcessLauncher SlotPanel::revealLauncher;

namespace
{
using Safe = juce::Component::SafePointer<SlotPanel>;

// EffectPresets::presetRoot is shared state that holds for whoever uses EffectPresets next. Each
// path in this file that lists, loads, saves, renames, deletes or reveals presets calls this right
// before it works out a file, so the result never depends on a root left behind by other code.
void useDefaultRoot() { EffectPresets::presetRoot = EffectPresets::defaultRoot(); }

void showWarning (SlotPanel* panel, const juce::String& title, const juce::String& message)
{
    // The call does not wait for the answer. The empty callback is there because nothing depends
    // on how the warning is closed.
    DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                                             .withTitle (title)
                                             .withMessage (message)
                                             .withButton (tr ("OK"))
                                             .withAssociatedComponent (panel),
                                         [] (int) {});
}

/** The text field's contents made a legal preset name. */
juce::String cleanedName (const juce::String& text) { return EffectPresets::safeName (text); }

// Runs at the end of the save dialogs, some time after the user opened them. It therefore takes
// nothing about the slot for granted and looks up panel, kind and effect again, giving up silently
// when one of them is gone.
void savePreset (Safe safe, const juce::String& name, const juce::String& effectName)
{
    auto* panel = safe.getComponent();
    if (panel == nullptr)
        return;
    // A negative kind means an empty slot. A kind can also be chosen but not yet created, and then
    // there are no parameter values to read.
    const int k = panel->model.slotKind (panel->slot);
    if (k < 0 || ! panel->model.isKindCreated (k))
        return;
    InsertEffect* e = panel->model.kindEffect (k);
    if (e == nullptr)
        return;
    // Values are stored purely by parameter index, without names. applyPresetValues reads them
    // back in the same order, so moving a parameter to another index would change what existing
    // presets mean.
    EffectPreset data;
    for (int i = 0; i < e->numParams(); ++i)
        data.values.push_back (e->getParam (i));
    useDefaultRoot();
    // save reports failure through its text: an empty string is success, anything else is shown to
    // the user as it is.
    const juce::String error = EffectPresets::save (effectName, e->typeCode(), name, data);
    if (error.isNotEmpty())
        showWarning (panel, tr ("Save Preset"), error);
    else
        A11y::announce ("Preset " + name + " saved");
}

/** An alert window with a "name" field; calls back with the field's text on result 1. */
void askForName (SlotPanel* panel, const juce::String& title, const juce::String& message, const juce::String& initial,
                 const juce::String& okText, const juce::String& cancelText, std::function<void (const juce::String&)> onOk)
{
    // The window is created with new and not deleted here: the last argument of enterModalState,
    // true, makes JUCE delete it once it is dismissed. onOk runs before that deletion, so the text
    // field can still be read inside the callback.
    auto* w = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, panel);
    w->addTextEditor ("name", initial, tr ("Name:"));
    w->addButton (okText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    w->addButton (cancelText, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    juce::Component::SafePointer<juce::AlertWindow> window (w);
    DialogUtil::placeNearMouseSoon (*w);
    w->enterModalState (true, juce::ModalCallbackFunction::create ([window, onOk] (int result)
                                                                   {
                            // Result 1 is the OK button or Return. Cancel and Escape give 0 and
                            // end without a call to onOk.
                            if (result == 1 && window != nullptr)
                                onOk (window->getTextEditorContents ("name")); }),
                        true);
    DialogUtil::focusTextField (*w, "name");
}
} // namespace

void SlotPanel::applyPresetValues (InsertEffect& e, const EffectPreset& data)
{
    const int m = e.numParams();
    const int k = (int) data.values.size();
    // The count is checked before the first write, so a preset that does not fit leaves the effect
    // untouched instead of half changed. With 10 parameters, 11 values are refused, while 8 values
    // are accepted and parameters 8 and 9 get their defaults.
    if (k > m || m == 0)
        return;
    for (int i = 0; i < m; ++i)
    {
        const auto* info = e.paramInfo (i);
        const float v = i < k ? data.values[(size_t) i] : info->def;
        // The finite test comes first because a NaN compares false with both limits and would pass
        // through jlimit unchanged. A NaN or infinite value becomes the default; a finite one
        // outside the range is pulled to the nearest limit.
        e.setParamClamped (i, std::isfinite (v) ? juce::jlimit (info->min, info->max, v) : info->def);
    }
}

// Steps through a ring in which position 0 is Default and position n is the saved preset n - 1.
// The list is read again on each step, so presets added or removed since the last one are taken
// into account.
void SlotPanel::stepPreset (int delta)
{
    InsertEffect* e = slotEffect();
    if (e == nullptr)
        return;
    useDefaultRoot();
    const juce::String effectName = e->name();
    const juce::StringArray names = EffectPresets::listNames (effectName, e->typeCode());
    const int count = names.size() + 1;
    // indexOf gives -1 for a name that is no longer in the list, for example after a delete or
    // rename, and the + 1 turns that into 0. Stepping then goes on from Default.
    const int cur = presetName.isEmpty() ? 0 : names.indexOf (presetName) + 1;
    // The second + count is needed because % keeps the sign in C++. With three presets count is 4:
    // from Default with delta -1 the inner result is -1, and (-1 + 4) % 4 gives 3, the last
    // preset.
    const int next = ((cur + delta) % count + count) % count;
    // Translates the ring position into the ids of the preset menu, where Default is 1 and the
    // first preset is 100. Position 3 becomes 102, which applyPresetChoice reads as names[2].
    applyPresetChoice (next == 0 ? 1 : next + 99, names, effectName);
}

void SlotPanel::showPresetMenu()
{
    InsertEffect* e = slotEffect();
    if (e == nullptr)
        return;
    useDefaultRoot();
    const juce::String effectName = e->name();
    const juce::StringArray names = EffectPresets::listNames (effectName, e->typeCode());
    Safe safe (this);
    juce::PopupMenu menu;
    // The ids 2 and 4 come back in applyPresetChoice, where 2 asks for a name to save under and 4
    // reveals the preset folder.
    addShowInFinderItem (menu, 2, 4);
    addPresetMenuItem (menu, 1, tr ("Default"), false, false, nullptr, nullptr);
    for (int i = 0; i < names.size(); ++i)
    {
        const juce::String name = names[i];
        // Delete and rename are picked inside a menu row, while the menu is still open. The menu
        // is dismissed first and the dialog is opened from a later message, after the row's own
        // callback has returned; by then the panel may be gone, hence the check.
        auto later = [safe, effectName, name] (bool rename)
        {
            juce::PopupMenu::dismissAllActiveMenus();
            juce::MessageManager::callAsync ([safe, effectName, name, rename]
                                             {
                if (auto* p = safe.getComponent())
                {
                    if (rename)
                        p->askRenamePreset (effectName, name);
                    else
                        p->deletePreset (effectName, name);
                } });
        };
        // The first callback is delete and the second is rename; swapping them would send a rename
        // click to the delete dialog.
        addPresetMenuItem (
            menu, 100 + i, name, false, true, [later] (const juce::String&)
            { later (false); },
            [later] (const juce::String&)
            { later (true); });
    }
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetButton).withStandardItemHeight (30),
                        [safe, names, effectName] (int id)
                        {
                            // Id 0 means that the menu was closed without a choice. names is the
                            // list the menu was built from, so id - 100 still points at the row
                            // the user saw even if the folder has changed since.
                            if (id != 0)
                                if (auto* p = safe.getComponent())
                                    p->applyPresetChoice (id, names, effectName);
                        });
}

// Common end of the preset menu and of stepPreset. The effect is fetched again because the menu
// answers later and the slot may have been emptied meanwhile. Ids outside the known ones,
// including a preset index past the end of names, do nothing.
void SlotPanel::applyPresetChoice (int id, const juce::StringArray& names, const juce::String& effectName)
{
    InsertEffect* e = slotEffect();
    if (e == nullptr)
        return;
    if (id == 1)
    {
        resetToDefaults (*e);
        A11y::announce (effectName + " preset Default");
        // An empty presetName stands for Default, which is also how stepPreset reads it. It is
        // cleared before refresh so that the header is updated from the new state.
        presetName.clear();
        refresh();
    }
    else if (id == 2)
        askPresetName (effectName);
    else if (id == 4)
    {
        useDefaultRoot();
        const juce::File folder = EffectPresets::folderFor (effectName, e->typeCode());
        // The folder may not exist before the first preset is saved, so it is created to give the
        // file manager something to open.
        if (! folder.isDirectory())
            folder.createDirectory();
        WindowHost::revealInFileManager (folder, revealLauncher);
    }
    else if (id >= 100 && id - 100 < names.size())
    {
        const juce::String name = names[id - 100];
        useDefaultRoot();
        EffectPreset data;
        // A preset that cannot be loaded, such as one deleted while the menu was open, leaves both
        // the parameters and presetName as they were.
        if (! EffectPresets::load (effectName, e->typeCode(), name, data))
            return;
        applyPresetValues (*e, data);
        A11y::announce (effectName + " preset " + name);
        presetName = name;
        refresh();
    }
}

void SlotPanel::askPresetName (const juce::String& effectName)
{
    Safe safe (this);
    askForName (this, "Save Preset", "Preset name:", {}, "Save", "Cancel", [safe, effectName] (const juce::String& text)
                {
        auto* p = safe.getComponent();
        if (p == nullptr)
            return;
        // The check for an existing preset must use the cleaned name, since that is the one the
        // file gets. A text with nothing usable left ends the dialog without saving.
        const juce::String name = cleanedName (text);
        if (name.isEmpty())
            return;
        useDefaultRoot();
        const juce::File file = EffectPresets::fileFor (effectName, name);
        // Replacing is confirmed first because the old values would be lost. Only the Replace
        // button, result 1, goes on to savePreset; without an existing file the save follows
        // directly.
        if (file.existsAsFile())
        {
            DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                                     .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                                     .withTitle ("Save Preset")
                                                     .withMessage ("A preset named \"" + name + "\" already exists. Replace it?")
                                                     .withButton ("Replace")
                                                     .withButton ("Cancel")
                                                     .withAssociatedComponent (p),
                                                 [safe, name, effectName] (int result) {
                                                     if (result == 1)
                                                         savePreset (safe, name, effectName);
                                                 });
        }
        else
            savePreset (safe, name, effectName); });
}

void SlotPanel::deletePreset (const juce::String& effectName, const juce::String& name)
{
    Safe safe (this);
    DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                             .withTitle (tr ("Delete Preset"))
                                             .withMessage (tr ("Delete the preset ") + "\"" + name + "\"?")
                                             .withButton (tr ("Delete"))
                                             .withButton (tr ("Cancel"))
                                             .withAssociatedComponent (this),
                                         [safe, effectName, name] (int result)
                                         {
                                             auto* p = safe.getComponent();
                                             if (result != 1 || p == nullptr)
                                                 return;
                                             useDefaultRoot();
                                             // A file that cannot be removed (a read-only folder) is
                                             // reported, never announced as deleted.
                                             if (! EffectPresets::fileFor (effectName, name).deleteFile())
                                             {
                                                 showWarning (p, tr ("Delete Preset"), tr ("The preset could not be deleted."));
                                                 return;
                                             }
                                             A11y::announce ("Preset " + name + " deleted");
                                         });
}

void SlotPanel::askRenamePreset (const juce::String& effectName, const juce::String& oldName)
{
    Safe safe (this);
    askForName (this, tr ("Rename Preset"), tr ("Preset name:"), oldName, tr ("Rename"), tr ("Cancel"),
                [safe, effectName, oldName] (const juce::String& text)
                {
                    auto* p = safe.getComponent();
                    if (p == nullptr)
                        return;
                    const juce::String name = cleanedName (text);
                    // Confirming the unchanged name is treated like Cancel. Without this test the
                    // preset would find its own file as the target and report a name clash.
                    if (name.isEmpty() || name == oldName)
                        return;
                    useDefaultRoot();
                    const juce::File target = EffectPresets::fileFor (effectName, name);
                    // JUCE's moveFileTo replaces an existing target, so without this check a
                    // rename could wipe out another preset.
                    if (target.existsAsFile())
                    {
                        showWarning (p, tr ("Rename Preset"), tr ("A preset with this name already exists."));
                        return;
                    }
                    if (! EffectPresets::fileFor (effectName, oldName).moveFileTo (target))
                        showWarning (p, tr ("Rename Preset"), tr ("The preset could not be renamed."));
                });
}
} // namespace ChannelStrip
