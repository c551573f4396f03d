#pragma once

// UpdateCheck: the unsigned web manifest on the maker's web site, read when
// the signed check offers no release. It only ever leads to a message or the
// download page, never to a download. Pure parsing plus one blocking fetch;
// any thread.

#include <juce_core/juce_core.h>

namespace UpdateCheck
{
/** The maker's web site (https, no trailing slash) when the settings name none. */
inline constexpr const char* defaultWebBase = "https://zantumix.example";
/** The key of this program's entry in the manifest's "platforms" object. */
inline constexpr const char* platformKey = "linux";

struct Manifest
{
    bool ok = false;
    juce::String version, released, notes;
};

/** webBase + "/zantu/update". */
juce::String manifestAddress (const juce::String& webBase);
/** webBase + "/download". */
juce::String downloadPage (const juce::String& webBase);

/** The manifest record of a body (at most 64 KiB of it is read). */
Manifest parseManifest (const juce::String& body);

struct Outcome
{
    bool reachable = false;
    Manifest manifest;
};

/** Fetches and parses the web manifest. Blocks. */
Outcome fetch (const juce::String& webBase);
} // namespace UpdateCheck
