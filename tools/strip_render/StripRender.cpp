// strip_render: what a channel strip's controls make the engine play.
//
// An Audio strip and Master 1 (to device pair 1) run on the offline device
// (48 kHz, 256 frames, 2 inputs, 4 outputs) with a 1 kHz sine at -20 dBFS on
// input 1 (on both inputs with --input 9). The options set the Audio strip
// through its controls; each tick runs the mixer model's tick over its list
// (the strips' readouts after it), then the engine's order update, then 1/30 s of blocks, as the main window's timer
// does. It prints "out N GAIN" for outputs 1 to 4: the output's RMS over the
// last 10 ticks against the input's, in dB with two decimals ("-inf" below
// -140 dB). Run it under a display (xvfb-run): the strips are components.

#include "effects/core/InsertEffect.h"
#include "engine/core/AudioEngine.h"
#include "engine/core/OfflineAudioDevice.h"
#include "engine/core/ProgramFlags.h"
#include "mixer/MixerModel.h"
#include "mixer/RouteNames.h"
#include "plugins/ui/PluginHostStates.h"
#include "tests/support/StripControls.h"
#include "tools/common/ToolStart.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

namespace
{
// The device runs at a fixed 48000 samples a second in blocks of 256. The tick maths below divides
// one by the other, so a change here alters how many blocks fall in each tick.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int deviceInputs = 2, deviceOutputs = 4;
// A tick is 48000 / 30 = 1600 samples, which is 6.25 blocks. The blocks therefore do not line up
// with the ticks, and run() spreads the quarter block over several ticks.
constexpr int ticksPerSecond = 30;
// Also the lowest --ticks value parse() takes, so the measured stretch cannot start before tick 0.
constexpr int measuredTicks = 10;
constexpr double toneHz = 1000.0, toneDb = -20.0;

// What the command line asks for. An empty optional leaves that control as the strip starts with
// it; only the pan law has a fallback, set in Rig.
struct Options
{
    int input = 1;
    std::optional<double> faderDb, pan, width, panLawDb, vcaDb;
    bool stereoPan = false, mute = false, noSync = false;
    int ticks = 30;
    struct Send
    {
        // The row is kept as typed, counted from 1; setUpAudioStrip() takes 1 off.
        int row = 0, id = 0;
        double levelDb = 0.0;
        bool pre = false;
    };
    std::vector<Send> sends;
    struct Insert
    {
        int slot = 0, code = 0;
        // Parameter index and value, applied in the order typed, so the later of two values for
        // one index stands.
        std::vector<std::pair<int, double>> values;
    };
    std::vector<Insert> inserts;
};

const char* const usage =
    "usage: strip_render [--input ID] [--fader DB] [--pan P] [--width W] [--stereo-pan]\n"
    "                    [--pan-law DB] [--mute] [--send ROW:ID:DB[:pre]]...\n"
    "                    [--insert SLOT:CODE[:INDEX=VALUE]...]... [--vca DB] [--no-sync] [--ticks N]\n"
    "Rows and slots count from 1. Prints \"out N GAIN\" for outputs 1-4: RMS over the last\n"
    "10 ticks against the input's, in dB, or -inf below -140 dB.\n";

/** A finite number in lo..hi, or nothing. */
std::optional<double> numberIn (const juce::String& text, double lo, double hi)
{
    // The character test comes before the conversion because getDoubleValue reads "abc" as 0 and
    // "6dB" as 6, which would pass as levels.
    const auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789+-.eE"))
        return {};
    const double v = t.getDoubleValue();
    // Both range comparisons are false for NaN, so they alone would let it through. The bounds
    // themselves are accepted.
    if (! std::isfinite (v) || v < lo || v > hi)
        return {};
    return v;
}

std::optional<int> integerIn (const juce::String& text, int lo, int hi)
{
    const auto t = text.trim();
    // The character set is narrower than numberIn's, so "3.0", "1e3" and "+3" are refused although
    // their values are whole.
    if (t.isEmpty() || ! t.containsOnly ("0123456789-"))
        return {};
    // A double holds each int exactly, and the range is tested before the cast below. "9999999999"
    // is thus turned down here instead of overflowing.
    const auto v = numberIn (t, lo, hi);
    if (! v || *v != std::floor (*v))
        return {};
    return (int) *v;
}

bool parse (int argc, char** argv, Options& o, juce::String& error)
{
    // Stops at the first error, with the options before it already stored in o, so o is of use
    // only when this returns true.
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        // Moves i past the value it hands out, so call it once per option. At the end of the line
        // it gives an empty string, which the number readers refuse, so a missing value and a bad
        // one get the same message.
        auto value = [&]() -> juce::String
        {
            if (i + 1 >= argc)
                return {};
            return juce::String (argv[++i]);
        };
        // Passes the parsed value on unchanged and sets error when it is empty. An empty result
        // may still be stored in an option, but the check at the end of the loop body then ends
        // the parse.
        auto need = [&] (auto parsed, const char* what)
        {
            if (! parsed)
                error = arg + " needs " + what;
            return parsed;
        };

        if (arg == "--input")
        {
            if (auto v = need (integerIn (value(), 1, 0x7fffffff), "a routing id"))
                o.input = *v;
        }
        else if (arg == "--fader")
            o.faderDb = need (numberIn (value(), -96.0, 6.0), "a level in -96..6 dB");
        else if (arg == "--pan")
            o.pan = need (numberIn (value(), -100.0, 100.0), "a pan in -100..100");
        else if (arg == "--width")
            o.width = need (numberIn (value(), 0.0, 100.0), "a width in 0..100");
        else if (arg == "--pan-law")
            o.panLawDb = need (numberIn (value(), -6.0, -3.0), "a pan law in -6..-3 dB");
        else if (arg == "--vca")
            o.vcaDb = need (numberIn (value(), -96.0, 6.0), "a level in -96..6 dB");
        else if (arg == "--ticks")
        {
            // The lower bound is measuredTicks, while the message spells out 10; change both
            // together.
            if (auto v = need (integerIn (value(), measuredTicks, 3000), "a tick count in 10..3000"))
                o.ticks = *v;
        }
        else if (arg == "--stereo-pan")
            o.stereoPan = true;
        else if (arg == "--mute")
            o.mute = true;
        else if (arg == "--no-sync")
            o.noSync = true;
        else if (arg == "--send")
        {
            // "2:1:-6:pre" gives row 2, id 1, -6 dB and a pre-fader send. With fewer than three
            // fields row, id and level stay empty, and the one test below reports them.
            const auto parts = juce::StringArray::fromTokens (value(), ":", "");
            Options::Send s;
            const auto row = parts.size() >= 3 ? integerIn (parts[0], 1, 4) : std::nullopt;
            const auto id = parts.size() >= 3 ? integerIn (parts[1], 1, 0x7fffffff) : std::nullopt;
            const auto db = parts.size() >= 3 ? numberIn (parts[2], -96.0, 12.0) : std::nullopt;
            // Three fields make a post-fader send. A fourth must be exactly "pre", so the count
            // alone tells the two apart once this holds.
            const bool preOk = parts.size() == 3 || (parts.size() == 4 && parts[3] == "pre");
            if (! row || ! id || ! db || ! preOk)
                error = "--send needs ROW:ID:DB[:pre] (row 1..4, level -96..12 dB)";
            else
                o.sends.push_back ({ *row, *id, *db, parts.size() == 4 });
        }
        else if (arg == "--insert")
        {
            // "1:3:0=2.5:4=1" puts effect code 3 in slot 1 and sets parameter 0 to 2.5 and
            // parameter 4 to 1. Whether an effect has that code is checked in main().
            const auto parts = juce::StringArray::fromTokens (value(), ":", "");
            const auto slot = parts.size() >= 2 ? integerIn (parts[0], 1, 4) : std::nullopt;
            const auto code = parts.size() >= 2 ? integerIn (parts[1], 2, 0x3fffffff) : std::nullopt;
            Options::Insert ins;
            bool ok = slot && code;
            // The first bad INDEX=VALUE clears ok, which ends the loop and leads to the error
            // below, so no insert is stored with half its values.
            for (int p = 2; ok && p < parts.size(); ++p)
            {
                // Only the general limit is tested here; setInsertValues() compares the index with
                // the effect's own parameter count once the effect exists.
                const auto index = integerIn (parts[p].upToFirstOccurrenceOf ("=", false, false), 0, InsertEffect::maxParams - 1);
                const auto v = numberIn (parts[p].fromFirstOccurrenceOf ("=", false, false), -1.0e9, 1.0e9);
                ok = index && v && parts[p].contains ("=");
                if (ok)
                    ins.values.emplace_back (*index, *v);
            }
            if (! ok)
                error = "--insert needs SLOT:CODE[:INDEX=VALUE]... (slot 1..4, a built-in effect code)";
            else
            {
                ins.slot = *slot;
                ins.code = *code;
                o.inserts.push_back (std::move (ins));
            }
        }
        else if (arg == "--help" || arg == "-h")
        {
            // Help travels as an error text, which main() tells apart from real errors to print to
            // stdout and return 0.
            error = "help";
        }
        else
        {
            error = "unknown option " + arg;
        }
        if (error.isNotEmpty())
            return false;
    }
    return true;
}

