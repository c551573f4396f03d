#pragma once

// MIDI input ports for tests: listed from a plain array, opened on demand, and
// gone from `opened` once the router closes them.

#include "control/MidiRouter.h"

#include <set>

namespace miditest
{
/** Ports that are listed and opened on demand; an open port disappears from `opened` when the
    router closes it. */
struct FakePorts : MidiInputPorts
{
    struct Port : OpenPort
    {
        Port (FakePorts& o, juce::String i) : owner (o), id (std::move (i)) { owner.opened.insert (id); }
        ~Port() override { owner.opened.erase (id); }
        FakePorts& owner;
        juce::String id;
    };

    juce::Array<juce::MidiDeviceInfo> availableDevices() override { return devices; }
    std::unique_ptr<OpenPort> open (const juce::String& id, juce::MidiInputCallback&) override
    {
        if (failing.count (id) != 0)
            return {};
        return std::make_unique<Port> (*this, id);
    }

    juce::Array<juce::MidiDeviceInfo> devices;
    std::set<juce::String> opened, failing;
};
} // namespace miditest
