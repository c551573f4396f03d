/*
 * Turns a JSON text into a checked Description, plays its test signals through an AudioEngine
 * block by block and writes up what came out. Reading and parsing stop at the first problem and
 * return its text. The render step makes no checks of its own and indexes buffers and slots
 * straight from the description, so it relies on the parser having accepted it. It calls the audio
 * callback itself in a plain loop, and its engine, channels and inserts last for that one run. The
 * help text embeds the example description and states the levels that example gives.
 */
#include "tools/engine_render/EngineRenderer.h"

#include "effects/core/InsertEffect.h"
#include "engine/core/AudioEngine.h"
#include "engine/core/OfflineAudioDevice.h"
#include "engine/core/ProgramFlags.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

namespace EngineRender
{
namespace
{
/** The tool's own insert: a plain gain, so descriptions can exercise the insert slots. */
class GainInsert : public InsertEffect
{
public:
    // The second argument is the floor: -100 dB or less becomes a factor of exactly 0, not a very
    // small gain.
    explicit GainInsert (double gainDb) : gain ((float) juce::Decibels::decibelsToGain (gainDb, -100.0)) {}
    int typeCode() const override { return 0x7E000001; }
    juce::String name() const override { return "Render gain"; }
    int numParams() const override { return 1; }
    // The index is ignored because there is one parameter. The info is static, so the returned
    // pointer stays valid after the insert is gone.
    const ParamInfo* paramInfo (int) const override
    {
        static const ParamInfo info { "Gain", -100.0f, 24.0f, 0.0f, "dB" };
        return &info;
    }
    void prepare (double, int) override { reset(); }
    void reset() override {}
    // Scales both sides in place by the same factor and keeps no state between blocks, which is
    // why reset has nothing to clear.
    void process (float* left, float* right, int n) override
    {
        juce::FloatVectorOperations::multiply (left, gain, n);
        juce::FloatVectorOperations::multiply (right, gain, n);
    }

private:
    float gain;
};

// Used for faders and send levels. -96 dB or below is fully off (exactly 0); above that -6 dB
// gives about 0.501 and 0 dB gives 1.
double dbToGain (double db)
{
    return db <= -96.0 ? 0.0 : std::pow (10.0, db / 20.0);
}

/** Reads the fields of one JSON object with range checks; the first failure is kept. */
class FieldReader
{
public:
    // The error text is held by reference and shared by the readers for the top level, signals,
    // channels and sends. A failure in one therefore makes ok() false in the others, and the
    // caller's string must outlive them.
    FieldReader (const juce::var& objectToRead, juce::String whereText, juce::String& errorText)
        : object (objectToRead), where (std::move (whereText)), error (errorText)
    {
    }

    bool ok() const { return error.isEmpty(); }

    // A missing field, or a JSON null, leaves value at the default it came in with. Value is
    // written only after the type and range checks pass, so a failure leaves it alone too.
    void number (const char* key, double min, double max, double& value)
    {
        const auto v = object.getProperty (juce::Identifier (key), juce::var());
        if (! ok() || v.isVoid())
            return;
        if (! (v.isInt() || v.isInt64() || v.isDouble()))
            return fail (key, "must be a number");
        const double d = (double) v;
        if (! std::isfinite (d) || d < min || d > max)
            return fail (key, "must lie in " + juce::String (min) + " .. " + juce::String (max));
        value = d;
    }

    // Reads through a double, which holds every 32-bit whole number exactly, so the largest seed
    // (4294967295) survives the trip. 256.0 is accepted as 256 and 2.5 is refused. The bounds
    // passed in must fit Int, since the final cast relies on them.
    template <typename Int>
    void integer (const char* key, double min, double max, Int& value)
    {
        double d = (double) value;
        number (key, min, max, d);
        // number() may have just failed, so ok() is asked again before d is judged or stored.
        if (ok() && d != std::floor (d))
            return fail (key, "must be a whole number");
        if (ok())
            value = (Int) d;
    }

