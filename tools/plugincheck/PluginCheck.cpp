// plugincheck [--all | NAME...] [--jobs N] [--timeout SECONDS]
//
// Hosts installed plug-ins the way the console does and reports how each one
// behaves. The plug-ins are first scanned through the console's own scanner
// child; then every chosen plug-in runs in a child process of its own (so a
// crash or a hang costs only that run), which creates it as an insert effect
// through the plug-in host, prepares it at 48 kHz / 512, feeds it 2 s of
// noise in random block lengths (timing every call and checking the output
// that leaves the effect), poisons it with one NaN and resets it, lets the
// recovery timer tick and checks that audio comes back, lets its LV2 work
// finish, saves its state and restores it into a second instance (the state
// read back once its work is done must be the same, or come back the same
// from one more round trip),
// and changes one parameter without a gesture to check that the change
// survives a save and restore.
//
// NAME is a plug-in's name, its file or identifier (an LV2 URI), or either
// behind a format and a colon ("VST3:ZamComp"). A NAME starting with "!" is a
// plug-in that must be refused; every other named one must be created.
//
// Output: one line per plug-in, then
//   plugins N: created C, refused R, crashed X, hung H, bad output B, state failures S
// (a plug-in file whose scan crashed or hung the scanner child is a crash "in
// scan", named by its file or identifier)
// where bad output counts plug-ins whose audio left the effect non-finite or
// beyond +-1000, or did not come back after the NaN (not asked of a plug-in
// the host silenced in most blocks before it: its output is not audio), and
// state failures counts round trips that differed and changes without a
// gesture that were lost. The exit status is 0 when X, H, B and S are 0 and every named
// plug-in was found and did what its NAME expects.

#include "platform/TextFiles.h"
#include "plugins/HostedPluginEffect.h"
#include "plugins/Lv2PluginFormat.h"
#include "plugins/OutOfProcessScanner.h"
#include "plugins/PluginHost.h"
#include "ui/look/text/XmlText.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <optional>

namespace
{
constexpr double rateHz = 48000.0;
constexpr int blockSize = 512;
constexpr int noiseSamples = 96000;
constexpr int recoveryBlocks = 40;
constexpr int goodBlocksToRecover = 3;
constexpr juce::int64 maxDescriptionBytes = 1 << 20;
constexpr juce::int64 maxReportBytes = 1 << 20;

//==============================================================================
// The child: one plug-in, its findings written line by line to a report file
// (a plug-in may write anything to the child's own output).

class Report
{
public:
    explicit Report (const juce::File& file) : stream (file) {}

    void set (const juce::String& key, const juce::String& value)
    {
        stream << key << "=" << value.replaceCharacters ("\r\n", "  ") << "\n";
        stream.flush();
    }
    void stage (const juce::String& name) { set ("stage", name); }

private:
    juce::FileOutputStream stream;
};

bool isBadSample (float x) noexcept
{
    return ! (std::abs (x) <= HostedPluginEffect::maxOutputLevel);
}

bool blockIsBad (const std::vector<float>& left, const std::vector<float>& right, int n)
{
    for (int i = 0; i < n; ++i)
        if (isBadSample (left[(size_t) i]) || isBadSample (right[(size_t) i]))
            return true;
    return false;
}

bool isMeter (const juce::AudioProcessorParameter& parameter)
{
    using Category = juce::AudioProcessorParameter::Category;
    switch (parameter.getCategory())
    {
        case Category::inputMeter:
        case Category::outputMeter:
        case Category::compressorLimiterGainReductionMeter:
        case Category::expanderGateGainReductionMeter:
        case Category::analysisMeter:
        case Category::otherMeter:
            return true;
        default:
            return false;
    }
}

/** The parameter a user would turn: automatable, no meter, no bypass, no
    program choice (which selects a state rather than being part of one). */
int editableParameter (juce::AudioPluginInstance& instance)
{
    const auto& parameters = instance.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* p = parameters.getUnchecked (i);
        if (p->isAutomatable() && ! p->isMetaParameter() && ! isMeter (*p) && p != instance.getBypassParameter()
            && ! p->getName (64).containsIgnoreCase ("bypass") && ! p->getName (64).containsIgnoreCase ("program")
            && p->getNumSteps() >= 2)
            return i;
    }
    return -1;
}

