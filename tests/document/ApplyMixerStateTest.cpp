// Applying a mixer state: what is reused, created, restored, faded and
// removed; the fade's wait and its generation-guarded fade-up; the clamps of
// values read from a state; the device step; and the timing log.

#include "document/MixerDocument.h"
#include "tests/document/FakeMixerHost.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The tests put these codes into insert slots: the first three appear with parameter values, while
// pluginCode appears with a state text and no parameters, because the two kinds follow different
// restore and fade rules.
constexpr int compressorCode = 5, eqCode = 9, delayCode = 12, pluginCode = 0x40000010;

// Each test gets a fake host with four strips, at positions 0 to 3, that carry the type and index
// pairs (0,1), (0,2), (2,1) and (4,1). The doc works directly on that host, so a test changes the
// host, captures or edits a state, applies it and reads the host's counters. The declaration order
// matters: doc takes host in its initialiser, so host must be built before it and destroyed after
// it.
struct ApplyFixture : ::testing::Test
{
    testkit::TempDataFolder home;
    FakeMixerHost host;
    MixerDocument doc { host };

    void SetUp() override
    {
        // This is the length of one 512-sample block at 48 kHz, about 10.67 ms, so two blocks last
        // about 21.3 ms and exceed the 8 ms minimum that the fade tests expect.
        host.blockMs = 512.0 / 48.0;
        host.addStrip (0, 1, "Audio 1").inserts[0] = { compressorCode, false, { 0.5, -20.0 }, {} };
        host.addStrip (0, 2, "Audio 2").inserts[0] = { pluginCode, false, {}, "PLUGINSTATE" };
        host.addStrip (2, 1, "Aux 1");
        host.addStrip (4, 1, "Master 1");
    }

    /** A scene-form state of the mixer with one strip's saved object edited. */
    juce::var editedState (size_t strip, std::function<void (juce::DynamicObject& entry)> edit, bool forScene = false)
    {
        // A juce::var shares its objects and arrays when copied, so the capture is cloned before
        // anything is edited. With forScene false this is the working form, with true the scene
        // form.
        auto state = doc.captureMixerState (forScene).clone();
        auto entry = state["strips"][(int) strip].clone();
        edit (*entry.getDynamicObject());
        // The edit ran on a separate clone of the entry, so it reaches the state only by being
        // stored back at the same position.
        state["strips"].getArray()->set ((int) strip, entry);
        return state;
    }

    // Replaces one insert slot and leaves the strip's other settings as captured. The slot must
    // already exist in the captured inserts, since Array::set appends when the index lies past the
    // end, and the effect would then land in another slot.
    static void setSlot (juce::DynamicObject& entry, int slot, int code, std::vector<double> params)
    {
        auto settings = entry.getProperty ("settings").clone();
        auto inserts = settings["inserts"].clone();
        auto* o = new juce::DynamicObject();
        o->setProperty ("code", code);
        o->setProperty ("bypass", false);
        juce::Array<juce::var> values;
        for (double v : params)
            values.add (v);
        o->setProperty ("params", values);
        o->setProperty ("state", "");
        // The clones are put back from the inside out: the slot into inserts, inserts into
        // settings, settings into the entry. Leaving out one of these steps would lose the edit.
        inserts.getArray()->set (slot, juce::var (o));
        settings.getDynamicObject()->setProperty ("inserts", inserts);
        entry.setProperty ("settings", settings);
    }

    // Lists the names in the host's current order. A strip that waits for its removal is still in
    // the list and so still shows up here.
    juce::StringArray order()
    {
        juce::StringArray names;
        for (auto& s : host.stripList)
            names.add (s->name);
        return names;
    }
};

// Works on a clone, so one captured scene can serve as the base for many cases without one case
// leaking into the next. Passing an empty var stores a void value under the key; it does not
// remove the key.
juce::var withProperty (juce::var state, const char* key, const juce::var& value)
{
    state = state.clone();
    state.getDynamicObject()->setProperty (key, value);
    return state;
}
} // namespace

