// StripPresetDialogs: the preset box's dialogs: save (with the parts to keep and the replace
// question), rename and delete. Every dialog is modal without blocking and
// deletes itself; its callback goes on only while a SafePointer to the strip,
// which owns this, still holds it, so a strip deleted while a dialog is open
// is never written. A typed name
// becomes a file name by the legal-name rule, trimmed; an empty one or one
// that would make a hidden file saves nothing. Message thread.

#include "ui/strip/StripPresetDialogs.h"
#include "mixer/Channel.h"
#include "platform/Trash.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/PresetPartsChooser.h"

namespace
{
/** The legal file-name form of a typed preset name; empty when none is usable. */
juce::String presetNameFrom (const juce::String& typed)
{
    // Trimmed twice, because removing illegal characters can uncover a space at the end: "Bass /"
    // becomes "Bass " and then "Bass". A name such as ".Kick" comes back empty.
    const auto name = juce::File::createLegalFileName (typed.trim()).trim();
    return name.startsWithChar ('.') ? juce::String() : name;
}

juce::File presetFileIn (const juce::File& folder, const juce::String& presetName)
{
    // Applies the legal-name rule again, so that names taken from the list, which haven't gone
    // through presetNameFrom, can be passed too. An already legal name stays the same.
    return folder.getChildFile (juce::File::createLegalFileName (presetName) + ".plist");
}

juce::MessageBoxOptions warning (const juce::String& title, const juce::String& message, juce::Component* strip)
{
    return juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::WarningIcon).withTitle (title).withMessage (message).withAssociatedComponent (strip);
}
} // namespace

//==================================================================================================
void StripPresetDialogs::showSavePresetDialog()
{
    auto& owner = host.stripComponent();
    auto* window = new juce::AlertWindow (tr ("Save Channel Preset"), {}, juce::MessageBoxIconType::NoIcon, &owner);
    // The first row (index 0) or no selection (-1) proposes the channel's name; from index 1 on,
    // the shown preset's name is proposed, which makes saving over it quick.
    window->addTextEditor ("name", presets.shownIndex() < 1 ? channel.identity().name : presets.shownPreset(), {});
    // The window doesn't own a custom component, so the callback below shares ownership and keeps
    // the chooser alive until the answer is handled. It starts with the parts chosen at the last
    // save.
    auto chooser = std::make_shared<PresetParts::Chooser> (false, PresetParts::lastMask);
    window->addCustomComponent (chooser.get());
    window->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton (tr ("Save"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*window);
    lastPresetDialog = window;

    juce::Component::SafePointer<juce::Component> self (&owner);
    juce::Component::SafePointer<juce::AlertWindow> dialog (window);
    // The last argument hands the window to the modal manager, which deletes it once it is
    // dismissed, so nothing here may delete it.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [this, self, dialog, chooser] (int result)
                                 {
                                     // The strip owns this object, so self must be checked before
                                     // any member is used. The window must still exist as well,
                                     // since the typed name is read from it.
                                     if (result != 1 || self == nullptr || dialog == nullptr)
                                         return;
                                     finishSavePreset (dialog->getTextEditorContents ("name"), chooser->resultMask());
                                 }),
                             true);
    DialogUtil::focusTextField (*window, "name");
}

void StripPresetDialogs::finishSavePreset (const juce::String& typed, unsigned mask)
{
    const auto presetName = presetNameFrom (typed);
    if (presetName.isEmpty())
        return;
    // Remembered for the next save dialog, which opens with these parts ticked.
    PresetParts::lastMask = mask;
    // savePresetFile takes no mask argument: it reads this field and then sets it back to 63, so
    // the mask has to be stored before either path below leads to a save.
    presets.presetPartsMask = (int) mask;
    if (presetFileIn (presets.presetFolder(), presetName).existsAsFile())
        confirmAndSavePreset (presetName);
    else
        presets.savePresetFile (presetName);
}

// Returns at once; the file is written later from the answer, and only for result 1. The name is
// captured by value because the caller's string is gone by then.
void StripPresetDialogs::confirmAndSavePreset (const juce::String& presetName)
{
    auto& owner = host.stripComponent();
    juce::Component::SafePointer<juce::Component> self (&owner);
    DialogUtil::showMessageBoxNearMouse (warning (tr ("Replace Preset"),
                                                  tr ("A preset named \"") + presetName + tr ("\" already exists.\nDo you want to replace it?"), &owner)
                                             .withButton (tr ("Replace"))
                                             .withButton (tr ("Cancel")),
                                         [this, self, presetName] (int result)
                                         {
                                             if (self != nullptr && result == 1)
                                                 presets.savePresetFile (presetName);
                                         });
}

