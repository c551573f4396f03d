// The console's own LV2 host, on Debian's LV2 plug-ins (each test skips when
// its package is missing). The framework's LV2 host crashed the swh delay
// lines on a second prepare, ran LSP's worker after the instance was gone,
// read names as Latin-1 and never marked instruments.

#include "plugins/Lv2PluginFormat.h"
#include "plugins/HostedPluginEffect.h"
#include "tests/plugins/PluginTestSupport.h"
#include "tests/support/AllocationGuard.h"

#include <cmath>
#include <cstring>
#include <dlfcn.h>

using plugintests::HostFixture;

namespace
{
constexpr double rateHz = 48000.0;

/** The swh and LSP libraries leak in their own code (swh allocates again on
    every activation, LSP at load), which a leak-checking build reports; their
    tests run in the other builds. */
bool skippedForItsOwnLeaks (const juce::String& uri)
{
#if defined(__SANITIZE_ADDRESS__)
    return uri.startsWith ("http://plugin.org.uk/swh-plugins/") || uri.startsWith ("http://lsp-plug.in/");
#else
    juce::ignoreUnused (uri);
    return false;
#endif
}

class Lv2Fixture : public HostFixture
{
protected:
    /** The description of uri, or nothing when the plug-in is not installed (or skipped in this build). */
    std::unique_ptr<juce::PluginDescription> describe (const juce::String& uri)
    {
        if (skippedForItsOwnLeaks (uri))
            return nullptr;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, uri);
        return found.isEmpty() ? nullptr : std::make_unique<juce::PluginDescription> (*found[0]);
    }

    std::unique_ptr<juce::AudioPluginInstance> create (const juce::PluginDescription& d, double rate = rateHz, int block = 512)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (d, rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    Lv2PluginFormat format { folder() };
};

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (128) == name)
            return p;
    return nullptr;
}

void setPlain (juce::AudioProcessorParameter& p, float value)
{
    p.setValue (p.getValueForText (juce::String (value)));
}

/** Index of the first sample above half of the peak, -1 in silence. */
int firstPeak (const juce::AudioBuffer<float>& buffer)
{
    const auto peak = buffer.getMagnitude (0, 0, buffer.getNumSamples());
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (peak > 0.0f && std::abs (buffer.getSample (0, i)) >= 0.5f * peak)
            return i;
    return -1;
}

juce::String stateOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    return block.toString();
}
} // namespace

TEST_F (Lv2Fixture, theConsolesOwnLv2HostIsTheOnlyLv2FormatOfTheHost)
{
    PluginHost host (plugintests::fakeOptions (folder()));
    PluginHost::addStandardFormats (host.formatManager, folder());
    int lv2Formats = 0;
    for (auto* f : host.formatManager.getFormats())
        if (f->getName() == "LV2")
        {
            ++lv2Formats;
            EXPECT_NE (dynamic_cast<Lv2PluginFormat*> (f), nullptr);
        }
    EXPECT_EQ (lv2Formats, 1);
}

TEST_F (Lv2Fixture, descriptionsReadUtf8NamesPortCountsAndTheInstrumentClass)
{
    struct Case
    {
        const char* uri;
        juce::String name;
        int inputs, outputs;
        bool instrument;
    };
    const Case cases[] = {
        { "http://plugin.org.uk/swh-plugins/ulaw", juce::String::fromUTF8 ("\xce\xbc-Law Compressor"), 1, 1, false },
        { "http://drobilla.net/plugins/mda/Piano", "MDA Piano", 0, 2, true },
        { "http://lsp-plug.in/plugins/lv2/sc_compressor_mono", "LSP Sidechain Compressor Mono", 2, 1, false },
    };
    for (const auto& c : cases)
    {
        auto d = describe (c.uri);
        if (d == nullptr)
            continue;
        EXPECT_EQ (d->name, c.name) << c.uri;
        EXPECT_EQ (d->pluginFormatName, "LV2");
        EXPECT_EQ (d->fileOrIdentifier, c.uri);
        EXPECT_EQ (d->numInputChannels, c.inputs) << c.uri;
        EXPECT_EQ (d->numOutputChannels, c.outputs) << c.uri;
        EXPECT_EQ (d->isInstrument, c.instrument) << c.uri;
        EXPECT_EQ (d->uniqueId, juce::DefaultHashFunctions::generateHash (juce::String (c.uri), std::numeric_limits<int>::max()))
            << "the framework's identifier, so saved channels find the plug-in again";
    }
}