TEST_F (ApplyFixture, ownWorkingCaptureChangesNothing)
{
    // The states are compared as JSON text because comparing two vars that hold objects compares
    // the object identity, not the content.
    const auto before = MixerDocument::toJson (doc.captureMixerState (false));
    doc.applyMixerState (doc.captureMixerState (false));
    // The fade-up comes 80 ms after an apply, so 200 ms leaves time for a wrongly scheduled timer
    // to show its effect before the counters are checked.
    host.advance (200);
    EXPECT_EQ (host.totalRestores(), 0);
    EXPECT_EQ (host.created, 0);
    EXPECT_EQ (host.removalsAsked, 0);
    EXPECT_EQ (host.fadedDownCount(), 0);
    EXPECT_EQ (host.rowRefreshes, 0);
    EXPECT_EQ (MixerDocument::toJson (doc.captureMixerState (false)), before);
    EXPECT_FALSE (doc.isApplyingMixerState());
}

TEST_F (ApplyFixture, sceneFormCaptureRestoresOnlyHostedPluginStripsWithoutFading)
{
    // The second effect sits on the strip that also holds the plugin. It is captured with the
    // rest, so the applied state matches the host and no effect is swapped.
    host.strip (1).inserts[5] = { eqCode, false, { 1.0 }, {} };
    doc.applyMixerState (doc.captureMixerState (true));
    EXPECT_EQ (host.strip (0).restores, 0);
    // In the scene form a strip with a plugin is restored even when nothing differs. The same
    // capture in the working form restores no strip, as the previous test shows.
    EXPECT_EQ (host.strip (1).restores, 1);
    EXPECT_EQ (host.strip (2).restores, 0);
    EXPECT_EQ (host.fadedDownCount(), 0);
    EXPECT_EQ (host.strip (1).inserts[0].stateText, "PLUGINSTATE");
    EXPECT_FALSE (host.full) << "the flag is put back after the strip step";
    EXPECT_EQ (host.batchDepth, 0);
    // A depth of 1 at most and 0 at the end means that a batch was opened, never nested, and
    // closed again.
    EXPECT_EQ (host.maxBatchDepth, 1);
}

TEST_F (ApplyFixture, faderOnlyChangeRestoresOneStripWithoutFade)
{
    doc.applyMixerState (editedState (0, [] (juce::DynamicObject& e)
                                      {
        auto settings = e.getProperty ("settings").clone();
        settings.getDynamicObject()->setProperty ("fader", -6.0);
        e.setProperty ("settings", settings); }));
    EXPECT_EQ (host.totalRestores(), 1);
    EXPECT_EQ (host.strip (0).faderDb, -6.0);
    // The fake records the fade target at the moment of the restore. A value of 1 shows that the
    // strip was still at full level then, which a check after the apply could not tell.
    EXPECT_EQ (host.strip (0).fadeTargetAtRestore, 1.0f);
    EXPECT_TRUE (host.timers.empty()) << "no fade-up is scheduled";
}

TEST_F (ApplyFixture, replacedBuiltInEffectFadesDownAcrossTwoBlocksAndUpAfter80ms)
{
    // Slot 6 lies beyond the four the strip shows; a change there still swaps an effect.
    for (int slot : { 1, 5 })
    {
        // A fresh strip clears the delay left by the previous slot and sets the restore count back
        // to zero, so that expecting exactly one restore holds in both rounds.
        host.strip (0) = FakeStrip { .type = 0, .index = 1, .name = "Audio 1" };
        host.strip (0).inserts[(size_t) slot] = { compressorCode, false, { 0.5 }, {} };
        // The state is captured after the compressor was put in, so the swapped slot is the only
        // difference from the host.
        const auto state = editedState (0, [slot] (juce::DynamicObject& e)
                                        { setSlot (e, slot, delayCode, { 0.25 }); });

        const double start = host.nowMs;
        doc.applyMixerState (state);
        auto& strip = host.strip (0);
        EXPECT_EQ (strip.restores, 1) << slot;
        EXPECT_EQ (strip.fadeTargetAtRestore, 0.0f) << slot;
        // A strip must be silent before its effect is exchanged. Counting the callbacks between
        // fade-down and restore proves that the engine had two blocks to carry out the fade, which
        // elapsed time alone would not.
        EXPECT_GE (strip.callbacksAtRestore - strip.callbacksAtFadeDown, 2u) << slot;
        EXPECT_GE (host.nowMs - start, 8.0) << slot;
        EXPECT_EQ (host.strip (0).inserts[(size_t) slot].typeCode, delayCode);
        EXPECT_EQ (strip.fadeTarget, 0.0f);

        // The 80 ms run from the end of the apply, not from its start: the fade wait has already
        // used at least 8 ms, yet 79 ms later the strip is still down. One more millisecond brings
        // it up.
        host.advance (79);
        EXPECT_EQ (strip.fadeTarget, 0.0f) << slot;
        host.advance (1);
        EXPECT_EQ (strip.fadeTarget, 1.0f) << slot;
    }
}