/** Chooses send row's target id as a user's pick does, adding an item for it when the list
    lacks one: the channel takes it, and the chooser shows it and tells its change at once. */
void chooseSend (ChannelStrip& strip, size_t row, int id, const juce::String& text)
{
    auto& box = StripControls::sendBox (strip, row);
    // An id missing from the list gets an item first, so that the chooser has something to show
    // for it.
    if (box.indexOfItemId (id) < 0)
        box.addItem (text, id);
    box.showTaken (id, juce::sendNotificationSync, [&strip, row, id]
                   { strip.channel().runEdit (ChannelEdit::set ("send", id, (int) row, ChannelEdit::Reach::alone)); });
}

// One engine with its strips, from set-up to teardown: the constructor connects the strips and
// applies the options, run() renders, and the destructor takes it apart. It keeps a reference to
// the options, which must outlive it.
class Rig
{
public:
    explicit Rig (const Options& o) : options (o), device (deviceInputs, deviceOutputs, sampleRate, blockSize)
    {
        // These flags belong to the process and not to this engine, so they are set before the
        // engine starts. Without --pan-law the law is -6 dB.
        ProgramFlags::processing64.store (true);
        ProgramFlags::panLawDb.store ((float) o.panLawDb.value_or (-6.0));
        engine.retro.enabled.store (false);
        // The strips' channels play on the engine as the program's mixer plays them.
        channels.playOn (engine);
        channels.loadPluginsThrough (pluginHostLoading(), pluginHostStates());
        deviceOutputCount = deviceOutputs;
        // The engine is started by a direct call, and run() makes the audio callbacks itself.
        // Ticks and blocks thus alternate on one thread in a fixed order.
        engine.audioDeviceAboutToStart (&device);

        master = std::make_unique<ChannelStrip> (ChannelStrip::Master, 1);
        channels.append (master->channelHolder);
        audio = std::make_unique<ChannelStrip> (ChannelStrip::Audio, 1);
        channels.append (audio->channelHolder);
        for (auto* s : { master.get(), audio.get() })
        {
            s->setSize (100, 800);
            container.addAndMakeVisible (*s);
        }
        master->refreshRoutingChoices (-1, 10, false); // device pair 1
        audio->refreshRoutingChoices (o.input, 1, false); // Master 1
        // The VCA head is a second Audio strip whose fader holds the --vca level. It is made only
        // on request, so the other methods must allow for a null head.
        if (o.vcaDb)
        {
            head = std::make_unique<ChannelStrip> (ChannelStrip::Audio, 2);
            channels.append (head->channelHolder);
            head->setSize (100, 800);
            container.addAndMakeVisible (*head);
            head->channel().setLink (&ChannelModel::Links::vcaHead, true);
            // The same number 1 goes into vcaOf on the Audio strip below; that match is what ties
            // the two together.
            head->channel().setLink (&ChannelModel::Links::vcaNum, 1);
            StripControls::fader (*head).setValue (*o.vcaDb, juce::sendNotificationSync);
            audio->channel().setLink (&ChannelModel::Links::vcaOf, 1);
        }
        setUpAudioStrip();
    }

