// The strip's answers to its presses, its area menus and its group menu (StripPartHosts): its
// surface and icon place, the strips in its row and under a point, its selection as a press
// or a menu makes it, the strip drag's hooks, the menus declared after the presses, and the
// channel commands, section clipboard and group list, which act on the strip. Message thread.

#include "ui/strip/StripPartHosts.h"

#include "mixer/MixerModel.h"
#include "ui/strip/ChannelGroups.h"
#include "ui/strip/ChannelStrip.h"

juce::Rectangle<int> StripPartHosts::iconArea() const { return strip.iconArea; }

std::vector<ChannelStrip*> StripPartHosts::stripsInRow() const { return strip.place.stripsInRow(); }

ChannelStrip* StripPartHosts::stripUnderMouse (juce::Point<int> screenPos) const { return strip.stripUnderMouse (screenPos); }

int StripPartHosts::extraOutputStrips() const { return strip.place.extraOutAuxCount; }

void StripPartHosts::enterPresetMode() { strip.enterPresetMode(); }

void StripPartHosts::toggleInputStereo() { strip.routingMenus.toggleInputStereo(); }

void StripPartHosts::selectAlone()
{
    StripSelection::clearSelection (strip);
    strip.setSelected (true);
    StripSelection::setAnchor (strip);
}

void StripPartHosts::selectRangeFromAnchor()
{
    // Only a selected, visible anchor among the same strips spans a range.
    auto* anchor = StripSelection::anchorOf (strip);
    const bool usable = anchor != nullptr && anchor != &strip && anchor->selected && anchor->isVisible()
                        && anchor->getParentComponent() == strip.getParentComponent();
    StripSelection::clearSelection (strip);
    if (usable)
    {
        StripSelection::setAnchor (*anchor);
        StripSelection::selectRangeTo (*anchor, strip);
    }
    else
    {
        strip.setSelected (true);
        StripSelection::setAnchor (strip);
    }
}

void StripPartHosts::toggleInSelection()
{
    if (! strip.selected)
    {
        strip.setSelected (true);
        StripSelection::setAnchor (strip);
        return;
    }
    auto* anchor = StripSelection::anchorOf (strip);
    strip.setSelected (false);
    if (anchor != &strip)
        return;
    const auto rest = StripSelection::selectionOf (strip);
    if (rest.empty())
        StripSelection::clearAnchor (strip);
    else
        StripSelection::setAnchor (*rest.back());
}

bool StripPartHosts::selectedAlone() const { return StripSelection::selectionOf (strip) == std::vector<ChannelStrip*> { &strip }; }

void StripPartHosts::deselectAlone()
{
    strip.setSelected (false);
    StripSelection::clearAnchor (strip);
}

void StripPartHosts::selectStripsInSpan (int x1, int x2) { StripSelection::selectStripsInSpan (strip, x1, x2); }

void StripPartHosts::stripDragStarted()
{
    if (strip.hooks.onStripDragStart)
        strip.hooks.onStripDragStart (&strip);
}

void StripPartHosts::stripDragMoved (juce::Point<int> screenPos)
{
    if (strip.hooks.onStripDragMove)
        strip.hooks.onStripDragMove (&strip, screenPos);
}

void StripPartHosts::stripDropped (juce::Point<int> screenPos)
{
    if (strip.hooks.onStripDrop)
        strip.hooks.onStripDrop (&strip, screenPos);
}

void StripPartHosts::dropSectionSlotsAt (int kind, juce::Point<int> screenPos, bool copy) { strip.slots.dropSectionSlotsAt (kind, screenPos, copy); }

void StripPartHosts::showGroupMenu() { strip.groups.showGroupMenu(); }

void StripPartHosts::showMeterMenu() { strip.areaMenus.showMeterMenu(); }

void StripPartHosts::showSectionMenu (int section) { strip.areaMenus.showSectionMenu (section); }

void StripPartHosts::showIconMenu() { strip.areaMenus.showIconMenu(); }

void StripPartHosts::showElementMenu (int section) { strip.showElementMenu (section); }

std::vector<ChannelStrip*> StripPartHosts::actedOnStrips()
{
    if (auto selection = StripSelection::selectionOf (strip); strip.selected && selection.size() >= 2)
        return selection;
    return { &strip };
}

bool StripPartHosts::performChannelCommand (int id) { return StripSelection::performChannelCommand (strip, id); }

void StripPartHosts::resetSectionSettings (int section) { StripClipboard::resetSectionSettings (strip, section); }

void StripPartHosts::copySectionSettings (int section) { StripClipboard::copySectionSettings (strip, section); }

void StripPartHosts::pasteSectionSettings (int section) { StripClipboard::pasteSectionSettings (strip, section); }

const ChannelGroupList* StripPartHosts::channelGroups() const { return ChannelGroups::groupsOf (strip); }
void StripPartHosts::renameChannelGroup (int id, const juce::String& name) { ChannelGroups::renameGroup (strip, id, name); }

std::vector<ChannelStrip*> StripPartHosts::groupMembers (int group)
{
    std::vector<ChannelStrip*> members;
    const auto& place = strip.place;
    if (place.mixer != nullptr && place.stripFor != nullptr)
        for (const auto& c : place.mixer->all())
            if (auto* s = c->identity().group == group ? place.stripFor (*c) : nullptr)
                members.push_back (s);
    if (members.empty())
        members.push_back (&strip);
    return members;
}

void StripPartHosts::toggleGroupEnabled() { ChannelGroups::toggleGroupsEnabled ({ &strip }); }
