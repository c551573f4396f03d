/*
 * Builds a modal window whose combo box index is the import mode, then reads that index back in
 * the modal callback and passes it to the caller only when the window closes with result 1.
 */
#include "media/ui/AddSongsDialog.h"

#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"

namespace RecorderUi
{
std::unique_ptr<juce::AlertWindow> makeAddSongsDialog (const juce::String& message, int preselected, juce::Component* anchor)
{
    // A null or hidden anchor becomes null, so the window is never tied to a component that is off
    // screen.
    auto window = std::make_unique<juce::AlertWindow> (tr ("Add songs"), message, juce::MessageBoxIconType::NoIcon,
                                                       anchor != nullptr && anchor->isShowing() ? anchor : nullptr);
    // The order of the items is the contract: their index is the mode, here and in the callback.
    window->addComboBox ("mode", { tr ("Copy into the Player folder (ZantuMix / Music)"), tr ("Use the files where they are (no copy)") },
                         tr ("Songs:"));
    // An out-of-range preselection is clamped: 5 selects item 1, -3 selects item 0.
    if (auto* mode = window->getComboBoxComponent ("mode"))
        mode->setSelectedItemIndex (juce::jlimit (0, 1, preselected), juce::dontSendNotification);
    window->addTextBlock (tr ("Copy: saved in the Player folder, safe if the originals move.\n"
                              "Where they are: no copy, no disk space; do not move the originals (Move to Trash then trashes your file)."));
    window->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton (tr ("Add"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    return window;
}

juce::AlertWindow* showAddSongsDialog (const juce::String& message, int preselected, juce::Component* anchor,
                                       std::function<void (int mode)> onAdd)
{
    // Ownership leaves the unique_ptr here; the last argument of enterModalState makes the modal
    // manager delete the window on dismissal.
    auto* window = makeAddSongsDialog (message, preselected, anchor).release();
    DialogUtil::placeNearMouseSoon (*window);
    juce::Component::SafePointer<juce::AlertWindow> dialog (window);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [dialog, onAdd = std::move (onAdd)] (int result)
                                 {
                                     // The window may be destroyed by other means before the
                                     // callback runs, hence the SafePointer.
                                     if (result != 1 || dialog == nullptr || onAdd == nullptr)
                                         return;
                                     auto* mode = dialog->getComboBoxComponent ("mode");
                                     // No selection gives index -1 and so mode 0.
                                     onAdd (mode != nullptr && mode->getSelectedItemIndex() == 1 ? 1 : 0);
                                 }),
                             true);
    // The pointer is non-owning and dangles once the dialog is dismissed.
    return window;
}
} // namespace RecorderUi
