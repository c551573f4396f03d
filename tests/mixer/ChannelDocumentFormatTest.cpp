// The channel document's per-channel controls as the saved files hold them:
// every key, its place among the settings object's keys, the type of its value
// and its exact number, for a channel with every control off its default; and
// what a read makes of values of the wrong type, not finite or out of range.
// The expectations are literal: they are the files the program has always
// written and read.

#include "mixer/Channel.h"
#include "mixer/ChannelControls.h"
#include "mixer/ChannelModel.h"
#include "mixer/ChannelSettings.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <type_traits>

namespace
{
/** A value as key order, type and exact number: i int, l 64-bit int, d double, b bool, s text,
    [..] an array, {..} an object. */
juce::String describe (const juce::var& v)
{
    // The parts come in the order the object's properties were set, so two objects with the same
    // keys in another order give different texts. The recursion covers nested objects such as
    // hpfSc inside settings.
    if (auto* o = v.getDynamicObject())
    {
        juce::StringArray parts;
        for (auto& p : o->getProperties())
            parts.add (p.name.toString() + "=" + describe (p.value));
        return "{" + parts.joinIntoString (",") + "}";
    }
    // An empty array gives "[]", which is how the unused insertParams slots show in the expected
    // text.
    if (auto* a = v.getArray())
    {
        juce::StringArray parts;
        for (auto& e : *a)
            parts.add (describe (e));
        return "[" + parts.joinIntoString (",") + "]";
    }
    if (v.isBool())
        return (bool) v ? "b1" : "b0";
    // Int and int64 keep separate letters although they may hold the same number: 5 is "i5" or
    // "l5". A writer that changes a field's width or turns it into a double therefore fails the
    // comparison even where the number is unchanged.
    if (v.isInt())
        return "i" + juce::String ((int) v);
    if (v.isInt64())
        return "l" + juce::String ((juce::int64) v);
    if (v.isDouble())
    {
        // The longest "%.17g" text, with sign, point and a three-digit exponent, is 24 characters
        // and its terminator, so 32 is enough.
        char text[32];
        // Seventeen significant digits tell any two doubles apart. That is why 123.4 appears as
        // 123.40000000000001, while 3.5, which binary holds exactly, stays 3.5.
        std::snprintf (text, sizeof (text), "%.17g", (double) v);
        return "d" + juce::String (text);
    }
    // No quotes are added, so an empty text is a bare "s", as in "name=s".
    if (v.isString())
        return "s" + v.toString();
    // A void var ends here, so the missing value in the switch cases prints as "?" in a failure
    // message.
    return "?";
}

/** An audio channel with every per-channel control off its default, the hidden insert and send
    slots used too, and every switch on. */
void moveEveryControl (ChannelModel& model)
{
    // Starts from the defaults, so whatever isn't set below, such as the extra inputs or the
    // sidechains' thresholds, is written with its default value. The input gain and phase survive
    // only on a channel with an input, so the model passed in has to be an Audio one.
    ChannelSettings s;
    s.inputId = 5;
    s.inputGain = 3.5;
    s.phase = true;
    s.hpf = 123.4;
    s.lpf = 9876.5;
    s.hpfSc.amount = 25.0;
    s.lpfSc.amount = -35.5;
    s.outputId = 7002;
    s.panValue = -30.0;
    s.panWidth = 40.0;
    s.panMode = 1;
    s.fader = -6.5;
    s.meterSrc = 1;
    for (int k = 0; k < ChannelSettings::numInserts; ++k)
    {
        // Each slot gets its own number, 3 to 10 here and 11 to 18 for the sends, so a shifted
        // slot or a swap of the two arrays shows in the text.
        s.insertId[(size_t) k] = 3 + k;
        s.insertBypassed[(size_t) k] = k % 2 == 0;
    }
    for (int k = 0; k < ChannelSettings::numSends; ++k)
    {
        s.sendId[(size_t) k] = 11 + k;
        // Quarter decibels, -12.25 up to -5.25, are exact in single precision too, so the model's
        // float levels give back the same double.
        s.sendLevel[(size_t) k] = -12.25 + k;
        // Pre is on for slots 1, 3, 5 and 7 and mute for 0, 3 and 6. The patterns differ, so one
        // flag array written under the other's key is caught.
        s.sendPre[(size_t) k] = k % 2 == 1;
        s.sendMuted[(size_t) k] = k % 3 == 0;
    }
    ChannelModelTestAccess::setSettings (model, s);
    // The switches are held by the model beside its settings, so setting the settings doesn't
    // touch them and they need a call of their own.
    ChannelModelTestAccess::setSwitches (model, { true, true, true, true });
}

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // The var made on return takes a counted reference to the object and frees it with the last
    // var that holds it, so there is nothing to delete here.
    auto* o = new juce::DynamicObject();
    for (auto& [k, v] : properties)
        o->setProperty (k, v);
    return juce::var (o);
}
} // namespace