    // Strict on type: 1 or "true" is refused, not converted. Missing fields keep their default, as
    // with numbers.
    void flag (const char* key, bool& value)
    {
        const auto v = object.getProperty (juce::Identifier (key), juce::var());
        if (! ok() || v.isVoid())
            return;
        if (! v.isBool())
            return fail (key, "must be true or false");
        value = (bool) v;
    }

    // Gives the raw value for fields that need their own checks; a missing key comes back void,
    // which callers use to tell "absent" from "wrong".
    juce::var get (const char* key) const { return object.getProperty (juce::Identifier (key), juce::var()); }

    // Later failures are dropped, so the user sees the first cause. The text carries the full
    // path, as in "channels[0].sends[1].delay must be a whole number".
    void fail (const juce::String& key, const juce::String& message)
    {
        if (ok())
            error = where + "." + key + " " + message;
    }

private:
    juce::var object;
    juce::String where;
    juce::String& error;
};

// The largest 32-bit signed value. Ids are checked from minus this to plus this, so storing one in
// an int32_t cannot overflow.
constexpr double maxRoutingId = 2147483647.0;

// Accepts a name in any letter case or its position in the list: "Group", 3 and 3.0 all give 3,
// while 2.5 and 5 fail. A failure also returns 0, which is the code for audio, so the caller must
// look at ok and not at the result.
int channelTypeFromVar (const juce::var& v, bool& ok)
{
    ok = true;
    if (v.isString())
    {
        const auto s = v.toString().toLowerCase();
        const char* names[] = { "audio", "instrument", "aux", "group", "master" };
        for (int i = 0; i < 5; ++i)
            if (s == names[i])
                return i;
    }
    else if (v.isInt() || v.isInt64() || v.isDouble())
    {
        const double d = (double) v;
        if (std::isfinite (d) && d >= 0.0 && d <= 4.0 && d == std::floor (d))
            return (int) d;
    }
    ok = false;
    return 0;
}
} // namespace

// The text is assigned only on success; on each failure the caller's string is left as it was.
juce::Result readDescriptionFile (const juce::File& file, juce::String& text)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("cannot read " + file.getFullPathName() + ": no such file");
    // Refuses a large file before any of it is loaded into memory.
    if (file.getSize() > maxDescriptionBytes)
        return juce::Result::fail (file.getFullPathName() + " is larger than " + juce::String (maxDescriptionBytes) + " bytes");

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return juce::Result::fail ("cannot read " + file.getFullPathName());
    juce::MemoryBlock data;
    // Read at most one byte past the cap, so a file that grew after the size check is caught too.
    in.readIntoMemoryBlock (data, maxDescriptionBytes + 1);
    if ((int64_t) data.getSize() > maxDescriptionBytes)
        return juce::Result::fail (file.getFullPathName() + " is larger than " + juce::String (maxDescriptionBytes) + " bytes");
    text = data.toString();
    return juce::Result::ok();
}

