// The section and channel clipboards: a section's paste or reset reads a
// "partial" object over the target's own settings, so only the section's keys
// change. Message thread.

#include "mixer/ChannelClipboard.h"

#include "mixer/Channel.h"
#include "mixer/ChannelControls.h"
#include "mixer/ChannelDefaults.h"

juce::var ChannelClipboard::sectionClipboard;
// No section has the id -1, so until the first copy holdsSection answers false for sections 0 to
// 6.
int ChannelClipboard::sectionClipboardSection = -1;
juce::var ChannelClipboard::channelClipboard;
int ChannelClipboard::channelClipboardType = 0;
bool ChannelClipboard::clipboardHoldsChannel = false;

namespace
{
constexpr int panSection = 1;

ChannelSettings settingsOverOwn (const Channel& target, const juce::var& part)
{
    // A var that holds an object shares it, so the part is cloned first: marking it directly would
    // leave a "partial" key in the section clipboard itself.
    auto copy = part.clone();
    copy.getDynamicObject()->setProperty ("partial", true);
    return target.readSettingsOverCapture (copy);
}
} // namespace

std::vector<juce::String> ChannelClipboard::sectionKeys (int section)
{
    // The controls' keys as their table places them, then what the section carries beside them.
    auto keys = ChannelControls::clipboardKeys (section);
    const auto add = [&keys] (std::initializer_list<const char*> more)
    { keys.insert (keys.end(), more.begin(), more.end()); };
    switch (section)
    {
        case 0:
            add ({ "faderMin" });
            break;
        case 2:
            add ({ "outputExtra" });
            break;
        case 4:
            add ({ "insertParams", "insertNp", "insertPluginName", "insertPresetName", "insertPluginState" });
            break;
        case 5:
            add ({ "extraAppHashes", "extraInputIds", "appMono", "midiPort", "midiChannel" });
            break;
        default:
            break;
    }
    return keys;
}

juce::var ChannelClipboard::sectionPart (const juce::var& settings, int section)
{
    auto* part = new juce::DynamicObject();
    // The var takes the reference that keeps the new object alive, so part can be filled through
    // the raw pointer as long as result exists.
    juce::var result (part);
    // Keys the settings lack are skipped rather than stored as void, so the part names only what
    // it really carries.
    for (const auto& key : sectionKeys (section))
        if (settings.getDynamicObject()->hasProperty (key))
            part->setProperty (key, settings.getProperty (key, {}));
    return result;
}

void ChannelClipboard::copySection (const Channel& channel, int section)
{
    juce::var settings;
    {
        // The mode has to be in force while captureSettings runs; the inner braces end it before
        // the clipboard is written.
        const ScopedPluginCaptureMode full (true);
        settings = Channel::writeSettings (channel.captureSettings());
    }
    sectionClipboardSection = section;
    sectionClipboard = sectionPart (settings, section);
}

bool ChannelClipboard::holdsSection (int section) noexcept
{
    return section == sectionClipboardSection && sectionClipboard.getDynamicObject() != nullptr;
}

std::optional<ChannelSettings> ChannelClipboard::pastedSection (const Channel& target, int section)
{
    if (! holdsSection (section))
        return std::nullopt;
    return settingsOverOwn (target, sectionClipboard);
}

ChannelSettings ChannelClipboard::resetSection (const Channel& target, int section)
{
    // The defaults are asked for by the target's type, so the same section may reset to other
    // values on another type of channel.
    auto part = sectionPart (Channel::writeSettings (ChannelDefaults::sectionResetSettings (target.identity().type)), section);
    if (section == panSection)
        part.getDynamicObject()->removeProperty ("panMode"); // a reset keeps the pan mode
    return settingsOverOwn (target, part);
}

void ChannelClipboard::copyChannel (const juce::var& document, int type)
{
    channelClipboard = document;
    channelClipboardType = type;
    clipboardHoldsChannel = true;
}

ChannelType ChannelClipboard::pastedChannelType() noexcept
{
    // A type outside the range is pulled to its nearer end, so the cast gets a number from 0 to
    // lastType.
    return (ChannelType) juce::jlimit (0, (int) ChannelTypes::lastType, channelClipboardType);
}

juce::var ChannelClipboard::channelPaste (const Channel& target)
{
    if (channelClipboard.getDynamicObject() == nullptr)
        return {};
    // Group, name and links are rewritten for this target, and the next paste must start from the
    // document as it was copied, so the work is done on a clone.
    auto copy = channelClipboard.clone();
    auto* o = copy.getDynamicObject();

    // The target keeps its own identity and links.
    o->setProperty ("group", target.identity().group);
    o->removeProperty ("name");
    target.model().putLinksInto (*o);
    return copy;
}