TEST (ChannelDocumentFormat, aChannelWithEveryControlMovedWritesTheKeysTypesAndNumbersItAlwaysHas)
{
    // Type 0 and index 3 come back as "type=i0,index=i3" at the head of the document.
    ChannelModel model (0, 3);
    moveEveryControl (model);
    const auto written = describe (model.writeDocument());
    // Spelled out rather than built from the controls' table, so a change to the table can't move
    // the expectation along with the output. A key that is renamed, reordered or given another
    // type fails here.
    const juce::String expected =
        "{type=i0,index=i3,name=s,colour=s0,icon=i0,group=i0,mute=b1,solo=b1,safe=b1,arm=b1,settings={"
        "version=i1,noteOrder=i1,inputId=i5,extraAppHashes=[i-1,i-1,i-1,i-1,i-1,i-1,i-1],"
        "extraInputIds=[i0,i0,i0,i0,i0,i0,i0,i0,i0,i0,i0,i0,i0,i0,i0],appMono=b0,inputGain=d3.5,midiPort=s,midiChannel=i0,"
        "phase=b1,hpf=d123.40000000000001,lpf=d9876.5,"
        "hpfSc={src=i0,amount=d25,range=d3,thresh=d-34,attack=d15,release=d400},"
        "lpfSc={src=i0,amount=d-35.5,range=d3,thresh=d-34,attack=d15,release=d400},"
        "outputId=i7002,outputExtra=[i0,i0,i0,i0,i0,i0,i0],panValue=d-30,panWidth=d40,panMode=i1,fader=d-6.5,faderMin=d-96,"
        "meterSrc=i1,insertId=[i3,i4,i5,i6,i7,i8,i9,i10],insertBypassed=[b1,b0,b1,b0,b1,b0,b1,b0],"
        "insertParams=[[],[],[],[],[],[],[],[]],insertNp=[i0,i0,i0,i0,i0,i0,i0,i0],fmt=i2,"
        "insertPluginName=[s,s,s,s,s,s,s,s],insertPresetName=[s,s,s,s,s,s,s,s],insertPluginState=[s,s,s,s,s,s,s,s],"
        "sendId=[i11,i12,i13,i14,i15,i16,i17,i18],"
        "sendLevel=[d-12.25,d-11.25,d-10.25,d-9.25,d-8.25,d-7.25,d-6.25,d-5.25],"
        "sendPre=[b0,b1,b0,b1,b0,b1,b0,b1],sendMuted=[b1,b0,b0,b1,b0,b0,b1,b0]}}";
    EXPECT_EQ (written, expected);

    // Read back, the channel holds what it wrote.
    ChannelModel again (0, 3);
    again.restoreDocument (model.writeDocument(), 10);
    // The text covers the switches, which the settings compared next don't include. Comparing with
    // the literal also shows that a second write adds or loses nothing.
    EXPECT_EQ (describe (again.writeDocument()), expected);
    EXPECT_TRUE (again.settings() == model.settings());

    // With the hidden sends at their defaults the send arrays hold the four shown sends, the
    // insert arrays still eight.
    auto s = model.settings();
    // Slots 4 to 7. All four of a send's fields go back to their defaults, because one hidden send
    // with a moved field still has to be written: "send 8 level" further down survives its round
    // trip.
    for (size_t k = ChannelSettings::numShownSlots; k < ChannelSettings::numSends; ++k)
    {
        s.sendId[k] = 1;
        s.sendLevel[k] = -96.0;
        s.sendPre[k] = false;
        s.sendMuted[k] = false;
    }
    const auto settings = describe (ChannelSettings::write (s));
    EXPECT_TRUE (settings.contains ("insertBypassed=[b1,b0,b1,b0,b1,b0,b1,b0],")) << settings;
    // Matching the end, closing brace included, also shows that the send arrays are the last keys
    // of the settings.
    EXPECT_TRUE (settings.endsWith ("sendId=[i11,i12,i13,i14],sendLevel=[d-12.25,d-11.25,d-10.25,d-9.25],sendPre=[b0,b1,b0,b1],"
                                    "sendMuted=[b1,b0,b0,b1]}"))
        << settings;
}

