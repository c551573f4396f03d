#include "mixer/ChannelSettings.h"

#include "effects/core/BuiltInEffects.h"
#include "effects/registry/EffectRegistry.h"
#include "mixer/ChannelControls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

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

// ---- the controls' table ----------------------------------------------------------------------
// A control the settings object holds as a plain value is read, written, compared and copied
// by its row: its key, its field of the record, its range and its default.

template <typename T>
constexpr bool isSlotArray = ! std::is_arithmetic_v<T>;

bool storedInSettings (const ChannelControl& c)
{
    return ! std::holds_alternative<std::monostate> (c.settingsField);
}

/** The control whose plain value the settings object's key holds; nullptr for none. */
const ChannelControl* settingsControl (const char* key)
{
    for (const auto& c : ChannelControls::all())
        if (storedInSettings (c) && std::strcmp (c.documentKey, key) == 0)
            return &c;
    return nullptr;
}

/** A single value as a read takes it: a whole number only from an int, a number only when
    finite, a switch only from a bool, clamped to the control's range. */
template <typename T>
void readSingle (const ChannelControl& c, const juce::var& v, T& field)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        if (v.isBool())
            field = (bool) v;
    }
    else if constexpr (std::is_same_v<T, int>)
    {
        if (isInt (v))
            field = juce::jlimit ((int) c.minValue, (int) c.maxValue, intOf (v));
    }
    else if (isNumber (v))
        field = juce::jlimit (c.minValue, c.maxValue, (double) v);
}

/** A slot's value as a read takes it from its array: any value converted, one that is not a
    finite number the control's default, clamped to the control's range. */
template <typename T>
void readElement (const ChannelControl& c, const juce::var& v, T& field)
{
    if constexpr (std::is_same_v<T, bool>)
        field = anyToBool (v);
    else if constexpr (std::is_same_v<T, int>)
        field = juce::jlimit ((int) c.minValue, (int) c.maxValue, anyToInt (v, (int) c.defaultValue));
    else
        field = juce::jlimit (c.minValue, c.maxValue, anyToDouble (v, c.defaultValue));
}

void readControl (const ChannelControl& c, const juce::var& object, ChannelSettings& s)
{
    ChannelControls::withSettingsField (c,
                                        [&] (auto member)
                                        {
                                            auto& field = s.*member;
                                            using Field = std::remove_reference_t<decltype (field)>;
                                            if constexpr (isSlotArray<Field>)
                                                readElements (arrayOf (object, c.documentKey), field,
                                                              [&c] (const juce::var& v, auto& element)
                                                              { readElement (c, v, element); });
                                            else
                                                readSingle (c, object.getProperty (c.documentKey, {}), field);
                                        });
}

/** The control's value, or the first count values of a slot control. */
juce::var writeControl (const ChannelControl& c, const ChannelSettings& s, int count)
{
    juce::var out;
    ChannelControls::withSettingsField (c,
                                        [&] (auto member)
                                        {
                                            const auto& field = s.*member;
                                            using Field = std::remove_cvref_t<decltype (field)>;
                                            if constexpr (isSlotArray<Field>)
                                                out = arrayVar (field, count, [] (auto v)
                                                                { return juce::var (v); });
                                            else
                                                out = juce::var (field);
                                        });
    return out;
}

// ---- the settings object's format --------------------------------------------------------------

juce::var asInt (int v) { return juce::var (v); }
juce::var asString (const juce::String& v) { return juce::var (v); }

/** One key of the settings object and how it is written (of the first insertCount insert slots);
    no writer: the control's row whose key it is writes it. */
struct FormatPart
{
    const char* key;
    juce::var (*write) (const ChannelSettings& s, int insertCount);
};

/** The settings object's keys in the format's order; a control's key not listed follows them, in
    the table's order. */
