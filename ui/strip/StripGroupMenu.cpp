// One channel strip's group menu and the rename dialog; the group list and
// its rules are ChannelGroups'. Message thread.

#include "ui/strip/StripGroupMenu.h"

#include "control/LearnActions.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelGroups.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripBands.h"

namespace
{
juce::String keyTextOf (const juce::String& command)
{
    const auto text = LearnActions::keyTextFor (command);
    return text.isEmpty() ? juce::String() : juce::KeyPress::createFromDescription (text).getTextDescriptionWithIcons();
}
} // namespace

// Renames the group this strip was in when the dialog opened: the callback keeps that id, so
// moving the strip to another group meanwhile does not change which group gets the name.
void StripGroupMenu::promptRenameTrackGroup()
{
    const auto group = channel.identity().group;
    const auto* groups = host.channelGroups();
    const auto* record = groups != nullptr ? groups->find (group) : nullptr;
    // Group 0 means no group, and a strip made alone has no group list; in either case there is
    // nothing to rename.
    if (group <= 0 || record == nullptr)
        return;
    auto* dialog = new juce::AlertWindow (tr ("Rename Channel Group"), tr ("Group name:"), juce::MessageBoxIconType::NoIcon, nullptr);
    dialog->addTextEditor ("name", record->name, tr ("Name:"));
    dialog->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->addButton (tr ("Rename"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*dialog);
    ChannelGroups::lastGroupDialog = dialog;
    // The dialog is deleted once dismissed and the callback reads its text field, so it holds a
    // weak pointer and checks it first.
    juce::Component::SafePointer<juce::AlertWindow> weakDialog (dialog);
    auto& surface = host.stripComponent();
    juce::Component::SafePointer<juce::Component> parent (surface.getParentComponent());
    juce::Component::SafePointer<juce::Component> alive (&surface);
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [this, weakDialog, parent, alive, id = group] (int result)
                                 {
                                     if (result != 1 || weakDialog == nullptr)
                                         return;
                                     // A name of blanks only trims to empty and leaves the old
                                     // name in place.
                                     const auto name = weakDialog->getTextEditorContents ("name").trim();
                                     if (name.isEmpty())
                                         return;
                                     // The strip may be gone by the time the dialog closes, so
                                     // host, reached through this, is touched only while the
                                     // strip's surface exists.
                                     if (alive != nullptr)
                                         host.renameChannelGroup (id, name);
                                     // The parent is repainted, not just this strip, because
                                     // strips beside it may belong to the same group.
                                     if (parent != nullptr)
                                         parent->repaint();
                                 }),
                             true);
    DialogUtil::focusTextField (*dialog, "name");
}

std::vector<ChannelStrip*> StripGroupMenu::groupMenuStrips()
{
    return host.actedOnStrips();
}

// Item ids carry the choice to handleGroupMenuResult: 1 to 5 are the commands, 100 plus the list
// position names a group, and 900 to 903 are read as section moves. An id changed here must change
// there too.
juce::PopupMenu StripGroupMenu::groupMenu()
{
    const auto strips = groupMenuStrips();
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("Channel Group"));
    juce::PopupMenu::Item make (strips.size() > 1 ? tr ("New Group from Selection") : tr ("New Group"));
    make.itemID = 1;
    make.shortcutKeyDescription = keyTextOf ("edit.group");
    menu.addItem (make);

    const auto* groups = host.channelGroups();
    // Stands in when the strip has no group list, so the submenu is built empty and disabled.
    const std::vector<TrackGroup> none;
    const auto& list = groups != nullptr ? groups->all() : none;
    juce::PopupMenu add;
    for (size_t i = 0; i < list.size(); ++i)
        add.addItem (100 + (int) i, list[i].name, true, list[i].id == channel.identity().group);
    menu.addSubMenu (tr ("Add Channel to Group"), add, ! list.empty());

    if (channel.identity().group > 0)
    {
        const auto* record = groups != nullptr ? groups->find (channel.identity().group) : nullptr;
        // A group whose record is missing is offered as Enable, like a disabled one.
        juce::PopupMenu::Item toggle (record != nullptr && ! record->disabled ? tr ("Disable Group") : tr ("Enable Group"));
        toggle.itemID = 5;
        toggle.shortcutKeyDescription = keyTextOf ("edit.disableGroup");
        menu.addItem (toggle);
        menu.addItem (4, tr ("Delete Group"));
        menu.addSeparator();
        menu.addItem (2, tr ("Remove from Group"));
        menu.addItem (3, tr ("Rename Group"));
    }
    StripView::fillSectionPositionMenu (menu, 100, 900);
    return menu;
}

// New, add and remove act on the strips captured at opening. Rename, delete and enable work on
// this strip's own group instead, whatever the selection was.
void StripGroupMenu::handleGroupMenuResult (int result, const std::vector<ChannelStrip*>& strips, int groupAtOpen)
{
    if (result <= 0)
        return;
    if (result >= 900 && result <= 903)
    {
        // Maps the four ids to moveSection's second argument: 900 gives -1, 901 gives 1, 902 gives
        // 2 and 903 gives 0.
        static constexpr int steps[] = { -1, 1, 2, 0 };
        StripView::moveSection (100, steps[result - 900]);
    }
    else if (result == 1)
        ChannelGroups::promptNewTrackGroup (strips);
    else if (result >= 100 && result < 900)
    {
        // The group that was at this place when the menu opened, while it exists.
        if (const auto* groups = host.channelGroups(); groupAtOpen > 0 && groups != nullptr && groups->find (groupAtOpen) != nullptr)
            ChannelGroups::assignGroup (strips, groupAtOpen);
    }
    else if (result == 2)
        ChannelGroups::assignGroup (strips, 0);
    else if (result == 3)
        promptRenameTrackGroup();
    else if (result == 4 && channel.identity().group > 0)
        ChannelGroups::assignGroup (host.groupMembers (channel.identity().group), 0);
    else if (result == 5)
        host.toggleGroupEnabled();
}

void StripGroupMenu::showGroupMenu()
{
    const auto strips = groupMenuStrips();
    // The menu is asynchronous and the list can change while it is open, so positions are resolved
    // against the ids noted here. With ids 1, 3 and 4, result 101 means group 3 even if group 1
    // has gone since.
    std::vector<int> idsAtOpen;
    if (const auto* groups = host.channelGroups())
        for (const auto& g : groups->all())
            idsAtOpen.push_back (g.id);
    auto& surface = host.stripComponent();
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    groupMenu().showMenuAsync (juce::PopupMenu::Options()
                                   .withTargetScreenArea (surface.localAreaToGlobal (bands.groupArea))
                                   .withStandardItemHeight (30),
                               [this, alive = juce::Component::SafePointer<juce::Component> (&surface), refs = ChannelGroups::weakRefs (strips), idsAtOpen] (int result)
                               {
                                   if (alive == nullptr)
                                       return;
                                   // Results outside the noted list, such as 1 (position -99),
                                   // give 0, which the handler takes as no group.
                                   const int i = result - 100;
                                   const int atOpen = i >= 0 && i < (int) idsAtOpen.size() ? idsAtOpen[(size_t) i] : 0;
                                   handleGroupMenuResult (result, ChannelGroups::living (refs), atOpen);
                               });
}
