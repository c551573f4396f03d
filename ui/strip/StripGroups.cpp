// Channel groups: strips with the same group id are edited together while
// the group is enabled. The group list is program-wide; a group comes into
// being only through "Create" in the new-group dialog (or a restored mixer)
// and leaves only when its last member does. The new group's id is taken
// when the dialog is confirmed, so a group made meanwhile cannot share it.
// Message thread.

#include "control/LearnActions.h"
#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <algorithm>

namespace
{
using StripRef = juce::Component::SafePointer<ChannelStrip>;

// Menus and dialogs answer later, when strips may have been deleted; weak references taken at
// opening turn null for those, and living then drops them.
std::vector<StripRef> weakRefs (const std::vector<ChannelStrip*>& strips)
{
    std::vector<StripRef> refs;
    for (auto* s : strips)
        refs.emplace_back (s);
    return refs;
}

// Keeps the original order. The result can be empty when every strip has gone, which assignGroup
// and promptNewTrackGroup accept by doing nothing.
std::vector<ChannelStrip*> living (const std::vector<StripRef>& refs)
{
    std::vector<ChannelStrip*> strips;
    for (auto& r : refs)
        if (auto* s = r.getComponent())
            strips.push_back (s);
    return strips;
}

// The pointer goes into groupList's own storage: adding or erasing a group can invalidate it, so
// it is used at once and not kept across a dialog. Null when no group has the id.
ChannelStrip::TrackGroup* findGroup (int id)
{
    auto& list = ChannelStrip::groupList;
    const auto it = std::find_if (list.begin(), list.end(), [id] (const ChannelStrip::TrackGroup& g)
                                  { return g.id == id; });
    return it == list.end() ? nullptr : &*it;
}

juce::String keyTextOf (const juce::String& command)
{
    const auto text = LearnActions::keyTextFor (command);
    return text.isEmpty() ? juce::String() : juce::KeyPress::createFromDescription (text).getTextDescriptionWithIcons();
}
} // namespace

// Colours repeat every eight ids: 1 takes the first entry, 8 the last and 9 the first again. The
// added 8 keeps the index in range for ids below 1, as C++ remainders can be negative: id 0 gives
// -1, then 7.
juce::uint32 ChannelStrip::groupColour (int id)
{
    static constexpr juce::uint32 palette[] = { 0xFF4A90E2, 0xFF50C878, 0xFFF5A623, 0xFFE91E8C,
                                                0xFF9B59B6, 0xFF1ABC9C, 0xFFE74C3C, 0xFFF1C40F };
    return palette[(size_t) (((id - 1) % 8 + 8) % 8)];
}

// One above the highest id in the list, and at least 1, since 0 means no group. Gaps are not
// filled: ids 1 and 4 give 5.
int ChannelStrip::nextGroupId()
{
    int id = 1;
    for (const auto& g : groupList)
        id = std::max (id, g.id + 1);
    return id;
}

// Moves the strips into group id, or out of their groups with 0, then drops the groups left
// without members. Removing from a group and deleting one both end here.
void ChannelStrip::assignGroup (const std::vector<ChannelStrip*>& strips, int id)
{
    if (strips.empty())
        return;
    for (auto* s : strips)
    {
        s->channel().setIdentityField (&ChannelModel::Identity::group, id);
        s->repaint();
    }
    // Members are looked for among this parent's direct children; when the first strip has no
    // parent the list stays as it is.
    auto* parent = strips.front()->getParentComponent();
    if (parent == nullptr)
        return;
    // Runs after the ids are written, so it sees the new membership: when the last strip of group
    // 1 moves to group 2, no child carries 1 any more and its record goes.
    std::erase_if (groupList,
                   [parent] (const TrackGroup& g)
                   {
                       for (auto* child : parent->getChildren())
                           if (auto* s = dynamic_cast<ChannelStrip*> (child); s != nullptr && s->channel().identity().group == g.id)
                               return false;
                       return true;
                   });
}