// Fills a local Description and moves it to out as the last step, so a refused text never leaves
// out half changed. Unknown keys are not reported; only the keys named here are looked up.
juce::Result parseDescription (const juce::String& jsonText, Description& out)
{
    juce::var root;
    const auto parsed = juce::JSON::parse (jsonText, root);
    if (parsed.failed())
        return juce::Result::fail ("not valid JSON: " + parsed.getErrorMessage());
    // Valid JSON may also have an array at its root, which has no named fields to read.
    if (root.getDynamicObject() == nullptr)
        return juce::Result::fail ("the description must be a JSON object");

    Description d;
    juce::String error;
    FieldReader top (root, "description", error);
    // The top-level fields are read and settled first because later limits are built from them: a
    // signal's frequency depends on the sample rate and its input number on the device inputs.
    top.number ("sampleRate", 8000.0, 384000.0, d.sampleRate);
    top.integer ("blockSize", 1, 8192, d.blockSize);
    top.integer ("blocks", 1, 100000, d.blocks);
    top.integer ("lockedBlocks", 0, 1000, d.lockedBlocks);
    top.integer ("deviceInputs", 0, 512, d.deviceInputs);
    top.integer ("deviceOutputs", 1, 512, d.deviceOutputs);
    top.flag ("processing64", d.processing64);
    if (! top.ok())
        return juce::Result::fail (error);

    const auto signals = top.get ("signals");
    if (! signals.isVoid() && ! signals.isArray())
        return juce::Result::fail ("description.signals must be an array");
    if (signals.size() > 512)
        return juce::Result::fail ("description.signals has more than 512 entries");
    // Each signal is written into a device input buffer, and with no inputs there is none to write
    // to.
    if (signals.size() > 0 && d.deviceInputs < 1)
        return juce::Result::fail ("description.signals needs deviceInputs of at least 1");
    for (int i = 0; i < signals.size(); ++i)
    {
        const auto& item = signals[i];
        const juce::String where = "signals[" + juce::String (i) + "]";
        if (item.getDynamicObject() == nullptr)
            return juce::Result::fail (where + " must be an object");
        SignalSetup s;
        FieldReader r (item, where, error);
        // The upper limit keeps input - 1 a valid index into the render step's input buffers.
        r.integer ("input", 1, juce::jmax (1, d.deviceInputs), s.input);
        // The limit is half the sample rate, for example 4000 Hz at 8000. The default of 1000 Hz
        // fits even the lowest rate allowed.
        r.number ("frequencyHz", 1.0, d.sampleRate * 0.5, s.frequencyHz);
        r.number ("levelDb", -200.0, 6.0, s.levelDb);
        r.integer ("seed", 0, 4294967295.0, s.seed);
        // A missing type gives an empty text and so silence. Unlike channel types, these names
        // must be in lower case.
        const auto kind = r.get ("type").toString();
        if (kind == "sine")
            s.kind = SignalSetup::Kind::sine;
        else if (kind == "noise")
            s.kind = SignalSetup::Kind::noise;
        else if (kind == "dc")
            s.kind = SignalSetup::Kind::dc;
        else if (kind == "impulse")
            s.kind = SignalSetup::Kind::impulse;
        else if (kind == "silence" || kind.isEmpty())
            s.kind = SignalSetup::Kind::silence;
        else
            r.fail ("type", "must be sine, noise, dc, impulse or silence");
        if (! r.ok())
            return juce::Result::fail (error);
        d.signals.push_back (s);
    }

    const auto channels = top.get ("channels");
    // Unlike signals, this field is required: a missing one is void and fails here. An empty array
    // is accepted and renders with no channels.
    if (! channels.isArray())
        return juce::Result::fail ("description.channels must be an array");
    if (channels.size() > 1024)
        return juce::Result::fail ("description.channels has more than 1024 entries");
    for (int i = 0; i < channels.size(); ++i)
    {
        const auto& item = channels[i];
        const juce::String where = "channels[" + juce::String (i) + "]";
        if (item.getDynamicObject() == nullptr)
            return juce::Result::fail (where + " must be an object");
        ChannelSetup c;
        FieldReader r (item, where, error);
        bool typeOk = true;
        if (! r.get ("type").isVoid())
            c.type = channelTypeFromVar (r.get ("type"), typeOk);
        // typeOk starts true, so a missing type passes and keeps the default.
        if (! typeOk)
            r.fail ("type", "must be audio, instrument, aux, group, master or 0..4");
        r.integer ("index", 1, 65535, c.index);
        r.integer ("input", -maxRoutingId, maxRoutingId, c.input);
        r.integer ("output", -maxRoutingId, maxRoutingId, c.output);
        r.number ("faderDb", -200.0, 12.0, c.faderDb);
        r.number ("inputGainDb", -200.0, 24.0, c.inputGainDb);
        r.number ("pan", -1.0, 1.0, c.pan);
        r.number ("hpfHz", 0.0, 20000.0, c.hpfHz);
        r.number ("lpfHz", 20.0, 20000.0, c.lpfHz);
        r.flag ("mute", c.mute);
        r.flag ("solo", c.solo);
        r.flag ("soloSafe", c.soloSafe);
        r.flag ("phaseInvert", c.phaseInvert);
        r.flag ("masterMono", c.masterMono);
        r.integer ("inputDelay", 0, 32767, c.inputDelay);
        r.integer ("pdcDelay", 0, 8191, c.pdcDelay);

        // Reads an optional list of ids. The count limit also bounds the slot number, since entry
        // k is later stored in slot k of the channel. A bad entry may leave ids partly filled,
        // which does no harm because the whole description is then refused.
        auto readIds = [&] (const char* key, size_t maxCount, std::vector<int32_t>& ids)
        {
            const auto list = r.get (key);
            if (! r.ok() || list.isVoid())
                return;
            if (! list.isArray() || (size_t) list.size() > maxCount)
                return r.fail (key, "must be an array of at most " + juce::String ((int) maxCount) + " routing ids");
            for (int k = 0; k < list.size(); ++k)
            {
                const auto& v = list[k];
                // Anything that is not a number becomes NaN, so the finite test below refuses text
                // and objects along with real non-finite values.
                const double id = (v.isInt() || v.isInt64() || v.isDouble()) ? (double) v : std::nan ("");
                if (! std::isfinite (id) || id != std::floor (id) || std::abs (id) > maxRoutingId)
                    return r.fail (key, "entries must be whole numbers (routing ids)");
                ids.push_back ((int32_t) id);
            }
        };
        readIds ("extraOutputs", 7, c.extraOutputs);
        readIds ("extraInputs", 15, c.extraInputs);

        const auto sends = r.get ("sends");
        if (r.ok() && ! sends.isVoid())
        {
            if (! sends.isArray() || sends.size() > 8)
                r.fail ("sends", "must be an array of at most 8 sends");
            // r.ok() in the condition does two jobs: it skips the loop when the list itself was
            // refused, and it ends the loop after a send with a bad field, because the send's
            // reader shares the same error text.
            for (int k = 0; r.ok() && k < sends.size(); ++k)
            {
                if (sends[k].getDynamicObject() == nullptr)
                {
                    r.fail ("sends", "entries must be objects");
                    break;
                }
                SendSetup s;
                FieldReader sr (sends[k], where + ".sends[" + juce::String (k) + "]", error);
                sr.integer ("target", -maxRoutingId, maxRoutingId, s.target);
                sr.number ("levelDb", -200.0, 12.0, s.levelDb);
                sr.flag ("pre", s.pre);
                sr.flag ("mute", s.mute);
                sr.integer ("delay", 0, 4095, s.delaySamples);
                // Added even if a field just failed; the check at the end of the channel then
                // refuses the description, so this entry is never used.
                c.sends.push_back (s);
            }
        }

        const auto inserts = r.get ("insertGainsDb");
        if (r.ok() && ! inserts.isVoid())
        {
            if (! inserts.isArray() || inserts.size() > 8)
                r.fail ("insertGainsDb", "must be an array of at most 8 gains");
            for (int k = 0; r.ok() && k < inserts.size(); ++k)
            {
                const auto& v = inserts[k];
                const double g = (v.isInt() || v.isInt64() || v.isDouble()) ? (double) v : std::nan ("");
                // The same range as the insert's own parameter info; the low end, -100, becomes
                // complete silence there.
                if (! std::isfinite (g) || g < -100.0 || g > 24.0)
                    r.fail ("insertGainsDb", "entries must lie in -100 .. 24");
                else
                    c.insertGainsDb.push_back (g);
            }
        }

        // One check for all the fields above. The readers do nothing once an error is set, so the
        // first error is the one returned.
        if (! r.ok())
            return juce::Result::fail (error);
        d.channels.push_back (std::move (c));
    }

    out = std::move (d);
    return juce::Result::ok();
}

