// The hosting tests' own VST3 plug-in: out = in x Gain on every channel.

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Multiplies the audio by a single parameter, with the result known in advance so that host tests
// can measure it. The constructor creates the parameter, processBlock applies it, and the two
// state methods save and restore it as one float. The reported latency is only a figure for the
// host to read, as processBlock delays nothing.
class TestGainProcessor : public juce::AudioProcessor
{
public:
    TestGainProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        // addParameter takes ownership, so gain is a borrowed pointer that lives as long as the
        // processor.
        addParameter (gain = new juce::AudioParameterFloat ({ "gain", 1 }, "Gain", 0.0f, 1.0f, 0.5f));
        setLatencySamples (32);
    }

    const juce::String getName() const override { return "Zantu Test Gain"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto& out = layouts.getMainOutputChannelSet();
        // Mono or stereo, with input equal to output, because the gain works in place on the same
        // channels.
        return (out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono())
               && layouts.getMainInputChannelSet() == out;
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        buffer.applyGain (gain->get());
    }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        // false makes the stream replace the block's contents instead of appending, so the state
        // is exactly four bytes.
        juce::MemoryOutputStream (destData, false).writeFloat (gain->get());
    }

    void setStateInformation (const void* data, int sizeInBytes) override
    {
        // Too short for a float, so the current gain stays.
        if (sizeInBytes < 4)
            return;
        const auto value = juce::MemoryInputStream (data, (size_t) sizeInBytes, false).readFloat();
        // NaN and infinity are ignored, and other values are clamped: 1.7 becomes 1.0.
        if (std::isfinite (value))
            *gain = juce::jlimit (0.0f, 1.0f, value);
    }

private:
    juce::AudioParameterFloat* gain = nullptr;
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TestGainProcessor();
}
