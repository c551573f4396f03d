#include "mixer/ChannelSettings.h"

#include "effects/core/BuiltInEffects.h"
#include "effects/registry/EffectRegistry.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool capturePluginStateInFull = true;

namespace
{
// ---- value tests and conversions -------------------------------------------------------------
// A number that is not finite counts as a value of the wrong type everywhere.

bool isInt (const juce::var& v)
{
    return v.isInt() || v.isInt64();
}

bool isNumber (const juce::var& v)
{
    return isInt (v) || (v.isDouble() && std::isfinite ((double) v));
}

int clampToInt (juce::int64 v)
{
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), v);
}

/** An int value (32 or 64 bit), kept within the int range. */
int intOf (const juce::var& v)
{
    return clampToInt ((juce::int64) v);
}

/** Any value converted to int as the var does it; a non-finite number gives fallback,
    a finite one out of the int range the nearest int. */
int anyToInt (const juce::var& v, int fallback)
{
    if (v.isDouble())
    {
        const auto d = (double) v;
        if (! std::isfinite (d))
            return fallback;
        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), d);
    }
    if (isInt (v))
        return intOf (v);
    return (int) v;
}

/** Any value converted to double; a non-finite result gives fallback. */
double anyToDouble (const juce::var& v, double fallback)
{
    const auto d = (double) v;
    return std::isfinite (d) ? d : fallback;
}

/** Any value converted to bool; a non-finite number gives false. */
bool anyToBool (const juce::var& v)
{
    if (v.isDouble() && ! std::isfinite ((double) v))
        return false;
    return (bool) v;
}

const juce::Array<juce::var>* arrayOf (const juce::var& object, const char* key)
{
    return object.getProperty (key, {}).getArray();
}

const juce::Array<juce::var>* nonEmptyArrayOf (const juce::var& object, const char* key)
{
    auto* a = arrayOf (object, key);
    return a != nullptr && ! a->isEmpty() ? a : nullptr;
}

template <typename Array, typename Convert>
void readElements (const juce::Array<juce::var>* source, Array& target, Convert convert)
{
    if (source == nullptr)
        return;
    const int n = juce::jmin (source->size(), (int) target.size());
    for (int i = 0; i < n; ++i)
        convert (source->getReference (i), target[(size_t) i]);
}

void readNumber (const juce::var& object, const char* key, double& field, double lo, double hi)
{
    const auto v = object.getProperty (key, {});
    if (isNumber (v))
        field = juce::jlimit (lo, hi, (double) v);
}

/** Sum buses are key sources 5001..5384 and stay as they are; every other code is
    kept within the channel codes 0..4999 (below 1 is none). */
int clampKeySource (int src)
{
    if (src >= 5001 && src <= 5384)
        return src;
    if (src < 1)
        return 0;
    return juce::jmin (src, 4999);
}

ChannelSettings::FilterSc readFilterSc (const juce::var& v)
{
    ChannelSettings::FilterSc sc;
    if (! v.isObject() || v.getDynamicObject() == nullptr)
        return sc;
    const ChannelSettings::FilterSc d;
    sc.src = anyToInt (v.getProperty ("src", d.src), d.src);
    sc.amount = anyToDouble (v.getProperty ("amount", d.amount), d.amount);
    sc.range = anyToDouble (v.getProperty ("range", d.range), d.range);
    sc.thresh = anyToDouble (v.getProperty ("thresh", d.thresh), d.thresh);
    sc.attack = anyToDouble (v.getProperty ("attack", d.attack), d.attack);
    sc.release = anyToDouble (v.getProperty ("release", d.release), d.release);
    return sc.clamped();
}

juce::var writeFilterSc (const ChannelSettings::FilterSc& sc)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("src", sc.src);
    o->setProperty ("amount", sc.amount);
    o->setProperty ("range", sc.range);
    o->setProperty ("thresh", sc.thresh);
    o->setProperty ("attack", sc.attack);
    o->setProperty ("release", sc.release);
    return juce::var (o);
}

template <typename Array, typename Convert>
juce::var arrayVar (const Array& values, int count, Convert convert)
{
    juce::Array<juce::var> out;
    for (int i = 0; i < count; ++i)
        out.add (convert (values[(size_t) i]));
    return juce::var (out);
}