    ~Rig()
    {
        // The engine stops before channels are taken from it. Each channel leaves the model while
        // its strip still exists, because remove() needs a reference to it.
        engine.audioDeviceStopped();
        for (auto* s : { head.get(), audio.get(), master.get() })
            if (s != nullptr)
                channels.remove (s->channel());
        head.reset();
        audio.reset();
        master.reset();
    }

    /** Runs the ticks; returns the four outputs' gains against the input in dB (NaN for silence). */
    std::vector<double> run()
    {
        // One buffer per channel. The callback gets the raw pointers collected below, so these
        // vectors must not be resized during the render.
        std::vector<std::vector<float>> ins (deviceInputs, std::vector<float> (blockSize)), outs (deviceOutputs, std::vector<float> (blockSize));
        std::vector<const float*> inPtrs;
        std::vector<float*> outPtrs;
        for (auto& v : ins)
            inPtrs.push_back (v.data());
        for (auto& v : outs)
            outPtrs.push_back (v.data());

        // -20 dB gives 10^(-20/20) = 0.1 as the peak of the sine.
        const double amplitude = std::pow (10.0, toneDb / 20.0);
        double phase = 0.0;
        // Sums of squares are enough for an RMS ratio: input and outputs are summed over the same
        // samples, so the count cancels out.
        std::vector<double> outSquares (deviceOutputs, 0.0);
        double inSquares = 0.0;
        juce::int64 rendered = 0;
        for (int tick = 0; tick < options.ticks; ++tick)
        {
            // With --no-sync the engine's own updates still run, but neither the model's tick nor
            // the strips' sync does.
            if (! options.noSync)
            {
                channels.runListTick();
                StripSync::syncAll (strips());
            }
            engine.updateOrder();
            engine.updatePdc();
            if (tick == 0)
                setInsertValues(); // the effects exist from the first sync on

            // With the default 30 ticks, ticks 20 to 29 are measured and the first 20 give the
            // sound time to settle. With --ticks 10 tick 0 already counts.
            const bool measured = tick >= options.ticks - measuredTicks;
            // Worked out from the tick number rather than added up, so block rounding cannot build
            // up. The targets 1600, 3200, 4800 and 6400 take 7, 6, 6 and 6 blocks, which is
            // exactly 6400 samples after four ticks.
            const auto due = (juce::int64) std::llround ((tick + 1) * sampleRate / ticksPerSecond);
            while (rendered < due)
            {
                for (int n = 0; n < blockSize; ++n)
                {
                    const auto x = (float) (amplitude * std::sin (phase));
                    // The phase carries on across blocks, so the sine has no jump at their
                    // borders. Wrapping it at 2 pi keeps it small and precise; one cycle is 48
                    // samples.
                    phase = std::fmod (phase + 2.0 * std::numbers::pi * toneHz / sampleRate, 2.0 * std::numbers::pi);
                    ins[0][(size_t) n] = x;
                    ins[1][(size_t) n] = options.input == 9 ? x : 0.0f;
                    // Only input 1 is the reference, also when both inputs carry the tone, so the
                    // gains stay relative to one channel.
                    if (measured)
                        inSquares += (double) x * x;
                }
                engine.audioDeviceIOCallbackWithContext (inPtrs.data(), deviceInputs, outPtrs.data(), deviceOutputs, blockSize, {});
                // A single NaN would turn the whole sum into NaN, so samples that are not finite
                // count as zero.
                if (measured)
                    for (size_t ch = 0; ch < outs.size(); ++ch)
                        for (float y : outs[ch])
                            outSquares[ch] += std::isfinite (y) ? (double) y * y : 0.0;
                rendered += blockSize;
            }
            // Nothing else in this loop dispatches messages, so without this call they would wait
            // until the render is over.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1); // the engine's posted order updates
        }

        std::vector<double> gains;
        for (auto sq : outSquares)
        {
            // The factor is 10 and not 20 because these are squares: half the amplitude gives
            // 0.25, or -6.02 dB. Silence gets -1000 to avoid the logarithm of zero, and the next
            // line turns it into NaN like anything else below -140 dB.
            const double db = sq > 0.0 && inSquares > 0.0 ? 10.0 * std::log10 (sq / inSquares) : -1000.0;
            gains.push_back (db < -140.0 ? std::nan ("") : db);
        }
        return gains;
    }

private:
    std::vector<ChannelStrip*> strips() const
    {
        std::vector<ChannelStrip*> list { audio.get(), master.get() };
        if (head != nullptr)
            list.push_back (head.get());
        return list;
    }

