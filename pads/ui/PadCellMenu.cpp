// The pad's context menu (load, import, clear, trim, rename, learning, the
// pad colour), shared by the cells and the docked rows with the rename dialog.

#include "pads/ui/PadCell.h"

#include "common/base/DataFolders.h"
#include "document/RemoteHelpGate.h"
#include "pads/PadEdits.h"
#include "pads/PadPalette.h"
#include "pads/PadSampleLoading.h"
#include "platform/PlatformPaths.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

// Builds the menu of one pad and carries out the chosen item. A cell goes from showMenu through
// buildMenu to handleMenuResult, which edits the pad's slot directly for the note, CC and colour
// items, calls the pad helpers to clear or trim, and hands the rest to the cell's callbacks.
// Menus, the file chooser and the rename dialog are asynchronous, so their callbacks run after the
// opening call has returned and first check that the component they belong to still exists. The
// menu ids in PadMenuIds tie the builder to the handler and must stay in step.
juce::String sampleWildcard()
{
    // From the readers themselves, so the chooser offers what a drop and a kit accept.
    return PadLoading::formats().getWildcardForAllFormats();
}

juce::File sampleChooserFolder()
{
    const auto pads = samplePadsFolder();
    // isDirectory is also false for a folder that has not been created, so asking for a chooser
    // creates nothing on disk here.
    return pads.isDirectory() ? pads : platform::PlatformPaths::musicRoot();
}

std::unique_ptr<juce::FileChooser> makeSampleChooser()
{
    // The last argument asks for the operating system's own file dialog where there is one.
    return std::make_unique<juce::FileChooser> (tr ("Load sample"), sampleChooserFolder(), sampleWildcard(), true);
}

// The index is used unchecked, so callers must pass 0 to numPads - 1. Nothing in the kit changes
// here; the result is a snapshot, and a pad that changes while the menu is open keeps the old
// ticks and greyed items until the next opening.
juce::PopupMenu buildPadMenu (const SamplePads& pads, int index)
{
    using namespace PadMenuIds;
    const auto& pad = pads.pads[(size_t) index];
    const bool hasSample = pad.sample.load() != nullptr;
    juce::PopupMenu menu;
    menu.addItem (loadSample, tr ("Load sample"));
    menu.addItem (importFolder, tr ("Import Folder from Here"));
    menu.addItem (clearPad, tr ("Clear pad"), hasSample);
    menu.addItem (autoTrim, tr ("Auto trim start / end"), hasSample);
    menu.addItem (renameFile, tr ("Rename sample file"), hasSample);
    menu.addSeparator();
    menu.addItem (midiLearn, tr ("MIDI Learn"));
    menu.addItem (keyLearn, tr ("Key Learn"));
    // A note or CC of -1 means none is assigned, while 0 is a valid number; hence the test for >=
    // 0. The key shortcut differs: there 0 means none.
    menu.addItem (removeNote, tr ("Remove note"), pad.note.load() >= 0);
    menu.addItem (removeCc, tr ("Remove CC"), pad.cc.load() >= 0);
    menu.addItem (clearKey, tr ("Clear Key Shortcut"), pad.key != 0);
    menu.addSeparator();

    juce::PopupMenu colours;
    colours.addItem (colourDefault, tr ("Default"), true, pad.colour < 0);
    // Item ids count up from colourFirst, so palette entry 2 gets id 23. The handler accepts ids
    // up to colourLast (28), which leaves room for eight entries; a longer palette needs a higher
    // colourLast.
    for (size_t i = 0; i < padPalette().size(); ++i)
        colours.addColouredItem (colourFirst + (int) i, padPalette()[i].name, juce::Colour (padPalette()[i].argb), true, pad.colour == (int) i);
    menu.addSubMenu (tr ("Colour"), colours);
    return menu;
}