/** The note choices whose order changed: older objects stored them two places lower. */
bool isOldNoteParam (const ParamInfo* info)
{
    return info != nullptr && juce::String (info->name) == "Note" && info->choices != nullptr
           && juce::String (info->choices).startsWith ("1/128|1/64|");
}

void migrateNoteValues (ChannelSettings& s)
{
    for (int j = 0; j < ChannelSettings::numInserts; ++j)
    {
        const int code = s.insertId[(size_t) j];
        auto& values = s.insertParams[(size_t) j];
        if (code < 2 || code >= BuiltInEffects::firstHostedCode || values.empty())
            continue;
        std::unique_ptr<InsertEffect> effect;
        createInsertEffect (effect, code);
        if (effect == nullptr)
            continue;
        const int n = juce::jmin (effect->numParams(), (int) values.size());
        for (int i = 0; i < n; ++i)
            if (isOldNoteParam (effect->paramInfo (i)) && std::isfinite (values[(size_t) i]))
                values[(size_t) i] = juce::jmin (values[(size_t) i] + 2.0, 21.0);
    }
}
} // namespace

ChannelSettings::FilterSc ChannelSettings::FilterSc::clamped() const
{
    const FilterSc d;
    const auto within = [] (double v, double lo, double hi, double fallback)
    { return std::isfinite (v) ? std::clamp (v, lo, hi) : fallback; };
    auto sc = *this;
    sc.src = clampKeySource (src);
    sc.amount = within (amount, -100.0, 100.0, d.amount);
    sc.range = within (range, 0.5, 6.0, d.range);
    sc.thresh = within (thresh, -60.0, 0.0, d.thresh);
    sc.attack = within (attack, 1.0, 200.0, d.attack);
    sc.release = within (release, 10.0, 3000.0, d.release);
    return sc;
}

//==================================================================================================
bool ChannelSettings::insertSlotEmpty (int k) const
{
    const auto i = (size_t) k;
    return insertId[i] <= 1 && ! insertBypassed[i] && insertParams[i].empty() && insertNp[i] == 0 && insertPluginState[i].isEmpty()
           && insertPluginName[i].isEmpty() && insertPresetName[i].isEmpty();
}

bool ChannelSettings::sendEmpty (int k) const
{
    const auto i = (size_t) k;
    return sendId[i] <= 1 && sendLevel[i] == -96.0 && ! sendPre[i] && ! sendMuted[i];
}

bool ChannelSettings::operator== (const ChannelSettings& o) const
{
    // Parameter vectors compare element-wise with NaN equal to NaN: a record read
    // from a file with a skipped value still equals itself.
    auto sameValues = [] (const std::vector<double>& a, const std::vector<double>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (! (a[i] == b[i] || (std::isnan (a[i]) && std::isnan (b[i]))))
                return false;
        return true;
    };
    for (int k = 0; k < numInserts; ++k)
        if (! sameValues (insertParams[(size_t) k], o.insertParams[(size_t) k]))
            return false;
    return inputId == o.inputId && extraAppHashes == o.extraAppHashes && extraInputIds == o.extraInputIds && appMono == o.appMono
           && inputGain == o.inputGain && midiPort == o.midiPort && midiChannel == o.midiChannel && phase == o.phase && hpf == o.hpf
           && lpf == o.lpf && hpfSc == o.hpfSc && lpfSc == o.lpfSc && outputId == o.outputId && outputExtra == o.outputExtra
           && panValue == o.panValue && panWidth == o.panWidth && panMode == o.panMode && fader == o.fader && meterSrc == o.meterSrc
           && insertId == o.insertId && insertBypassed == o.insertBypassed && insertNp == o.insertNp
           && insertPluginState == o.insertPluginState && insertPluginName == o.insertPluginName
           && insertPresetName == o.insertPresetName && sendId == o.sendId && sendLevel == o.sendLevel && sendPre == o.sendPre
           && sendMuted == o.sendMuted;
}

