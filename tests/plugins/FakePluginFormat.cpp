/*
 * Plays the part of real plug-ins in tests: an identifier is parsed into a Script, which then
 * decides how scanning, creation, buses, audio and editor behave. Scan and creation share no
 * state; the description carries the identifier from one to the other, and it is parsed afresh. An
 * instance keeps what the host did to it in public fields, which a test can read after the calls.
 */
#include "tests/plugins/FakePluginFormat.h"

#include "plugins/PluginHost.h"

#include <csignal>
#include <thread>

namespace fakeplugins
{
// Starts from the defaults of Script, so a key that is absent keeps its default, an unknown one is
// ignored and a repeated one takes its last value. "fake:Echo;latency=64;editor=r400x300" gives
// the name Echo, 64 samples of latency and a resizable editor of 400 by 300.
Script Script::parse (const juce::String& identifier)
{
    Script script;
    // No quote characters are given, so a semicolon splits wherever it stands and no value can
    // contain one.
    auto parts = juce::StringArray::fromTokens (identifier.fromFirstOccurrenceOf ("fake:", false, false), ";", "");
    if (! parts.isEmpty())
        script.name = parts[0];
    for (int i = 1; i < parts.size(); ++i)
    {
        // The split is at the first "=", so a value may hold further ones. A key without "=" gets
        // an empty value, which reads as 0 for the numbers.
        const auto key = parts[i].upToFirstOccurrenceOf ("=", false, false);
        const auto value = parts[i].fromFirstOccurrenceOf ("=", false, false);
        if (key == "layout")
            script.layout = value;
        else if (key == "latency")
            script.latency = value.getIntValue();
        else if (key == "scan")
            script.scan = value;
        else if (key == "busy")
            script.busySeconds = value.getDoubleValue();
        else if (key == "count")
            script.count = value.getIntValue();
        else if (key == "create")
            script.create = value;
        else if (key == "maker")
            script.maker = value;
        else if (key == "output")
            script.output = value;
        else if (key == "editor")
        {
            // The "r" has to come off before the width is read: "r400x300" becomes "400x300", then
            // 400 and 300.
            script.editorResizable = value.startsWith ("r");
            const auto size = value.trimCharactersAtStart ("r");
            script.editorWidth = size.upToFirstOccurrenceOf ("x", false, false).getIntValue();
            script.editorHeight = size.fromFirstOccurrenceOf ("x", false, false).getIntValue();
        }
    }
    return script;
}

namespace
{
} // namespace

// Static and given the script, because it runs for the base class constructor, before the script
// member exists.
juce::AudioProcessor::BusesProperties FakeInstance::busesFor (const Script& script)
{
    using Set = juce::AudioChannelSet;
    BusesProperties buses;
    if (script.layout == "instrument")
        return buses.withOutput ("Out", Set::stereo(), true);
    if (script.layout == "instrument3")
        return buses.withOutput ("Out", Set::stereo(), true).withOutput ("Out 3/4", Set::stereo(), true).withOutput ("Out 5/6", Set::stereo(), true);
    if (script.layout == "nooutputs")
        return buses.withInput ("In", Set::stereo(), true);
    if (script.layout == "mono")
        return buses.withInput ("In", Set::mono(), true).withOutput ("Out", Set::mono(), true);
    if (script.layout == "discrete")
        return buses.withInput ("In", Set::discreteChannels (1), true)
            .withOutput ("Out", Set::discreteChannels (1), true)
            .withOutput ("Aux Out", Set::discreteChannels (1), true);
    if (script.layout == "multi")
        return buses.withInput ("In", Set::create5point1(), true).withOutput ("Out", Set::create5point1(), true);
    // Also the result for a layout name not matched above. withInput and withOutput return changed
    // copies, so their result must be assigned or returned.
    buses = buses.withInput ("In", Set::stereo(), true).withOutput ("Out", Set::stereo(), true);
    // Declared but off by default: the host has to enable the side input itself.
    if (script.layout == "side")
        buses = buses.withInput ("Side", Set::stereo(), false);
    return buses;
}

namespace
{
class FakeEditor : public juce::AudioProcessorEditor
{
public:
    FakeEditor (juce::AudioProcessor& p, const Script& script) : AudioProcessorEditor (p)
    {
        setResizable (script.editorResizable, false);
        // JUCE expects an editor to have its size by the end of its constructor.
        setSize (script.editorWidth, script.editorHeight);
    }