//==================================================================================================
void StripPresetDialogs::showRenamePresetDialog (const juce::String& oldName)
{
    // Built like the save dialog: the modal manager deletes the window, and the answer is used
    // only while strip and window both exist. The old name is captured by value, so the rename
    // applies to the preset it was opened for, even if the box shows another one by then.
    auto& owner = host.stripComponent();
    auto* window = new juce::AlertWindow (tr ("Rename Preset"), tr ("Preset name:"), juce::MessageBoxIconType::NoIcon, &owner);
    window->addTextEditor ("name", oldName, tr ("Name:"));
    window->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton (tr ("Rename"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*window);
    lastPresetDialog = window;

    juce::Component::SafePointer<juce::Component> self (&owner);
    juce::Component::SafePointer<juce::AlertWindow> dialog (window);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [this, self, dialog, oldName] (int result)
                                 {
                                     if (result == 1 && self != nullptr && dialog != nullptr)
                                         renamePreset (oldName, dialog->getTextEditorContents ("name"));
                                 }),
                             true);
    DialogUtil::focusTextField (*window, "name");
}

void StripPresetDialogs::renamePreset (const juce::String& oldName, const juce::String& typed)
{
    const auto newName = presetNameFrom (typed);
    // Compared after cleaning, so typing " Vox " for "Vox" counts as no change and ends quietly.
    if (newName.isEmpty() || newName == oldName)
        return;
    const auto folder = presets.presetFolder();
    const auto source = presetFileIn (folder, oldName);
    const auto target = folder.getChildFile (newName + ".plist");
    // The list can show a built-in "Default" that has no file; there is nothing to move then.
    if (! source.existsAsFile())
        return;
    // Has to come before the move, because moveFileTo replaces a file already at the target.
    if (target.existsAsFile())
    {
        DialogUtil::showMessageBoxNearMouse (warning (tr ("Rename Preset"), tr ("A preset named \"") + newName + tr ("\" already exists."), &host.stripComponent())
                                                 .withButton ("OK"),
                                             nullptr);
        return;
    }
    // The lists are refreshed only after a successful move; otherwise they would look for a name
    // that isn't in the folder.
    if (source.moveFileTo (target))
        refreshPresetListsBeside (oldName, newName);
}

//==================================================================================================
void StripPresetDialogs::confirmAndDeletePreset (const juce::String& presetName)
{
    // Only asks; deletePreset does the work once the answer is 1 and the strip still exists.
    auto& owner = host.stripComponent();
    juce::Component::SafePointer<juce::Component> self (&owner);
    DialogUtil::showMessageBoxNearMouse (warning (tr ("Delete Preset"), tr ("Delete preset \"") + presetName + "\"?", &owner)
                                             .withButton (tr ("Delete"))
                                             .withButton (tr ("Cancel")),
                                         [this, self, presetName] (int result)
                                         {
                                             if (self != nullptr && result == 1)
                                                 deletePreset (presetName);
                                         });
}

// Doesn't ask first, so callers that need a confirmation go through confirmAndDeletePreset.
void StripPresetDialogs::deletePreset (const juce::String& presetName)
{
    const auto file = presetFileIn (presets.presetFolder(), presetName);
    // Into the desktop's trash, where the file manager can restore it; gone for good only
    // when the trash cannot take it.
    if (file.existsAsFile() && ! platform::moveToTrash (file))
        file.deleteFile();
    // Runs even when the file was already gone, so that the lists drop its row. Empty names mean
    // no renaming: each list asks for what it showed, and one that showed the deleted preset falls
    // back to its first row.
    refreshPresetListsBeside ({}, {});
}

void StripPresetDialogs::refreshPresetListsBeside (const juce::String& oldName, const juce::String& newName)
{
    for (auto* list : host.presetListsInRow())
    {
        // Read before the refresh, which clears and refills the box.
        const auto shown = list->shownPreset();
        // After renaming "Vox" to "Lead", lists showing Vox, Bass and Vox end on Lead, Bass and
        // Lead. Without the swap, the first and third would look for a missing name and fall back
        // to the first row.
        list->refreshPresetList (oldName.isNotEmpty() && shown == oldName ? newName : shown);
    }
}
