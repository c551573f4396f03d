/*
 * Moves the program between hardware setups and keeps currentHardware, the port names and the
 * device manager in agreement. A request passes through applyHardwareSetup, which drops
 * unconnected devices, and openHardware, which picks a direct or a joined open. currentHardware is
 * replaced only once the device is open, and the port names are then derived from it.
 * syncHardwareSetupWithDevice works the other way, from the open device back to currentHardware.
 */
#include "hardware/HardwareSession.h"

#include "hardware/JackDeviceType.h"
#include "ui/look/text/JsonText.h"

namespace
{
constexpr juce::uint32 notConnectedQuietMs = 20000;

// The pointer points into the given vector, so callers keep the list in a local for as long as
// they use the result. Null when no name matches exactly.
const HardwareDevice* findByName (const std::vector<HardwareDevice>& devices, const juce::String& name)
{
    for (auto& d : devices)
        if (d.name == name)
            return &d;
    return nullptr;
}

// Returns exactly count entries, padded or cut, so that the next device's channels start at the
// right index: two names with a count of 4 give two names and two empty strings.
juce::StringArray channelNames (const juce::StringArray& names, int count)
{
    juce::StringArray result;
    for (int i = 0; i < count; ++i)
        result.add (i < names.size() ? names[i] : juce::String());
    return result;
}
} // namespace

// Reads the counter through the parameter because createdAtMs is declared, and so initialised,
// before host.
HardwareSession::HardwareSession (HardwareHost& hostToUse) : createdAtMs (hostToUse.millisecondCounter()), host (hostToUse)
{
}

bool HardwareSession::openHardware (const HardwareSetup& requested)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (requested.devices.empty())
        return false;

    // A device asked for without channel counts (a scene request naming only the device) takes
    // the counts it has.
    auto setup = requested;
    // Needs both counts to be missing: 0 in and 2 out stays an output-only request. A device the
    // catalogue lacks keeps its counts.
    for (auto& d : setup.devices)
        if (d.ins <= 0 && d.outs <= 0)
            for (auto& c : listHardwareDevices (host.hardwareLayer()))
                if (c.name == d.name)
                {
                    d.ins = c.numInputs;
                    d.outs = c.numOutputs;
                    break;
                }

    auto& manager = host.deviceManager();
    auto& layer = host.hardwareLayer();
    // Setup and type are taken before anything changes, since reopen needs both to go back.
    const auto previous = manager.getAudioDeviceSetup();
    const auto previousType = manager.getCurrentAudioDeviceType();
    auto wanted = previous;
    // Makes the device manager ignore the channel masks copied from the previous device.
    wanted.useDefaultInputChannels = wanted.useDefaultOutputChannels = true;

    const auto& first = setup.devices.front();
    const auto names = setup.deviceNames();
    // A single device also goes through the join when a twin shares its system name and a
    // direction, as the name alone would be ambiguous.
    const bool joined = setup.devices.size() > 1 || hasDuplicateDevice (layer, first);

    // If the catalogue has no such device, the requested name is tried as it is, and the empty
    // type means the current type stays.
    juce::String openName = first.name, type;
    if (joined)
    {
        openName = joinedDeviceName;
        type = layer.deviceTypeOf (joinedDeviceName);
    }
    else
    {
        const auto catalogue = listHardwareDevices (layer);
        if (const auto* d = findByName (catalogue, first.name))
        {
            openName = d->systemName.isNotEmpty() ? d->systemName : d->name;
            type = layer.deviceTypeOf (d->uid);
        }
    }
    // An empty name leaves that direction closed: a plain device with 0 ins and 2 outs gets an
    // empty wantedIn. The joined device takes both directions.
    const juce::String wantedOut = joined || first.outs > 0 ? openName : juce::String();
    const juce::String wantedIn = joined || first.ins > 0 ? openName : juce::String();

    bool alreadyOpen = false;
    if (auto* device = manager.getCurrentAudioDevice())
    {
        const bool sameType = type.isEmpty() || type == previousType;
        // Every join opens under the same name, so the name proves nothing about its members or
        // master; isCurrentAggregate has to agree too.
        if (joined)
            alreadyOpen = isCurrentAggregate (layer, names, setup.master) && device->getName() == joinedDeviceName
                          && previous.outputDeviceName == joinedDeviceName && previous.inputDeviceName == joinedDeviceName
                          && sameType;
        else
            alreadyOpen = previous.outputDeviceName == wantedOut && previous.inputDeviceName == wantedIn && sameType;
    }

    if (! alreadyOpen)
    {
        bool joinMade = false;
        if (joined)
        {
            // Asked before createAggregateDevice, which can change the answer. The result decides
            // whether the open device is closed now and whether a failure removes the join.
            const bool reused = isCurrentAggregate (layer, names, setup.master);
            juce::String error;
            if (createAggregateDevice (layer, names, setup.master, error).isEmpty())
            {
                // Checked before anything was closed: the device in use keeps running.
                host.showHardwareWarning (error);
                if (manager.getCurrentAudioDevice() == nullptr)
                    reopen (previousType, previous);
                return false;
            }
            joinMade = ! reused;
            if (joinMade)
                manager.closeAudioDevice(); // the joined device is opened afresh on its new ports
            // The device manager looks names up in the lists of the last scan, so a new join must
            // be scanned before it is opened.
            if (auto* current = manager.getCurrentDeviceTypeObject())
                current->scanForDevices();
        }

        // The type goes first because device names are looked up within the current type.
        if (type.isNotEmpty() && type != manager.getCurrentAudioDeviceType())
            manager.setCurrentAudioDeviceType (type, true);
        wanted.outputDeviceName = wantedOut;
        wanted.inputDeviceName = wantedIn;
        const auto error = manager.setAudioDeviceSetup (wanted, true);
        auto* opened = manager.getCurrentAudioDevice();
        // An empty error text is not enough: the open counts only when a device exists and carries
        // the name asked for.
        if (error.isNotEmpty() || opened == nullptr || opened->getName() != openName)
        {
            host.showHardwareWarning (error);
            // Only a join made by this call is removed; a reused one may be the very device that
            // reopen needs.
            if (joinMade)
                removeAggregateDevice (layer);
            reopen (previousType, previous);
            return false;
        }
        // The join is dropped only after the plain device has opened, since until then it may be
        // needed for going back.
        if (! joined)
            removeAggregateDevice (layer);
    }

    // Reached also when the device was already open, as the setup may still differ, for instance
    // in channel counts. It must precede refreshHardwarePorts, which reads currentHardware.
    currentHardware = setup;
    rememberKnownDevices (setup);
    refreshHardwarePorts();
    host.refreshAudioStatus();
    if (! alreadyOpen)
        host.rebuildHardwareWindowSoon();
    return true;
}

