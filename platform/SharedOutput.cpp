/*
 * Tries JACK, then ALSA, and stops at the first that opens. If both fail, the caller gets only
 * ALSA's reason.
 */
#include "platform/SharedOutput.h"

namespace platform
{
namespace
{
// Returns an empty text on success, so every refusal needs a non-empty reason.
juce::String tryType (juce::AudioDeviceManager& manager, const juce::String& typeName)
{
    juce::AudioIODeviceType* type = nullptr;
    for (auto* t : manager.getAvailableDeviceTypes())
        if (t->getTypeName() == typeName)
            type = t;
    if (type == nullptr)
        return typeName + " is not available";

    // JACK lists outputs only while a server runs (none is started); ALSA
    // lists its "default" PCM first whenever it can be opened.
    type->scanForDevices();
    const auto names = type->getDeviceNames (false);
    if (names.isEmpty())
        return typeName + " has no output";
    // A negative default index falls back to the first name.
    const auto name = names[juce::jmax (0, type->getDefaultDeviceIndex (false))];
    if (typeName == "ALSA" && ! name.containsIgnoreCase ("default"))
        return "ALSA has no default output";

    // Comes before the setup is read and applied, because device names are looked up in the
    // current type.
    manager.setCurrentAudioDeviceType (typeName, false);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    manager.getAudioDeviceSetup (setup);
    setup.outputDeviceName = name;
    setup.inputDeviceName = {};
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    setup.useDefaultOutputChannels = false;
    setup.outputChannels.clear();
    // Sets bits 0 and 1, the first two output channels.
    setup.outputChannels.setRange (0, 2, true);
    auto error = manager.setAudioDeviceSetup (setup, false);
    // An empty error alone does not prove that a device is open.
    if (error.isEmpty() && manager.getCurrentAudioDevice() == nullptr)
        error = "no device opened";
    // Nothing half-open is left behind for the next type tried or for the caller.
    if (error.isNotEmpty())
        manager.closeAudioDevice();
    return error;
}
} // namespace

juce::String openSharedOutput (juce::AudioDeviceManager& manager)
{
    auto error = tryType (manager, "JACK");
    if (error.isEmpty())
        return {};
    error = tryType (manager, "ALSA");
    return error;
}
} // namespace platform
