// The kit's JSON form: a full round trip, the forms older versions wrote
// (bare arrays, entries without "keyV2"), the ranges every number is held to,
// and missing samples; the kit's stamp moves with every value of the form.

#include "pads/PadKitJson.h"
#include "pads/PadSampleLoading.h"
#include "tests/engine/core/EngineTestSupport.h"
#include "tests/pads/PadTestFiles.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
juce::String asJson (const SamplePads& pads)
{
    return juce::JSON::toString (samplePadsToVar (pads), true);
}

juce::var parse (const juce::String& text)
{
    return juce::JSON::parse (text);
}

struct PadKitJsonTest : ::testing::Test
{
    testkit::TempDataFolder home;
    SamplePads pads;

    juce::File tone (const juce::String& name, float value = 0.5f)
    {
        return padtest::toneFile (home.root().getChildFile (name), value);
    }
};
} // namespace

TEST_F (PadKitJsonTest, roundTripKeepsEveryFieldAndTheLoadedSamples)
{
    pads.midiPort = "port-7";
    pads.midiChannel = 3;
    pads.velocity.store (false);
    pads.normalize.store (false);
    pads.masterGain = -70.0f;
    pads.stopNote.store (40);
    pads.stopCc.store (20);
    ASSERT_TRUE (loadPadSample (pads, 0, tone ("Kick.wav")));
    ASSERT_TRUE (loadPadSample (pads, 17, tone ("Snare.wav")));
    auto& kick = pads.pads[0];
    kick.name = "Big kick";
    kick.gain = -70.0f; // below the old -59.9 floor: must not turn silent
    kick.start.store (0.25f);
    kick.end.store (0.75f);
    kick.note.store (60);
    kick.choke.store (2);
    kick.cc.store (10);
    kick.key = '1'; // an old default key, but chosen by the user in this version
    kick.colour = 3;
    pads.pads[17].gain = 12.0f;
    pads.pads[40].note.store (-1);
    pads.pads[41].colour = 7;
    const auto kickId = kick.owner->id;
    const auto written = asJson (pads);

    // Into the same kit: unchanged paths keep the sample already loaded.
    samplePadsFromVar (pads, parse (written));
    EXPECT_EQ (asJson (pads), written);
    EXPECT_EQ (kick.owner->id, kickId);
    EXPECT_NEAR (kick.gainLinear.load(), std::pow (10.0f, -3.5f), 1e-9f);
    EXPECT_NEAR (pads.masterGainLinear.load(), std::pow (10.0f, -3.5f), 1e-9f);

    // Into a fresh kit: every sample is loaded from its path.
    SamplePads other;
    samplePadsFromVar (other, parse (written));
    EXPECT_EQ (asJson (other), written);
    ASSERT_NE (other.pads[17].sample.load(), nullptr);
    EXPECT_NE (other.pads[0].owner->id, kickId);
    EXPECT_EQ (other.pads[0].sample.load(), other.pads[0].owner.get());
}

TEST_F (PadKitJsonTest, anOldKitOfSixteenEntriesLosesOnlyTheOldDefaultKeys)
{
    juce::Array<juce::var> list;
    for (int i = 0; i < 16; ++i)
    {
        auto* e = new juce::DynamicObject();
        e->setProperty ("path", "");
        e->setProperty ("key", (int) juce::String ("1234QWERASDFZXCV")[i]);
        list.add (juce::var (e));
    }
    list.getReference (1).getDynamicObject()->setProperty ("key", (int) 'X'); // not pad 1's old '2'
    list.getReference (3).getDynamicObject()->setProperty ("note", 60);
    list.getReference (5).getDynamicObject()->setProperty ("gain", -70.0);
    auto* kit = new juce::DynamicObject();
    kit->setProperty ("stopNote", 70);
    kit->setProperty ("masterGain", -60.0);
    kit->setProperty ("pads", list);

    pads.pads[30].colour = 4; // a pad without entry keeps its colour
    samplePadsFromVar (pads, juce::var (kit));
    EXPECT_EQ (pads.pads[0].key, 0);
    EXPECT_EQ (pads.pads[4].key, 0);
    EXPECT_EQ (pads.pads[15].key, 0);
    EXPECT_EQ (pads.pads[1].key, 'X');
    // Old entries keep the old floor: -70 and a master of -60 are silence.
    EXPECT_EQ (pads.pads[5].gain, -96.0f);
    EXPECT_EQ (pads.pads[5].gainLinear.load(), 0.0f);
    EXPECT_EQ (pads.masterGain, -96.0f);
    EXPECT_EQ (pads.masterGainLinear.load(), 0.0f);

    EXPECT_EQ (pads.pads[3].note.load(), 60);
    EXPECT_EQ (pads.pads[2].note.load(), 38);
    for (int i = 16; i < 64; ++i)
    {
        const int expected = (36 + i == 60 || 36 + i == 70) ? -1 : 36 + i;
        EXPECT_EQ (pads.pads[(size_t) i].note.load(), expected) << "pad " << i;
    }
    EXPECT_EQ (pads.pads[30].colour, 4);
}

