// One channel strip's group menu and the rename dialog; the group list and
// its rules are ChannelGroups'. Message thread.

#include "ui/strip/StripGroupMenu.h"

#include "control/LearnActions.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelGroups.h"
#include "ui/strip/ChannelStrip.h"

namespace
{
juce::String keyTextOf (const juce::String& command)
{
    const auto text = LearnActions::keyTextFor (command);
    return text.isEmpty() ? juce::String() : juce::KeyPress::createFromDescription (text).getTextDescriptionWithIcons();
}
} // namespace

void StripGroupMenu::promptRenameTrackGroup()
{
    auto* record = ChannelGroups::findGroup (strip.channel().identity().group);
    if (strip.channel().identity().group <= 0 || record == nullptr)
        return;
    auto* dialog = new juce::AlertWindow (tr ("Rename Channel Group"), tr ("Group name:"), juce::MessageBoxIconType::NoIcon, nullptr);
    dialog->addTextEditor ("name", record->name, tr ("Name:"));
    dialog->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->addButton (tr ("Rename"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*dialog);
    ChannelGroups::lastGroupDialog = dialog;
    juce::Component::SafePointer<juce::AlertWindow> weakDialog (dialog);
    juce::Component::SafePointer<juce::Component> parent (strip.getParentComponent());
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [weakDialog, parent, id = strip.channel().identity().group] (int result)
                                 {
                                     if (result != 1 || weakDialog == nullptr)
                                         return;
                                     const auto name = weakDialog->getTextEditorContents ("name").trim();
                                     if (name.isEmpty())
                                         return;
                                     for (auto& g : ChannelGroups::groupList)
                                         if (g.id == id)
                                             g.name = name;
                                     if (parent != nullptr)
                                         parent->repaint();
                                 }),
                             true);
    DialogUtil::focusTextField (*dialog, "name");
}

std::vector<ChannelStrip*> StripGroupMenu::groupMenuStrips()
{
    if (strip.selected && StripSelection::selectedStrips.size() >= 2)
        return StripSelection::selectedStrips;
    return { &strip };
}

juce::PopupMenu StripGroupMenu::groupMenu()
{
    const auto strips = groupMenuStrips();
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("Channel Group"));
    juce::PopupMenu::Item make (strips.size() > 1 ? tr ("New Group from Selection") : tr ("New Group"));
    make.itemID = 1;
    make.shortcutKeyDescription = keyTextOf ("edit.group");
    menu.addItem (make);

    juce::PopupMenu add;
    for (size_t i = 0; i < ChannelGroups::groupList.size(); ++i)
        add.addItem (100 + (int) i, ChannelGroups::groupList[i].name, true, ChannelGroups::groupList[i].id == strip.channel().identity().group);
    menu.addSubMenu (tr ("Add Channel to Group"), add, ! ChannelGroups::groupList.empty());

    if (strip.channel().identity().group > 0)
    {
        const auto* record = ChannelGroups::findGroup (strip.channel().identity().group);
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

void StripGroupMenu::handleGroupMenuResult (int result, const std::vector<ChannelStrip*>& strips, int groupAtOpen)
{
    if (result <= 0)
        return;
    if (result >= 900 && result <= 903)
    {
        static constexpr int steps[] = { -1, 1, 2, 0 };
        StripView::moveSection (100, steps[result - 900]);
    }
    else if (result == 1)
        ChannelGroups::promptNewTrackGroup (strips);
    else if (result >= 100 && result < 900)
    {
        // The group that was at this place when the menu opened, while it exists.
        if (groupAtOpen > 0 && ChannelGroups::findGroup (groupAtOpen) != nullptr)
            ChannelGroups::assignGroup (strips, groupAtOpen);
    }
    else if (result == 2)
        ChannelGroups::assignGroup (strips, 0);
    else if (result == 3)
        promptRenameTrackGroup();
    else if (result == 4 && strip.channel().identity().group > 0)
    {
        std::vector<ChannelStrip*> members;
        if (auto* parent = strip.getParentComponent())
            for (auto* child : parent->getChildren())
                if (auto* s = dynamic_cast<ChannelStrip*> (child); s != nullptr && s->channel().identity().group == strip.channel().identity().group)
                    members.push_back (s);
        if (members.empty())
            members.push_back (&strip);
        ChannelGroups::assignGroup (members, 0);
    }
    else if (result == 5)
        ChannelGroups::toggleGroupsEnabled ({ &strip });
}

void StripGroupMenu::showGroupMenu()
{
    const auto strips = groupMenuStrips();
    std::vector<int> idsAtOpen;
    for (const auto& g : ChannelGroups::groupList)
        idsAtOpen.push_back (g.id);
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    groupMenu().showMenuAsync (juce::PopupMenu::Options()
                                   .withTargetScreenArea (strip.localAreaToGlobal (strip.bands.groupArea))
                                   .withStandardItemHeight (30),
                               [self = juce::Component::SafePointer<ChannelStrip> (&strip), refs = ChannelGroups::weakRefs (strips), idsAtOpen] (int result)
                               {
                                   auto* s = self.getComponent();
                                   if (s == nullptr)
                                       return;
                                   const int i = result - 100;
                                   const int atOpen = i >= 0 && i < (int) idsAtOpen.size() ? idsAtOpen[(size_t) i] : 0;
                                   s->groups.handleGroupMenuResult (result, ChannelGroups::living (refs), atOpen);
                               });
}
