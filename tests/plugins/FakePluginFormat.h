#pragma once

// A plug-in format for the hosting tests whose identifiers script what a
// plug-in does. An identifier is "fake:<name>" followed by ";key=value" pairs:
//   layout=stereo|mono|discrete|side|multi|instrument|instrument3|nooutputs
//                                                    buses (default stereo; instrument3:
//                                                    three stereo output buses;
//                                                    discrete: one unnamed channel in and
//                                                    out, and a second unnamed output that
//                                                    may be turned off, as LV2 ports
//                                                    without designations)
//   latency=<samples>                                    reported latency
//   editor=<w>x<h> | editor=r<w>x<h>                     fixed or resizable editor
//   scan=crash|idle-hang|cpu-busy                        behaviour while scanned
//   busy=<seconds>                                       length of cpu-busy (default 2)
//   count=<n>                                            descriptions per file (default 1)
//   create=fail                                          instance creation fails, no text
//   maker=<text>                                         manufacturer name
//   output=nan                                           every main output sample is NaN
// The instance passes audio x 0.5 (an instrument writes 0.25 on its main bus
// and 0.1 x k on output k of its further buses) and records what
// it was given, in fixed storage so processing never allocates.

#include <array>
#include <juce_audio_processors/juce_audio_processors.h>

namespace fakeplugins
{
struct Script
{
    juce::String name = "Fake", maker = "Fake Maker", layout = "stereo", scan, create, output;
    int latency = 0, count = 1;
    double busySeconds = 2.0;
    int editorWidth = 0, editorHeight = 0;
    bool editorResizable = false;

    static Script parse (const juce::String& identifier);
    bool isInstrument() const { return layout.startsWith ("instrument"); }
};

class FakeInstance : public juce::AudioPluginInstance
{
public:
    explicit FakeInstance (const Script& script);
    ~FakeInstance() override { --liveInstances; }

    static inline std::atomic<int> liveInstances { 0 };
    static inline std::atomic<int> createdInstances { 0 };

    void fillInPluginDescription (juce::PluginDescription&) const override;
    const juce::String getName() const override { return script.name; }
    void prepareToPlay (double rate, int block) override;
    void releaseResources() override { ++releases; }
    void reset() override { ++resets; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return script.isInstrument(); }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return script.editorWidth > 0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void*, int) override;

    Script script;
    double preparedRate = 0.0;
    int preparedBlock = 0, prepares = 0, releases = 0, resets = 0;
    int stateReads = 0;
    juce::String state = "initial";

    static constexpr int maxRecorded = 256;
    std::array<int, maxRecorded> callSizes {};
    int calls = 0;
    int lastNumChannels = 0;
    /** Sum of each input channel over the last call. */
    std::array<double, 8> inputSums {};
    std::array<juce::uint8, maxRecorded> midiStatus {};
    std::array<juce::uint8, maxRecorded> midiController {};
    int midiCount = 0;
    juce::AudioPlayHead::PositionInfo lastPosition;

private:
    static BusesProperties busesFor (const Script& script);
};

class FakePluginFormat : public juce::AudioPluginFormat
{
public:
    explicit FakePluginFormat (juce::String formatName) : name (std::move (formatName)) {}

    juce::String getName() const override { return name; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override;
    bool fileMightContainThisPluginType (const juce::String& id) override { return id.startsWith ("fake:"); }
    juce::String getNameOfPluginFromIdentifier (const juce::String& id) override { return Script::parse (id).name; }
    bool pluginNeedsRescanning (const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist (const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return true; }
    bool isTrivialToScan() const override { return false; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }

    /** The description a scan of id gives (index-th of count). */
    juce::PluginDescription describe (const juce::String& id, int index = 0) const;

private:
    void createPluginInstance (const juce::PluginDescription&, double, int, PluginCreationCallback) override;

    juce::String name;
};

/** The formats of the test binary's scanner child and hosts: fake "AudioUnit" and
    fake "VST3" first, then the real formats the console hosts (VST3, LV2). */
void addTestFormats (juce::AudioPluginFormatManager& manager);
/** Only the two fake formats. */
void addFakeFormats (juce::AudioPluginFormatManager& manager);
} // namespace fakeplugins