TEST_F (PadKitJsonTest, kitWideValuesAreReadIntoTheirRanges)
{
    struct Case
    {
        const char* json;
        float masterDb;
        int stopNote, stopCc;
    };
    const Case cases[] = {
        { R"({"masterGain": 10, "stopNote": 200, "stopCc": -5, "pads": []})", 6.0f, 127, -1 },
        { R"({"masterGain": -59.9, "pads": []})", -96.0f, -1, -1 },
        { R"({"masterGain": -59, "pads": []})", -59.0f, -1, -1 },
        { R"({"masterGain": -70, "pads": [{"path": "", "keyV2": true}]})", -70.0f, -1, -1 },
        { R"({"masterGain": -95.95, "pads": [{"keyV2": true}]})", -96.0f, -1, -1 },
        { R"({"masterGain": "loud", "stopNote": 1e300, "pads": []})", 0.0f, 127, -1 },
    };
    for (const auto& c : cases)
    {
        samplePadsFromVar (pads, parse (c.json));
        EXPECT_EQ (pads.masterGain, c.masterDb) << c.json;
        EXPECT_EQ (pads.stopNote.load(), c.stopNote) << c.json;
        EXPECT_EQ (pads.stopCc.load(), c.stopCc) << c.json;
    }
}

TEST_F (PadKitJsonTest, aBareArrayOrAnythingElseTakesTheKitDefaults)
{
    pads.midiPort = "x";
    pads.velocity.store (false);
    pads.normalize.store (false);
    pads.masterGain = -10.0f;
    samplePadsFromVar (pads, parse (R"([{"path": "", "note": 50}])"));
    EXPECT_EQ (pads.midiPort, "*");
    EXPECT_TRUE (pads.velocity.load());
    EXPECT_TRUE (pads.normalize.load());
    EXPECT_EQ (pads.masterGain, 0.0f);
    EXPECT_EQ (pads.pads[0].note.load(), 50);
    EXPECT_EQ (pads.pads[1].note.load(), -1); // below 16 without entry
    EXPECT_EQ (pads.pads[20].note.load(), 56);

    ASSERT_TRUE (loadPadSample (pads, 2, tone ("a.wav")));
    samplePadsFromVar (pads, parse ("not json"));
    EXPECT_EQ (pads.pads[2].sample.load(), nullptr);
    EXPECT_EQ (pads.pads[2].path, "");
    EXPECT_EQ (pads.pads[40].note.load(), -1);
}

TEST_F (PadKitJsonTest, aMissingSampleLeavesItsPadEmptyWithItsOtherSettings)
{
    const auto gone = home.root().getChildFile ("gone.wav").getFullPathName();
    samplePadsFromVar (pads, parse (R"({"pads": [{"path": ")" + gone + R"(", "name": "Gone", "note": 70, "cc": 5,
                                                  "choke": 3, "key": 75, "colour": 2, "start": 0.5, "keyV2": true}]})"));
    const auto& pad = pads.pads[0];
    EXPECT_EQ (pad.sample.load(), nullptr);
    EXPECT_EQ (pad.path, "");
    EXPECT_EQ (pad.name, "");
    EXPECT_EQ (pad.start.load(), 0.0f);
    EXPECT_EQ (pad.note.load(), 70);
    EXPECT_EQ (pad.cc.load(), 5);
    EXPECT_EQ (pad.choke.load(), 3);
    EXPECT_EQ (pad.key, 75);
    EXPECT_EQ (pad.colour, 2);
}

TEST_F (PadKitJsonTest, aKeyIsACodePointOrNone)
{
    // The key reaches the phone's state as one character: nothing beyond U+10FFFF and no
    // surrogate half, which would make that text invalid UTF-8.
    const std::pair<const char*, int> cases[] = { { "75", 75 }, { "3000000000", 0x10FFFF }, { "55296", 0 }, { "57343", 0 }, { "-4", 0 } };
    for (auto [text, want] : cases)
    {
        samplePadsFromVar (pads, parse (juce::String (R"({"pads": [{"key": )") + text + R"(, "keyV2": true}]})"));
        EXPECT_EQ (pads.pads[0].key, want) << text;
    }
}