TEST_F (ApplyFixture, pluginStateDecidesTheFadeOnlyForALoadedPluginAndAText)
{
    struct Case
    {
        const char* newState;
        bool loaded;
        bool fades;
    };
    // A fade needs all three conditions: a loaded plugin, a non-empty new text, and a text that
    // differs from the current one. Each of the last three cases breaks exactly one of them, so
    // none of those fades.
    const Case cases[] = { { "OTHERSTATE", true, true }, { "PLUGINSTATE", true, false }, { "OTHERSTATE", false, false }, { "", true, false } };
    for (const auto& c : cases)
    {
        host.strip (1).inserts[0] = { pluginCode, false, {}, "PLUGINSTATE" };
        host.strip (1).pluginLoaded[0] = c.loaded;
        host.strip (1).fadeTarget = 1.0f;
        // The edit below renames the strip, so the old name is put back to make the rename a real
        // change in each case, whatever the plugin state does.
        host.strip (1).name = "Audio 2";
        const auto state = editedState (
            1, [&] (juce::DynamicObject& e)
            {
            e.setProperty ("name", "renamed");
            auto settings = e.getProperty ("settings").clone();
            // The insert object belongs to the cloned settings, so it can be changed in place
            // without touching the captured state.
            settings["inserts"][0].getDynamicObject()->setProperty ("state", c.newState);
            e.setProperty ("settings", settings); },
            true);
        doc.applyMixerState (state);
        EXPECT_EQ (host.strip (1).fadeTargetAtRestore == 0.0f, c.fades) << c.newState << " loaded " << c.loaded;
        // Passes the 80 ms mark so that the fade-up of this case cannot reach into the next one.
        host.advance (100);
    }
}

TEST_F (ApplyFixture, twoAppliesWithin80msFadeUpTogetherOnTheSecondTimer)
{
    const auto first = editedState (0, [] (juce::DynamicObject& e)
                                    { setSlot (e, 0, delayCode, { 1.0 }); });
    doc.applyMixerState (first);
    host.advance (40);
    host.strip (1).inserts[0] = { eqCode, false, { 2.0 }, {} };
    // Captured after the first apply, this state already holds the delay on strip 0. Only strip 1
    // differs, yet strip 0 is still faded down and waits for its fade-up.
    const auto second = editedState (1, [] (juce::DynamicObject& e)
                                     { setSlot (e, 0, delayCode, { 3.0 }); });
    doc.applyMixerState (second);
    EXPECT_EQ (host.strip (0).fadeTarget, 0.0f);
    EXPECT_EQ (host.strip (1).fadeTarget, 0.0f);

    // The first timer is now at least 90 ms old and has fired, but the second is only 50 ms old.
    // Raising strips here would cut short the silence that the second apply needs.
    host.advance (50); // the first apply's timer has fired
    EXPECT_EQ (host.fadedDownCount(), 2) << "the first timer must leave the newer apply's strips alone";
    // At 90 ms the second timer has fired. It must raise the strips of both applies, because the
    // first timer gave up its turn and strip 0 would otherwise stay silent.
    host.advance (40);
    EXPECT_EQ (host.fadedDownCount(), 0);
    EXPECT_TRUE (doc.pendingFadeIns.empty());
}

TEST_F (ApplyFixture, fadeUpSkipsAStripRemovedMeanwhile)
{
    const auto state = editedState (0, [] (juce::DynamicObject& e)
                                    { setSlot (e, 0, delayCode, { 1.0 }); });
    doc.applyMixerState (state);
    // The strip leaves the list directly, without a removal request, while its fade-up is still
    // pending. The timer must cope with a strip that can no longer be found.
    host.stripList.erase (host.stripList.begin());
    host.advance (100);
    EXPECT_EQ (host.fadedDownCount(), 0);
}