TEST (ChannelDocumentFormat, aReadKeepsTheDefaultForTheWrongTypeAndClampsWhatIsOutOfRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    using Get = std::function<double (const ChannelSettings&)>;
    // Makes a reader from a member pointer. Casting to double lets int, bool and double fields
    // share one expected column, and a double holds the largest int, 2147483647, exactly.
    const auto field = [] (auto member)
    { return Get ([member] (const ChannelSettings& s)
                  { return (double) (s.*member); }); };
    const auto slot = [] (auto member, int k)
    { return Get ([member, k] (const ChannelSettings& s)
                  { return (double) (s.*member)[(size_t) k]; }); };
    // The same value in four elements, so a case may look at any slot from 0 to 3 and the
    // conversion is tested away from the first element too.
    const auto four = [] (juce::var v)
    { return juce::var (juce::Array<juce::var> { v, v, v, v }); };
    struct Case
    {
        const char* key;
        juce::var value;
        Get read;
        double expected;
    };
    // Infinity is not clamped: inputGain at -inf gives the default 0, not the floor of -24. A
    // 64-bit 5000000000 has to be clamped before it is narrowed, since cutting it to 32 bits would
    // leave 705032704. Single fields refuse text, so outputId "12" stays 1, whereas slot elements
    // convert it, so sendLevel "-10" becomes -10.
    const Case cases[] = {
        // A number: a finite number clamped to the range, anything else the default.
        { "fader", 10, field (&ChannelSettings::fader), 6.0 },
        { "fader", -500.0, field (&ChannelSettings::fader), -96.0 },
        { "fader", nan, field (&ChannelSettings::fader), 0.0 },
        { "fader", "loud", field (&ChannelSettings::fader), 0.0 },
        { "inputGain", 9.5, field (&ChannelSettings::inputGain), 6.0 },
        { "inputGain", -inf, field (&ChannelSettings::inputGain), 0.0 },
        { "inputGain", (juce::int64) -5000000000LL, field (&ChannelSettings::inputGain), -24.0 },
        { "panValue", -120.5, field (&ChannelSettings::panValue), -100.0 },
        { "panValue", true, field (&ChannelSettings::panValue), 0.0 },
        { "panWidth", 150, field (&ChannelSettings::panWidth), 100.0 },
        { "panWidth", inf, field (&ChannelSettings::panWidth), 100.0 },
        { "hpf", 5.0, field (&ChannelSettings::hpf), 20.0 },
        { "hpf", nan, field (&ChannelSettings::hpf), 20.0 },
        { "lpf", 30000, field (&ChannelSettings::lpf), 20000.0 },
        { "lpf", "9000", field (&ChannelSettings::lpf), 20000.0 },
        // A whole number: an int (32 or 64 bit) clamped, a double or anything else the default.
        { "panMode", 5, field (&ChannelSettings::panMode), 1.0 },
        { "panMode", -1, field (&ChannelSettings::panMode), 0.0 },
        { "panMode", 1.0, field (&ChannelSettings::panMode), 0.0 },
        { "meterSrc", 7, field (&ChannelSettings::meterSrc), 2.0 },
        { "meterSrc", -3, field (&ChannelSettings::meterSrc), 0.0 },
        { "meterSrc", nan, field (&ChannelSettings::meterSrc), 2.0 },
        { "inputId", (juce::int64) 5000000000LL, field (&ChannelSettings::inputId), (double) std::numeric_limits<int>::max() },
        { "inputId", -7, field (&ChannelSettings::inputId), -7.0 },
        { "inputId", 3.0, field (&ChannelSettings::inputId), 1.0 },
        { "outputId", 99999, field (&ChannelSettings::outputId), 99999.0 },
        { "outputId", "12", field (&ChannelSettings::outputId), 1.0 },
        // The phase only from a bool.
        { "phase", true, field (&ChannelSettings::phase), 1.0 },
        { "phase", 1, field (&ChannelSettings::phase), 0.0 },
        { "phase", "true", field (&ChannelSettings::phase), 0.0 },
        // Slot arrays: each element converted, clamped, the default for one not finite.
        { "insertId", four (-4), slot (&ChannelSettings::insertId, 1), 1.0 },
        { "insertId", four (nan), slot (&ChannelSettings::insertId, 2), 1.0 },
        { "insertId", four (7.9), slot (&ChannelSettings::insertId, 0), 7.0 },
        { "insertId", four ("x"), slot (&ChannelSettings::insertId, 3), 1.0 },
        { "insertId", four ((juce::int64) 5000000000LL), slot (&ChannelSettings::insertId, 3), (double) std::numeric_limits<int>::max() },
        { "insertBypassed", four (2), slot (&ChannelSettings::insertBypassed, 0), 1.0 },
        { "insertBypassed", four (nan), slot (&ChannelSettings::insertBypassed, 1), 0.0 },
        { "insertBypassed", four ("true"), slot (&ChannelSettings::insertBypassed, 2), 1.0 },
        { "sendId", four (0), slot (&ChannelSettings::sendId, 0), 1.0 },
        { "sendId", four (9000), slot (&ChannelSettings::sendId, 1), 8999.0 },
        { "sendId", four (-inf), slot (&ChannelSettings::sendId, 3), 1.0 },
        { "sendLevel", four (20.0), slot (&ChannelSettings::sendLevel, 0), 12.0 },
        { "sendLevel", four (nan), slot (&ChannelSettings::sendLevel, 1), -96.0 },
        { "sendLevel", four ("-10"), slot (&ChannelSettings::sendLevel, 2), -10.0 },
        { "sendLevel", four (-200), slot (&ChannelSettings::sendLevel, 3), -96.0 },
        { "sendPre", four (1.5), slot (&ChannelSettings::sendPre, 0), 1.0 },
        { "sendPre", four (inf), slot (&ChannelSettings::sendPre, 1), 0.0 },
        { "sendMuted", four (true), slot (&ChannelSettings::sendMuted, 2), 1.0 },
        { "sendMuted", four (0), slot (&ChannelSettings::sendMuted, 3), 0.0 },
    };
    for (const auto& c : cases)
    {
        // The fader floor's key marks the object as current (no older fader migration).
        const auto s = ChannelSettings::read (object ({ { c.key, c.value }, { "faderMin", -96.0 } }));
        // Compared exactly, since a read clamps but does not round. A NaN that got through would
        // fail as well, as it equals nothing.
        EXPECT_EQ (c.read (s), c.expected) << c.key << " = " << describe (c.value);
    }
    // Elements past the slots are ignored; a short array leaves the rest at the default.
    const auto wide = ChannelSettings::read (object ({ { "sendId", juce::var (juce::Array<juce::var> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }) } }));
    EXPECT_EQ (wide.sendId[7], 8);
    const auto shortOne = ChannelSettings::read (object ({ { "sendLevel", juce::var (juce::Array<juce::var> { -3.0 }) } }));
    EXPECT_EQ (shortOne.sendLevel[0], -3.0);
    EXPECT_EQ (shortOne.sendLevel[1], -96.0);

    // The switches sit in the channel document: a number is on when finite and not zero, a text as
    // the var converts it.
    struct SwitchCase
    {
        juce::var value;
        bool on;
    };
    // 0.5 has to be tested as a double, because cut to an int first it would be 0 and read as off.
    // Infinity is not zero but still counts as off.
    for (const auto& c : { SwitchCase { true, true }, SwitchCase { 1, true }, SwitchCase { 0.5, true }, SwitchCase { nan, false },
                           SwitchCase { inf, false }, SwitchCase { 0, false }, SwitchCase { "yes", true }, SwitchCase { "0", false }, SwitchCase { juce::var(), false } })
    {
        for (const char* key : { "mute", "solo", "safe", "arm" })
        {
            // A new model for each key, so a switch turned on by one document can't pass for the
            // next one's result.
            ChannelModel model (0, 1);
            model.restoreDocument (object ({ { key, c.value } }), 10);
            const auto sw = model.switches();
            // The last branch stands for "arm", so a key added to the list above needs a branch of
            // its own or it would be checked against the arm switch.
            const bool held = juce::String (key) == "mute" ? sw.mute : juce::String (key) == "solo" ? sw.solo
                                                                   : juce::String (key) == "safe"   ? sw.safe
                                                                                                    : sw.arm;
            EXPECT_EQ (held, c.on) << key << " = " << describe (c.value);
        }
    }
}

