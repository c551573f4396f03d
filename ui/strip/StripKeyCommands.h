#pragma once

// The strips' key commands: the word after "channel." or "master." of a key,
// learned key or remote command, carried out on a list of strips. Message
// thread.

#include <juce_core/juce_core.h>

#include <vector>

class ChannelStrip;

class StripKeyCommands
{
public:
    /** Carries out the word of a "channel." or "master." command on the strips (the first is the
        lead: switches take their new state from it, slot switches need its slot in use); false
        for no strips, an unknown word, or a slot that is out of range or empty on the lead. */
    static bool apply (const std::vector<ChannelStrip*>& targets, const juce::String& word);

    /** The slot a command word names after prefix ("bypass2" gives 1): its one or two digits
        minus 1; -1 when the word does not begin with prefix or anything but one or two digits
        follows. */
    static int slotIndex (const juce::String& word, const juce::String& prefix);
};