TEST_F (ApplyFixture, reorderAloneMovesStripsWithoutRestoring)
{
    // The working form is used because the scene form would restore the plugin strip and hide
    // whether the move itself causes a restore.
    auto state = doc.captureMixerState (false).clone();
    auto* strips = state["strips"].getArray();
    strips->swap (0, 2);
    doc.applyMixerState (state);
    EXPECT_EQ (order().joinIntoString (","), "Aux 1,Audio 2,Audio 1,Master 1");
    EXPECT_EQ (host.totalRestores(), 0);
}

TEST_F (ApplyFixture, missingStripsAreCreatedSurplusRemovedAndDuplicatesGetANewStrip)
{
    // After the edits the list reads Audio 1, Audio 1, Audio 2, Master 1, Instrument 1 and a text.
    // The first Audio 1 takes the existing strip, the second finds it already used and gets a new
    // one, and Instrument 1 is new as well, which makes two created strips.
    auto state = doc.captureMixerState (false).clone();
    auto* strips = state["strips"].getArray();
    strips->remove (2); // Aux 1 goes
    // A copy is taken before the insert, because inserting can move the array's storage and leave
    // a reference to an element dangling.
    const auto audio1 = strips->getReference (0);
    strips->insert (0, audio1); // Audio 1 twice
    // The two Audio 1 entries share one object, so changing the type without a clone would change
    // both of them.
    auto extra = strips->getReference (0).clone();
    extra.getDynamicObject()->setProperty ("type", 1);
    extra.getDynamicObject()->setProperty ("name", "Instrument 1");
    strips->add (extra);
    // An entry that is not an object must be skipped without stopping the rest of the apply.
    strips->add (juce::var ("not a strip"));
    doc.applyMixerState (state);

    EXPECT_EQ (host.created, 2);
    EXPECT_EQ (host.removalsAsked, 1);
    // Aux 1 is pushed behind the strips of the state while it waits for its removal, so it does
    // not disturb their order.
    EXPECT_EQ (order().joinIntoString (","), "Audio 1,Audio 1,Audio 2,Master 1,Instrument 1,Aux 1");
    EXPECT_EQ (host.strip (0).restores, 0);
    EXPECT_EQ (host.strip (1).restores, 1) << "a new strip is always restored";
    host.advance (FakeMixerHost::removalDelayMs + 1);
    EXPECT_EQ (host.find (2, 1), nullptr);
    // Four strips, less Aux 1, plus the two created ones.
    EXPECT_EQ (host.stripList.size(), 5u);
}

TEST_F (ApplyFixture, stripUnderRemovalIsTakenBackAndItsRemovalDoesNothing)
{
    // This state is kept to bring Aux 1 back while its removal is still pending, as an undo right
    // after the first apply would.
    const auto all = doc.captureMixerState (false);
    auto without = all.clone();
    without["strips"].getArray()->remove (2);
    doc.applyMixerState (without);
    ASSERT_TRUE (host.find (2, 1)->pendingRemoval);
    EXPECT_EQ (MixerDocument::toJson (doc.captureMixerState (false)["strips"]), MixerDocument::toJson (without["strips"]))
        << "a strip on its way out is in no capture (an undo step taken now would keep it)";

    doc.applyMixerState (all);
    host.advance (100);
    auto* aux = host.find (2, 1);
    ASSERT_NE (aux, nullptr);
    EXPECT_TRUE (aux->visible);
    EXPECT_FALSE (aux->pendingRemoval);
    // The removal asked for by the first apply must find the strip in use again and leave it
    // alone. Otherwise a strip that the current state contains would vanish a moment later.
    EXPECT_EQ (host.removed, 0);
    EXPECT_EQ (order().joinIntoString (","), "Audio 1,Audio 2,Aux 1,Master 1");
}

