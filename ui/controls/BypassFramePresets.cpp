// The preset bar of a BypassFrame ("<", the preset button with its menu,
// ">", Save) and the preset operations behind it. The current name is kept
// on the frame and on the effect, so a reopened window shows it again; the
// list is read from the preset files each time. Dialogs and menus are
// asynchronous and their callbacks check that the frame still exists.

#include "ui/controls/BypassFrame.h"

#include "plugins/HostedPluginEffect.h"
#include "ui/controls/EffectPresets.h"
#include "ui/controls/PresetMenuItem.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

namespace
{
// Only buildPresetMenu tests this code, to decide whether the Empty item is offered;
// applyMenuResult handles menuEmpty for whatever effect type is present.
constexpr int fxChainTypeCode = 37;
const juce::String menuTriangle = juce::String::fromUTF8 ("\xe2\x96\xbe");
} // namespace

platform::ProcessLauncher BypassFrame::revealLauncher;

// Derives the button text from presetName alone. setPresetName does not touch the button, so a
// caller that changes the name must call this afterwards. With no name set, a hosted plug-in shows
// "Preset" and a built-in effect "Default".
void BypassFrame::updatePresetBar()
{
    const auto shown = presetName.isNotEmpty() ? presetName : (hosted != nullptr ? tr ("Preset") : tr ("Default"));
    const auto text = shown + " " + menuTriangle;
    // The comparison avoids a repaint when the text stays the same.
    if (presetButton.getButtonText() != text)
    {
        presetButton.setButtonText (text);
        presetButton.repaint();
    }
    // The title is what screen readers announce, so it carries the name without the triangle.
    presetButton.setTitle (tr ("Preset: ") + shown);
}

// An empty name means that no preset is current; for a built-in effect it also stands for the
// default settings.
void BypassFrame::setPresetName (const juce::String& name)
{
    presetName = name;
    if (effect != nullptr)
        effect->presetName = name;
}

// Resets a built-in effect and does nothing for a hosted plug-in. The preset name is left alone,
// so callers set it themselves: applyPreset to the empty name, the Empty menu item to its own.
void BypassFrame::applyDefaults()
{
    if (effect == nullptr || hosted != nullptr)
        return;
    // The key parameter is skipped so that going back to the defaults keeps the key choice the
    // user made.
    const int key = effect->keyParamIndex();
    for (int i = 0; i < effect->numParams(); ++i)
        if (i != key)
            effect->setParamClamped (i, effect->paramInfo (i)->def);
    // Rebuilt only after the loop, so that the new editor starts from the finished values.
    rebuildEditor();
}

// An empty name selects the defaults; another name is loaded from its file. Built-in effects take
// a list of parameter values, hosted plug-ins a single state string.
void BypassFrame::applyPreset (const juce::String& name)
{
    if (effect == nullptr)
        return;
    if (name.isEmpty())
        applyDefaults();
    else
    {
        EffectPreset preset;
        // A failed load leaves before the name is touched, so the bar goes on showing the preset
        // that was current.
        if (! EffectPresets::load (effectName(), effect->typeCode(), name, preset))
            return;
        if (hosted == nullptr)
        {
            const int n = effect->numParams();
            if ((int) preset.values.size() <= n)
            {
                // Values are matched by position, and parameters beyond the end of the file's list
                // get their defaults. With 3 stored values and 5 parameters, 0 to 2 come from the
                // file and 3 and 4 are reset.
                for (int i = 0; i < n; ++i)
                    effect->setParamClamped (i, i < (int) preset.values.size() ? preset.values[(size_t) i] : effect->paramInfo (i)->def);
                rebuildEditor();
            }
        }
        else if (preset.state.isNotEmpty())
            hosted->setStateString (preset.state);
    }
    setPresetName (name);
    updatePresetBar();
}

// Moves through the preset list by delta and wraps at both ends. The list is built anew on each
// call, so files added or removed in the meantime are taken into account.
void BypassFrame::stepPreset (int delta)
{
    if (effect == nullptr)
        return;
    juce::StringArray list;
    // The empty entry makes the defaults a stop at index 0 for built-in effects. Hosted plug-ins
    // have no such stop.
    if (hosted == nullptr)
        list.add ({});
    list.addArray (EffectPresets::listNames (effectName(), effect->typeCode()));
    const int n = list.size();
    // Happens only for a hosted plug-in with no presets; the modulo below would otherwise divide
    // by zero.
    if (n == 0)
        return;
    const int current = list.indexOf (presetName, false);
    int next;
    // The remainder of a negative number is negative in C++, hence the added n: with n = 4,
    // current = 0 and delta = -1, -1 becomes 3, the last entry. A name that is not in the list,
    // such as the one set by the Empty item, has no position, so stepping back starts at the last
    // entry and stepping forward at the first.
    if (current >= 0 && list[current] == presetName)
        next = ((delta + current) % n + n) % n;
    else
        next = delta <= 0 ? n - 1 : 0;
    applyPreset (list[next]);
}