TEST (ChannelDocumentFormat, eachControlMovedAloneIsToldApartWrittenReadAndCapturedFromTheModel)
{
    using Move = std::function<void (ChannelSettings&)>;
    struct Case
    {
        const char* what;
        Move move;
    };
    // Each case moves one field to a value in its range and off its default. Insert 7, send 8 and
    // send 6 are hidden slots, which a write limited to the four shown ones would lose.
    const Case cases[] = {
        { "input", [] (ChannelSettings& s)
          { s.inputId = 17; } },
        { "input gain", [] (ChannelSettings& s)
          { s.inputGain = -3.0; } },
        { "phase", [] (ChannelSettings& s)
          { s.phase = true; } },
        { "high pass", [] (ChannelSettings& s)
          { s.hpf = 80.0; } },
        { "low pass", [] (ChannelSettings& s)
          { s.lpf = 12000.0; } },
        { "output", [] (ChannelSettings& s)
          { s.outputId = 3; } },
        { "pan", [] (ChannelSettings& s)
          { s.panValue = 20.0; } },
        { "width", [] (ChannelSettings& s)
          { s.panWidth = 50.0; } },
        { "pan mode", [] (ChannelSettings& s)
          { s.panMode = 1; } },
        { "fader", [] (ChannelSettings& s)
          { s.fader = -10.0; } },
        { "meter source", [] (ChannelSettings& s)
          { s.meterSrc = 0; } },
        { "insert 2", [] (ChannelSettings& s)
          { s.insertId[1] = 4; } },
        { "insert 7", [] (ChannelSettings& s)
          { s.insertId[6] = 4; } },
        { "bypass 3", [] (ChannelSettings& s)
          { s.insertBypassed[2] = true; } },
        { "send 4", [] (ChannelSettings& s)
          { s.sendId[3] = 12; } },
        { "send 8 level", [] (ChannelSettings& s)
          { s.sendLevel[7] = -20.0; } },
        { "send 1 pre", [] (ChannelSettings& s)
          { s.sendPre[0] = true; } },
        { "send 6 mute", [] (ChannelSettings& s)
          { s.sendMuted[5] = true; } },
    };
    const ChannelSettings defaults;
    // A row's default (what a slot's unreadable value takes) is the record's own.
    for (const auto& control : ChannelControls::all())
        ChannelControls::withSettingsField (control,
                                            [&] (auto member)
                                            {
                                                const auto& field = defaults.*member;
                                                // The field's type is a const reference, for which
                                                // is_arithmetic is false, so the qualifiers are
                                                // stripped first. The choice has to be made at
                                                // compile time, because the loop over a slot array
                                                // would not compile for a single number.
                                                if constexpr (std::is_arithmetic_v<std::remove_cvref_t<decltype (field)>>)
                                                    EXPECT_EQ ((double) field, control.defaultValue) << control.id;
                                                else
                                                    for (auto v : field)
                                                        EXPECT_EQ ((double) v, control.defaultValue) << control.id;
                                            });

    for (const auto& c : cases)
    {
        ChannelSettings moved;
        c.move (moved);
        // Checked first because the comparisons below depend on it: if equality overlooked the
        // field, the round trip would pass even with the value lost.
        EXPECT_FALSE (moved == defaults) << c.what;
        // Read and write have to agree on the key and the type. A whole-number field written as a
        // double, for instance, would come back as its default.
        EXPECT_TRUE (ChannelSettings::read (ChannelSettings::write (moved)) == moved) << c.what;

        // The model's value reaches a capture over settings that hold none of it.
        Channel channel { 0, 1 };
        ChannelModelTestAccess::setSettings (channel.model(), moved);
        // The base holds only defaults, so the moved value can come only from the model: for
        // "fader" the base has 0 and the result must have -10. The comparison is with the model's
        // settings rather than the moved ones, as the model keeps values in its controls' own
        // steps and precision.
        EXPECT_TRUE (channel.withControlValues (defaults) == channel.model().settings()) << c.what;
    }
}