void HardwareSession::reopen (const juce::String& type, const juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    auto& manager = host.deviceManager();
    if (type.isNotEmpty() && type != manager.getCurrentAudioDeviceType())
        manager.setCurrentAudioDeviceType (type, true);
    manager.setAudioDeviceSetup (setup, true);
}

void HardwareSession::applyHardwareSetup (const HardwareSetup& requested, bool remapPorts)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // A sound server that came back is had again now rather than at the device's next look.
    if (auto* device = host.deviceManager().getCurrentAudioDevice())
        lookForSoundServerNow (*device);
    juce::StringArray missing;
    // The kept devices carry the catalogue's full channel counts, so the comparison below and the
    // stored setup use those and not the requested counts.
    const auto kept = keepConnectedDevices (host.hardwareLayer(), requested, &missing);
    if (kept.devices.empty() || kept == currentHardware)
        return;

    // Comes before the open so that the undo step holds the state with the old setup.
    host.pushUndoIfChanged();
    // A copy, because openHardware overwrites currentHardware and the remap needs both setups.
    const auto old = currentHardware;
    if (! openHardware (kept))
        return;
    if (remapPorts)
        host.remapPortsToSetup (old, kept, true);
    if (host.settingsAvailable())
        host.writeSetting ("hardwareSetup", juce::JSON::toString (hardwareSetupToJson (kept), true));
    host.markUnsaved();
    if (! missing.isEmpty())
        reportNotConnectedDevices (missing);
}

void HardwareSession::reportNotConnectedDevices (const juce::StringArray& missing)
{
    // Unsigned subtraction stays right when the counter wraps: made at 4294967290 and asked at 10
    // gives 16 ms.
    if (host.millisecondCounter() - createdAtMs < notConnectedQuietMs)
        return;
    const auto known = loadKnownDevices();
    juce::StringArray named;
    for (auto& name : missing)
        if (known.contains (name))
            named.add (name);
    if (! named.isEmpty())
        host.showNotConnected (named);
}