// Builds the engine from the description, runs the measured blocks and then the locked ones, and
// collects levels and counters. Locals are destroyed in reverse order: inserts, then channels,
// then the device and the engine, which is why the channels must be removed from the engine before
// returning.
Report render (const Description& desc)
{
    // A program-wide flag, not a setting of this engine: it keeps this value after the render,
    // until something stores another.
    ProgramFlags::processing64.store (desc.processing64);

    AudioEngine engine;
    OfflineAudioDevice device (desc.deviceInputs, desc.deviceOutputs, desc.sampleRate, desc.blockSize);

    std::vector<std::unique_ptr<EngineChannel>> channels;
    std::vector<std::unique_ptr<InsertEffect>> effects;
    for (const auto& setup : desc.channels)
    {
        // Each channel is allocated on its own because the engine is handed its address, and that
        // address must not move when the vector grows.
        auto& c = *channels.emplace_back (std::make_unique<EngineChannel>());
        c.type.store (setup.type);
        c.index.store (setup.index);
        c.inputId.store (setup.input);
        c.outputId.store (setup.output);
        c.faderGain.store ((float) dbToGain (setup.faderDb));
        // Input gain turns fully off at -100 dB, not at the faders' -96: -98 dB here still passes
        // a factor of about 0.0000126.
        c.inputGain.store (setup.inputGainDb <= -100.0 ? 0.0f : (float) std::pow (10.0, setup.inputGainDb / 20.0));
        // Only the side turned away from is lowered and the centre has no loss: pan 0 gives 1 and
        // 1, 0.5 gives 0.5 and 1, -1 gives 1 and 0.
        const float gl = (float) std::min (1.0, 1.0 - setup.pan);
        const float gr = (float) std::min (1.0, 1.0 + setup.pan);
        c.setPanMatrix (gl, 0.0f, 0.0f, gr);
        c.hpfFreq.store ((float) setup.hpfHz);
        c.lpfFreq.store ((float) setup.lpfHz);
        c.muted.store (setup.mute);
        c.solo.store (setup.solo);
        c.soloSafe.store (setup.soloSafe);
        c.phaseInvert.store (setup.phaseInvert);
        c.masterMono.store (setup.masterMono);
        c.inputDelay.store (setup.inputDelay);
        c.pdcDelay.store (setup.pdcDelay);
        // Entry k goes to slot k; the parser's limit of 8 bounds the index.
        for (size_t k = 0; k < setup.sends.size(); ++k)
        {
            c.sendTarget[k].store (setup.sends[k].target);
            c.sendLevel[k].store ((float) dbToGain (setup.sends[k].levelDb));
            c.sendPre[k].store (setup.sends[k].pre);
            c.sendMute[k].store (setup.sends[k].mute);
            c.sendDelay[k].store (setup.sends[k].delaySamples);
        }
        for (size_t k = 0; k < setup.extraOutputs.size(); ++k)
            c.extraOutputs[k].store (setup.extraOutputs[k]);
        for (size_t k = 0; k < setup.extraInputs.size(); ++k)
            c.extraInputs[k].store (setup.extraInputs[k]);
        for (size_t k = 0; k < setup.insertGainsDb.size(); ++k)
        {
            // The vector owns the insert and the channel gets a plain pointer, so effects has to
            // live until the last block has run.
            auto& fx = effects.emplace_back (std::make_unique<GainInsert> (setup.insertGainsDb[k]));
            c.setInsert ((int) k, fx.get());
        }
        // Set after every setting and insert is in place, and before the engine is told of the
        // channel.
        c.ready.store (true);
        engine.addChannel (&c);
    }
    // As the main window's timer does: the order follows the routing, not the
    // adds. (Delays come from the description, so delay compensation is not run.)
    engine.updateOrder();
    engine.audioDeviceAboutToStart (&device);
    Report report;
    // Copied once, after the order is built; the routing does not change during the render.
    report.loopReport = engine.loopReport;

    const int n = desc.blockSize;
    // One buffer per device channel. The pointer lists below point into these vectors, so none of
    // them may be resized once the pointers are taken.
    std::vector<std::vector<float>> ins ((size_t) desc.deviceInputs, std::vector<float> ((size_t) n, 0.0f));
    std::vector<std::vector<float>> outs ((size_t) desc.deviceOutputs, std::vector<float> ((size_t) n, 0.0f));
    std::vector<const float*> inPtrs;
    std::vector<float*> outPtrs;
    for (auto& v : ins)
        inPtrs.push_back (v.data());
    for (auto& v : outs)
        outPtrs.push_back (v.data());

    // Phase and noise state are kept per signal across blocks, so a sine runs on without a jump at
    // a block edge. Two noise signals with the same seed produce the same sequence.
    std::vector<double> phase (desc.signals.size(), 0.0);
    std::vector<std::mt19937> noise;
    for (const auto& s : desc.signals)
        noise.emplace_back (s.seed);

    std::vector<double> sumSquares ((size_t) desc.deviceOutputs, 0.0);
    std::vector<double> peaks ((size_t) desc.deviceOutputs, 0.0);
    int64_t measured = 0;
    // With 200 blocks of 256 samples, blocks 0 and 1 are left out and 198 * 256 = 50688 samples
    // per output are measured. With only one or two blocks all are measured, fade-ins included.
    const int firstMeasured = desc.blocks > 2 ? 2 : 0;

    for (int b = 0; b < desc.blocks + desc.lockedBlocks; ++b)
    {
        // The signals below are added to these buffers, so the last block's samples must be
        // cleared first.
        for (auto& v : ins)
            std::fill (v.begin(), v.end(), 0.0f);
        for (size_t k = 0; k < desc.signals.size(); ++k)
        {
            const auto& s = desc.signals[k];
            auto& dst = ins[(size_t) (s.input - 1)];
            // The level is a peak: -6 dB gives about 0.501, and a sine at that level has an RMS
            // 3.01 dB lower.
            const double amp = std::pow (10.0, s.levelDb / 20.0);
            for (int i = 0; i < n; ++i)
            {
                double x = 0.0;
                switch (s.kind)
                {
                    case SignalSetup::Kind::sine:
                        x = amp * std::sin (phase[k]);
                        phase[k] += 2.0 * std::numbers::pi * s.frequencyHz / desc.sampleRate;
                        // The step is at most pi, because the frequency is at most half the sample
                        // rate, so one subtraction always brings the phase back. At 1000 Hz and
                        // 48000 it is about 0.131, or 48 samples per cycle.
                        if (phase[k] > 2.0 * std::numbers::pi)
                            phase[k] -= 2.0 * std::numbers::pi;
                        break;
                    case SignalSetup::Kind::noise:
                        x = amp * (std::uniform_real_distribution<double> (-1.0, 1.0) (noise[k]));
                        break;
                    case SignalSetup::Kind::dc:
                        x = amp;
                        break;
                    case SignalSetup::Kind::impulse:
                        x = (b == 0 && i == 0) ? amp : 0.0;
                        break;
                    case SignalSetup::Kind::silence:
                        break;
                }
                // Adds instead of assigning, so several signals may share one device input.
                dst[(size_t) i] += (float) x;
            }
        }

        const bool locked = b >= desc.blocks;
        // The lock is taken under the name "updateOrder" and held across the callback, so the
        // callback finds the engine busy. The built-in example has two such blocks and expects two
        // SKIPPED records with that name.
        if (locked)
            engine.lockEngine ("updateOrder");
        engine.audioDeviceIOCallbackWithContext (inPtrs.data(), (int) inPtrs.size(), outPtrs.data(), (int) outPtrs.size(), n, {});
        if (locked)
            engine.unlockEngine();

        // Locked blocks are kept out of the sums, as they would distort the level of the normal
        // blocks.
        if (! locked && b >= firstMeasured)
        {
            for (size_t ch = 0; ch < outs.size(); ++ch)
                for (float x : outs[ch])
                {
                    // A NaN added once would turn the whole sum into NaN, so such samples are left
                    // out and only flagged in the report.
                    if (! std::isfinite (x))
                    {
                        report.allFinite = false;
                        continue;
                    }
                    sumSquares[ch] += (double) x * (double) x;
                    peaks[ch] = std::max (peaks[ch], (double) std::abs (x));
                }
            // Counts samples per output, not over all outputs, so the same divisor serves every
            // channel.
            measured += n;
        }
    }

    for (size_t ch = 0; ch < outs.size(); ++ch)
    {
        OutputLevel level;
        level.output = (int) ch + 1;
        // The guard covers a Description filled in by hand with no blocks; a parsed one has at
        // least one.
        const double rms = measured > 0 ? std::sqrt (sumSquares[ch] / (double) measured) : 0.0;
        // The logarithm of 0 is minus infinity, so silence is stored as -200. A sine with peak
        // 0.501 has an RMS of 0.354, which gives about -9.01 dB.
        level.rmsDb = rms > 0.0 ? 20.0 * std::log10 (rms) : -200.0;
        level.peakDb = peaks[ch] > 0.0 ? 20.0 * std::log10 (peaks[ch]) : -200.0;
        report.outputs.push_back (level);
    }

    report.dropouts.resize (AudioEngine::numDropoutRecords);
    // The list was first made as long as the engine may fill, then is cut to the number of records
    // copied. The total count is read separately and need not equal the length of this list.
    report.dropouts.resize ((size_t) engine.copyDropoutRecords (report.dropouts.data(), AudioEngine::numDropoutRecords));
    report.dropoutCount = engine.dropoutCount.load();
    report.callbacks = engine.callbackCount.load();
    report.callbackMicrosAvg = engine.callbackMicrosAvg.load();
    report.peakLoad = engine.peakLoad.load();
    report.overruns = engine.overrunCount.load();
    report.skipped = engine.skippedBlockCount.load();
    report.insertResets = engine.insertResetCount.load();

    // The engine was given plain pointers, and the channels are destroyed before it, so each is
    // taken out while both still exist.
    for (auto& c : channels)
        engine.removeChannel (c.get());
    return report;
}

