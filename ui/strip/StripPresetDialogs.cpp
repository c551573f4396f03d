// StripPresetDialogs: the preset box's dialogs: save (with the parts to keep and the replace
// question), rename and delete. Every dialog is modal without blocking and
// deletes itself; its callback reaches the strip only through a SafePointer,
// so a strip deleted while a dialog is open is never written. A typed name
// becomes a file name by the legal-name rule, trimmed; an empty one or one
// that would make a hidden file saves nothing. Message thread.

#include "ui/strip/StripPresetDialogs.h"
#include "platform/Trash.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/PresetPartsChooser.h"

namespace
{
/** The legal file-name form of a typed preset name; empty when none is usable. */
juce::String presetNameFrom (const juce::String& typed)
{
    const auto name = juce::File::createLegalFileName (typed.trim()).trim();
    return name.startsWithChar ('.') ? juce::String() : name;
}

juce::File presetFileIn (const juce::File& folder, const juce::String& presetName)
{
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
    auto* window = new juce::AlertWindow (tr ("Save Channel Preset"), {}, juce::MessageBoxIconType::NoIcon, &strip);
    window->addTextEditor ("name", strip.presetBox.getSelectedItemIndex() < 1 ? strip.channel().identity().name : strip.presetBox.getText(), {});
    auto chooser = std::make_shared<PresetParts::Chooser> (false, PresetParts::lastMask);
    window->addCustomComponent (chooser.get());
    window->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton (tr ("Save"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*window);
    lastPresetDialog = window;

    juce::Component::SafePointer<ChannelStrip> self (&strip);
    juce::Component::SafePointer<juce::AlertWindow> dialog (window);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [self, dialog, chooser] (int result)
                                 {
                                     auto* s = self.getComponent();
                                     if (result != 1 || s == nullptr || dialog == nullptr)
                                         return;
                                     s->presetDialogs.finishSavePreset (dialog->getTextEditorContents ("name"), chooser->resultMask());
                                 }),
                             true);
    DialogUtil::focusTextField (*window, "name");
}

void StripPresetDialogs::finishSavePreset (const juce::String& typed, unsigned mask)
{
    const auto presetName = presetNameFrom (typed);
    if (presetName.isEmpty())
        return;
    PresetParts::lastMask = mask;
    strip.presets.presetPartsMask = (int) mask;
    if (presetFileIn (strip.presets.presetFolder(), presetName).existsAsFile())
        confirmAndSavePreset (presetName);
    else
        strip.presets.savePresetFile (presetName);
}

void StripPresetDialogs::confirmAndSavePreset (const juce::String& presetName)
{
    juce::Component::SafePointer<ChannelStrip> self (&strip);
    DialogUtil::showMessageBoxNearMouse (warning (tr ("Replace Preset"),
                                                  tr ("A preset named \"") + presetName + tr ("\" already exists.\nDo you want to replace it?"), &strip)
                                             .withButton (tr ("Replace"))
                                             .withButton (tr ("Cancel")),
                                         [self, presetName] (int result)
                                         {
                                             if (auto* s = self.getComponent(); s != nullptr && result == 1)
                                                 s->presets.savePresetFile (presetName);
                                         });
}

//==================================================================================================
void StripPresetDialogs::showRenamePresetDialog (const juce::String& oldName)
{
    auto* window = new juce::AlertWindow (tr ("Rename Preset"), tr ("Preset name:"), juce::MessageBoxIconType::NoIcon, &strip);
    window->addTextEditor ("name", oldName, tr ("Name:"));
    window->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton (tr ("Rename"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*window);
    lastPresetDialog = window;

    juce::Component::SafePointer<ChannelStrip> self (&strip);
    juce::Component::SafePointer<juce::AlertWindow> dialog (window);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [self, dialog, oldName] (int result)
                                 {
                                     auto* s = self.getComponent();
                                     if (result == 1 && s != nullptr && dialog != nullptr)
                                         s->presetDialogs.renamePreset (oldName, dialog->getTextEditorContents ("name"));
                                 }),
                             true);
    DialogUtil::focusTextField (*window, "name");
}

void StripPresetDialogs::renamePreset (const juce::String& oldName, const juce::String& typed)
{
    const auto newName = presetNameFrom (typed);
    if (newName.isEmpty() || newName == oldName)
        return;
    const auto folder = strip.presets.presetFolder();
    const auto source = presetFileIn (folder, oldName);
    const auto target = folder.getChildFile (newName + ".plist");
    if (! source.existsAsFile())
        return;
    if (target.existsAsFile())
    {
        DialogUtil::showMessageBoxNearMouse (warning (tr ("Rename Preset"), tr ("A preset named \"") + newName + tr ("\" already exists."), &strip)
                                                 .withButton ("OK"),
                                             nullptr);
        return;
    }
    if (source.moveFileTo (target))
        refreshPresetListsBeside (oldName, newName);
}

//==================================================================================================
void StripPresetDialogs::confirmAndDeletePreset (const juce::String& presetName)
{
    juce::Component::SafePointer<ChannelStrip> self (&strip);
    DialogUtil::showMessageBoxNearMouse (warning (tr ("Delete Preset"), tr ("Delete preset \"") + presetName + "\"?", &strip)
                                             .withButton (tr ("Delete"))
                                             .withButton (tr ("Cancel")),
                                         [self, presetName] (int result)
                                         {
                                             if (auto* s = self.getComponent(); s != nullptr && result == 1)
                                                 s->presetDialogs.deletePreset (presetName);
                                         });
}

void StripPresetDialogs::deletePreset (const juce::String& presetName)
{
    const auto file = presetFileIn (strip.presets.presetFolder(), presetName);
    // Into the desktop's trash, where the file manager can restore it; gone for good only
    // when the trash cannot take it.
    if (file.existsAsFile() && ! platform::moveToTrash (file))
        file.deleteFile();
    refreshPresetListsBeside ({}, {});
}

void StripPresetDialogs::refreshPresetListsBeside (const juce::String& oldName, const juce::String& newName)
{
    const auto refresh = [&] (ChannelStrip& s)
    {
        const auto shown = s.presetBox.getText();
        s.presets.refreshPresetList (oldName.isNotEmpty() && shown == oldName ? newName : shown);
    };
    auto* parent = strip.getParentComponent();
    if (parent == nullptr)
    {
        refresh (strip);
        return;
    }
    for (auto* s : strip.place.stripsInRow())
        refresh (*s);
}