void HardwareSession::refreshHardwarePorts()
{
    // Queued on every call, even when the names turn out unchanged and the host is not told of a
    // change.
    host.queuePortListRebuild();
    const auto connected = listHardwareDevices (host.hardwareLayer());
    juce::StringArray ins, outs;
    // A device that is not connected still fills its channels with empty names: with 2 inputs on
    // an absent first device, the second one's inputs still start at index 2.
    for (auto& d : currentHardware.devices)
    {
        const auto* p = findByName (connected, d.name);
        ins.addArray (channelNames (p != nullptr ? p->inputNames : juce::StringArray(), d.ins));
        outs.addArray (channelNames (p != nullptr ? p->outputNames : juce::StringArray(), d.outs));
    }
    if (ins == inputNames && outs == outputNames)
        return;
    inputNames = ins;
    outputNames = outs;
    host.hardwarePortNamesChanged();
}

juce::String HardwareSession::displayNameOfOpenDevice (const juce::String& systemName, int ins, int outs)
{
    // Twins share a system name: the setup's own device when it is one of them, else the twin
    // whose directions match what is open.
    std::vector<HardwareDevice> twins;
    for (auto& d : listHardwareDevices (host.hardwareLayer()))
        if (d.systemName == systemName)
            twins.push_back (d);
    if (currentHardware.devices.size() == 1)
        if (findByName (twins, currentHardware.devices.front().name) != nullptr)
            return currentHardware.devices.front().name;
    // Only the presence of a direction is compared, not the count: 0 ins and 2 outs picks the
    // output-only twin. With no fit the first twin is used, with no twins the system name.
    for (auto& d : twins)
        if ((d.numInputs > 0) == (ins > 0) && (d.numOutputs > 0) == (outs > 0))
            return d.name;
    return twins.empty() ? systemName : twins.front().name;
}

void HardwareSession::syncHardwareSetupWithDevice()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& manager = host.deviceManager();
    auto* device = manager.getCurrentAudioDevice();
    if (device == nullptr)
        return;
    if (device->getName() != joinedDeviceName)
    {
        const auto opened = manager.getAudioDeviceSetup();
        // An empty name in the manager's setup means the direction is not open, so it counts 0
        // whatever channels the device lists.
        const int ins = opened.inputDeviceName.isEmpty() ? 0 : device->getInputChannelNames().size();
        const int outs = opened.outputDeviceName.isEmpty() ? 0 : device->getOutputChannelNames().size();
        const auto name = displayNameOfOpenDevice (device->getName(), ins, outs);
        // The same device only gets new counts; another one replaces the whole setup and becomes
        // its own master.
        if (currentHardware.devices.size() == 1 && currentHardware.devices.front().name == name)
        {
            currentHardware.devices.front().ins = ins;
            currentHardware.devices.front().outs = outs;
        }
        else
        {
            currentHardware = { { { name, ins, outs } }, name };
        }
    }
    refreshHardwarePorts();
}

void HardwareSession::rememberKnownDevices (const HardwareSetup& setup)
{
    auto known = loadKnownDevices();
    const int before = known.size();
    for (auto& d : setup.devices)
        known.addIfNotAlreadyThere (d.name);
    // Written only when a name was added, one name per line.
    if (known.size() > before && host.settingsAvailable())
        host.writeSetting ("knownHwDevices", known.joinIntoString ("\n"));
}

juce::StringArray HardwareSession::loadKnownDevices()
{
    juce::StringArray known;
    if (! host.settingsAvailable())
        return known;
    if (host.hasSetting ("knownHwDevices"))
    {
        known.addTokens (host.setting ("knownHwDevices"), "\n", {});
    }
    else
    {
        // Without the key, the list is seeded from the stored setup, unless that text exceeds
        // 1048576 characters. The key is then written even when the list is empty, so the seeding
        // happens once.
        const auto stored = host.setting ("hardwareSetup");
        if (stored.isNotEmpty() && stored.length() <= (1 << 20))
            for (auto& d : hardwareSetupFromJson (JsonText::parseShallow (stored)).devices)
                known.addIfNotAlreadyThere (d.name);
        host.writeSetting ("knownHwDevices", known.joinIntoString ("\n"));
    }
    // Runs backwards so that a removal does not shift entries still to be checked.
    for (int i = known.size(); --i >= 0;)
        if (known[i].trim().isEmpty())
            known.remove (i);
    return known;
}