juce::String stateOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    return block.isEmpty() ? juce::String() : block.toBase64Encoding();
}

class Feeder
{
public:
    explicit Feeder (juce::int64 seed) : random (seed) {}

    /** Fills n samples of noise at -12 dBFS. */
    void fill (std::vector<float>& left, std::vector<float>& right, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * 0.25f;
            right[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * 0.25f;
        }
    }

    int nextLength() { return random.nextInt ({ 1, blockSize + 1 }); }

private:
    juce::Random random;
};

/** Lets the effect's recovery timer tick when the effect asks for recovery. */
void tickIfAsked (HostedPluginEffect& effect)
{
    if (effect.isAwaitingRecovery())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2 * HostedPluginEffect::recoveryTickMs);
}

/** Whether two base64 state texts hold the same lines in any order (LSP
    writes its key-value entries in its hash table's order, which varies). */
bool sameLinesInAnyOrder (const juce::String& a, const juce::String& b)
{
    const auto lines = [] (const juce::String& text)
    {
        juce::MemoryBlock block;
        juce::StringArray result;
        if (block.fromBase64Encoding (text))
            result.addLines (block.toString());
        result.sort (false);
        return result;
    };
    return lines (a) == lines (b);
}

/** Runs silent blocks until the plug-in's background work is done and
    delivered (at most 5 s), as a host must before it saves a state to compare:
    a restored LSP Room Builder adds the entries of the scene its worker loads. */
void settleWork (HostedPluginEffect& effect)
{
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    const auto until = juce::Time::getMillisecondCounterHiRes() + 5000.0;
    while (Lv2PluginFormat::isWorking (*effect.instance) && juce::Time::getMillisecondCounterHiRes() < until)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        effect.process (left.data(), right.data(), blockSize);
        juce::Thread::sleep (1);
    }
    // One more block delivers what the last work call answered.
    effect.process (left.data(), right.data(), blockSize);
}