juce::String formatReport (const Report& report)
{
    // Shows the -200 floor as "-inf". The test is a threshold, so a measured level between -200
    // and -199 also prints that way.
    auto db = [] (double v)
    { return v <= -199.0 ? juce::String ("-inf") : juce::String (v, 2); };
    juce::String s;
    for (const auto& o : report.outputs)
        s << "output " << o.output << ": rms " << db (o.rmsDb) << " dBFS, peak " << db (o.peakDb) << " dBFS\n";
    if (! report.allFinite)
        s << "warning: non-finite samples reached the outputs\n";
    s << "callbacks " << (juce::int64) report.callbacks << ", skipped " << report.skipped << ", overruns " << report.overruns
      << ", insert resets " << report.insertResets << "\n";
    // The trailing line break of the loop report is trimmed, since one is added here.
    s << "loop: " << (report.loopReport.isEmpty() ? juce::String ("none") : report.loopReport.trimEnd()) << "\n";
    // peakLoad is a fraction of the block's time: 0.25 prints as 25.00 %.
    s << "load: average callback " << juce::String (report.callbackMicrosAvg, 1) << " us, peak " << juce::String (report.peakLoad * 100.0f, 2)
      << " % of budget\n";
    s << "dropouts: " << (juce::int64) report.dropoutCount << "\n";
    for (const auto& r : report.dropouts)
    {
        s << "  #" << (juce::int64) r.sequence << " ";
        // A kind other than overrun or skipped is printed as LATE. A record with a null or empty
        // holder name shows "?".
        if (r.kind == DropoutRecord::overrun)
            s << "OVERRUN  block " << juce::String (r.blockMicros, 1) << " us took " << juce::String (r.callbackMicros, 1) << " us";
        else if (r.kind == DropoutRecord::skipped)
            s << "SKIPPED  engine lock held by: " << ((r.holder != nullptr && *r.holder != 0) ? r.holder : "?");
        else
            s << "LATE     callback came after " << juce::String (r.intervalMicros, 1) << " us";
        s << "\n";
    }
    return s;
}

