// fuzz_plugin_state: the hosted plug-in's state text, the path of channel
// state, presets and scenes into a plug-in (HostedPluginEffect::setStateString),
// and the process-wide state pool that snapshots use ("#ps:" keys). The
// plug-in is a stand-in that keeps whatever block it is given, so the target
// checks our own parsing and bookkeeping: any text must be refused or handed
// over whole, and a held pool key must always give back its own text, also
// when a small pool limit forces evictions.
//
// Input: operations of one byte: 0..2 restore a state text (length 2 bytes,
// then the bytes as UTF-8, invalid sequences included), 3 the same text
// wrapped as a plausible "<count>.<base64>" block, 4 pool a text and hold its
// key, 5 let go of a held key, 6 read the state text, 7 process a block.

#include "fuzz/FuzzSupport.h"
#include "plugins/HostedPluginEffect.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
/** A stereo effect plug-in that keeps the last state block it was given. */
class StateKeepingPlugin final : public juce::AudioPluginInstance
{
public:
    StateKeepingPlugin()
        : juce::AudioPluginInstance (BusesProperties()
                                         .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                         .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    void fillInPluginDescription (juce::PluginDescription& d) const override
    {
        d.name = "State Keeper";
        d.pluginFormatName = "Fuzz";
        d.fileOrIdentifier = "fuzz:state-keeper";
        d.numInputChannels = 2;
        d.numOutputChannels = 2;
    }
    const juce::String getName() const override { return "State Keeper"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.applyGain (0.5f); }
    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        return layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
               && layout.getMainInputChannelSet() == juce::AudioChannelSet::stereo();
    }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& block) override
    {
        // JUCE's copy of an empty block passes a null pointer to memcpy.
        if (kept.isEmpty())
            block.reset();
        else
            block = kept;
    }
    void setStateInformation (const void* data, int size) override
    {
        FUZZ_CHECK (data != nullptr && size > 0, "the plug-in was handed an empty state", 0x40000001, size, 0.0);
        kept.replaceAll (data, (size_t) size);
        ++restores;
    }

    juce::MemoryBlock kept;
    int restores = 0;
};

juce::String readText (fuzzkit::ByteReader& in)
{
    const auto length = (size_t) in.choose (4097);
    const auto bytes = in.bytes (length);
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes.data()), (int) bytes.size());
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Small enough that a few texts force evictions of unheld keys.
    HostedPluginEffect::setPoolLimitForTesting (16384);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzkit::ByteReader in (data, size);
    auto owned = std::make_unique<StateKeepingPlugin>();
    auto* plugin = owned.get();
    HostedPluginEffect fx (std::move (owned), 0x40000001, false);
    fuzzkit::Setup setup;
    fuzzkit::BlockRunner runner (fx, setup);

    struct Held
    {
        juce::String key, text;
    };
    std::vector<Held> held;

    for (int op = 0; op < 64 && ! in.empty(); ++op)
    {
        const int kind = in.byte() & 7;
        if (kind <= 3)
        {
            auto text = readText (in);
            if (kind == 3)
            {
                juce::MemoryBlock block (text.toRawUTF8(), text.getNumBytesAsUTF8());
                text = block.toBase64Encoding();
            }
            const int callsBefore = plugin->restores;
            fx.setStateString (text);
            if (plugin->restores != callsBefore)
            {
                juce::MemoryBlock decoded;
                FUZZ_CHECK (decoded.fromBase64Encoding (text) && decoded == plugin->kept, "a state block reached the plug-in altered", fx.typeCode(), op,
                            0.0);
                FUZZ_CHECK (fx.getStateString() == text, "an accepted state text is not the effect's state text", fx.typeCode(), op, 0.0);
            }
        }
        else if (kind == 4)
        {
            auto text = readText (in);
            auto key = HostedPluginEffect::poolParamString (text);
            if (text.isEmpty())
            {
                FUZZ_CHECK (key.isEmpty(), "an empty text got a pool key", 0, op, 0.0);
                continue;
            }
            HostedPluginEffect::retainParamString (key);
            held.push_back ({ key, text });
        }
        else if (kind == 5)
        {
            if (! held.empty())
            {
                const auto i = (size_t) in.choose ((int) held.size());
                HostedPluginEffect::releaseParamString (held[i].key);
                held.erase (held.begin() + (std::ptrdiff_t) i);
            }
        }
        else if (kind == 6)
        {
            const auto text = fx.getStateString();
            bool resolved = false;
            const auto fromKey = HostedPluginEffect::resolveParamString (fx.stateKey, &resolved);
            if (text.isNotEmpty())
                FUZZ_CHECK (resolved && fromKey == text, "the effect's own pool key lost its text", fx.typeCode(), op, 0.0);
        }
        else
        {
            runner.block (in);
        }

        for (const auto& h : held)
        {
            bool resolved = false;
            const auto text = HostedPluginEffect::resolveParamString (h.key, &resolved);
            FUZZ_CHECK (resolved && text == h.text, "a held pool key lost its text", 0, op, (double) h.text.length());
        }
    }

    for (const auto& h : held)
        HostedPluginEffect::releaseParamString (h.key);
    return 0;
}
