// Real plug-ins through the real formats: the project's own VST3 test plug-in,
// Debian's zam-plugins (VST3) and mda-lv2 (LV2), scanned in the scanner child
// and run as inserts in this process.

#include "plugins/HostedPluginEffect.h"
#include "plugins/Lv2PortCounts.h"
#include "tests/plugins/PluginTestSupport.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

using plugintests::HostFixture;

namespace
{
// Drives plug-ins of the real formats from scan to sound and judges them by measured level,
// spectrum and channel layout. In the host tests, scanAndAddFile fills the host's known list,
// rebuildLists follows, codeOf turns a plug-in's name into its code, and createEffect makes an
// insert from that code. An effect is prepared before it processes audio, in blocks no longer than
// the prepared 480 samples. Tests that depend on installed packages or on the built program skip
// themselves when these are absent.
constexpr double rateHz = 48000.0;

// Matches by name but passes over the fake formats, because a FakePluginFormat can carry a real
// format's name such as "VST3". The pointer belongs to the host's format manager, so it must not
// be deleted or outlive the host. Null means that no real format of that name was added.
juce::AudioPluginFormat* formatNamed (PluginHost& host, const juce::String& name)
{
    for (auto* format : host.formatManager.getFormats())
        if (format->getName() == name && dynamic_cast<fakeplugins::FakePluginFormat*> (format) == nullptr)
            return format;
    return nullptr;
}

// Differs from fakeOptions only in the formats. main hands the same addTestFormats to the scanner
// child, so the host and its child know the same set.
PluginHost::Options realOptions (const juce::File& folder)
{
    PluginHost::Options options;
    options.dataFolder = folder;
    options.addFormats = fakeplugins::addTestFormats;
    return options;
}

// Reads host.descriptions, so call it after rebuildLists. The first entry with the name wins, and
// 0 stands for not found, as in addFake.
int codeOf (const PluginHost& host, const juce::String& name)
{
    for (const auto& [code, d] : host.descriptions)
        if (d.name == name)
            return code;
    return 0;
}

/** Level change in dB of a 1 kHz sine at the given amplitude through the effect. */
double gainChangeDb (InsertEffect& effect, float amplitude)
{
    // One second of audio, cut into 100 blocks of 480 samples. The effect must already be prepared
    // for that block size.
    const int n = 48000;
    auto left = testkit::sine (1000.0, rateHz, n, amplitude);
    auto right = left;
    // process overwrites left and right in place, so the input is kept apart for the comparison at
    // the end.
    const auto input = left;
    for (int offset = 0; offset < n; offset += 480)
        effect.process (left.data() + offset, right.data() + offset, 480);
    EXPECT_TRUE (testkit::allFinite (left));
    // Skip the first 0.25 s (latency and envelopes settling).
    const std::vector<float> tailIn (input.begin() + 12000, input.end()), tailOut (left.begin() + 12000, left.end());
    // The tail is 36000 samples, which is 750 whole periods of 1 kHz, so a plain delay does not
    // change its RMS level. Halving the amplitude gives 20 x log10 (0.5) = -6.02 dB.
    return testkit::rmsDb (tailOut) - testkit::rmsDb (tailIn);
}
} // namespace