// Reading the settings alone only converts and clamps. Restoring goes through the model, which
// also rounds to its controls' steps and drops what the channel type doesn't have.
TEST (ChannelDocumentFormat, aRestoredChannelHoldsEachValueAsItsControlDoes)
{
    using Get = std::function<double (const ChannelSettings&)>;
    const auto field = [] (auto member)
    { return Get ([member] (const ChannelSettings& s)
                  { return (double) (s.*member); }); };
    const auto slot = [] (auto member, int k)
    { return Get ([member, k] (const ChannelSettings& s)
                  { return (double) (s.*member)[(size_t) k]; }); };
    const int audio = 0, group = 3;
    struct Case
    {
        int type;
        const char* key;
        juce::var value;
        Get read;
        double expected;
    };
    // -6.54 is nearer -6.5 and -6.55 goes to -6.6. The expected 3.3f and -7.7f are floats widened
    // to double, which differ from the doubles 3.3 and -7.7, so a model that kept full precision
    // would fail the exact comparison. The high-pass at 123.4 fails if it is narrowed to a float.
    const Case cases[] = {
        // The fader in tenths, the pan and width in whole steps (halves away from zero).
        { audio, "fader", -6.54, field (&ChannelSettings::fader), -6.5 },
        { audio, "fader", -6.55, field (&ChannelSettings::fader), -6.6 },
        { audio, "panValue", 30.5, field (&ChannelSettings::panValue), 31.0 },
        { audio, "panValue", -30.5, field (&ChannelSettings::panValue), -31.0 },
        { audio, "panWidth", 40.4, field (&ChannelSettings::panWidth), 40.0 },
        // Levels in the knobs' single precision; cutoffs as they are.
        { audio, "inputGain", 3.3, field (&ChannelSettings::inputGain), (double) 3.3f },
        { audio, "sendLevel", juce::var (juce::Array<juce::var> { 1.1, -7.7 }), slot (&ChannelSettings::sendLevel, 1), (double) -7.7f },
        { audio, "hpf", 123.4, field (&ChannelSettings::hpf), 123.4 },
        // No input gain or phase on a channel without an input.
        { group, "inputGain", 3.5, field (&ChannelSettings::inputGain), 0.0 },
        { group, "phase", true, field (&ChannelSettings::phase), 0.0 },
        { audio, "phase", true, field (&ChannelSettings::phase), 1.0 },
    };
    for (const auto& c : cases)
    {
        ChannelModel model (c.type, 1);
        // The settings are nested under their own key, as in a saved channel, with the fader
        // floor's key beside the tested value so that the fader is not migrated.
        model.restoreDocument (object ({ { "settings", object ({ { c.key, c.value }, { "faderMin", -96.0 } }) } }), 10);
        EXPECT_EQ (c.read (model.settings()), c.expected) << c.type << " " << c.key << " = " << describe (c.value);
    }
    // The low-pass never below the high-pass.
    ChannelModel model (audio, 1);
    // Both cutoffs are in range on their own, so only their order is wrong. The high-pass stands
    // and the low-pass is raised from 1000 to 5000, unlike a learned low-pass move, which takes
    // the high-pass down with it.
    model.restoreDocument (object ({ { "settings", object ({ { "hpf", 5000.0 }, { "lpf", 1000.0 } }) } }), 10);
    EXPECT_EQ (model.settings().hpf, 5000.0);
    EXPECT_EQ (model.settings().lpf, 5000.0);
}