TEST_F (ApplyFixture, valuesReadFromAStateAreClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto scene = doc.captureMixerState (true);

    // The stored setting is limited to -60 to 6 dB and the gain follows it, except at the bottom,
    // where the gain becomes exactly 0. So 10 dB gives a setting of 6 and a gain of about 1.995,
    // while -80 dB gives -60 and silence.
    struct VolumeCase
    {
        juce::var db;
        float gain;
        double setting;
    };
    for (const auto& c : { VolumeCase { -80.0, 0.0f, -60.0 }, VolumeCase { 10.0, 1.9952623f, 6.0 }, VolumeCase { -6.0, 0.5011872f, -6.0 } })
    {
        doc.applyMixerState (withProperty (scene, "playerVolumeDb", c.db));
        EXPECT_NEAR (host.gain, c.gain, 1.0e-6) << (double) c.db;
        EXPECT_EQ (host.settingDb, c.setting);
        EXPECT_NEAR (host.sliderDb, c.setting, 1.0e-5);
    }
    // Counting from here shows that the two bad values below cause no volume call at all, not
    // merely a call with the old value.
    const int volumeSets = host.volumeSets;
    doc.applyMixerState (withProperty (scene, "playerVolumeDb", nan));
    doc.applyMixerState (withProperty (scene, "playerVolumeDb", "loud"));
    EXPECT_EQ (host.volumeSets, volumeSets) << "a non-finite volume keeps the current one";

    // The key is limited to 12 steps either way, so 20 becomes 12 and -30 becomes -12, while 5
    // passes unchanged.
    for (auto [given, expected] : { std::pair { 20, 12 }, std::pair { -30, -12 }, std::pair { 5, 5 } })
    {
        doc.applyMixerState (withProperty (scene, "toolbarKey", given));
        EXPECT_EQ (host.key, expected);
    }

    // The tempo is limited to 30 to 300. The in-range value comes last so that 97 is the current
    // tempo when the NaN case below checks that it is kept.
    for (auto [given, expected] : { std::pair { 10.0, 30.0 }, std::pair { 999.0, 300.0 }, std::pair { 97.0, 97.0 } })
    {
        doc.applyMixerState (withProperty (scene, "tempo", given));
        EXPECT_EQ (host.tempoBpm, expected);
    }
    doc.applyMixerState (withProperty (scene, "tempo", nan));
    EXPECT_EQ (host.tempoBpm, 97.0);
    host.tempoBpm = 500.0; // a missing tempo keeps the current one, limited and published again
    const int tempoSets = host.tempoSets;
    doc.applyMixerState (withProperty (scene, "tempo", juce::var()));
    EXPECT_EQ (host.tempoBpm, 300.0);
    EXPECT_EQ (host.tempoSets, tempoSets + 1);
}

TEST_F (ApplyFixture, groupsAreReadWithIdsCheckedAndDisabledFlagsKept)
{
    // Both groups start disabled, so the checks below show which entries keep that flag and which
    // lose it.
    host.groupList = { { 1, "Drums", 0xff0000ff, true }, { 2, "Vox", 0xff00ff00, true } };
    auto parse = [] (const char* json)
    { return juce::JSON::parse (json); };
    // An id must be a positive whole number that fits an int and is stored as a number. Zero, -4,
    // 3.5, 1e12 and the text "7" are dropped, which leaves 1, 2 and 9.
    const auto state = withProperty (doc.captureMixerState (false), "trackGroups", parse (R"([
        {"id": 1, "name": "Drums", "colour": "ff0000ff"},
        {"id": 2, "name": "Voices", "colour": "zz80ff"},
        {"id": 0, "name": "Zero", "colour": "1"},
        {"id": -4, "name": "Negative", "colour": "1"},
        {"id": 3.5, "name": "Fraction", "colour": "1"},
        {"id": 1e12, "name": "Huge", "colour": "1"},
        {"id": "7", "name": "Text", "colour": "1"},
        {"id": 9, "name": "Plain", "colour": ""}])"));
    doc.applyMixerState (state);

    ASSERT_EQ (host.groupList.size(), 3u);
    EXPECT_EQ (host.groupList[0].id, 1);
    EXPECT_TRUE (host.groupList[0].disabled) << "same id and name stays disabled";
    EXPECT_EQ (host.groupList[1].id, 2);
    EXPECT_FALSE (host.groupList[1].disabled) << "a renamed group is enabled";
    // Characters that are not hex digits are skipped, so "zz80ff" reads as 80ff. An empty colour
    // reads as 0, and neither case drops the group.
    EXPECT_EQ (host.groupList[1].colour, 0x80ffu);
    EXPECT_EQ (host.groupList[2].id, 9);
    EXPECT_EQ (host.groupList[2].colour, 0u);
}