// Follows one plug-in from its bundle to sound, then carries its state over to a second instance.
TEST_F (HostFixture, ownVst3PluginIsScannedInTheChildAndRunsAsAnInsert)
{
    const juce::File bundle (ZANTU_TEST_PLUGIN_BUNDLE);
    ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();

    PluginHost host (realOptions (folder()));
    host.loadKnownPlugins();
    auto* vst3 = formatNamed (host, "VST3");
    ASSERT_NE (vst3, nullptr);
    juce::OwnedArray<juce::PluginDescription> found;
    host.knownList.scanAndAddFile (bundle.getFullPathName(), true, found, *vst3);
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->name, "Zantu Test Gain");
    host.rebuildLists();
    const auto code = codeOf (host, "Zantu Test Gain");
    ASSERT_NE (code, 0);

    juce::String error;
    auto effect = host.createEffect (code, error);
    ASSERT_NE (effect, nullptr) << error;
    effect->prepare (rateHz, 480);
    // The test plug-in's constructor reports exactly 32 samples, so this shows that the figure
    // gets through the format and the wrapper.
    EXPECT_EQ (effect->latencySamples(), 32);
    // The plug-in's Gain starts at 0.5, hence -6.02 dB.
    EXPECT_NEAR (gainChangeDb (*effect, 0.5f), -6.02, 0.05);

    auto& hosted = dynamic_cast<HostedPluginEffect&> (*effect);
    // The gain is the plug-in's first parameter. Its range is 0 to 1, so the normalised value 1.0
    // is also a gain of 1.0.
    hosted.instance->getParameters()[0]->setValueNotifyingHost (1.0f);
    // The listener callback is called by hand, so the effect has been told of a state change
    // before its state is read, whatever the plug-in itself sends.
    hosted.audioProcessorChanged (nullptr, juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
    const auto state = hosted.getStateString();
    ASSERT_TRUE (state.isNotEmpty());

    auto restored = host.createEffect (code, error);
    ASSERT_NE (restored, nullptr);
    // This instance starts at the default gain again. Without the restored state the measurement
    // below would give -6.02 dB instead of 0 dB.
    restored->prepare (rateHz, 480);
    dynamic_cast<HostedPluginEffect&> (*restored).setStateString (state);
    EXPECT_NEAR (gainChangeDb (*restored, 0.5f), 0.0, 0.05);
    // The list owns its custom scanner, so setting null destroys the scanner here, while the host
    // and its other members still exist.
    host.knownList.setCustomScanner (nullptr);
}

// Uses the built program as the scanner's child, where the host tests rely on this test binary's
// own scanner mode.
TEST (AppScannerChild, theProgramStartedWithTheScannerIdServesScanRequests)
{
    const juce::File app (ZANTU_APP_EXECUTABLE);
    if (! app.existsAsFile())
        GTEST_SKIP() << "the program is not built: " << app.getFullPathName();
    // Owns the format that vst3 points to, so it has to stay alive until the scan is over.
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    juce::AudioPluginFormat* vst3 = nullptr;
    for (auto* format : formats.getFormats())
        if (format->getName() == "VST3")
            vst3 = format;
    ASSERT_NE (vst3, nullptr);

    // own-start: the scanner under test starts its child itself, with a scanner command line.
    OutOfProcessScanner scanner (PluginScanning::Limits {}, app);
    juce::OwnedArray<juce::PluginDescription> results;
    ASSERT_TRUE (scanner.findPluginTypesFor (*vst3, results, ZANTU_TEST_PLUGIN_BUNDLE));
    ASSERT_EQ (results.size(), 1);
    EXPECT_EQ (results[0]->name, "Zantu Test Gain");
    scanner.scanFinished();
}

