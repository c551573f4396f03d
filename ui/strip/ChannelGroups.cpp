// The program's channel groups: the list, the colour and id rules, membership
// and the enabled switch, and the new-group dialog. The new group's id is
// taken when the dialog is confirmed, so a group made meanwhile cannot share it.
// Message thread.

#include "ui/strip/ChannelGroups.h"

#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <algorithm>

std::vector<ChannelGroups::TrackGroup> ChannelGroups::groupList;

std::vector<ChannelGroups::StripRef> ChannelGroups::weakRefs (const std::vector<ChannelStrip*>& strips)
{
    std::vector<StripRef> refs;
    for (auto* s : strips)
        refs.emplace_back (s);
    return refs;
}

std::vector<ChannelStrip*> ChannelGroups::living (const std::vector<StripRef>& refs)
{
    std::vector<ChannelStrip*> strips;
    for (auto& r : refs)
        if (auto* s = r.getComponent())
            strips.push_back (s);
    return strips;
}

ChannelGroups::TrackGroup* ChannelGroups::findGroup (int id)
{
    auto& list = groupList;
    const auto it = std::find_if (list.begin(), list.end(), [id] (const TrackGroup& g)
                                  { return g.id == id; });
    return it == list.end() ? nullptr : &*it;
}

juce::uint32 ChannelGroups::groupColour (int id)
{
    static constexpr juce::uint32 palette[] = { 0xFF4A90E2, 0xFF50C878, 0xFFF5A623, 0xFFE91E8C,
                                                0xFF9B59B6, 0xFF1ABC9C, 0xFFE74C3C, 0xFFF1C40F };
    return palette[(size_t) (((id - 1) % 8 + 8) % 8)];
}

int ChannelGroups::nextGroupId()
{
    int id = 1;
    for (const auto& g : groupList)
        id = std::max (id, g.id + 1);
    return id;
}

void ChannelGroups::assignGroup (const std::vector<ChannelStrip*>& strips, int id)
{
    if (strips.empty())
        return;
    for (auto* s : strips)
    {
        s->channel().setIdentityField (&ChannelModel::Identity::group, id);
        s->repaint();
    }
    auto* parent = strips.front()->getParentComponent();
    if (parent == nullptr)
        return;
    std::erase_if (groupList,
                   [parent] (const TrackGroup& g)
                   {
                       for (auto* child : parent->getChildren())
                           if (auto* s = dynamic_cast<ChannelStrip*> (child); s != nullptr && s->channel().identity().group == g.id)
                               return false;
                       return true;
                   });
}

void ChannelGroups::toggleGroupsEnabled (const std::vector<ChannelStrip*>& strips)
{
    std::vector<int> ids;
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
    for (auto* s : StripView::allStrips)
        if (std::find (ids.begin(), ids.end(), s->channel().identity().group) != ids.end())
            s->repaint (s->bands.groupArea.getIntersection (s->getLocalBounds()));
    A11y::announce (anyEnabled ? tr ("Group disabled") : tr ("Group enabled"));
}

void ChannelGroups::promptNewTrackGroup (const std::vector<ChannelStrip*>& strips)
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
                                     groupList.push_back ({ id, name, groupColour (id), false });
                                     assignGroup (living (members), id);
                                 }),
                             true);
    DialogUtil::focusTextField (*dialog, "name");
}