// Brings all the groups of the given strips to one state. If at least one is enabled, all become
// disabled; they are enabled only when all were disabled. One enabled and one disabled both end
// disabled.
void ChannelStrip::toggleGroupsEnabled (const std::vector<ChannelStrip*>& strips)
{
    std::vector<int> ids;
    // Each group is noted once, and only if it has a record, so the lookups below do not return
    // null.
    for (auto* s : strips)
        if (s->channel().identity().group > 0 && findGroup (s->channel().identity().group) != nullptr && std::find (ids.begin(), ids.end(), s->channel().identity().group) == ids.end())
            ids.push_back (s->channel().identity().group);
    if (ids.empty())
        return;
    bool anyEnabled = false;
    for (auto id : ids)
        anyEnabled = anyEnabled || ! findGroup (id)->disabled;
    for (auto id : ids)
        findGroup (id)->disabled = anyEnabled;
    // Other strips of these groups are redrawn too, not just the ones passed in; only the group
    // area is repainted, clipped to the strip's bounds.
    for (auto* s : StripView::allStrips)
        if (std::find (ids.begin(), ids.end(), s->channel().identity().group) != ids.end())
            s->repaint (s->groupArea.getIntersection (s->getLocalBounds()));
    A11y::announce (anyEnabled ? tr ("Group disabled") : tr ("Group enabled"));
}

// Nothing is created until Create is pressed with a name that is not blank. The number in the
// suggested name is a preview of the next id and may differ from the id finally used.
void ChannelStrip::promptNewTrackGroup (const std::vector<ChannelStrip*>& strips)
{
    if (strips.empty())
        return;
    const int n = (int) strips.size();
    const auto message = tr ("Group the ") + juce::String (n) + (n == 1 ? tr (" selected channel") : tr (" selected channels"))
                         + tr (". Group name:");
    auto* dialog = new juce::AlertWindow (tr ("New Channel Group"), message, juce::MessageBoxIconType::NoIcon, nullptr);
    dialog->addTextEditor ("name", tr ("Group ") + juce::String (nextGroupId()), tr ("Name:"));
    dialog->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->addButton (tr ("Create"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*dialog);
    lastGroupDialog = dialog;
    juce::Component::SafePointer<juce::AlertWindow> weakDialog (dialog);
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [weakDialog, members = weakRefs (strips)] (int result)
                                 {
                                     if (result != 1 || weakDialog == nullptr)
                                         return;
                                     const auto name = weakDialog->getTextEditorContents ("name").trim();
                                     if (name.isEmpty())
                                         return;
                                     // The id is taken now: a group made while the dialog was open keeps its own.
                                     const int id = nextGroupId();
                                     // The record joins the list before the strips are assigned;
                                     // assignGroup then finds members carrying the id and keeps
                                     // it.
                                     groupList.push_back ({ id, name, groupColour (id), false });
                                     assignGroup (living (members), id);
                                 }),
                             true);
    DialogUtil::focusTextField (*dialog, "name");
}

void ChannelStrip::promptRenameTrackGroup()
{
    auto* record = findGroup (channel().identity().group);
    if (channel().identity().group <= 0 || record == nullptr)
        return;
    auto* dialog = new juce::AlertWindow (tr ("Rename Channel Group"), tr ("Group name:"), juce::MessageBoxIconType::NoIcon, nullptr);
    dialog->addTextEditor ("name", record->name, tr ("Name:"));
    dialog->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->addButton (tr ("Rename"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*dialog);
    lastGroupDialog = dialog;
    juce::Component::SafePointer<juce::AlertWindow> weakDialog (dialog);
    // The callback holds the parent and the group id rather than this strip, so the rename still
    // goes through if the strip is deleted while the dialog is open.
    juce::Component::SafePointer<juce::Component> parent (getParentComponent());
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [weakDialog, parent, id = channel().identity().group] (int result)
                                 {
                                     if (result != 1 || weakDialog == nullptr)
                                         return;
                                     const auto name = weakDialog->getTextEditorContents ("name").trim();
                                     if (name.isEmpty())
                                         return;
                                     // Looked up again by id, because record may have become
                                     // invalid while the dialog was open; if the group has gone,
                                     // nothing is renamed.
                                     for (auto& g : groupList)
                                         if (g.id == id)
                                             g.name = name;
                                     if (parent != nullptr)
                                         parent->repaint();
                                 }),
                             true);
    DialogUtil::focusTextField (*dialog, "name");
}