    void setUpAudioStrip()
    {
        auto& s = *audio;
        // Sent synchronously, so the fader's listeners have run before the next control is
        // touched.
        if (options.faderDb)
            StripControls::fader (s).setValue (*options.faderDb, juce::sendNotificationSync);
        // The pan mode is picked before pan and width are set.
        if (options.stereoPan)
            StripControls::panKnob (s).handleMenuResult (2);
        if (options.pan)
            StripInternals::of (s).faderSection.setPan ((float) *options.pan);
        if (options.width)
            StripInternals::of (s).faderSection.setPanWidth ((float) *options.width);
        if (options.mute)
            s.channel().runEdit (ChannelEdit::set ("mute", 1.0, 0, ChannelEdit::Reach::alone));
        // Refreshed once before the loop; chooseSend() then adds the targets the list lacks.
        StripInternals::of (s).sends.refreshSendChoices (nullptr, false);
        for (const auto& send : options.sends)
        {
            const auto row = (size_t) (send.row - 1);
            chooseSend (s, row, send.id, "Send " + juce::String (send.id));
            StripInternals::of (s).sends.setSendLevel ((int) row, (float) send.levelDb);
            // Written for post-fader sends too, so a second --send for the same row does not keep
            // the first one's "pre".
            s.channel().runEdit (ChannelEdit::set ("sendPre", send.pre ? 1.0 : 0.0, (int) row, ChannelEdit::Reach::alone));
        }
        for (const auto& insert : options.inserts)
        {
            // The slot's list gets an item for the code first, so that the choice on the next line
            // can find it.
            StripInternals::of (s).insertsSection.ensureInsertSlotItem (insert.slot - 1, insert.code, {});
            StripInternals::of (s).insertsSection.setInsertSlotChoice (insert.slot - 1, insert.code, false);
            StripInternals::of (s).insertsSection.suppressEditorOpen[(size_t) (insert.slot - 1)] = true; // an offline render opens no editor windows
        }
    }

