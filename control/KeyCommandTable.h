#pragma once

// The command ids that carry a default key, and the keys the user changed.
// Every action a key, a menu or the web remote can start has a dotted ASCII id
// ("file.new", "mixer.zoomIn"); the static table gives 54 of them a category,
// an English display name and a default key, in the framework's key
// description form ("command + shift + S"). The catalogue of learnable actions
// starts from this table. Message thread.

#include <juce_core/juce_core.h>

#include <cstring>
#include <map>

namespace KeyCommands
{
struct CommandDef
{
    const char* id;
    const char* category;
    const char* name; // English; shown through tr
    const char* defaultKey; // empty: no default key
};

extern const CommandDef defaultCommands[54];

/** A key the user taught an application action or control through the learn menus. */
struct Learned
{
    juce::String id;
    juce::String name;
    juce::String key;
};

/** Orders ids by the bytes of their UTF-8 text. */
struct ByteOrder
{
    bool operator() (const juce::String& a, const juce::String& b) const
    {
        return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0;
    }
};

using KeyMap = std::map<juce::String, juce::String, ByteOrder>;

/** The commands whose key the user changed (an empty key: the user removed it). Never holds
    "pad." or "learn:" ids, whose keys live with the pads and the learned actions. */
extern KeyMap keyOverrides;
} // namespace KeyCommands