int runChild (const juce::File& descriptionFile, const juce::File& reportFile)
{
    Report report (reportFile);
    const auto text = platform::readTextFile (descriptionFile, maxDescriptionBytes);
    if (! text.has_value())
        return 2;
    const auto xml = XmlText::parseStrict (*text);
    juce::PluginDescription description;
    if (xml == nullptr || ! description.loadFromXml (*xml))
        return 2;

    PluginHost::Options options;
    options.dataFolder = reportFile.getSiblingFile (reportFile.getFileNameWithoutExtension() + "-host");
    PluginHost host (options);
    host.loadKnownPlugins();
    host.knownList.addType (description);
    host.rebuildLists();
    int code = 0;
    for (const auto& [c, d] : host.descriptions)
        if (d.createIdentifierString() == description.createIdentifierString())
            code = c;

    report.stage ("create");
    juce::String error;
    auto effect = host.createEffect (code, error);
    if (effect == nullptr)
    {
        report.set ("result", "refused");
        report.set ("why", error.isNotEmpty() ? error : juce::String ("no reason given"));
        report.set ("done", "1");
        return 0;
    }
    auto& hosted = dynamic_cast<HostedPluginEffect&> (*effect);
    report.set ("result", "created");
    report.set ("name", hosted.name());
    if (! hosted.isInstrument && hosted.mainChannels != hosted.mainOutputChannels)
        report.set ("widths", juce::String (hosted.mainChannels == 1 ? "mono" : "stereo") + " in, "
                                  + (hosted.mainOutputChannels == 1 ? "mono" : "stereo") + " out");
    if (description.pluginFormatName == Lv2PluginFormat::formatName && Lv2PluginFormat::isWorkSerialised (description.fileOrIdentifier))
        report.set ("work", "serialised");

    report.stage ("prepare");
    effect->prepare (rateHz, blockSize);

    report.stage ("process");
    Feeder feeder (description.createIdentifierString().hashCode64());
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    double maxMs = 0.0;
    int badBlocks = 0, blocksRun = 0;
    for (int done = 0; done < noiseSamples;)
    {
        const int n = juce::jmin (feeder.nextLength(), noiseSamples - done);
        feeder.fill (left, right, n);
        blocksRun += hosted.isAwaitingRecovery() ? 0 : 1;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        effect->process (left.data(), right.data(), n);
        maxMs = juce::jmax (maxMs, juce::Time::getMillisecondCounterHiRes() - start);
        badBlocks += blockIsBad (left, right, n) ? 1 : 0;
        // What the recovery timer's tick does, without waiting for it (a
        // plug-in silenced in every block would take a tick per block); the
        // timer itself is what brings the plug-in back after the NaN below.
        hosted.recoverIfAsked();
        done += n;
    }
    report.set ("maxMs", juce::String (maxMs, 2));
    report.set ("cleaned", juce::String (hosted.badOutputBlocks.load()));
    if (hosted.hasFailed())
        report.set ("failed", "1");

    report.stage ("NaN");
    const int cleanedBefore = hosted.badOutputBlocks.load();
    // A plug-in whose output is not audio (a frequency tracker's output is
    // in Hz) is silenced in most blocks whether poisoned or not: whether it
    // comes back after the NaN cannot be told.
    const bool outOfRangeAnyway = cleanedBefore * 2 > blocksRun;
    feeder.fill (left, right, blockSize);
    left[100] = std::numeric_limits<float>::quiet_NaN();
    effect->process (left.data(), right.data(), blockSize);
    badBlocks += blockIsBad (left, right, blockSize) ? 1 : 0;
    effect->reset();
    const bool poisoned = hosted.badOutputBlocks.load() > cleanedBefore;
    int good = 0, recoveredAfter = -1;
    for (int block = 1; block <= recoveryBlocks && recoveredAfter < 0; ++block)
    {
        tickIfAsked (hosted);
        feeder.fill (left, right, blockSize);
        const int cleaned = hosted.badOutputBlocks.load();
        effect->process (left.data(), right.data(), blockSize);
        const bool bad = blockIsBad (left, right, blockSize);
        badBlocks += bad ? 1 : 0;
        good = (! bad && hosted.badOutputBlocks.load() == cleaned && ! hosted.isAwaitingRecovery()) ? good + 1 : 0;
        if (good >= goodBlocksToRecover)
            recoveredAfter = block - goodBlocksToRecover + 1;
    }
    report.set ("badBlocks", juce::String (badBlocks));
    if (recoveredAfter < 0 && outOfRangeAnyway)
        report.set ("nan", "n/a (out of range in most blocks before it)");
    else if (recoveredAfter < 0)
        report.set ("nan", "not recovered");
    else if (! poisoned)
        report.set ("nan", "absorbed");
    else
        report.set ("nan", "recovered after " + juce::String (recoveredAfter) + " block" + (recoveredAfter == 1 ? "" : "s"));

    report.stage ("state");
    settleWork (hosted);
    const auto saved = hosted.getStateString();
    auto second = host.createEffect (code, error);
    if (second == nullptr)
    {
        report.set ("state", "second instance refused: " + error);
    }
    else
    {
        auto& restored = dynamic_cast<HostedPluginEffect&> (*second);
        second->prepare (rateHz, blockSize);
        restored.setStateString (saved);
        feeder.fill (left, right, blockSize);
        second->process (left.data(), right.data(), blockSize);
        settleWork (restored);
        // Some plug-ins stamp their state with the clock (Gxlivelooper's file
        // name): a text equal to the first instance's own state saved again
        // now is as exact a round trip. Others add to a restored state what
        // their worker builds from it (LSP Room Builder's scene entries): a
        // text that comes back from one more round trip with the same lines
        // (in any order) is exact too.
        const auto restoredText = stateOf (*restored.instance);
        bool exact = restoredText == saved || restoredText == stateOf (*hosted.instance);
        if (! exact && restoredText.isNotEmpty())
        {
            restored.setStateString (restoredText);
            settleWork (restored);
            exact = sameLinesInAnyOrder (stateOf (*restored.instance), restoredText);
        }
        report.set ("state", exact ? "exact" : "differs");
    }

    report.stage ("change");
    const int index = editableParameter (*hosted.instance);
    if (index < 0)
    {
        report.set ("change", "n/a");
    }
    else
    {
        auto* parameter = hosted.instance->getParameters()[index];
        const float before = parameter->getValue();
        // A switch or a choice moves to its other end, a knob by a good third.
        const bool stepped = parameter->isDiscrete() || parameter->getNumSteps() <= 16;
        const float step = stepped ? 1.0f : 0.37f;
        parameter->setValueNotifyingHost (before < 0.5f ? juce::jmin (1.0f, before + step) : juce::jmax (0.0f, before - step));
        for (int i = 0; i < 2; ++i)
        {
            feeder.fill (left, right, blockSize);
            effect->process (left.data(), right.data(), blockSize);
        }
        const float changed = parameter->getValue();
        const auto changedText = hosted.getStateString();
        auto third = std::abs (changed - before) < 1.0e-4f ? nullptr : host.createEffect (code, error);
        if (third == nullptr)
        {
            report.set ("change", "n/a");
        }
        else
        {
            auto& restored = dynamic_cast<HostedPluginEffect&> (*third);
            third->prepare (rateHz, blockSize);
            restored.setStateString (changedText);
            feeder.fill (left, right, blockSize);
            third->process (left.data(), right.data(), blockSize);
            const float back = restored.instance->getParameters()[index]->getValue();
            report.set ("change", std::abs (back - changed) < 1.0e-3f ? "kept" : "lost");
        }
    }

    report.stage ("destroy");
    effect.reset();
    second.reset();
    report.set ("done", "1");
    return 0;
}