const FormatPart settingsFormat[] = {
    { "version", [] (const ChannelSettings&, int)
      { return juce::var (1); } },
    { "noteOrder", [] (const ChannelSettings&, int)
      { return juce::var (1); } },
    { "inputId", nullptr },
    { "extraAppHashes", [] (const ChannelSettings& s, int)
      { return arrayVar (s.extraAppHashes, 7, asInt); } },
    { "extraInputIds", [] (const ChannelSettings& s, int)
      { return arrayVar (s.extraInputIds, 15, asInt); } },
    { "appMono", [] (const ChannelSettings& s, int)
      { return juce::var (s.appMono); } },
    { "inputGain", nullptr },
    { "midiPort", [] (const ChannelSettings& s, int)
      { return juce::var (s.midiPort); } },
    { "midiChannel", [] (const ChannelSettings& s, int)
      { return juce::var (s.midiChannel); } },
    { "phase", nullptr },
    { "hpf", nullptr },
    { "lpf", nullptr },
    { "hpfSc", [] (const ChannelSettings& s, int)
      { return writeFilterSc (s.hpfSc); } },
    { "lpfSc", [] (const ChannelSettings& s, int)
      { return writeFilterSc (s.lpfSc); } },
    { "outputId", nullptr },
    { "outputExtra", [] (const ChannelSettings& s, int)
      { return arrayVar (s.outputExtra, 7, asInt); } },
    { "panValue", nullptr },
    { "panWidth", nullptr },
    { "panMode", nullptr },
    { "fader", nullptr },
    { "faderMin", [] (const ChannelSettings&, int)
      { return juce::var (-96.0); } },
    { "meterSrc", nullptr },
    { "insertId", nullptr },
    { "insertBypassed", nullptr },
    { "insertParams", [] (const ChannelSettings& s, int ni)
      {
          return arrayVar (s.insertParams, ni,
                           [] (const std::vector<double>& values)
                           {
                               juce::Array<juce::var> inner;
                               for (auto v : values)
                                   inner.add (v);
                               return juce::var (inner);
                           });
      } },
    { "insertNp", [] (const ChannelSettings& s, int ni)
      { return arrayVar (s.insertNp, ni, asInt); } },
    { "fmt", [] (const ChannelSettings&, int)
      { return juce::var (2); } },
    { "insertPluginName", [] (const ChannelSettings& s, int ni)
      { return arrayVar (s.insertPluginName, ni, asString); } },
    { "insertPresetName", [] (const ChannelSettings& s, int ni)
      { return arrayVar (s.insertPresetName, ni, asString); } },
    { "insertPluginState", [] (const ChannelSettings& s, int ni)
      { return arrayVar (s.insertPluginState, ni, asString); } },
    { "sendId", nullptr },
    { "sendLevel", nullptr },
    { "sendPre", nullptr },
    { "sendMuted", nullptr },
};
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
    // The controls' fields by their rows.
    for (const auto& c : ChannelControls::all())
        if (! ChannelControls::sameSettingsField (c, *this, o))
            return false;
    // What no control's row holds.
    return extraAppHashes == o.extraAppHashes && extraInputIds == o.extraInputIds && appMono == o.appMono && midiPort == o.midiPort
           && midiChannel == o.midiChannel && hpfSc == o.hpfSc && lpfSc == o.lpfSc && outputExtra == o.outputExtra && insertNp == o.insertNp
           && insertPluginState == o.insertPluginState && insertPluginName == o.insertPluginName && insertPresetName == o.insertPresetName;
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

    auto* o = new juce::DynamicObject();
    juce::var result (o);
    auto writeRow = [&] (const ChannelControl& c)
    { o->setProperty (c.documentKey, writeControl (c, s, c.ofSends ? ns : ni)); };
    for (const auto& part : settingsFormat)
    {
        if (part.write != nullptr)
            o->setProperty (part.key, part.write (s, ni));
        else if (const auto* c = settingsControl (part.key))
            writeRow (*c);
    }
    for (const auto& c : ChannelControls::all())
        if (storedInSettings (c) && ! o->hasProperty (c.documentKey))
            writeRow (c);
    return result;
}

ChannelSettings ChannelSettings::read (const juce::var& obj)
{
    ChannelSettings s;
    if (! obj.isObject() || obj.getDynamicObject() == nullptr)
        return s;

    for (const auto& c : ChannelControls::all())
        if (storedInSettings (c))
            readControl (c, obj, s);

    // What no control's row holds.
    auto takeInt = [] (const juce::var& v, int& field)
    {
        if (isInt (v))
            field = intOf (v);
    };
    readElements (arrayOf (obj, "extraAppHashes"), s.extraAppHashes, takeInt);
    readElements (arrayOf (obj, "extraInputIds"), s.extraInputIds, takeInt);
    s.appMono = anyToBool (obj.getProperty ("appMono", {}));
    if (const auto v = obj.getProperty ("midiPort", {}); v.isString())
        s.midiPort = v.toString();
    if (const auto v = obj.getProperty ("midiChannel", {}); isInt (v))
        s.midiChannel = juce::jlimit (0, 16, intOf (v));
    s.hpfSc = readFilterSc (obj.getProperty ("hpfSc", {}));
    s.lpfSc = readFilterSc (obj.getProperty ("lpfSc", {}));
    readElements (arrayOf (obj, "outputExtra"), s.outputExtra,
                  [] (const juce::var& v, int& field)
                  { field = juce::jmax (0, anyToInt (v, 0)); });
    const bool faderRead = isNumber (obj.getProperty ("fader", {}));
    const bool hasFaderMin = isNumber (obj.getProperty ("faderMin", {}));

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