TEST_F (PadKitJsonTest, outOfRangeStartAndEndReadAsAPlayableRangeThatTheEnginePlays)
{
    // Regression: start and end were taken as they stood, and the audio thread indexes the
    // sample with them.
    const auto file = padtest::writeWav (home.root().getChildFile ("ramp.wav"), 1, 1000, 48000.0, [] (int, int)
                                         { return 0.5f; });
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double start, end;
        float wantStart, wantEnd;
    };
    const Case cases[] = {
        { -1.0, 5.0, 0.0f, 1.0f },
        { nan, nan, 0.0f, 1.0f },
        { 0.5, 0.2, 0.5f, 0.501f },
        { 2.0, 3.0, 0.999f, 1.0f },
    };
    for (const auto& c : cases)
    {
        auto* e = new juce::DynamicObject();
        e->setProperty ("path", file.getFullPathName());
        e->setProperty ("start", c.start);
        e->setProperty ("end", c.end);
        e->setProperty ("keyV2", true);
        juce::Array<juce::var> list;
        list.add (juce::var (e));
        samplePadsFromVar (pads, juce::var (list));
        EXPECT_FLOAT_EQ (pads.pads[0].start.load(), c.wantStart) << c.start << " " << c.end;
        EXPECT_FLOAT_EQ (pads.pads[0].end.load(), c.wantEnd) << c.start << " " << c.end;
    }

    // The engine plays frames 0..999 of start -1, end 5: exactly the sample's length.
    enginetest::EngineRig rig (48000.0, 512);
    rig.start();
    rig.engine.pads.normalize.store (false);
    auto* e = new juce::DynamicObject();
    e->setProperty ("path", file.getFullPathName());
    e->setProperty ("start", -1.0);
    e->setProperty ("end", 5.0);
    juce::Array<juce::var> list;
    list.add (juce::var (e));
    samplePadsFromVar (rig.engine.pads, juce::var (list));
    rig.engine.pads.pads[0].trigger.store (1.0f);
    int sounding = 0;
    for (int block = 0; block < 4; ++block)
    {
        rig.render (512);
        const auto* left = rig.engine.padsBus.getReadPointer (0);
        for (int i = 0; i < 512; ++i)
        {
            ASSERT_TRUE (std::isfinite (left[i]));
            sounding += std::abs (left[i]) > 1e-6f ? 1 : 0;
        }
    }
    EXPECT_NEAR (sounding, 1000, 2);
}

TEST_F (PadKitJsonTest, theStampMovesWithEveryValueTheJsonFormCarries)
{
    // A value the stamp left out would let the undo history miss a pad edit. Every key of the
    // written form is changed in turn (the kit's own and those of one pad), so a key added to
    // the form and not to the stamp fails here.
    const auto base = samplePadsToVar (pads);
    const auto changed = [] (const juce::var& v) -> juce::var
    {
        if (v.isBool())
            return ! (bool) v;
        if (v.isString())
            return v.toString() + "x";
        return (double) v + 1.0;
    };
    const auto readBack = [] (SamplePads& kit, const juce::var& form)
    {
        samplePadsFromVar (kit, form);
        return std::pair { asJson (kit), samplePadsStamp (kit) };
    };
    SamplePads reference;
    const auto [referenceJson, referenceStamp] = readBack (reference, base);

    constexpr int padIndex = 5;
    const auto keysOf = [] (const juce::var& object)
    {
        juce::Array<juce::Identifier> keys;
        for (const auto& property : object.getDynamicObject()->getProperties())
            keys.add (property.name);
        return keys;
    };
    int keysThatMoved = 0;
    for (const bool inPad : { false, true })
    {
        const auto keys = keysOf (inPad ? base["pads"][padIndex] : base);
        for (const auto& key : keys)
        {
            if (key.toString() == "pads")
                continue;
            auto form = base.clone();
            auto target = inPad ? form["pads"][padIndex] : form;
            target.getDynamicObject()->setProperty (key, changed (target[key]));
            SamplePads kit;
            const auto [json, stamp] = readBack (kit, form);
            if (json == referenceJson)
                continue; // a change the reading drops or clamps away (a marker, a range end)
            ++keysThatMoved;
            EXPECT_NE (stamp, referenceStamp) << (inPad ? "pad " : "kit ") << key.toString();
        }
    }
    EXPECT_GE (keysThatMoved, 12) << "the sweep reached the kit's and the pad's values";
}
