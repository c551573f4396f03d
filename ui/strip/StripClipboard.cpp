// Section reset, copy and paste, and channel paste, as a strip's menu asks for
// them: the clipboards and what they give each channel are the mixer's
// (ChannelClipboard); the strips take the settings and renew what shows them.
// Message thread.

#include "ui/strip/StripClipboard.h"

#include "mixer/BulkApply.h"
#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripListQueue.h"

namespace
{
const char* sectionName (int section)
{
    static const char* const names[] = { "Fader", "Pan", "Output", "Sends", "Insert", "Input", "Filter" };
    return section >= 0 && section <= 6 ? names[section] : "";
}

std::vector<ChannelStrip*> targetsOf (ChannelStrip& clicked)
{
    if (auto selection = StripSelection::selectionOf (clicked); clicked.selected && selection.size() > 1)
        return selection;
    return { &clicked };
}

void refreshAfterBulk (ChannelStrip& clicked)
{
    clicked.slotScrollSuppressed = true;
    StripListQueue::updateVisibleInsertSlots (&clicked);
    StripListQueue::updateVisibleSendSlots (&clicked);
    clicked.slotScrollSuppressed = false;
    StripListQueue::refreshSourceListsIfChanged (&clicked);
}
} // namespace

void StripClipboard::copySectionSettings (ChannelStrip& strip, int section)
{
    ChannelClipboard::copySection (strip.channel(), section);
    A11y::announce (juce::String (sectionName (section)) + tr (" copied"));
}

void StripClipboard::pasteSectionSettings (ChannelStrip& strip, int section)
{
    if (! ChannelClipboard::holdsSection (section))
        return;
    juce::Component::SafePointer<ChannelStrip> clicked (&strip);
    {
        const BulkApply bulk;
        for (auto* target : targetsOf (strip))
            if (const auto pasted = ChannelClipboard::pastedSection (target->channel(), section))
                target->applySettings (*pasted);
    }
    if (clicked != nullptr)
        refreshAfterBulk (*clicked);
    A11y::announce (juce::String (sectionName (section)) + tr (" pasted"));
}

void StripClipboard::resetSectionSettings (ChannelStrip& strip, int section)
{
    juce::Component::SafePointer<ChannelStrip> clicked (&strip);
    {
        const BulkApply bulk;
        for (auto* target : targetsOf (strip))
            target->applySettings (ChannelClipboard::resetSection (target->channel(), section));
    }
    if (clicked != nullptr)
        refreshAfterBulk (*clicked);
    A11y::announce (juce::String (sectionName (section)) + tr (" reset"));
}

void StripClipboard::pasteChannel (ChannelStrip& target)
{
    const auto pasted = ChannelClipboard::channelPaste (target.channel());
    if (pasted.getDynamicObject() == nullptr)
        return;
    // restoreState takes the name only when the document has one; the target keeps its own.
    target.restoreState (pasted);
    target.repaint();
}
