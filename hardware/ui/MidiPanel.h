#pragma once

// The MIDI page of the Audio Hardware window: the MIDI inputs and outputs of
// the computer, each input with a switch. A port switched off is not opened
// at all: the page edits the program-wide set of disabled inputs (by port
// identifier) and tells the owner, which saves it ("midiDisabledPorts") and
// keeps the open inputs in line with it. The lists are taken when the panel is
// built. Message thread.

#include <juce_audio_devices/juce_audio_devices.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace HardwareUi
{
/** Where the MIDI page finds the ports and the set it edits. */
struct MidiPortSource
{
    /** Lists the MIDI inputs (through the router's lister); empty: none are listed. */
    std::function<juce::Array<juce::MidiDeviceInfo>()> inputs;
    /** Lists the MIDI outputs; empty: the framework's list. */
    std::function<juce::Array<juce::MidiDeviceInfo>()> outputs;
    /** Identifiers of the inputs switched off; null: switches change nothing lasting. */
    std::set<juce::String>* disabled = nullptr;
    /** Called after every change of the set (the owner saves it). */
    std::function<void()> portsChanged;
};

/** A sliding on/off switch; its name is the port's name. */
class PortSwitch : public juce::Button
{
public:
    explicit PortSwitch (const juce::String& portName);
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};

class MidiPanel : public juce::Component
{
public:
    explicit MidiPanel (MidiPortSource source);
    ~MidiPanel() override;

    int numInputs() const noexcept { return inputs.size(); }
    int numOutputs() const noexcept { return outputs.size(); }
    PortSwitch& getSwitch (int index) { return *switches[(size_t) index]; }
    juce::Rectangle<int> getInputsArea() const noexcept { return inputsArea; }
    juce::Rectangle<int> getOutputsArea() const noexcept { return outputsArea; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void switched (PortSwitch& portSwitch, const juce::String& identifier);

    MidiPortSource source;
    juce::Array<juce::MidiDeviceInfo> inputs, outputs;
    std::vector<std::unique_ptr<PortSwitch>> switches;
    juce::Rectangle<int> inputsArea, outputsArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPanel)
};
} // namespace HardwareUi
