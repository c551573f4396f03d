#pragma once

// Stand-in for the process-wide plug-in host until plug-in hosting is built:
// it knows no plug-ins, so every hosted code (0x40000000 and above) yields no
// effect with the host's "not in the known list" error and no recorded name.
// The plug-in hosting library replaces this file with the real host; the
// registry relies only on the three members below. Message thread only.

#include "effects/core/InsertEffect.h"

class PluginHost
{
public:
    /** Error text when a code is not in the known-plug-in list. */
    static constexpr const char* notKnownError = "Plug-In is not in the known list (rescan in Setup > Plug-Ins).";
    /** Error text when the plug-in offers neither a stereo nor a mono layout. */
    static constexpr const char* noUsableLayoutError = "Plug-In does not support a stereo or mono layout.";

    /** The process-wide host, made on first use; never null. */
    static PluginHost& instance();

    /** Makes the hosted plug-in of code (initial rate 48000) into out, or
        stores null and sets error. */
    void createEffect (std::unique_ptr<InsertEffect>& out, int code, juce::String& error);

    /** Plug-in name recorded for code, or an empty text. */
    juce::String idForMenuId (int code) const;

private:
    PluginHost() = default;
};