//==============================================================================
// The parent: scan, choose, run the children, print.

struct Wanted
{
    juce::String format, name;
    bool mustBeRefused = false;
    int matches = 0;

    static Wanted parse (juce::String text)
    {
        Wanted w;
        w.mustBeRefused = text.startsWithChar ('!');
        if (w.mustBeRefused)
            text = text.substring (1);
        for (const auto* format : { "LV2", "VST3" })
            if (text.startsWith (juce::String (format) + ":"))
            {
                w.format = format;
                text = text.fromFirstOccurrenceOf (":", false, false);
            }
        w.name = text;
        return w;
    }

    bool accepts (const juce::PluginDescription& d) const
    {
        if (format.isNotEmpty() && d.pluginFormatName != format)
            return false;
        return d.name.equalsIgnoreCase (name) || d.fileOrIdentifier == name;
    }
};

struct Outcome
{
    juce::PluginDescription description;
    std::map<juce::String, juce::String> fields;
    bool hung = false, crashed = false;
    int wanted = -1;

    juce::String field (const juce::String& key) const
    {
        const auto found = fields.find (key);
        return found != fields.end() ? found->second : juce::String();
    }
    bool created() const { return ! crashed && ! hung && field ("result") == "created"; }
    bool refused() const { return ! crashed && ! hung && field ("result") == "refused"; }
    bool badOutput() const { return created() && (field ("badBlocks").getIntValue() > 0 || field ("nan") == "not recovered"); }
    bool stateFailed() const
    {
        return created() && (field ("state") != "exact" || field ("change") == "lost");
    }

    juce::String line() const
    {
        auto text = "[" + description.pluginFormatName + "] " + description.name + ": ";
        const auto stage = field ("stage");
        if (hung)
            return text + "hung (in " + stage + ")";
        if (crashed)
            return text + "crashed (in " + stage + ")";
        if (refused())
            return text + "refused (" + field ("why") + ")";
        text << "created; ";
        if (field ("widths").isNotEmpty())
            text << field ("widths") << "; ";
        if (field ("work") == "serialised")
            text << "work serialised (dry while it works); ";
        text << "process max " << field ("maxMs") << " ms; ";
        const int cleaned = field ("cleaned").getIntValue();
        text << (field ("badBlocks").getIntValue() > 0 ? "BAD OUTPUT left the effect" : "output finite and bounded");
        if (cleaned > 0)
            text << " (" << cleaned << " blocks cleaned)";
        if (field ("failed") == "1")
            text << "; switched off after " << HostedPluginEffect::maxFailedRecoveries << " failed recoveries";
        text << "; NaN: " << field ("nan") << "; state " << field ("state") << "; change without gesture "
             << field ("change");
        return text;
    }
};