TEST_F (ApplyFixture, workingFormLeavesTheSceneOnlyValuesAlone)
{
    host.key = 3;
    host.duckingOn = true;
    host.gain = 0.25f;
    host.ioNames = R"({"im:1": "Kick"})";
    host.savedDevice = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    auto state = doc.captureMixerState (false);
    // The key changes after the capture, so an apply that wrongly wrote the captured 3 would be
    // visible. It must stay 4.
    host.key = 4;
    doc.applyMixerState (state);
    // The counters only go up, so a sum of zero proves that none of these calls was made.
    EXPECT_EQ (host.keySets + host.volumeSets + host.ioNameLoads + host.formatCalls + host.initialiseCalls + host.openHardwareCalls, 0);
    EXPECT_EQ (host.key, 4);
    EXPECT_TRUE (host.duckingOn);
    // The pads belong to both forms, so they are loaded even here.
    EXPECT_EQ (host.padLoads, 1);

    const auto scene = withProperty (doc.captureMixerState (true), "ducking", false);
    doc.applyMixerState (withProperty (scene, "ioNames", R"({"im:1": "Snare"})"));
    EXPECT_FALSE (host.duckingOn);
    EXPECT_EQ (host.ioNames, R"({"im:1": "Snare"})");
    EXPECT_EQ (host.ioNameLoads, 1);
}

TEST_F (ApplyFixture, deviceStepCallsTheDeviceOnlyForARealChange)
{
    host.layer.devices = { { "Card", "Card", 8, 8 } };
    // The open setup matches the scene's hardware, so the cases below exercise only the rate,
    // buffer and device decisions.
    host.setup = { { { "Card", 8, 8 } }, "Card" };
    const auto scene = doc.captureMixerState (true);
    const auto hardware = scene["hardware"];
    ASSERT_TRUE (hardware.isObject());

    // Builds a device description in which a rate or buffer of zero or less leaves its attribute
    // out. That is how a case asks for a change of only one of them.
    auto deviceXml = [] (double rate, int buffer, const char* name = "Card")
    {
        juce::XmlElement e ("DEVICESETUP");
        e.setAttribute ("deviceType", "ALSA");
        e.setAttribute ("audioOutputDeviceName", name);
        if (rate > 0)
            e.setAttribute ("audioDeviceRate", rate);
        if (buffer > 0)
            e.setAttribute ("audioDeviceBufferSize", buffer);
        return e.toString (juce::XmlElement::TextFormat().singleLine());
    };

    struct Case
    {
        const char* what;
        double currentRate;
        juce::String xml;
        bool withHardware;
        int formatCalls, initialiseCalls;
        double rateAfter;
    };
    // With hardware in the state, only a different rate or buffer leads to a format call: 48000.4
    // against 48000 counts as equal, and an unreadable rate is ignored. Without hardware, the
    // whole description is compared with the saved one and a difference initialises the device.
    // XML that does not parse changes nothing on either path.
    const Case cases[] = {
        { "rate within 0.5 Hz", 48000.0, deviceXml (48000.4, 512), true, 0, 0, 48000.0 },
        { "44.1 to 48 kHz", 44100.0, deviceXml (48000.0, 512), true, 1, 0, 48000.0 },
        { "buffer only", 48000.0, deviceXml (0, 256), true, 1, 0, 48000.0 },
        { "NaN rate, same buffer", 48000.0, "<DEVICESETUP audioDeviceRate=\"nan\" audioDeviceBufferSize=\"512\"/>", true, 0, 0, 48000.0 },
        { "other device without hardware", 48000.0, deviceXml (48000.0, 512, "Other"), false, 0, 1, 48000.0 },
        { "equivalent device without hardware", 48000.0, deviceXml (48000.0, 512), false, 0, 0, 48000.0 },
        { "bad XML", 44100.0, "<DEVICESETUP audioDeviceRate=", false, 0, 0, 44100.0 },
        { "bad XML with hardware", 44100.0, "<DEVICESETUP audioDeviceRate=", true, 0, 0, 44100.0 },
    };
    for (const auto& c : cases)
    {
        host.rate = c.currentRate;
        host.bufferSize = 512;
        host.formatCalls = host.initialiseCalls = host.syncCalls = 0;
        // The saved device is reset for each case, since an earlier case may have replaced it. The
        // description in "equivalent device without hardware" equals this one, so it leads to no
        // call.
        host.savedDevice = juce::XmlDocument::parse (deviceXml (48000.0, 512));
        auto state = withProperty (scene, "audioDevice", c.xml);
        // Older paths through the device step are chosen by the absence of this key. Removing it
        // is harmless to the shared scene, because withProperty returned a clone.
        if (! c.withHardware)
            state.getDynamicObject()->removeProperty ("hardware");
        doc.applyMixerState (state);
        EXPECT_EQ (host.formatCalls, c.formatCalls) << c.what;
        EXPECT_EQ (host.initialiseCalls, c.initialiseCalls) << c.what;
        // A sync must follow each initialise and must not happen without one.
        EXPECT_EQ (host.syncCalls, c.initialiseCalls) << c.what;
        EXPECT_EQ (host.rate, c.rateAfter) << c.what;
    }
    EXPECT_EQ (host.openHardwareCalls, 0) << "the same hardware is not opened again";
}