    void setInsertValues()
    {
        // An empty slot, or an index the effect does not have, is passed over without a message.
        for (const auto& insert : options.inserts)
            if (auto* effect = audio->channel().effects()[(size_t) (insert.slot - 1)].get())
                for (const auto& [index, v] : insert.values)
                    if (index < effect->numParams())
                        effect->setParamClamped (index, (float) v);
    }

    const Options& options;
    AudioEngine engine;
    OfflineAudioDevice device;
    /** The strips' channels (the strips are not told of the model). */
    MixerModel channels;
    juce::Component container;
    std::unique_ptr<ChannelStrip> master, audio, head;
};
} // namespace

// Returns 0 after a render or help, 1 without a display of its own, and 2 for bad options or an
// unknown effect code.
int main (int argc, char** argv)
{
    Options options;
    juce::String error;
    // Options are read before the display is checked, so help and option errors also work without
    // one.
    if (! parse (argc, argv, options, error))
    {
        if (error == "help")
        {
            std::fputs (usage, stdout);
            return 0;
        }
        std::fprintf (stderr, "strip_render: %s\n%s", error.toRawUTF8(), usage);
        return 2;
    }
    if (! toolstart::hasOwnDisplay ("strip_render"))
        return 1;

    // Must outlive the strips, which are JUCE components. The inner block destroys the Rig first,
    // also on the early return, while gains stays for printing.
    juce::ScopedJuceInitialiser_GUI gui;
    std::vector<double> gains;
    {
        Rig rig (options);
        // The codes are checked before run(), so an unknown one ends with an error instead of a
        // render that lacks the effect.
        for (const auto& insert : options.inserts)
            if (Channel::effectCreator (insert.code) == nullptr)
            {
                std::fprintf (stderr, "strip_render: no built-in effect has code %d\n", insert.code);
                return 2;
            }
        gains = rig.run();
    }
    for (size_t ch = 0; ch < gains.size(); ++ch)
    {
        // NaN is run()'s mark for silence. Gains that would round to zero are printed as plain
        // 0.00, since -0.003 would otherwise come out as "-0.00".
        if (std::isnan (gains[ch]))
            std::printf ("out %d -inf\n", (int) ch + 1);
        else
            std::printf ("out %d %.2f\n", (int) ch + 1, std::abs (gains[ch]) < 0.005 ? 0.0 : gains[ch]);
    }
    return 0;
}