juce::var ChannelSettings::write (const ChannelSettings& s)
{
    bool hiddenInserts = false, hiddenSends = false;
    for (int k = numShownSlots; k < numInserts; ++k)
    {
        hiddenInserts = hiddenInserts || ! s.insertSlotEmpty (k);
        hiddenSends = hiddenSends || ! s.sendEmpty (k);
    }
    const int ni = hiddenInserts ? numInserts : numShownSlots;
    const int ns = hiddenSends ? numSends : numShownSlots;

    auto asInt = [] (int v)
    { return juce::var (v); };
    auto asBool = [] (bool v)
    { return juce::var (v); };
    auto asDouble = [] (double v)
    { return juce::var (v); };
    auto asString = [] (const juce::String& v)
    { return juce::var (v); };

    auto* o = new juce::DynamicObject();
    juce::var result (o);
    o->setProperty ("version", 1);
    o->setProperty ("noteOrder", 1);
    o->setProperty ("inputId", s.inputId);
    o->setProperty ("extraAppHashes", arrayVar (s.extraAppHashes, 7, asInt));
    o->setProperty ("extraInputIds", arrayVar (s.extraInputIds, 15, asInt));
    o->setProperty ("appMono", s.appMono);
    o->setProperty ("inputGain", s.inputGain);
    o->setProperty ("midiPort", s.midiPort);
    o->setProperty ("midiChannel", s.midiChannel);
    o->setProperty ("phase", s.phase);
    o->setProperty ("hpf", s.hpf);
    o->setProperty ("lpf", s.lpf);
    o->setProperty ("hpfSc", writeFilterSc (s.hpfSc));
    o->setProperty ("lpfSc", writeFilterSc (s.lpfSc));
    o->setProperty ("outputId", s.outputId);
    o->setProperty ("outputExtra", arrayVar (s.outputExtra, 7, asInt));
    o->setProperty ("panValue", s.panValue);
    o->setProperty ("panWidth", s.panWidth);
    o->setProperty ("panMode", s.panMode);
    o->setProperty ("fader", s.fader);
    o->setProperty ("faderMin", -96.0);
    o->setProperty ("meterSrc", s.meterSrc);
    o->setProperty ("insertId", arrayVar (s.insertId, ni, asInt));
    o->setProperty ("insertBypassed", arrayVar (s.insertBypassed, ni, asBool));
    o->setProperty ("insertParams", arrayVar (s.insertParams, ni, [&asDouble] (const std::vector<double>& values)
                                              {
                                                  juce::Array<juce::var> inner;
                                                  for (auto v : values)
                                                      inner.add (asDouble (v));
                                                  return juce::var (inner); }));
    o->setProperty ("insertNp", arrayVar (s.insertNp, ni, asInt));
    o->setProperty ("fmt", 2);
    o->setProperty ("insertPluginName", arrayVar (s.insertPluginName, ni, asString));
    o->setProperty ("insertPresetName", arrayVar (s.insertPresetName, ni, asString));
    o->setProperty ("insertPluginState", arrayVar (s.insertPluginState, ni, asString));
    o->setProperty ("sendId", arrayVar (s.sendId, ns, asInt));
    o->setProperty ("sendLevel", arrayVar (s.sendLevel, ns, asDouble));
    o->setProperty ("sendPre", arrayVar (s.sendPre, ns, asBool));
    o->setProperty ("sendMuted", arrayVar (s.sendMuted, ns, asBool));
    return result;
}