std::vector<ChannelStrip*> ChannelStrip::groupMenuStrips()
{
    // A strip outside the selection acts for itself alone, even when others are selected.
    if (selected && StripSelection::selectedStrips.size() >= 2)
        return StripSelection::selectedStrips;
    return { this };
}

juce::PopupMenu ChannelStrip::groupMenu()
{
    const auto strips = groupMenuStrips();
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("Channel Group"));
    juce::PopupMenu::Item make (strips.size() > 1 ? tr ("New Group from Selection") : tr ("New Group"));
    make.itemID = 1;
    make.shortcutKeyDescription = keyTextOf ("edit.group");
    menu.addItem (make);

    juce::PopupMenu add;
    // The item id encodes the list position, not the group id: the third group has 102.
    // showGroupMenu maps it back through the ids noted at opening.
    for (size_t i = 0; i < groupList.size(); ++i)
        add.addItem (100 + (int) i, groupList[i].name, true, groupList[i].id == channel().identity().group);
    menu.addSubMenu (tr ("Add Channel to Group"), add, ! groupList.empty());

    if (channel().identity().group > 0)
    {
        const auto* record = findGroup (channel().identity().group);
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

void ChannelStrip::handleGroupMenuResult (int result, const std::vector<ChannelStrip*>& strips, int groupAtOpen)
{
    if (result <= 0)
        return;
    if (result >= 900 && result <= 903)
    {
        static constexpr int steps[] = { -1, 1, 2, 0 };
        StripView::moveSection (100, steps[result - 900]);
    }
    else if (result == 1)
        promptNewTrackGroup (strips);
    else if (result >= 100 && result < 900)
    {
        // The group that was at this place when the menu opened, while it exists.
        if (groupAtOpen > 0 && findGroup (groupAtOpen) != nullptr)
            assignGroup (strips, groupAtOpen);
    }
    else if (result == 2)
        assignGroup (strips, 0);
    else if (result == 3)
        promptRenameTrackGroup();
    else if (result == 4 && channel().identity().group > 0)
    {
        // Deleting a group means taking out its members: once no sibling carries the id,
        // assignGroup drops the record.
        std::vector<ChannelStrip*> members;
        if (auto* parent = getParentComponent())
            for (auto* child : parent->getChildren())
                if (auto* s = dynamic_cast<ChannelStrip*> (child); s != nullptr && s->channel().identity().group == channel().identity().group)
                    members.push_back (s);
        // Only a strip without a parent gets here with no members, since a strip with one finds
        // itself among the children.
        if (members.empty())
            members.push_back (this);
        assignGroup (members, 0);
    }
    else if (result == 5)
        toggleGroupsEnabled ({ this });
}

void ChannelStrip::showGroupMenu()
{
    const auto strips = groupMenuStrips();
    // Noted because groupList can change while the menu is open: a choice then means the group
    // that was listed, not whichever has moved into its place.
    std::vector<int> idsAtOpen;
    for (const auto& g : groupList)
        idsAtOpen.push_back (g.id);
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    groupMenu().showMenuAsync (juce::PopupMenu::Options()
                                   .withTargetScreenArea (localAreaToGlobal (groupArea))
                                   .withStandardItemHeight (30),
                               [self = weakSelf, refs = weakRefs (strips), idsAtOpen] (int result)
                               {
                                   auto* s = self.getComponent();
                                   if (s == nullptr)
                                       return;
                                   const int i = result - 100;
                                   const int atOpen = i >= 0 && i < (int) idsAtOpen.size() ? idsAtOpen[(size_t) i] : 0;
                                   s->handleGroupMenuResult (result, living (refs), atOpen);
                               });
}