void readReport (const juce::File& file, Outcome& outcome)
{
    if (file.getSize() > maxReportBytes)
        return;
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    for (const auto& line : lines)
        if (line.containsChar ('='))
            outcome.fields[line.upToFirstOccurrenceOf ("=", false, false)] = line.fromFirstOccurrenceOf ("=", false, false);
}

int runParent (const juce::StringArray& args)
{
    bool all = false;
    int jobs = 4;
    double timeoutSeconds = 60.0;
    std::vector<Wanted> wanted;
    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--all")
            all = true;
        else if (args[i] == "--jobs" && i + 1 < args.size())
            jobs = juce::jlimit (1, 64, args[++i].getIntValue());
        else if (args[i] == "--timeout" && i + 1 < args.size())
            timeoutSeconds = juce::jlimit (1.0, 3600.0, args[++i].getDoubleValue());
        else if (args[i] == "--help" || args[i] == "-h")
        {
            std::cout << "usage: plugincheck [--all | NAME...] [--jobs N] [--timeout SECONDS]\n";
            return 0;
        }
        else if (args[i].startsWith ("-"))
        {
            std::cerr << "plugincheck: unknown option or missing value: " << args[i] << "\n";
            return 2;
        }
        else
            wanted.push_back (Wanted::parse (args[i]));
    }
    if (! all && wanted.empty())
    {
        std::cerr << "plugincheck: name plug-ins or give --all\n";
        return 2;
    }

    const auto work = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("plugincheck-" + juce::String (juce::Time::currentTimeMillis()) + "-"
                                         + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30)));
    (void) work.createDirectory();

    std::vector<Outcome> outcomes;
    {
        PluginHost::Options options;
        options.dataFolder = work.getChildFile ("scan");
        PluginHost host (options);
        host.loadKnownPlugins();
        const auto scanStart = juce::Time::getMillisecondCounterHiRes();
        for (auto* format : host.formatManager.getFormats())
        {
            juce::OwnedArray<juce::PluginDescription> found;
            for (const auto& file : format->searchPathsForPlugins (format->getDefaultLocationsToSearch(), true, false))
            {
                // A scan instantiates the plug-in: with names given, LV2 plug-ins
                // (whose names are known without a scan) are scanned only when named.
                const auto named = [&]
                {
                    const auto nameOfFile = format->getNameOfPluginFromIdentifier (file);
                    return std::any_of (wanted.begin(), wanted.end(), [&] (const Wanted& w)
                                        { return (w.format.isEmpty() || w.format == format->getName())
                                                 && (w.name == file || w.name.equalsIgnoreCase (nameOfFile)); });
                };
                if (all || format->getName() != "LV2" || named())
                    host.knownList.scanAndAddFile (file, true, found, *format);
            }
        }
        std::cout << "scanned " << host.knownList.getNumTypes() << " plug-ins in "
                  << juce::String ((juce::Time::getMillisecondCounterHiRes() - scanStart) / 1000.0, 1) << " s\n";

        auto types = host.knownList.getTypes();
        std::sort (types.begin(), types.end(), [] (const auto& a, const auto& b)
                   { return a.pluginFormatName != b.pluginFormatName ? a.pluginFormatName < b.pluginFormatName
                                                                     : a.name.compareNatural (b.name) < 0; });
        for (const auto& d : types)
        {
            int match = -1;
            for (size_t w = 0; w < wanted.size(); ++w)
                if (wanted[w].accepts (d))
                {
                    ++wanted[w].matches;
                    match = (int) w;
                }
            if (all || match >= 0)
            {
                Outcome o;
                o.description = d;
                o.wanted = match;
                outcomes.push_back (std::move (o));
            }
        }
        // A file whose scan crashed or hung the scanner child is on the
        // blacklist and in no list: it counts as a crash of its own.
        for (const auto& file : host.knownList.getBlacklistedFiles())
        {
            Outcome o;
            o.description.name = file;
            o.description.fileOrIdentifier = file;
            o.description.pluginFormatName = file.endsWithIgnoreCase (".vst3") ? "VST3" : "LV2";
            o.crashed = true;
            o.fields["stage"] = "scan";
            if (all || std::any_of (wanted.begin(), wanted.end(), [&] (const Wanted& w)
                                    { return w.accepts (o.description); }))
                outcomes.push_back (std::move (o));
        }
        host.knownList.setCustomScanner (nullptr);
    }

    struct Running
    {
        std::unique_ptr<juce::ChildProcess> process;
        size_t index;
        double startMs;
    };
    std::vector<Running> running;
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const auto reportFor = [&] (size_t i)
    { return work.getChildFile ("run" + juce::String ((int) i) + ".txt"); };
    const auto finish = [&] (Running& r, bool hung)
    {
        auto& o = outcomes[r.index];
        readReport (reportFor (r.index), o);
        o.hung = hung;
        o.crashed = ! hung && o.field ("done") != "1";
        std::cout << o.line() << std::endl;
    };

    size_t next = 0;
    while (next < outcomes.size() || ! running.empty())
    {
        while (next < outcomes.size() && (int) running.size() < jobs)
        {
            if (outcomes[next].crashed) // in the scan
            {
                std::cout << outcomes[next].line() << std::endl;
                ++next;
                continue;
            }
            const auto xmlFile = work.getChildFile ("run" + juce::String ((int) next) + ".xml");
            if (auto xml = outcomes[next].description.createXml())
                (void) xmlFile.replaceWithText (xml->toString());
            auto process = std::make_unique<juce::ChildProcess>();
            if (! process->start (juce::StringArray { exe, "--child", xmlFile.getFullPathName(), reportFor (next).getFullPathName() }, 0))
            {
                outcomes[next].crashed = true;
                outcomes[next].fields["stage"] = "start";
                ++next;
                continue;
            }
            running.push_back ({ std::move (process), next, juce::Time::getMillisecondCounterHiRes() });
            ++next;
        }
        juce::Thread::sleep (10);
        for (auto it = running.begin(); it != running.end();)
        {
            const bool overTime = juce::Time::getMillisecondCounterHiRes() - it->startMs > timeoutSeconds * 1000.0;
            if (it->process->isRunning() && ! overTime)
            {
                ++it;
                continue;
            }
            if (overTime && it->process->isRunning())
            {
                it->process->kill();
                it->process->waitForProcessToFinish (5000);
                finish (*it, true);
            }
            else
            {
                finish (*it, false);
            }
            it = running.erase (it);
        }
    }

    int created = 0, refused = 0, crashed = 0, hung = 0, bad = 0, stateFailures = 0;
    bool expectationsMet = true;
    for (const auto& o : outcomes)
    {
        created += o.created() ? 1 : 0;
        refused += o.refused() ? 1 : 0;
        crashed += o.crashed ? 1 : 0;
        hung += o.hung ? 1 : 0;
        bad += o.badOutput() ? 1 : 0;
        stateFailures += o.stateFailed() ? 1 : 0;
        if (o.wanted >= 0 && (wanted[(size_t) o.wanted].mustBeRefused ? ! o.refused() : ! o.created()))
        {
            std::cout << "expected " << (wanted[(size_t) o.wanted].mustBeRefused ? "a refusal" : "creation")
                      << ": " << o.description.name << "\n";
            expectationsMet = false;
        }
    }
    for (const auto& w : wanted)
        if (w.matches == 0)
        {
            std::cout << "not found: " << w.name << "\n";
            expectationsMet = false;
        }

    (void) work.deleteRecursively();
    std::cout << "plugins " << outcomes.size() << ": created " << created << ", refused " << refused << ", crashed "
              << crashed << ", hung " << hung << ", bad output " << bad << ", state failures " << stateFailures
              << std::endl;
    return (crashed + hung + bad + stateFailures == 0 && expectationsMet) ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto commandLine = args.joinIntoString (" ");
    if (PluginScanning::isScannerCommandLine (commandLine))
    {
        juce::ScopedJuceInitialiser_GUI juce;
        if (PluginScanning::startScannerChildIfAsked (commandLine))
            juce::MessageManager::getInstance()->runDispatchLoop();
        return 0;
    }

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        if (args.size() == 3 && args[0] == "--child")
            result = runChild (juce::File (args[1]), juce::File (args[2]));
        else
            result = runParent (args);
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
