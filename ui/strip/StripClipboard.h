#pragma once

// ui/strip: the clipboards every strip shares. A section is a group of
// settings keys (the fader, pan, output, sends, inserts, input, filters); the
// section clipboard holds the keys of one section, the channel clipboard a
// whole (possibly partial) channel document, which the channel copy fills.
// Reset and paste act on every selected strip when the clicked strip is one of
// two or more selected. Program-wide state; message thread.

#include <juce_core/juce_core.h>

#include <vector>

class ChannelStrip;

class StripClipboard
{
public:
    StripClipboard() = delete;

    /** The settings keys of a section (0 fader .. 6 filters); empty for other ids. */
    static std::vector<juce::String> sectionKeys (int section);
    static void resetSectionSettings (ChannelStrip& strip, int section);
    static void copySectionSettings (ChannelStrip& strip, int section);
    /** Pastes the section clipboard when it holds that section; nothing otherwise. */
    static void pasteSectionSettings (ChannelStrip& strip, int section);
    /** Applies the channel clipboard to target, which keeps its own name, group and links. */
    static void pasteChannel (ChannelStrip& target);

    static juce::var sectionClipboard;
    /** The section the section clipboard holds; -1 when empty. */
    static int sectionClipboardSection;
    static juce::var channelClipboard;
    /** The type of the channel the channel clipboard was copied from. */
    static int channelClipboardType;
};