TEST_F (ApplyFixture, hardwareWithAMissingDeviceIsReportedAndPortsRemapped)
{
    host.layer.devices = { { "Card", "Card", 8, 8 } };
    auto state = doc.captureMixerState (true);
    // The state names one device that is present and one that is not, and makes the absent one the
    // master. The apply opens what it can, moves the master to "Card" and reports "Gone".
    state = withProperty (state, "hardware", juce::JSON::parse (R"({"devices": [{"name": "Card", "ins": 8, "outs": 8},
        {"name": "Gone", "ins": 2, "outs": 2}], "master": "Gone"})"));
    doc.applyMixerState (state);
    EXPECT_EQ (host.openHardwareCalls, 1);
    ASSERT_EQ (host.setup.devices.size(), 1u);
    EXPECT_EQ (host.setup.master, "Card");
    EXPECT_EQ (host.notConnected.joinIntoString (","), "Gone");
    EXPECT_EQ (host.remapCalls, 1);
    EXPECT_TRUE (host.remapNames);
}

TEST (WaitForEngineFade, waitsTwoBlocksWithinItsBounds)
{
    /** A device that reports its block length; its callbacks may have stopped. */
    struct DeviceHost : FakeMixerHost
    {
        // This is kept apart from the fake's own blockMs, which drives the callbacks. A device can
        // then report a block length while no callbacks arrive.
        double reportedBlockMs = 0.0;
        double engineBlockMs() override { return reportedBlockMs; }
    };
    struct Case
    {
        double blockMs;
        bool running;
        double minWait, maxWait;
    };
    const double block512 = 512.0 / 48.0, block2048 = 2048.0 / 48.0;
    // The wait ends after two callbacks but not before 8 ms. If the callbacks have stopped, it
    // gives up after 2.5 blocks or 8 ms, whichever is longer: 2.5 blocks of 42.7 ms make about
    // 106.7 ms, while 2.5 blocks of 2 ms make only 5, so the 8 ms apply.
    const Case cases[] = {
        { 0.0, false, 8.0, 8.0 }, // no device: 8 ms
        { block512, true, 2 * block512 - 1.0, 3 * block512 }, // two 10.7 ms blocks, more than 8 ms
        { 1.0, true, 8.0, 8.0 }, // short blocks: the 8 ms floor
        { block2048, false, 2.5 * block2048, 2.5 * block2048 + 1.0 }, // stopped callbacks: 2.5 blocks
        { 2.0, false, 8.0, 8.0 }, // stopped, short blocks: 8 ms
    };
    for (const auto& c : cases)
    {
        DeviceHost host;
        host.reportedBlockMs = c.blockMs;
        // A block length of zero stops the fake's callbacks, so the wait can end only by its time
        // limit.
        host.blockMs = c.running ? c.blockMs : 0.0;
        MixerDocument doc (host);
        const double start = host.nowMs;
        doc.waitForEngineFade();
        EXPECT_GE (host.nowMs - start, c.minWait) << c.blockMs << " running " << c.running;
        EXPECT_LE (host.nowMs - start, c.maxWait) << c.blockMs << " running " << c.running;
        if (c.running)
        {
            EXPECT_GE (host.callbacks, 2u) << c.blockMs;
        }
    }
}