TEST_F (HostFixture, debianZamVst3PluginsAreScannedAndTheSaturatorAddsHarmonics)
{
    // This local hides the fixture's folder() method, which is why the host below is built with
    // this->folder().
    const juce::File folder ("/usr/lib/vst3");
    const auto bundles = folder.findChildFiles (juce::File::findDirectories, false, "Za*.vst3");
    if (bundles.isEmpty())
        GTEST_SKIP() << "zam-plugins is not installed";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Debian's uninstrumented zam VST3 binaries report no plug-in when loaded
    // into a sanitizer build's scanner child; the release build covers them.
    GTEST_SKIP() << "zam VST3 plug-ins are not scanned in sanitizer builds";
#endif

    PluginHost host (realOptions (this->folder()));
    host.loadKnownPlugins();
    auto* vst3 = formatNamed (host, "VST3");
    ASSERT_NE (vst3, nullptr);
    juce::OwnedArray<juce::PluginDescription> found;
    for (const auto& bundle : bundles)
    {
        // found grows across all bundles, so comparing it with the earlier size shows that this
        // very bundle added at least one plug-in.
        const auto before = found.size();
        host.knownList.scanAndAddFile (bundle.getFullPathName(), true, found, *vst3);
        EXPECT_GT (found.size(), before) << bundle.getFileName();
    }
    host.rebuildLists();
    EXPECT_GE ((int) host.effectCodes.size(), bundles.size());

    juce::String error;
    auto effect = host.createEffect (codeOf (host, "ZamAutoSat"), error);
    ASSERT_NE (effect, nullptr) << error;
    effect->prepare (rateHz, 480);
    auto left = testkit::sine (1000.0, rateHz, 48000, 0.9f);
    auto right = left;
    for (int offset = 0; offset < 48000; offset += 480)
        effect->process (left.data() + offset, right.data() + offset, 480);
    ASSERT_TRUE (testkit::allFinite (left));
    // Drops the first half second. The remaining 24000 samples hold 500 periods of 1 kHz and 1500
    // of 3 kHz, so both measured tones fit a whole number of times.
    const std::vector<float> tail (left.begin() + 24000, left.end());
    // The input is a pure sine (third harmonic below -150 dB); the saturator's output is not.
    const auto thirdRelativeDb = testkit::goertzelDb (tail, 3000.0, rateHz) - testkit::goertzelDb (tail, 1000.0, rateHz);
    // -40 dB means a third harmonic of at least one hundredth of the fundamental's amplitude.
    EXPECT_GT (thirdRelativeDb, -40.0);
    host.knownList.setCustomScanner (nullptr);
}

TEST_F (HostFixture, debianMdaLv2PluginsAreScannedAndTheWidenerSeparatesTheChannels)
{
    PluginHost host (realOptions (folder()));
    host.loadKnownPlugins();
    auto* lv2 = formatNamed (host, "LV2");
    ASSERT_NE (lv2, nullptr);
    // For LV2 the search yields plug-in URIs and not file paths, so an installed set is recognised
    // by its URI prefix.
    juce::StringArray uris;
    for (const auto& uri : lv2->searchPathsForPlugins (lv2->getDefaultLocationsToSearch(), true, false))
        if (uri.startsWith ("http://drobilla.net/plugins/mda/"))
            uris.add (uri);
    if (uris.isEmpty())
        GTEST_SKIP() << "mda-lv2 is not installed";

    juce::OwnedArray<juce::PluginDescription> found;
    for (const auto* name : { "Overdrive", "Stereo", "Limiter" })
        host.knownList.scanAndAddFile ("http://drobilla.net/plugins/mda/" + juce::String (name), true, found, *lv2);
    ASSERT_EQ (found.size(), 3);
    host.rebuildLists();

    juce::String error;
    // The lookup needs the plug-in's display name, "MDA Stereo", while the scan above used the
    // last part of its URI, "Stereo".
    auto effect = host.createEffect (codeOf (host, "MDA Stereo"), error);
    ASSERT_NE (effect, nullptr) << error;
    effect->prepare (rateHz, 480);
    auto left = testkit::sine (1000.0, rateHz, 48000, 0.5f);
    auto right = left;
    for (int offset = 0; offset < 48000; offset += 480)
        effect->process (left.data() + offset, right.data() + offset, 480);
    ASSERT_TRUE (testkit::allFinite (left) && testkit::allFinite (right));
    EXPECT_GT (testkit::differenceDb (left, right), -40.0) << "identical channels come out apart";

    // A mono LV2 plug-in whose port has no channel designation runs mono.
    if (juce::File ("/usr/lib/lv2/ZamAutoSat.lv2").isDirectory())
    {
        // Empties the list and deletes its descriptions, so that the count below covers the
        // saturator alone.
        found.clear();
        host.knownList.scanAndAddFile ("urn:zamaudio:ZamAutoSat", true, found, *lv2);
        ASSERT_EQ (found.size(), 1);
        host.rebuildLists();
        auto saturator = host.createEffect (codeOf (host, "ZamAutoSat"), error);
        ASSERT_NE (saturator, nullptr) << error;
        // The layout is already settled when createEffect returns, since prepare has not been
        // called on this effect.
        EXPECT_TRUE (dynamic_cast<HostedPluginEffect&> (*saturator).monoLayout);
    }
    host.knownList.setCustomScanner (nullptr);
}

