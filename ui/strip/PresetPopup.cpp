// The preset box's popup. A strip's box shows a menu: "Save Preset" and
// "Show in File Manager", then one row per preset with its delete and rename marks
// (only for presets with a file). A box with a move hook (a scene bar) shows
// the scene picker instead and never the menu.
//
// The framework chooses a custom row on the mouse-up whatever its press did,
// so a press on a mark would also load the preset into the strip (and its
// linked channels) behind the delete or rename dialog. The rows share a flag
// that a press on a mark sets; the menu's result is then dropped and only
// the mark's dialog opens. Message thread.

#include "ui/controls/PresetMenuItem.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/strip/StripParts.h"

juce::PopupMenu PresetComboBox::buildPopupMenu (std::shared_ptr<bool> markPressed) const
{
    juce::PopupMenu menu;
    addShowInFinderItem (menu, onSave != nullptr ? saveItemId : 0, onReveal != nullptr ? revealItemId : 0);
    const auto selected = getSelectedId();
    for (int i = 0; i < getNumItems(); ++i)
    {
        const auto id = getItemId (i);
        if (id == 0)
            continue;
        const auto text = getItemText (i);
        const bool stored = isStored != nullptr && isStored (text);
        addPresetMenuItem (menu, id, text, id == selected, stored, onDelete, stored ? onRename : nullptr, markPressed);
    }
    return menu;
}

void PresetComboBox::menuFinished (int result, bool voided)
{
    if (isPopupActive())
        hidePopup();
    if (voided || result <= 0)
        return;
    if (result == saveItemId || result == revealItemId)
    {
        // After the menu has gone: the save dialog must not open under it.
        juce::Component::SafePointer<PresetComboBox> self (this);
        juce::MessageManager::callAsync ([self, result]
                                         {
                                             auto* box = self.getComponent();
                                             if (box == nullptr)
                                                 return;
                                             const auto& hook = result == saveItemId ? box->onSave : box->onReveal;
                                             if (hook != nullptr)
                                                 hook(); });
        return;
    }
    pickAsUser (result, juce::sendNotificationAsync);
}

std::vector<ScenePicker::Row> PresetComboBox::pickerRows() const
{
    std::vector<ScenePicker::Row> rows;
    const auto selected = getSelectedId();
    for (int i = 0; i < getNumItems(); ++i)
    {
        const auto id = getItemId (i);
        if (id == 0)
            continue;
        ScenePicker::Row row;
        row.name = getItemText (i);
        row.id = id;
        row.current = id == selected;
        const bool stored = isStored != nullptr && isStored (row.name);
        row.locked = stored && isLocked != nullptr && isLocked (row.name);
        row.editable = stored && ! row.locked;
        // Only an entry with something stored behind it can be moved or locked.
        row.movable = stored;
        rows.push_back (row);
    }
    return rows;
}

void PresetComboBox::showPopup()
{
    juce::Component::SafePointer<PresetComboBox> self (this);
    if (onMove != nullptr)
    {
        ScenePicker::Host host;
        host.getRows = [self]
        { return self != nullptr ? self->pickerRows() : std::vector<ScenePicker::Row>(); };
        host.onPick = [self] (int id)
        {
            if (self != nullptr)
                self->pickAsUser (id, juce::sendNotificationAsync);
        };
        host.onDelete = onDelete;
        host.onRename = onRename;
        host.onMove = onMove;
        host.onLockToggle = onToggleLock;
        launchPresetPicker (*this, std::move (host));
        // The picker is no menu of this box.
        if (isPopupActive())
            hidePopup();
        return;
    }

    auto markPressed = std::make_shared<bool> (false);
    auto menu = buildPopupMenu (markPressed);
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withMinimumWidth (getWidth())
                            .withMaximumNumColumns (1)
                            .withStandardItemHeight (30)
                            .withItemThatMustBeVisible (getSelectedId()),
                        [self, markPressed] (int result)
                        {
                            if (auto* box = self.getComponent())
                                box->menuFinished (result, *markPressed);
                        });
}