// Saves without asking about an existing file; askPresetName has cleaned the name and put that
// question before it calls this. The name becomes current only when the save succeeded.
void BypassFrame::savePreset (const juce::String& name)
{
    if (effect == nullptr)
        return;
    EffectPreset preset;
    if (hosted == nullptr)
    {
        // Stored in index order, which is how applyPreset reads them back. Inserting or reordering
        // parameters would therefore shift the values of presets already saved.
        for (int i = 0; i < effect->numParams(); ++i)
            preset.values.push_back (effect->getParam (i));
    }
    else
    {
        // A file without state would never load again: refuse instead of taking the name.
        preset.state = currentState();
        if (preset.state.isEmpty())
        {
            warn (tr ("Save Preset"), tr ("The plug-in gave no settings to save."));
            return;
        }
    }
    // The result is an error text for the user; empty means success.
    const auto error = EffectPresets::save (effectName(), effect->typeCode(), name, preset);
    if (error.isNotEmpty())
    {
        warn (tr ("Save Preset"), error);
        return;
    }
    setPresetName (name);
    updatePresetBar();
}

void BypassFrame::askPresetName()
{
    // A plain new is right here: the true passed last to enterModalState makes JUCE delete the
    // window once it is dismissed.
    auto* dialog = new juce::AlertWindow (tr ("Save Preset"), tr ("Preset name:"), juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor ("name", presetName, tr ("Name:"));
    dialog->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->addButton (tr ("Save"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*dialog);

    juce::Component::SafePointer<BypassFrame> weak (this);
    juce::Component::SafePointer<juce::AlertWindow> weakDialog (dialog);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([weak, weakDialog] (int result)
                                                                        {
        if (result != 1 || weak == nullptr || weakDialog == nullptr)
            return;
        // The cleaned name, not the typed one, is used for the existence check and the save, so
        // both refer to the same file. If nothing is left after cleaning, nothing is saved.
        const auto name = EffectPresets::safeName (weakDialog->getTextEditorContents ("name"));
        if (name.isEmpty())
            return;
        if (! EffectPresets::fileFor (weak->effectName(), name, weak->typeCode()).existsAsFile())
        {
            weak->savePreset (name);
            return;
        }
        // This second question is asynchronous too, so the name is captured by value and the frame
        // is checked again when the answer arrives.
        DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                                 .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                                 .withTitle (tr ("Save Preset"))
                                                 .withMessage (tr ("A preset named") + " \"" + name + tr ("\" already exists. Replace it?"))
                                                 .withButton (tr ("Replace"))
                                                 .withButton (tr ("Cancel"))
                                                 .withAssociatedComponent (weak.getComponent()),
                                             [weak, name] (int answer)
                                             {
                                                 if (answer == 1 && weak != nullptr)
                                                     weak->savePreset (name);
                                             }); }),
                             true);
    DialogUtil::focusTextField (*dialog, "name");
}

// Each preset's id holds its position in names, so applyMenuResult must be given the same list in
// the same order.
juce::PopupMenu BypassFrame::buildPresetMenu (const juce::StringArray& names)
{
    juce::PopupMenu menu;
    addShowInFinderItem (menu, menuSave, menuReveal);
    if (hosted == nullptr)
        menu.addItem (menuDefault, tr ("Default"), true, presetName.isEmpty());
    if (typeCode() == fxChainTypeCode)
        menu.addItem (menuEmpty, tr ("Empty"), true, presetName == tr ("Empty"));

    juce::Component::SafePointer<BypassFrame> weak (this);
    // Wraps a delete or rename action for a preset row. It closes the menu first and runs the
    // action from a later message, so the action's dialog does not open from inside the menu's own
    // click handling.
    auto later = [weak] (std::function<void (BypassFrame&, const juce::String&)> action)
    {
        return [weak, action] (const juce::String& name)
        {
            juce::PopupMenu::dismissAllActiveMenus();
            juce::MessageManager::callAsync ([weak, action, name]
                                             {
                                                 if (weak != nullptr)
                                                     action (*weak, name); });
        };
    };
    // The third preset (i = 2) gets id 102. Fixed items must keep their ids below menuFirstPreset
    // to stay distinct.
    for (int i = 0; i < names.size(); ++i)
        addPresetMenuItem (menu, menuFirstPreset + i, names[i], names[i] == presetName, true,
                           later ([] (BypassFrame& f, const juce::String& n)
                                  { f.deletePreset (n); }),
                           later ([] (BypassFrame& f, const juce::String& n)
                                  { f.askRenamePreset (n); }));
    return menu;
}