// x42 Stereo DJ X-Fade: four audio inputs folded into one stereo bus left two
// ports without a buffer, and the plug-in crashed in every run call. Every
// declared audio port now has a channel, or the plug-in is refused.
TEST_F (HostFixture, lv2PluginsRunWithEveryDeclaredAudioPortConnectedOrAreRefusedWithAPlainError)
{
    const juce::String xfade ("http://gareus.org/oss/lv2/xfade"), sidechain ("http://lsp-plug.in/plugins/lv2/sc_compressor_mono");
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "LSP's library leaks at load, which a leak-checking build reports";
#endif
    const auto xfadePorts = Lv2PortCounts::of (xfade);
    const auto sidechainPorts = Lv2PortCounts::of (sidechain);
    if (! xfadePorts.found || ! sidechainPorts.found)
        GTEST_SKIP() << "x42-plugins or lsp-plugins-lv2 is not installed";
    // These counts carry the expectations further down: four inputs that get refused, and two
    // inputs that are split into one main and one key channel.
    EXPECT_EQ (xfadePorts.audioInputs, 4);
    EXPECT_EQ (sidechainPorts.audioInputs, 2);
    EXPECT_EQ (sidechainPorts.audioOutputs, 1);

    PluginHost host (realOptions (folder()));
    host.loadKnownPlugins();
    auto* lv2 = formatNamed (host, "LV2");
    ASSERT_NE (lv2, nullptr);
    juce::OwnedArray<juce::PluginDescription> found;
    host.knownList.scanAndAddFile (xfade, true, found, *lv2);
    host.knownList.scanAndAddFile (sidechain, true, found, *lv2);
    ASSERT_EQ (found.size(), 2);
    host.rebuildLists();

    juce::String error;
    // found keeps the order of the scans, so index 0 is the crossfader and index 1 the compressor.
    const auto xfadeCode = codeOf (host, found[0]->name);
    EXPECT_EQ (host.createEffect (xfadeCode, error), nullptr);
    EXPECT_EQ (error, PluginHost::noUsableLayoutError);
    // The start value differs from the expected error, so the comparison after the wait also fails
    // if the callback never comes.
    juce::String asyncError = "none";
    bool called = false;
    // The callback writes to locals of this test by reference, so it has to arrive while the test
    // is still running. The loop below runs the message loop until it does.
    host.createEffectAsync (xfadeCode, [&] (std::unique_ptr<InsertEffect> effect, juce::String text)
                            {
        called = true;
        EXPECT_EQ (effect, nullptr);
        asyncError = text; });
    for (int i = 0; i < 500 && ! called; ++i) // up to 10 s on a loaded machine
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (asyncError, error);

    auto effect = host.createEffect (codeOf (host, found[1]->name), error);
    ASSERT_NE (effect, nullptr) << error;
    auto& hosted = dynamic_cast<HostedPluginEffect&> (*effect);
    EXPECT_TRUE (hosted.monoLayout);
    EXPECT_EQ (hosted.keyChannels, 1);
    // One main channel plus one key channel make up the two declared inputs.
    EXPECT_EQ (hosted.instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (hosted.instance->getTotalNumOutputChannels(), 1);
    EXPECT_TRUE (PluginHost::unconnectedPortsError (*found[1], hosted).isEmpty());
    // Given one input and one output, the declared second input is left over, which must produce
    // the message with the declared counts.
    EXPECT_TRUE (sidechainPorts.unconnectedError (1, 1).startsWith ("Plug-In declares 2 audio inputs and 1 audio outputs"));
    host.knownList.setCustomScanner (nullptr);
}