TEST_F (Lv2Fixture, delayLinePreparedTwiceDelaysByItsControlPort)
{
    auto d = describe ("http://plugin.org.uk/swh-plugins/delay_n");
    if (d == nullptr)
        GTEST_SKIP() << "swh-lv2 is not installed";
    auto instance = create (*d);
    ASSERT_NE (instance, nullptr);
    auto* delay = parameterNamed (*instance, "Delay Time (s)");
    ASSERT_NE (delay, nullptr);
    setPlain (*delay, 0.01f);

    // The sequence that crashed: prepare, release, prepare again.
    instance->prepareToPlay (rateHz, 512);
    instance->releaseResources();
    instance->prepareToPlay (rateHz, 512);

    juce::AudioBuffer<float> buffer (1, 512);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> out (1, 2048);
    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        if (block == 0)
            buffer.setSample (0, 0, 1.0f);
        instance->processBlock (buffer, midi);
        out.copyFrom (0, block * 512, buffer, 0, 0, 512);
    }
    EXPECT_EQ (firstPeak (out), 480);

    // The host's side of a run allocates nothing (this plug-in's own neither).
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                         { instance->processBlock (buffer, midi); });
    EXPECT_EQ (allocations, 0);
    instance->releaseResources();
}

TEST_F (Lv2Fixture, latencyPortIsTheInstancesLatency)
{
    auto d = describe ("http://gareus.org/oss/lv2/nodelay");
    if (d == nullptr)
        GTEST_SKIP() << "x42-plugins is not installed";
    auto instance = create (*d);
    ASSERT_NE (instance, nullptr);
    auto* delay = parameterNamed (*instance, "Delay Time");
    ASSERT_NE (delay, nullptr);
    setPlain (*delay, 300.0f);
    instance->prepareToPlay (rateHz, 512);
    juce::AudioBuffer<float> buffer (1, 512);
    juce::MidiBuffer midi;
    // The plug-in moves to a new delay over a while; the latency follows on the message thread.
    for (int i = 0; i < 200; ++i)
        instance->processBlock (buffer, midi);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (instance->getLatencySamples(), 300);
    instance->releaseResources();
}

TEST_F (Lv2Fixture, stateRoundTripIsExactAndSurvivesARateChange)
{
    // A plug-in with a state interface of its own besides its ports.
    auto d = describe ("http://lsp-plug.in/plugins/lv2/compressor_stereo");
    if (d == nullptr)
        GTEST_SKIP() << "lsp-plugins-lv2 is not installed";
    auto first = create (*d);
    ASSERT_NE (first, nullptr);
    auto* gain = parameterNamed (*first, "Input gain");
    ASSERT_NE (gain, nullptr);
    gain->setValue (0.8f);
    const auto value = gain->getValue();
    first->prepareToPlay (rateHz, 512);
    const auto state = stateOf (*first);
    EXPECT_TRUE (state.isNotEmpty());

    auto second = create (*d);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.toRawUTF8(), (int) state.getNumBytesAsUTF8());
    EXPECT_EQ (stateOf (*second), state);
    EXPECT_FLOAT_EQ (parameterNamed (*second, "Input gain")->getValue(), value);

    // A new rate needs a new instance: the state comes along.
    second->prepareToPlay (96000.0, 512);
    EXPECT_FLOAT_EQ (parameterNamed (*second, "Input gain")->getValue(), value);
    EXPECT_EQ (stateOf (*second), state);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    second->processBlock (buffer, midi);
    second->releaseResources();

    // Nonsense changes nothing.
    second->setStateInformation ("not a state", 11);
    EXPECT_EQ (stateOf (*second), state);
}

TEST_F (Lv2Fixture, pluginsWithWorkersAreCreatedAndDestroyedRepeatedlyWhileWorking)
{
    auto d = describe ("http://lsp-plug.in/plugins/lv2/trigger_mono");
    if (d == nullptr)
        GTEST_SKIP() << "lsp-plugins-lv2 is not installed";
    for (int round = 0; round < 8; ++round)
    {
        auto instance = create (*d);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (rateHz, 256);
        juce::AudioBuffer<float> buffer (juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), 256);
        juce::MidiBuffer midi;
        for (int block = 0; block < 4 + round; ++block)
        {
            buffer.clear();
            buffer.setSample (0, 3, 0.9f);
            instance->processBlock (buffer, midi);
        }
        if (round % 2 == 0)
            instance->releaseResources();
    }
}

TEST_F (Lv2Fixture, midiReachesAnInstrumentThroughItsAtomPort)
{
    auto d = describe ("http://drobilla.net/plugins/mda/Piano");
    if (d == nullptr)
        GTEST_SKIP() << "mda-lv2 is not installed";
    auto instance = create (*d);
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (instance->acceptsMidi());
    instance->prepareToPlay (rateHz, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    buffer.clear();
    instance->processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f) << "silent without a note";

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 100);
    float peak = 0.0f;
    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        instance->processBlock (buffer, midi);
        midi.clear();
        peak = juce::jmax (peak, buffer.getMagnitude (0, 512));
    }
    EXPECT_GT (juce::Decibels::gainToDecibels (peak), -40.0f);
    instance->releaseResources();
}

