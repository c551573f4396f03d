// Section reset, copy and paste, and channel paste: each target of a section's
// reset or paste reads a "partial" object over its own settings, so only the
// section's keys change. Message thread.

#include "ui/strip/StripClipboard.h"

#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripListQueue.h"

juce::var StripClipboard::sectionClipboard;
int StripClipboard::sectionClipboardSection = -1;
juce::var StripClipboard::channelClipboard;
int StripClipboard::channelClipboardType = 0;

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

/** A new object with the section's keys that settings holds (values shared). */
juce::var sectionPart (const juce::var& settings, int section)
{
    auto* part = new juce::DynamicObject();
    juce::var result (part);
    for (const auto& key : StripClipboard::sectionKeys (section))
        if (settings.getDynamicObject()->hasProperty (key))
            part->setProperty (key, settings.getProperty (key, {}));
    return result;
}

void applyPartial (ChannelStrip& target, const juce::var& part)
{
    auto copy = part.clone();
    copy.getDynamicObject()->setProperty ("partial", true);
    target.applySettings (target.channel().readSettingsOverCapture (copy));
}

void refreshAfterBulk (ChannelStrip& clicked)
{
    clicked.slotScrollSuppressed = true;
    StripListQueue::updateVisibleInsertSlots (&clicked);
    StripListQueue::updateVisibleSendSlots (&clicked);
    clicked.slotScrollSuppressed = false;
    StripListQueue::refreshSourceListsIfChanged (&clicked);
}

struct BulkApply
{
    BulkApply() { ++ChannelStrip::bulkApplyDepth; }
    ~BulkApply() { --ChannelStrip::bulkApplyDepth; }
};
} // namespace

std::vector<juce::String> StripClipboard::sectionKeys (int section)
{
    switch (section)
    {
        case 0:
            return { "fader", "faderMin" };
        case 1:
            return { "panValue", "panWidth", "panMode" };
        case 2:
            return { "outputId", "outputExtra" };
        case 3:
            return { "sendId", "sendLevel", "sendPre", "sendMuted" };
        case 4:
            return { "insertId", "insertBypassed", "insertParams", "insertNp", "insertPluginName", "insertPresetName", "insertPluginState" };
        case 5:
            return { "inputId", "extraAppHashes", "extraInputIds", "appMono", "inputGain", "midiPort", "midiChannel", "phase" };
        case 6:
            return { "hpf", "lpf", "hpfSc", "lpfSc" };
        default:
            return {};
    }
}

void StripClipboard::copySectionSettings (ChannelStrip& strip, int section)
{
    juce::var settings;
    {
        const ScopedPluginCaptureMode full (true);
        settings = Channel::writeSettings (strip.channel().captureSettings());
    }
    sectionClipboardSection = section;
    sectionClipboard = sectionPart (settings, section);
    A11y::announce (juce::String (sectionName (section)) + tr (" copied"));
}

void StripClipboard::pasteSectionSettings (ChannelStrip& strip, int section)
{
    if (section != sectionClipboardSection || sectionClipboard.getDynamicObject() == nullptr)
        return;
    juce::Component::SafePointer<ChannelStrip> clicked (&strip);
    {
        const BulkApply bulk;
        for (auto* target : targetsOf (strip))
            applyPartial (*target, sectionClipboard);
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
        {
            ChannelSettings defaults;
            if (target->channel().identity().type == ChannelStrip::Master)
                defaults.outputId = defaultMasterOut;
            auto part = sectionPart (Channel::writeSettings (defaults), section);
            if (section == 1)
                part.getDynamicObject()->removeProperty ("panMode"); // a reset keeps the pan mode
            applyPartial (*target, part);
        }
    }
    if (clicked != nullptr)
        refreshAfterBulk (*clicked);
    A11y::announce (juce::String (sectionName (section)) + tr (" reset"));
}

void StripClipboard::pasteChannel (ChannelStrip& target)
{
    if (channelClipboard.getDynamicObject() == nullptr)
        return;
    auto copy = channelClipboard.clone();
    auto* o = copy.getDynamicObject();

    // The target keeps its own identity and links.
    o->setProperty ("group", target.channel().identity().group);
    o->removeProperty ("name");
    target.channel().model().putLinksInto (*o);

    // restoreState takes the name only when the document has one; the target keeps its own.
    target.restoreState (copy);
    target.repaint();
}
