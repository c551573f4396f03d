#pragma once

// The maker's virtual cable devices: their numbered names map onto role names,
// and the eight role names are recognised so that the hardware setup reader
// leaves them as they are. Whole-text, case-sensitive comparisons. Any thread.

#include <juce_core/juce_core.h>

/** The role name of a numbered name ("Zantu 1" gives "Zantu-Music"); any other name unchanged. */
juce::String virtualDeviceDisplayName (const juce::String& name);

/** True exactly for the eight role names ("Zantu-Music" ... "Zantu-Stream"). */
bool isProductVirtualDevice (const char* name);