// Channels saved while the framework's LV2 host ran hold its state texts: lilv
// state with the plug-in's URI + "/savedState" as subject (that host is no
// longer compiled in; the text is the form it wrote for mda Stereo).
TEST_F (Lv2Fixture, stateSavedByTheFrameworksLv2HostRestores)
{
    auto d = describe ("http://drobilla.net/plugins/mda/Stereo");
    if (d == nullptr)
        GTEST_SKIP() << "mda-lv2 is not installed";
    const char* saved = R"(@prefix atom: <http://lv2plug.in/ns/ext/atom#> .
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .

<http://drobilla.net/plugins/mda/Stereo/savedState>
	a pset:Preset ;
	lv2:appliesTo <http://drobilla.net/plugins/mda/Stereo> ;
	lv2:port [
		lv2:symbol "balance" ;
		pset:value 0.5
	] , [
		lv2:symbol "delay" ;
		pset:value 0.43
	] , [
		lv2:symbol "mod" ;
		pset:value 0.0
	] , [
		lv2:symbol "rate" ;
		pset:value 0.5
	] , [
		lv2:symbol "width" ;
		pset:value 0.25
	] .
)";
    auto ours = create (*d);
    ASSERT_NE (ours, nullptr);
    auto* width = parameterNamed (*ours, "Width");
    ASSERT_NE (width, nullptr);
    width->setValue (0.9f);
    ours->setStateInformation (saved, (int) std::strlen (saved));
    EXPECT_NEAR (width->getValue(), 0.25f, 1.0e-6f);
    EXPECT_NEAR (parameterNamed (*ours, "Delay")->getValue(), 0.43f, 1.0e-6f);
}

TEST_F (Lv2Fixture, aPluginsLibraryStaysLoadedUnlessLibrariesGoWithTheirInstances)
{
    // Kept loaded (the default), a library that allocates at load and frees
    // nothing costs its memory once, not at every device restart.
    const juce::File library ("/usr/lib/lv2/mda.lv2/Overdrive.so");
    auto d = describe ("http://drobilla.net/plugins/mda/Overdrive");
    if (d == nullptr || ! library.existsAsFile())
        GTEST_SKIP() << "mda-lv2 is missing";
    const auto loadedAfterTwoInstances = [&]
    {
        for (int round = 0; round < 2; ++round)
        {
            auto instance = create (*d);
            EXPECT_NE (instance, nullptr);
            if (instance != nullptr)
                instance->prepareToPlay (rateHz, 256);
        }
        auto* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr)
            dlclose (handle);
        return handle != nullptr;
    };
    EXPECT_TRUE (loadedAfterTwoInstances()) << "the library went with its last instance";
    Lv2PluginFormat::unloadLibrariesWithTheirInstances();
    EXPECT_FALSE (loadedAfterTwoInstances()) << "the library stayed after its last instance";
    Lv2PluginFormat::keepLibrariesLoaded();
    EXPECT_TRUE (loadedAfterTwoInstances()) << "the library went with its last instance";
}

TEST_F (Lv2Fixture, pluginsWithAnX11EditorShowItThroughSuilAndOthersTheGenericEditor)
{
    struct Case
    {
        const char* uri;
        bool ownEditor;
    };
    const Case cases[] = {
        { "http://guitarix.sourceforge.net/plugins/gxts9#ts9sim", true }, // X11 editor, idle interface required
        { "http://gareus.org/oss/lv2/balance", true }, // X11 editor on OpenGL
        { "http://lsp-plug.in/plugins/lv2/compressor_stereo", true },
        { "http://calf.sourceforge.net/plugins/Reverb", false }, // a GTK editor only: nothing to embed in X11
        { "http://plugin.org.uk/swh-plugins/ulaw", false }, // no editor
    };
    for (const auto& c : cases)
    {
#if defined(__SANITIZE_ADDRESS__)
        // The editors leak in their own code (guitarix's editor library with
        // its cairo and fontconfig objects, the GL driver under x42's editor),
        // which a leak-checking build reports; they run in the other builds.
        if (c.ownEditor)
            continue;
#endif
        auto d = describe (c.uri);
        if (d == nullptr)
            continue;
        SCOPED_TRACE (c.uri);
        auto instance = create (*d);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (rateHz, 256);
        // Opened twice: the editor's window and library go cleanly with it.
        for (int round = 0; round < 2; ++round)
        {
            juce::Component window;
            window.setOpaque (true);
            std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()) == nullptr, c.ownEditor);
            window.addAndMakeVisible (*editor);
            window.setSize (editor->getWidth(), editor->getHeight());
            window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            window.setVisible (true);

            // Controls moved by the host and by the audio reach the editor on its timer.
            if (auto* p = instance->getParameters()[0])
                p->setValueNotifyingHost (0.75f);
            juce::AudioBuffer<float> buffer (juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), 256);
            juce::MidiBuffer midi;
            for (int block = 0; block < 8; ++block)
            {
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (ch, i, 0.3f * std::sin (0.05f * (float) (i + 256 * block)));
                instance->processBlock (buffer, midi);
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

            if (c.ownEditor)
            {
                EXPECT_NE (editor->getLocalBounds(), juce::Rectangle<int> (480, 320)) << "the editor takes the size its plug-in asks for";
            }
            EXPECT_GE (editor->getWidth(), 60);
            EXPECT_GE (editor->getHeight(), 40);
            window.removeChildComponent (editor.get());
            editor.reset();
            EXPECT_EQ (instance->getActiveEditor(), nullptr);
        }
        instance->releaseResources();
    }
}