    // As the editors of real plug-ins do, it tells its instance that it goes, which reads the
    // instance: an editor deleted after its instance is a use after free.
    ~FakeEditor() override { processor.editorBeingDeleted (this); }
};
} // namespace

FakeInstance::FakeInstance (const Script& s) : AudioPluginInstance (busesFor (s)), script (s)
{
    setLatencySamples (script.latency);
    // The destructor lowers liveInstances, while createdInstances keeps counting up; together they
    // tell an instance that was kept from one that was replaced.
    ++liveInstances;
    ++createdInstances;
}

// Fills in three fields and leaves the others as the caller passed them. The name carries no
// number, unlike the one describe gives to the later entries of a file.
void FakeInstance::fillInPluginDescription (juce::PluginDescription& d) const
{
    d.name = script.name;
    d.manufacturerName = script.maker;
    d.isInstrument = script.isInstrument();
}

void FakeInstance::prepareToPlay (double rate, int block)
{
    preparedRate = rate;
    preparedBlock = block;
    ++prepares;
}

// For an instrument just the main output is looked at, so the further buses of instrument3 may
// have any layout.
bool FakeInstance::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    using Set = juce::AudioChannelSet;
    const auto mainIn = layouts.getMainInputChannelSet();
    const auto mainOut = layouts.getMainOutputChannelSet();
    if (script.isInstrument())
        return mainOut == Set::stereo() || mainOut == Set::mono();
    if (script.layout == "multi")
        return mainIn == Set::create5point1() && mainOut == Set::create5point1();
    if (script.layout == "mono")
        return mainIn == Set::mono() && mainOut == Set::mono();
    if (script.layout == "discrete")
    {
        // A layout that lists no second output is treated like one that turns it off.
        const auto extra = layouts.outputBuses.size() > 1 ? layouts.outputBuses[1] : Set::disabled();
        // discreteChannels (1) and mono both have one channel but are different sets, so a mono
        // offer is refused here.
        return mainIn == Set::discreteChannels (1) && mainOut == Set::discreteChannels (1)
               && (extra == Set::discreteChannels (1) || extra == Set::disabled());
    }
    if (mainIn != Set::stereo() || mainOut != Set::stereo())
        return false;
    if (script.layout == "side")
    {
        const auto side = layouts.inputBuses.size() > 1 ? layouts.inputBuses[1] : Set::disabled();
        return side == Set::stereo() || side == Set::disabled();
    }
    return true;
}

void FakeInstance::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    // calls goes on counting past maxRecorded, but just the first 256 sizes are stored, so it can
    // be larger than the number of valid entries.
    if (calls < maxRecorded)
        callSizes[(size_t) calls] = n;
    ++calls;
    lastNumChannels = buffer.getNumChannels();
    // Without a play head, or when it gives no position, lastPosition keeps its earlier value.
    if (auto* playHead = getPlayHead())
        if (auto position = playHead->getPosition())
            lastPosition = *position;

    // Must come before the output is written: input and output share the buffer. 512 samples of
    // 0.5 give a sum of 256.
    for (int ch = 0; ch < juce::jmin (buffer.getNumChannels(), (int) inputSums.size()); ++ch)
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += buffer.getReadPointer (ch)[i];
        inputSums[(size_t) ch] = sum;
    }

    for (const auto metadata : midi)
    {
        if (midiCount < maxRecorded)
        {
            const auto* data = metadata.data;
            midiStatus[(size_t) midiCount] = data[0];
            // The second byte of whatever message came, not just of controllers: B0 07 64 stores
            // 7, a note-on its note number, and a one-byte message 0.
            midiController[(size_t) midiCount] = metadata.numBytes > 1 ? data[1] : 0;
        }
        ++midiCount;
    }

    const int mainOut = getMainBusNumOutputChannels();
    for (int ch = 0; ch < mainOut; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        // Tested first, so output=nan overrides the instrument's level as well as the effect's
        // gain.
        if (script.output == "nan")
            juce::FloatVectorOperations::fill (data, std::numeric_limits<float>::quiet_NaN(), n);
        else if (script.isInstrument())
            juce::FloatVectorOperations::fill (data, 0.25f, n);
        else
            juce::FloatVectorOperations::multiply (data, 0.5f, n);
    }
    // Each further channel gets its own level, so a test can tell where it ended up: with
    // instrument3, channels 2 to 5 carry 0.3, 0.4, 0.5 and 0.6.
    if (script.isInstrument())
        for (int ch = mainOut; ch < juce::jmin (buffer.getNumChannels(), getTotalNumOutputChannels()); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.1f * (float) (ch + 1), n);
}

