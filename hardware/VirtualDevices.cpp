/*
 * Two fixed tables drive plain lookups: one turns a numbered name into its role name, the other
 * tells whether a name is one of the listed roles.
 */
#include "hardware/VirtualDevices.h"

#include <cstring>

namespace
{
struct NumberedName
{
    const char* numbered;
    const char* role;
};

constexpr NumberedName numberedNames[] = {
    { "Zantu 1", "Zantu-Music" },
    { "Zantu 2", "Zantu-Discord" },
    { "Zantu 3", "Zantu-Whatsapp" },
    { "Zantu 4", "Zantu-Zoom" },
    { "Zantu 16", "Zantu-16" },
    { "Zantu 32", "Zantu-32" },
    { "Zantu 64", "Zantu-64" },
    { "Zantu 128", "Zantu-128" },
};

// Not the same set as the table above: "Zantu-16" to "Zantu-128" are missing here, so a name that
// virtualDeviceDisplayName returns may still not be recognised.
constexpr const char* roleNames[] = { "Zantu-Music", "Zantu-Discord", "Zantu-Whatsapp", "Zantu-Zoom",
                                      "Zantu-Browser", "Zantu-Game", "Zantu-TTS", "Zantu-Stream" };
} // namespace

juce::String virtualDeviceDisplayName (const juce::String& name)
{
    for (const auto& entry : numberedNames)
        if (std::strcmp (name.toRawUTF8(), entry.numbered) == 0)
            return juce::String::fromUTF8 (entry.role);
    return name;
}

bool isProductVirtualDevice (const char* name)
{
    // strcmp must not be given a null pointer.
    if (name == nullptr)
        return false;
    for (const auto* role : roleNames)
        if (std::strcmp (name, role) == 0)
            return true;
    return false;
}
