#pragma once

// ChannelClipboard: the clipboards of the mixer's channels, which every view
// shares. A section is a group of settings keys (0 fader, 1 pan, 2 output,
// 3 sends, 4 inserts, 5 input, 6 filters); the section clipboard holds the
// keys of one section, as a copy of one channel's settings gave them, and the
// channel clipboard a whole (possibly partial) channel document with the type
// of the channel it came from. What a paste or reset gives a channel is
// computed here from the channel alone; which channels it reaches (the clicked
// one or the selection), how they take it and what is announced are the
// views'. Program-wide state that lives until the program ends; message thread.

#include "mixer/ChannelType.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

class Channel;
struct ChannelSettings;

class ChannelClipboard
{
public:
    ChannelClipboard() = delete;

    /** The settings keys of a section (0 fader .. 6 filters): its controls' keys, as the channel
        controls' table places them, then the keys it carries beside them; empty for other ids. */
    static std::vector<juce::String> sectionKeys (int section);
    /** A new object with the section's keys that settings (a settings object) holds. */
    static juce::var sectionPart (const juce::var& settings, int section);

    /** Puts the section's settings of the channel (plug-in states in full) on the section
        clipboard, replacing what it held, whatever its section. */
    static void copySection (const Channel& channel, int section);
    /** Whether the section clipboard holds that section. */
    static bool holdsSection (int section) noexcept;
    /** The settings target takes from a paste of the section clipboard: its own, with the
        section's keys the clipboard holds; nothing when the clipboard holds another section. */
    static std::optional<ChannelSettings> pastedSection (const Channel& target, int section);
    /** The settings target takes from a section reset: its own, with the section's keys at their
        defaults (a Master's output at defaultMasterOut); a pan reset keeps the pan mode. */
    static ChannelSettings resetSection (const Channel& target, int section);

    /** Puts a channel document (already limited to the parts copied) on the channel clipboard,
        with the type of the channel it came from. */
    static void copyChannel (const juce::var& document, int type);
    /** The type a new channel for a paste of the channel clipboard takes (0..4). */
    static ChannelType pastedChannelType() noexcept;
    /** The document a paste of the channel clipboard restores into target: the clipboard's,
        with target's own group, name and links; void when the clipboard holds no channel. */
    static juce::var channelPaste (const Channel& target);

    static juce::var sectionClipboard;
    /** The section the section clipboard holds; -1 when empty. */
    static int sectionClipboardSection;
    static juce::var channelClipboard;
    /** The type of the channel the channel clipboard was copied from. */
    static int channelClipboardType;
    /** Whether the channel clipboard holds a channel (set by copyChannel). */
    static bool clipboardHoldsChannel;
};