// The kit is captured by reference and is protected just by the check on owner, so it has to
// outlive owner.
void askPadRename (juce::Component& owner, SamplePads& pads, int pad, std::function<void()> renamed)
{
    if (pad < 0 || pad >= SamplePads::numPads)
        return;
    const juce::File file (pads.pads[(size_t) pad].path);
    if (pads.pads[(size_t) pad].path.isEmpty() || ! file.existsAsFile())
        return;
    // The raw pointer is handed over at enterModalState below, whose last argument makes the modal
    // manager delete the window once it is dismissed.
    auto* window = new juce::AlertWindow (tr ("Rename sample"), tr ("The file will be renamed on disk:\n") + file.getFullPathName(),
                                          juce::MessageBoxIconType::NoIcon, &owner);
    // The field holds the name without its extension, and the label shows the part that stays: for
    // "Kick.wav" the user edits "Kick" and reads ".wav".
    window->addTextEditor ("name", file.getFileNameWithoutExtension(), tr ("New name (extension stays ") + file.getFileExtension() + ")");
    window->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton (tr ("Rename"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*window);
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [weak = juce::Component::SafePointer<juce::Component> (&owner), &pads, safeWindow, pad, renamed] (int result)
                                 {
                                     // Result 1 is the Rename button; Cancel and Escape give 0.
                                     // The text field belongs to the window, so the window must
                                     // still exist as well as the owner.
                                     if (result != 1 || weak == nullptr || safeWindow == nullptr)
                                         return;
                                     auto* field = safeWindow->getTextEditor ("name");
                                     const auto text = field != nullptr ? field->getText() : juce::String();
                                     juce::String error;
                                     // On failure renameSampleFile leaves its reason in error,
                                     // which becomes the message below; renamed is then not
                                     // called.
                                     if (renameSampleFile (pads, pad, text, error))
                                     {
                                         if (renamed != nullptr)
                                             renamed();
                                         return;
                                     }
                                     DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                                                              .withIconType (juce::MessageBoxIconType::WarningIcon)
                                                                              .withTitle (tr ("Rename sample"))
                                                                              .withMessage (error)
                                                                              .withButton (tr ("OK"))
                                                                              .withAssociatedComponent (weak.getComponent()),
                                                                          nullptr);
                                 }),
                             true);
}

juce::PopupMenu PadCell::buildMenu() const { return buildPadMenu (pads, index); }

void PadCell::showMenu()
{
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    buildMenu().showMenuAsync (juce::PopupMenu::Options().withStandardItemHeight (30).withMousePosition(),
                               [this, weak = std::weak_ptr<bool> (alive)] (int id)
                               {
                                   // Id 0 means the menu was dismissed. The cell owns the shared
                                   // flag, so once the cell is destroyed lock() gives null and the
                                   // captured this is not touched.
                                   if (auto a = weak.lock(); a != nullptr && *a && id != 0)
                                       handleMenuResult (id);
                               });
}

void PadCell::handleMenuResult (int id)
{
    using namespace PadMenuIds;
    auto& pad = pads.pads[(size_t) index];
    // For edits made directly in the slot: tells the kit's listener, if there is one, and redraws
    // the tile.
    const auto changed = [this]
    {
        if (pads.onChange)
            pads.onChange();
        repaint();
    };
    switch (id)
    {
        case loadSample:
        {
            if (OrvixLinkHelp::gate().stopsFileDialog())
                return;
            // Kept in a member because a FileChooser must live until its asynchronous callback has
            // run; a local one would close the dialog on return.
            chooser = makeSampleChooser();
            chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                  [this, weak = std::weak_ptr<bool> (alive)] (const juce::FileChooser& fc)
                                  {
                                      auto a = weak.lock();
                                      // A cancelled dialog yields an empty result. A chosen file
                                      // takes the same route as a dropped one, as a list of one.
                                      if (a == nullptr || ! *a || fc.getResult().getFullPathName().isEmpty())
                                          return;
                                      if (onFilesDropped)
                                          onFilesDropped (index, juce::Array<juce::File> { fc.getResult() });
                                  });
            return;
        }
        case importFolder:
            // The empty list says that no folder has been picked yet.
            if (onImportFolders)
                onImportFolders (index, {});
            return;
        case clearPad:
            clearPadSlot (pads, index);
            // Clearing may change the pad's gain, so the knob is set to the slot's value again.
            // The flag has to enclose setLevel, or the knob's change would count as a user's edit.
            syncingGain = true;
            gainKnob.setLevel (pad.gain);
            syncingGain = false;
            repaint();
            return;
        case autoTrim:
            autoTrimPad (pads, index);
            repaint();
            // Empty modifiers make this a plain selection, as from a click with no key held.
            if (onSelect)
                onSelect (index, juce::ModifierKeys());
            return;
        case renameFile:
            if (onRename)
                onRename (index);
            return;
        case midiLearn:
            if (onMidiLearn)
                onMidiLearn (index);
            return;
        case keyLearn:
            if (onKeyLearn)
                onKeyLearn (index);
            return;
        case removeNote:
            // -1 unassigns the note, which also greys "Remove note" in the next menu.
            pad.note.exchange (-1);
            changed();
            return;
        case removeCc:
            pad.cc.exchange (-1);
            changed();
            return;
        case clearKey:
            if (onClearKey)
                onClearKey (index);
            return;
        default:
            if (id >= colourDefault && id <= colourLast)
            {
                // The reverse of the numbering in buildPadMenu: id 20 stores -1 (the default
                // colour) and id 23 stores palette entry 2. Ids between the groups fall through
                // unchanged.
                pad.colour = id == colourDefault ? -1 : id - colourFirst;
                changed();
            }
            return;
    }
}
