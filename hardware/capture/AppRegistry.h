#pragma once

// The applications the program knows: the hash of an application key, the
// process-wide registry from hash to key, name and running flag, and its
// stored form "appInputs" (one-line JSON: decimal hash -> {"key", "name"},
// ascending). The strips' input menus and the capture pass share the
// registry. Message thread only.

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

/** The 28-bit hash of an application key: String::hashCode64 masked to 28 bits; never 0 (gives
    1), never the pads or media codes 0x0FFFFFF1/2, and never a value whose input id would read
    as a room member (0x8000000..0x8000010); those give 0x0FFFFFF0. */
int appKeyHash (const juce::String& key);

class AppRegistry
{
public:
    struct Record
    {
        juce::String identifier, displayName;
        bool running = false;
    };
    struct ListedApp
    {
        juce::String identifier, displayName;
    };

    /** Hash to record; made on first use, records are never removed. */
    static std::map<int, Record>& records();
    /** Marks every record not running, then enters the listed applications as running. */
    static void refresh (const std::vector<ListedApp>& listed);

    /** Every record as the one-line "appInputs" text. */
    static juce::String storedText();
    /** Adds the records of an "appInputs" text, not running, under the hashes of their keys;
        entries without a key are skipped; malformed or oversized text adds nothing. */
    static void restore (const juce::String& text);
};