juce::AudioProcessorEditor* FakeInstance::createEditor()
{
    // Without an editor key the width is 0 and the result is null. Otherwise the caller owns the
    // editor and must delete it before this instance.
    return hasEditor() ? new FakeEditor (*this, script) : nullptr;
}

void FakeInstance::getStateInformation (juce::MemoryBlock& block)
{
    ++stateReads;
    // Stored without a terminating zero: "initial" is 7 bytes. setStateInformation therefore
    // relies on the size it is given.
    block.replaceAll (state.toRawUTF8(), state.getNumBytesAsUTF8());
}

void FakeInstance::setStateInformation (const void* data, int size)
{
    state = juce::String::fromUTF8 (static_cast<const char*> (data), size);
}

//==============================================================================
juce::PluginDescription FakePluginFormat::describe (const juce::String& id, int index) const
{
    const auto script = Script::parse (id);
    juce::PluginDescription d;
    // The first entry has the bare name, the next ones count from 2: "Fake", "Fake 2", "Fake 3".
    d.name = index == 0 ? script.name : script.name + " " + juce::String (index + 1);
    d.descriptiveName = d.name;
    d.manufacturerName = script.maker;
    d.pluginFormatName = name;
    d.category = script.isInstrument() ? "Synth" : "Effect";
    d.fileOrIdentifier = id;
    // The index is part of the hash because the entries of one file share their identifier.
    d.uniqueId = (int) (id + juce::String (index)).hashCode();
    d.isInstrument = script.isInstrument();
    d.numInputChannels = d.isInstrument ? 0 : 2;
    d.numOutputChannels = 2;
    d.version = "1.0";
    return d;
}

void FakePluginFormat::findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results, const juce::String& id)
{
    if (! fileMightContainThisPluginType (id))
        return;
    const auto script = Script::parse (id);
    // SIGKILL cannot be caught, so the whole process ends here without cleanup; such a scan
    // belongs in a child process.
    if (script.scan == "crash")
        std::raise (SIGKILL);
    // Never returns, and sleeping uses next to no CPU time, which sets this hang apart from
    // cpu-busy.
    if (script.scan == "idle-hang")
        for (;;)
            std::this_thread::sleep_for (std::chrono::seconds (1));
    if (script.scan == "cpu-busy")
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + script.busySeconds * 1000.0;
        // volatile keeps the compiler from removing the loop, whose result is not used. Once the
        // time is up the scan goes on and reports its descriptions as usual.
        volatile double sink = 0.0;
        while (juce::Time::getMillisecondCounterHiRes() < end)
            for (int i = 0; i < 10000; ++i)
                sink = sink + std::sqrt ((double) i);
    }
    // count=0 makes a scan that ends normally and finds nothing.
    for (int i = 0; i < script.count; ++i)
        results.add (new juce::PluginDescription (describe (id, i)));
}

// Calls back before it returns, on the caller's thread. Just the identifier is used, so all
// descriptions of one file create the same plug-in.
void FakePluginFormat::createPluginInstance (const juce::PluginDescription& description, double rate, int block,
                                             PluginCreationCallback callback)
{
    const auto script = Script::parse (description.fileOrIdentifier);
    if (script.create == "fail")
    {
        callback (nullptr, {});
        return;
    }
    auto instance = std::make_unique<FakeInstance> (script);
    // Sets the rate and block size on the base class without calling prepareToPlay, so prepares
    // stays 0 until the host prepares the instance.
    instance->setRateAndBufferSizeDetails (rate, block);
    callback (std::move (instance), {});
}

void addTestFormats (juce::AudioPluginFormatManager& manager)
{
    manager.addFormat (new FakePluginFormat ("AudioUnit"));
    PluginHost::addStandardFormats (manager, pluginDataFolder());
}

void addFakeFormats (juce::AudioPluginFormatManager& manager)
{
    // The manager takes ownership. The two formats differ just in the name they report, which
    // describe puts into pluginFormatName.
    manager.addFormat (new FakePluginFormat ("AudioUnit"));
    manager.addFormat (new FakePluginFormat ("VST3"));
}
} // namespace fakeplugins