void BypassFrame::showPresetMenu()
{
    if (effect == nullptr)
        return;
    // This list is also captured by the callback, so a result still maps to the name the user saw
    // even if files change while the menu is open.
    const auto names = EffectPresets::listNames (effectName(), effect->typeCode());
    auto menu = buildPresetMenu (names);
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    juce::Component::SafePointer<BypassFrame> weak (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetButton).withStandardItemHeight (30),
                        [weak, names] (int result)
                        {
                            // JUCE reports 0 when the menu is dismissed without a choice.
                            if (weak != nullptr && result != 0)
                                weak->applyMenuResult (result, names);
                        });
}

void BypassFrame::applyMenuResult (int result, const juce::StringArray& names)
{
    if (effect == nullptr)
        return;
    switch (result)
    {
        case menuDefault:
            applyPreset ({});
            return;
        case menuSave:
            askPresetName();
            return;
        case menuEmpty:
        {
            // Defaults come first, then the slots are cleared on top; in the other order the
            // defaults would overwrite the zeros. Slots are recognised by parameter names starting
            // with "Slot " including the space, so renaming those parameters changes what this
            // item clears.
            applyDefaults();
            for (int i = 0; i < effect->numParams(); ++i)
                if (juce::String (effect->paramInfo (i)->name).startsWith ("Slot "))
                    effect->setParamClamped (i, 0.0f);
            // applyDefaults rebuilt the editor before the slots were cleared, so it is built once
            // more.
            rebuildEditor();
            setPresetName (tr ("Empty"));
            updatePresetBar();
            return;
        }
        case menuReveal:
        {
            const auto folder = EffectPresets::folderFor (effectName(), effect->typeCode());
            // Before the first save the folder may not exist, and there would be nothing to show.
            folder.createDirectory();
            WindowHost::revealInFileManager (folder, revealLauncher);
            return;
        }
        default:
            break;
    }
    // Reverses the id numbering: 102 gives index 2. The range check drops ids that match no entry.
    const int index = result - menuFirstPreset;
    if (index >= 0 && index < names.size())
        applyPreset (names[index]);
}

// Only asks; removePreset does the work once the answer is 1.
void BypassFrame::deletePreset (const juce::String& name)
{
    juce::Component::SafePointer<BypassFrame> weak (this);
    DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                             .withTitle (tr ("Delete Preset"))
                                             .withMessage (tr ("Delete the preset") + " \"" + name + "\"?")
                                             .withButton (tr ("Delete"))
                                             .withButton (tr ("Cancel"))
                                             .withAssociatedComponent (this),
                                         [weak, name] (int result)
                                         {
                                             if (result == 1 && weak != nullptr)
                                                 weak->removePreset (name);
                                         });
}

void BypassFrame::removePreset (const juce::String& name)
{
    EffectPresets::fileFor (effectName(), name, typeCode()).deleteFile();
    // Removing the current preset clears just its name. The effect keeps its settings.
    if (name == presetName)
        setPresetName ({});
    updatePresetBar();
}

// Offers the old name for editing and passes the typed text on unchecked; renamePreset does the
// cleaning and the checks.
void BypassFrame::askRenamePreset (const juce::String& oldName)
{
    auto* dialog = new juce::AlertWindow (tr ("Rename Preset"), tr ("Preset name:"), juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor ("name", oldName, tr ("Name:"));
    dialog->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->addButton (tr ("Rename"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*dialog);

    juce::Component::SafePointer<BypassFrame> weak (this);
    juce::Component::SafePointer<juce::AlertWindow> weakDialog (dialog);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([weak, weakDialog, oldName] (int result)
                                                                        {
        if (result == 1 && weak != nullptr && weakDialog != nullptr)
            weak->renamePreset (oldName, weakDialog->getTextEditorContents ("name")); }),
                             true);
    DialogUtil::focusTextField (*dialog, "name");
}

bool BypassFrame::renamePreset (const juce::String& oldName, const juce::String& typedName)
{
    // The comparison uses the cleaned name, so a typed name that cleans to the old one counts as
    // no change. Both cases here return false without a warning.
    const auto name = EffectPresets::safeName (typedName);
    if (name.isEmpty() || name == oldName)
        return false;
    const auto target = EffectPresets::fileFor (effectName(), name, typeCode());
    // Must come before the move, because juce::File::moveFileTo replaces a file that is already at
    // the target.
    if (target.existsAsFile())
    {
        warn (tr ("Rename Preset"), tr ("A preset with this name already exists."));
        return false;
    }
    if (! EffectPresets::fileFor (effectName(), oldName, typeCode()).moveFileTo (target))
    {
        warn (tr ("Rename Preset"), tr ("The preset could not be renamed."));
        return false;
    }
    // If the renamed preset is current, its name follows the file, so stepPreset still finds its
    // place in the list.
    if (oldName == presetName)
        setPresetName (name);
    updatePresetBar();
    return true;
}