juce::String exampleDescription()
{
    // Read with the help text, output 1 leads to Master 1, 2 to Group 1, 10 to device pair 1 and
    // 11 to device pair 2. The help quotes the resulting levels as fixed text, so a change to a
    // level, pan or route here needs new figures there.
    return R"({
  "sampleRate": 48000,
  "blockSize": 256,
  "blocks": 200,
  "lockedBlocks": 2,
  "deviceInputs": 2,
  "deviceOutputs": 4,
  "signals": [
    { "input": 1, "type": "sine", "frequencyHz": 1000, "levelDb": -6 },
    { "input": 2, "type": "sine", "frequencyHz": 500, "levelDb": -6 }
  ],
  "channels": [
    { "type": "audio", "index": 1, "input": 1, "output": 1, "faderDb": -6, "pan": -1,
      "sends": [ { "target": 11, "levelDb": -12 } ] },
    { "type": "audio", "index": 2, "input": 2, "output": 2, "pan": 1 },
    { "type": "group", "index": 1, "output": 1, "faderDb": -3 },
    { "type": "master", "index": 1, "output": 10 }
  ]
}
)";
}

juce::String helpText()
{
    juce::String s;
    // The ranges are typed by hand and must follow the checks in the parser and the bench options;
    // only the file size comes from its constant. The expected peaks add up in dB: output 1 is -6
    // - 6 = -12, output 2 is -6 - 3 = -9 and output 3 is -12 - 12 = -24, each with an RMS 3.01
    // lower. Output 4 is silent because Audio 1 is panned hard left.
    s << "usage: engine_render <description.json>\n"
         "       engine_render --example     print the example description\n"
         "       engine_render --soak [SECONDS] [--block N] [--channels N] [--seed N]\n"
         "                     [--workers MIN-MAX] [--budget F] [--report S] [--restart-every S]\n"
         "                     [--strict | --lenient] [--hosted] [--jack]\n"
         "                   a real-time soak of the engine with real effects (20 s),\n"
         "                   --hosted with hosted LV2 plug-ins among them, --jack clocked\n"
         "                   by the JACK server of JACK_DEFAULT_SERVER (its \"system\")\n"
         "       engine_render --bench [--quick] [--seconds 0.1..600] [--block 64|256]\n"
         "                     [--channels 16|64|128] [--inserts four|fxchain6] [--workers 0..255]\n"
         "                   block costs, serial and pooled, per channel count (other values refused)\n"
         "       engine_render --help\n\n"
         "Builds channels and routing from a JSON description, renders the blocks\n"
         "through the audio engine on an offline device and prints, per device\n"
         "output, the RMS and peak level in dBFS (measured from the third block on,\n"
         "after the fade-ins), then the callback counters, the processing order's\n"
         "routing-loop report (\"loop: none\" when no channel is in a loop), the\n"
         "load figures and the dropout records. The file is read up to\n"
      << (juce::int64) maxDescriptionBytes
      << " bytes; every number is checked.\n\n"
         "Top level: sampleRate (8000..384000), blockSize (1..8192), blocks\n"
         "(1..100000), lockedBlocks (rendered after the measured blocks while\n"
         "\"updateOrder\" holds the engine lock, 0..1000), deviceInputs (0..512),\n"
         "deviceOutputs (1..512), processing64 (bool), signals, channels.\n"
         "signals[]: input (1-based), type (sine|noise|dc|impulse|silence),\n"
         "frequencyHz, levelDb (peak), seed.\n"
         "channels[]: type (audio|instrument|aux|group|master), index, input and\n"
         "output (routing ids), faderDb (-96 or below is off), inputGainDb, pan\n"
         "(-1..1 balance), hpfHz, lpfHz, mute, solo, soloSafe, phaseInvert,\n"
         "masterMono, inputDelay, pdcDelay, sends[] {target, levelDb, pre, mute,\n"
         "delay}, extraOutputs[], extraInputs[], insertGainsDb[] (gain inserts).\n"
         "Channels run in the order given, Group channels after the others and\n"
         "Master channels last.\n\n"
         "Example (4 channels): a 1 kHz sine at -6 dBFS on input 1 goes through\n"
         "Audio 1 (fader -6 dB, panned hard left) to Master 1 with a -12 dB\n"
         "post-fader send to device pair 2; a 500 Hz sine at -6 dBFS on input 2\n"
         "goes through Audio 2 (panned hard right) to Group 1 (fader -3 dB), then\n"
         "Master 1 to device pair 1. Expected:\n"
         "  output 1: rms -15.01 dBFS, peak -12.00 dBFS\n"
         "  output 2: rms -12.01 dBFS, peak -9.00 dBFS\n"
         "  output 3: rms -27.01 dBFS, peak -24.00 dBFS\n"
         "  output 4: rms -inf dBFS, peak -inf dBFS\n"
         "and two SKIPPED records naming \"updateOrder\".\n\n"
      << exampleDescription();
    return s;
}
} // namespace EngineRender
