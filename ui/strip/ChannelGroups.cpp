// The channel groups as strips edit them: membership and the enabled switch,
// and the new-group dialog, over the mixer model's groups. The new group's id is
// taken when the dialog is confirmed, so a group made meanwhile cannot share it.
// Message thread.

#include "ui/strip/ChannelGroups.h"

#include "mixer/MixerModel.h"
#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <algorithm>

// A SafePointer turns null when its strip is deleted, so the references may outlive the strips.
std::vector<ChannelGroups::StripRef> ChannelGroups::weakRefs (const std::vector<ChannelStrip*>& strips)
{
    std::vector<StripRef> refs;
    for (auto* s : strips)
        refs.emplace_back (s);
    return refs;
}

// Keeps the order of refs and leaves out deleted strips; the result may be empty, so test it
// before taking front().
std::vector<ChannelStrip*> ChannelGroups::living (const std::vector<StripRef>& refs)
{
    std::vector<ChannelStrip*> strips;
    for (auto& r : refs)
        if (auto* s = r.getComponent())
            strips.push_back (s);
    return strips;
}

// The pointer leads into the mixer's own list and is no longer valid once that mixer is gone.
const ChannelGroupList* ChannelGroups::groupsOf (const ChannelStrip& strip) noexcept
{
    return strip.place.mixer != nullptr ? &strip.place.mixer->groupList() : nullptr;
}

void ChannelGroups::renameGroup (const ChannelStrip& strip, int id, const juce::String& name)
{
    if (auto* mixer = strip.place.mixer)
        mixer->renameGroup (id, name);
}

// The mixer is taken from the first strip, so the strips are expected to share one. Without a
// mixer the group number is still written, but no groups are dropped.
void ChannelGroups::assignGroup (const std::vector<ChannelStrip*>& strips, int id)
{
    if (strips.empty())
        return;
    for (auto* s : strips)
    {
        s->channel().setIdentityField (&ChannelModel::Identity::group, id);
        s->repaint();
    }
    // Runs once, after every strip has moved: a group just made by addGroup() has no members until
    // the loop above, and a group being left may still hold a later strip of the list.
    if (auto* mixer = strips.front()->place.mixer)
        mixer->dropEmptyGroups();
}

// Works on the distinct groups of the strips, not strip by strip, so two strips of one group do
// not switch it twice.
void ChannelGroups::toggleGroupsEnabled (const std::vector<ChannelStrip*>& strips)
{
    auto* mixer = strips.empty() ? nullptr : strips.front()->place.mixer;
    if (mixer == nullptr)
        return;
    const auto* groups = &mixer->groupList();
    std::vector<int> ids;
    // Group 0 means no group, and a number the mixer does not know is skipped, which is why find()
    // can be dereferenced below without a test.
    for (auto* s : strips)
        if (s->channel().identity().group > 0 && groups->find (s->channel().identity().group) != nullptr && std::find (ids.begin(), ids.end(), s->channel().identity().group) == ids.end())
            ids.push_back (s->channel().identity().group);
    if (ids.empty())
        return;
    // Decided over the whole set before anything changes. With group 1 enabled and group 2
    // disabled this gives true and both become disabled; the next call finds none enabled and
    // enables both.
    bool anyEnabled = false;
    for (auto id : ids)
        anyEnabled = anyEnabled || ! groups->find (id)->disabled;
    for (auto id : ids)
        mixer->setGroupDisabled (id, anyEnabled);
    // Goes through the strips beside the first one, not just those passed in, since other members
    // of the switched groups show the label too.
    for (auto* s : strips.front()->place.stripsBeside())
        if (std::find (ids.begin(), ids.end(), s->channel().identity().group) != ids.end())
            s->repaintGroupLabel();
    // anyEnabled still holds the state from before the switch, so true means the groups are now
    // disabled.
    A11y::announce (anyEnabled ? tr ("Group disabled") : tr ("Group enabled"));
}

// Returns while the dialog is still open; the group is made later in the callback, or not at all
// if the dialog is cancelled or the name is blank.
void ChannelGroups::promptNewTrackGroup (const std::vector<ChannelStrip*>& strips)
{
    auto* groups = strips.empty() ? nullptr : groupsOf (*strips.front());
    if (groups == nullptr)
        return;
    const int n = (int) strips.size();
    const auto message = tr ("Group the ") + juce::String (n) + (n == 1 ? tr (" selected channel") : tr (" selected channels"))
                         + tr (". Group name:");
    auto* dialog = new juce::AlertWindow (tr ("New Channel Group"), message, juce::MessageBoxIconType::NoIcon, nullptr);
    // The number only suggests a name and reserves nothing: if another group takes it meanwhile,
    // the new group gets a different id and the suggested text stays.
    dialog->addTextEditor ("name", tr ("Group ") + juce::String (groups->nextId()), tr ("Name:"));
    dialog->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->addButton (tr ("Create"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*dialog);
    lastGroupDialog = dialog;
    juce::Component::SafePointer<juce::AlertWindow> weakDialog (dialog);
    // The final true makes JUCE delete the dialog once it is dismissed, so it is held here only
    // through safe pointers.
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [weakDialog, members = weakRefs (strips)] (int result)
                                 {
                                     if (result != 1 || weakDialog == nullptr)
                                         return;
                                     const auto name = weakDialog->getTextEditorContents ("name").trim();
                                     if (name.isEmpty())
                                         return;
                                     // Strips deleted while the dialog was open drop out here. If
                                     // none is left, the return below comes before addGroup(), so
                                     // no group without members is made.
                                     const auto strips = living (members);
                                     auto* mixer = strips.empty() ? nullptr : strips.front()->place.mixer;
                                     if (mixer == nullptr)
                                         return;
                                     // The id is taken now: a group made while the dialog was open keeps its own.
                                     assignGroup (strips, mixer->addGroup (name));
                                 }),
                             true);
    DialogUtil::focusTextField (*dialog, "name");
}