TEST_F (ApplyFixture, loadTimingRecordsAreAppendedWithCrlf)
{
    const auto file = MixerDocument::loadTimingFile();
    EXPECT_TRUE (file.isAChildOf (home.root()));
    EXPECT_TRUE (file.getFullPathName().endsWith ("Zantu Mix/load-timing.txt"));

    doc.applyMixerState (juce::JSON::parse (R"({"strips": []})"));
    doc.applyMixerState (juce::JSON::parse (R"({"tempo": 90})"));
    EXPECT_FALSE (file.exists()) << "an empty strips list writes nothing";

    auto state = doc.captureMixerState (false).clone();
    // The state now lists five strips of which one is new, which is where "1 new of 5" in the
    // expected label comes from.
    state["strips"].getArray()->add (juce::JSON::parse (R"({"type": 1, "index": 1, "name": "New"})"));
    doc.applyMixerState (state);
    // The list is not empty, but its only entry has an unusable type. The apply ends after the
    // first step, yet still writes a short record with a total.
    doc.applyMixerState (juce::JSON::parse (R"({"strips": [{"type": 9, "index": 1}]})"));

    const auto text = file.loadFileAsString();
    juce::StringArray lines;
    // Splitting at the line feed alone leaves the carriage return at the end of each piece. The
    // last piece follows the final line break and is empty, so the loop stops before it.
    lines.addTokens (text, "\n", "");
    for (int i = 0; i < lines.size() - 1; ++i)
        EXPECT_TRUE (lines[i].endsWithChar ('\r')) << "line " << i;
    // With the CRLF pairs taken out, a remaining line feed would be one written without its
    // carriage return.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    auto lineList = juce::StringArray::fromLines (text.replace ("\r\n", "\n"));
    // Record 1: date, six steps, total, blank line; record 2: date, step 1, total, blank line.
    ASSERT_GE (lineList.size(), 13);
    EXPECT_EQ (lineList[0], MixerDocument::formatLogTime (host.wallClockMs()));
    const char* labels[] = { "1 hardware / device: ", "2 create strips (1 new of 5): ", "3 order + layout: ", "4 layoutStrips: ",
                             "5 apply strip settings: ", "6 layout + I/O names + pads: " };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_TRUE (lineList[i + 1].startsWith (labels[i])) << lineList[i + 1];
        EXPECT_TRUE (lineList[i + 1].endsWith (" ms")) << lineList[i + 1];
    }
    EXPECT_TRUE (lineList[7].startsWith ("total: ")) << lineList[7];
    EXPECT_EQ (lineList[8], "");
    EXPECT_TRUE (lineList[10].startsWith ("1 hardware / device: ")) << lineList[10];
    EXPECT_TRUE (lineList[11].startsWith ("total: ")) << lineList[11];
    EXPECT_EQ (lineList[12], "");
}

TEST (LoadTimingLog, dateLineUsesDayMonthYearAnd12HourClock)
{
    struct Case
    {
        int year, month, day, hours, minutes, seconds;
        const char* text;
    };
    // juce::Time counts months from 0, so 11 is December. Hour 0 must print as 12 am and hour 12
    // as 12 pm; the day and hour have no leading zero, but minutes and seconds do.
    const Case cases[] = { { 2026, 11, 20, 17, 9, 6, "20 Dec 2026 5:09:06pm" },
                           { 2027, 0, 3, 0, 0, 59, "3 Jan 2027 12:00:59am" },
                           { 2026, 5, 1, 12, 30, 0, "1 Jun 2026 12:30:00pm" } };
    for (const auto& c : cases)
    {
        // The last argument makes this a local time, so the expected texts hold in whatever time
        // zone the test runs.
        const juce::Time time (c.year, c.month, c.day, c.hours, c.minutes, c.seconds, 0, true);
        EXPECT_EQ (MixerDocument::formatLogTime (time.toMilliseconds()), c.text);
    }
}