ChannelSettings ChannelSettings::read (const juce::var& obj)
{
    ChannelSettings s;
    if (! obj.isObject() || obj.getDynamicObject() == nullptr)
        return s;

    auto takeInt = [] (const juce::var& v, int& field)
    {
        if (isInt (v))
            field = intOf (v);
    };

    takeInt (obj.getProperty ("inputId", {}), s.inputId);
    readElements (arrayOf (obj, "extraAppHashes"), s.extraAppHashes, takeInt);
    readElements (arrayOf (obj, "extraInputIds"), s.extraInputIds, takeInt);
    s.appMono = anyToBool (obj.getProperty ("appMono", {}));
    readNumber (obj, "inputGain", s.inputGain, -24.0, 6.0);
    if (const auto v = obj.getProperty ("midiPort", {}); v.isString())
        s.midiPort = v.toString();
    if (const auto v = obj.getProperty ("midiChannel", {}); isInt (v))
        s.midiChannel = juce::jlimit (0, 16, intOf (v));
    if (const auto v = obj.getProperty ("phase", {}); v.isBool())
        s.phase = (bool) v;
    readNumber (obj, "hpf", s.hpf, 20.0, 20000.0);
    readNumber (obj, "lpf", s.lpf, 20.0, 20000.0);
    s.hpfSc = readFilterSc (obj.getProperty ("hpfSc", {}));
    s.lpfSc = readFilterSc (obj.getProperty ("lpfSc", {}));
    takeInt (obj.getProperty ("outputId", {}), s.outputId);
    readElements (arrayOf (obj, "outputExtra"), s.outputExtra,
                  [] (const juce::var& v, int& field)
                  { field = juce::jmax (0, anyToInt (v, 0)); });
    readNumber (obj, "panValue", s.panValue, -100.0, 100.0);
    readNumber (obj, "panWidth", s.panWidth, 0.0, 100.0);
    if (const auto v = obj.getProperty ("panMode", {}); isInt (v))
        s.panMode = intOf (v) > 0 ? 1 : 0;
    const bool faderRead = isNumber (obj.getProperty ("fader", {}));
    readNumber (obj, "fader", s.fader, -96.0, 6.0);
    const bool hasFaderMin = isNumber (obj.getProperty ("faderMin", {}));
    if (const auto v = obj.getProperty ("meterSrc", {}); isInt (v))
        s.meterSrc = juce::jlimit (0, 2, intOf (v));

    readElements (arrayOf (obj, "insertId"), s.insertId, [] (const juce::var& v, int& field)
                  { field = juce::jmax (1, anyToInt (v, 1)); });
    readElements (arrayOf (obj, "insertBypassed"), s.insertBypassed, [] (const juce::var& v, bool& field)
                  { field = anyToBool (v); });
    // A value that is not finite keeps its place (later values keep their indices);
    // applying the record skips it.
    readElements (nonEmptyArrayOf (obj, "insertParams"), s.insertParams, [] (const juce::var& v, std::vector<double>& field)
                  {
                      if (auto* inner = v.getArray())
                          for (auto& e : *inner)
                              field.push_back (anyToDouble (e, std::numeric_limits<double>::quiet_NaN())); });
    readElements (nonEmptyArrayOf (obj, "insertNp"), s.insertNp, [] (const juce::var& v, int& field)
                  { field = juce::jmax (0, anyToInt (v, 0)); });
    auto takeString = [] (const juce::var& v, juce::String& field)
    { field = v.toString(); };
    readElements (arrayOf (obj, "insertPluginName"), s.insertPluginName, takeString);
    readElements (arrayOf (obj, "insertPresetName"), s.insertPresetName, takeString);
    readElements (arrayOf (obj, "insertPluginState"), s.insertPluginState, takeString);

    readElements (arrayOf (obj, "sendId"), s.sendId, [] (const juce::var& v, int& field)
                  { field = juce::jlimit (1, 8999, anyToInt (v, 1)); });
    readElements (nonEmptyArrayOf (obj, "sendLevel"), s.sendLevel, [] (const juce::var& v, double& field)
                  { field = juce::jlimit (-96.0, 12.0, anyToDouble (v, -96.0)); });
    readElements (arrayOf (obj, "sendPre"), s.sendPre, [] (const juce::var& v, bool& field)
                  { field = anyToBool (v); });
    readElements (arrayOf (obj, "sendMuted"), s.sendMuted, [] (const juce::var& v, bool& field)
                  { field = anyToBool (v); });

    if (! isInt (obj.getProperty ("noteOrder", {})))
        migrateNoteValues (s);
    if (! hasFaderMin)
    {
        // Objects from before the fader floor moved to -96 dB stored -60 as silence.
        if (faderRead && s.fader <= -59.95)
            s.fader = -96.0;
        for (auto& level : s.sendLevel)
            if (level <= -59.95)
                level = -96.0;
    }
    return s;
}

juce::String ChannelSettings::compactText (const juce::var& object)
{
    return juce::JSON::toString (object, true);
}
