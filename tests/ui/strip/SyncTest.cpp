// The strip's engine record after a sync tick: pan matrices on the pan law,
// the VCA fold-in, sends and gains, the insert effects following their
// choosers, and the readouts that come back (meters, peak hold, latency,
// marks, linked parameters).

#include "StripFixture.h"
#include "tests/support/StripControls.h"

#include "effects/core/InsertEffect.h"
#include "engine/core/AudioEngine.h"
#include "engine/core/OfflineAudioDevice.h"
#include "engine/core/ProgramFlags.h"
#include "engine/core/RoutingIds.h"
#include "mixer/MixerModel.h"
#include "mixer/PanMatrix.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/AllocationGuard.h"
#include "ui/strip/ChannelGroups.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace
{
// Decibel values as linear gains, 10^(dB/20): -6 dB gives 0.5011872 and -3 dB gives 0.7079458.
// These are the two ends of the pan law range, so they are what a centred mono strip shows at
// either end.
constexpr float c6 = 0.5011872f, c3 = 0.70794576f;

// Joins the strips to a real engine that no audio thread drives. A test changes a strip or its
// model, calls tickMixer(), then reads the engine record's atomics on the same thread, so it needs
// no waiting and no locks.
struct SyncStrips : StripFixture
{
    // Two inputs, four outputs, 48 kHz, blocks of 256. Tests below depend on these figures: the
    // latency texts turn samples into milliseconds at 48 kHz, and the tone test hands the callback
    // buffers of exactly this shape.
    SyncStrips() : device (2, 4, 48000.0, 256)
    {
        // Both flags are set before the start call, so the engine starts with them already in
        // force.
        ProgramFlags::processing64.store (true);
        engine.retro.enabled.store (false);
        engine.audioDeviceAboutToStart (&device);
    }

    void SetUp() override
    {
        StripFixture::SetUp();
        // Attaches the model to this fixture's engine, which has to happen before a test makes its
        // first strip and ticks it.
        mixerModel.playOn (engine);
        // The pan law, the hold time and the group list are shared by the tests rather than owned
        // by a strip. They are put to known values here and again in TearDown, so a test that
        // changes one cannot alter the result of the next.
        ProgramFlags::panLawDb.store (-6.0f);
        StripSync::peakHoldSec = 0;
        mixerModel.groups.list.clear();
    }

    void TearDown() override
    {
        // The strips go first, while the engine still exists. The list is not declared in this
        // struct, so left alone it would be destroyed after the engine member.
        strips.clear();
        ProgramFlags::panLawDb.store (-6.0f);
        StripSync::peakHoldSec = 0;
        mixerModel.groups.list.clear();
        StripFixture::TearDown();
    }

    // Copies one of the record's two matrices: 0 is the one for a strip playing direct, 1 the one
    // used with inserts. Each element is loaded on its own, so the four belong together only
    // because no tick runs during the copy.
    static PanMatrix::Gains matrix (const ChannelStrip& s, int which)
    {
        PanMatrix::Gains g {};
        for (size_t i = 0; i < 4; ++i)
            g[i] = s.channel().engine().panMatrix[(size_t) which][i].load();
        return g;
    }

    // Adds the item for the code to the slot's chooser if needed, then selects it. This only
    // records the choice: the effect itself is made or retired by the next tick, so a test must
    // tick before it looks at effects().
    static void choose (ChannelStrip& s, int k, int code)
    {
        StripInternals::of (s).insertsSection.ensureInsertSlotItem (k, code, {});
        StripInternals::of (s).insertsSection.setInsertSlotChoice (k, code, false);
    }

    AudioEngine engine;
    OfflineAudioDevice device;
};

// The tolerance of 2e-6 allows for float rounding but still separates near neighbours such as the
// -3 dB gain 0.707946 and cos 45 degrees, 0.707107. A balance that wrongly used the pan law would
// therefore fail.
void expectGains (const PanMatrix::Gains& actual, const PanMatrix::Gains& expected, const char* what)
{
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR (actual[i], expected[i], 2.0e-6f) << what << " element " << i;
}
} // namespace

TEST_F (SyncStrips, thePanMatricesFollowTheSourceTheModeAndThePanLaw)
{
    // The Balance curve at +50: half of the way to hard right is 45 degrees of a quarter turn, so
    // the left side is scaled by cos(45 degrees) = 0.7071 while the right stays at 1.
    const float q = (float) std::cos (std::numbers::pi / 4.0);
    struct Case
    {
        const char* what;
        int input;
        bool appMono, stereoPan;
        float pan, width, lawDb;
        // Elements 0 and 1 feed the left output from the left and right inputs, elements 2 and 3
        // feed the right output likewise. A direct mono source lies on the left input alone, hence
        // { g, 0, g, 0 }; with inserts it is already on both sides, hence the diagonal { g, 0, 0,
        // g }.
        PanMatrix::Gains direct, withInserts;
    };
    // Some rows show what must be ignored. Balance +50 carries width 30 and a -3 dB law, yet
    // neither appears in its gains. At width 0 all four elements are 0.2511886, the -6 dB gain
    // times itself (0.5011872 x 0.5011872). appMono counts for the application id but not for the
    // room id. Hard left gives 1 on the direct path but stays at the -6 dB gain with inserts.
    const Case cases[] = {
        { "mono input 3, -6 dB", 3, false, false, 0, 100, -6, { c6, 0, c6, 0 }, { c6, 0, 0, c6 } },
        { "mono input 3, -3 dB", 3, false, false, 0, 100, -3, { c3, 0, c3, 0 }, { c3, 0, 0, c3 } },
        { "stereo, Stereo Pan, width 0", 9, false, true, 0, 0, -6, { 0.25118861f, 0.25118861f, 0.25118861f, 0.25118861f }, { 0.25118861f, 0.25118861f, 0.25118861f, 0.25118861f } },
        { "stereo, Stereo Pan, width 100", 9, false, true, 0, 100, -6, { 1, 0, 0, 1 }, { 1, 0, 0, 1 } },
        { "stereo, Balance +50", 9, false, false, 50, 30, -3, { q, 0, 0, 1 }, { q, 0, 0, 1 } },
        { "room input with appMono is stereo", 0x58000003, true, false, 0, 100, -6, { 1, 0, 0, 1 }, { 1, 0, 0, 1 } },
        { "application with appMono is mono", 0x50000123, true, false, 0, 100, -6, { c6, 0, c6, 0 }, { c6, 0, 0, c6 } },
        { "application without appMono is stereo", 0x50000123, false, false, 0, 100, -6, { 1, 0, 0, 1 }, { 1, 0, 0, 1 } },
        { "mono hard left", 1, false, false, -100, 100, -6, { 1, 0, 0, 0 }, { c6, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        // A new strip for each case, so its matrices are worked out from nothing and cannot be
        // left over from the row before. The loop further down tests the opposite situation.
        auto& s = make();
        s.refreshRoutingChoices (c.input, 1, false);
        s.channel().editIoExtras ([&] (ChannelModel::IoExtras& x)
                                  { x.appMono = c.appMono; });
        StripInternals::of (s).faderSection.setPanMode (c.stereoPan);
        StripInternals::of (s).faderSection.setPan (c.pan);
        StripInternals::of (s).faderSection.setPanWidth (c.width);
        ProgramFlags::panLawDb.store (c.lawDb);
        tickMixer();
        expectGains (matrix (s, 0), c.direct, c.what);
        expectGains (matrix (s, 1), c.withInserts, c.what);
    }

    // One strip through every case in turn, twice, with an unchanged tick between: the sync keeps
    // the matrices of its last inputs, so each change of a single input must still reach them.
    auto& one = make();
    // The second round adds the step from the last case back to the first, and meets each case
    // again after its matrices have been replaced by others.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases)
        {
            one.refreshRoutingChoices (c.input, 1, false);
            one.channel().editIoExtras ([&] (ChannelModel::IoExtras& x)
                                        { x.appMono = c.appMono; });
            StripInternals::of (one).faderSection.setPanMode (c.stereoPan);
            StripInternals::of (one).faderSection.setPan (c.pan);
            StripInternals::of (one).faderSection.setPanWidth (c.width);
            ProgramFlags::panLawDb.store (c.lawDb);
            tickMixer();
            // No input has moved since the tick before, so this one may reuse the kept matrices.
            // It must leave them as they were.
            tickMixer();
            expectGains (matrix (one, 0), c.direct, c.what);
            expectGains (matrix (one, 1), c.withInserts, c.what);
        }

    // A pan law outside -6..-3, or not finite, is used as the nearer end (-6 for NaN).
    EXPECT_DOUBLE_EQ (PanMatrix::clampedLawDb (-1.0), -3.0);
    EXPECT_DOUBLE_EQ (PanMatrix::clampedLawDb (-9.0), -6.0);
    // NaN needs a rule of its own: each ordering comparison with it is false, so a plain min/max
    // clamp could hand it straight through and every gain made from it would be NaN as well.
    EXPECT_DOUBLE_EQ (PanMatrix::clampedLawDb (std::nan ("")), -6.0);
}

// The record's ready flag stays false until a tick has filled the record in. Everything set before
// that tick must be there when the flag goes up, or the strip would start with default levels.
TEST_F (SyncStrips, aNewStripIsSilentUntilItsFirstTickThenPlaysWhatItShows)
{
    auto& s = make();
    s.refreshRoutingChoices (3, 1, false);
    ChannelModelTestAccess::setFader (s.channel().model(), -6.0);
    StripInternals::of (s).inputSection.setInputGain (-12.0f);
    ChannelModelTestAccess::setPhase (s.channel().model(), true);
    ChannelModelTestAccess::setSwitch (s.channel().model(), &ChannelModel::Switches::mute, true);
    s.channel().editIoExtras ([&] (ChannelModel::IoExtras& x)
                              { x.outputExtra[2] = 11; });
    ChannelModelTestAccess::setFilter (s.channel().model(), 0, 120.0);
    EXPECT_FALSE (s.channel().engine().ready.load());

    tickMixer();
    // A reference to the live record, not a copy, so the checks after later ticks read the new
    // values through it.
    const auto& r = s.channel().engine();
    EXPECT_TRUE (r.ready.load());
    EXPECT_EQ (r.inputId.load(), 3);
    EXPECT_EQ (r.outputId.load(), 1);
    EXPECT_EQ (r.extraOutputs[2].load(), 11);
    // The gains are 10^(dB/20) of what the strip shows: -6 dB on the fader gives 0.5011872 and -12
    // dB of input gain gives 0.2511886.
    EXPECT_NEAR (r.faderGain.load(), 0.5011872f, 1e-6f);
    EXPECT_NEAR (r.inputGain.load(), 0.25118864f, 1e-6f);
    EXPECT_TRUE (r.phaseInvert.load());
    EXPECT_TRUE (r.muted.load());
    EXPECT_FLOAT_EQ (r.hpfFreq.load(), 120.0f);

    // At the fader's floor the gain is 0; a send at its floor, within 0.01 dB, sends nothing.
    ChannelModelTestAccess::setFader (s.channel().model(), -96.0);
    StripInternals::of (s).sends.setSendLevel (0, StripControls::sendKnob (s, 0).getMinimum() + 0.01f);
    StripInternals::of (s).sends.setSendLevel (1, -6.0f);
    ChannelModelTestAccess::setSendPre (s.channel().model(), 1, true);
    tickMixer();
    // Exactly 0, not merely small: the plain formula would give 10^(-96/20), about 0.000016, and
    // the strip would never be fully silent.
    EXPECT_EQ (r.faderGain.load(), 0.0f);
    EXPECT_EQ (r.sendLevel[0].load(), 0.0f);
    EXPECT_NEAR (r.sendLevel[1].load(), 0.5011872f, 1e-6f);
    EXPECT_TRUE (r.sendPre[1].load());

    // Hidden send rows are written from their stored values.
    s.setHiddenSend (4, { 3, 0.0, true, true });
    tickMixer();
    EXPECT_EQ (r.sendTarget[4].load(), 3);
    EXPECT_FLOAT_EQ (r.sendLevel[4].load(), 1.0f);
    EXPECT_TRUE (r.sendPre[4].load() && r.sendMute[4].load());
}

// The main window's tick runs the listed strips' channels through the mixer model, then the
// strips' readouts in one call, which reads ahead of the strip it reads: every strip listed
// (first, last, a lone one) gets its tick, and one left off the list none. The readouts alone
// write no record.
TEST_F (SyncStrips, aTickOverAListSyncsEveryStripOnItAndNoOther)
{
    // No strips checks that an empty list is accepted. One to five cover the reading ahead, where
    // the last strip has no successor and a lone one is first and last at once.
    for (const size_t count : { 0u, 1u, 2u, 3u, 5u })
    {
        // This destroys the strips of the previous count. The raw pointers to them are gone as
        // well, because both vectors live only for one pass of the loop.
        strips.clear();
        std::vector<ChannelStrip*> list;
        for (size_t i = 0; i < count; ++i)
        {
            auto& s = make (ChannelStrip::Audio, (int) i + 1);
            ChannelModelTestAccess::setFader (s.channel().model(), -6.0);
            list.push_back (&s);
        }
        auto& unlisted = make (ChannelStrip::Audio, (int) count + 1);
        // Run before any model tick on purpose: if the readouts wrote the record themselves, ready
        // would already be true here and the checks after the real tick would prove nothing.
        StripSync::syncAll (list);
        for (auto* s : list)
            EXPECT_FALSE (s->channel().engine().ready.load()) << count << " strips: the readouts only read";
        std::vector<Channel*> channels;
        for (auto* s : list)
            channels.push_back (&s->channel());
        // The listed channels follow no VCA head and link none.
        struct Apart final : ChannelNeighbours
        {
            int vcaHeads (size_t, Heads&) const override { return 0; }
            std::vector<Channel*> linkedChannels (size_t) const override { return {}; }
        };
        // A separate model, given its channels directly. The fixture's own model is not ticked in
        // this test, so only the channels in this list can become ready.
        MixerModel model;
        model.runTicks (channels, Apart());
        StripSync::syncAll (list);
        for (size_t i = 0; i < count; ++i)
        {
            const auto& r = list[i]->channel().engine();
            EXPECT_TRUE (r.ready.load()) << count << " strips, strip " << i;
            EXPECT_NEAR (r.faderGain.load(), c6, 1e-6f) << count << " strips, strip " << i;
        }
        EXPECT_FALSE (unlisted.channel().engine().ready.load()) << count << " strips";
    }
}

// Pins the sync's plain copies of the controls and what it skips: a copy a tick late (one told of
// a change by an asynchronous listener) or one missed by a silent set would leave the engine on
// the old value, and so would an input the idle tick's check overlooks (the remote, a learned
// control, a restore, a VCA head above, the pan law, the strip's number).
TEST_F (SyncStrips, everyControlReachesTheRecordOnTheNextTickHoweverItWasSet)
{
    auto& s = make();
    s.refreshRoutingChoices (3, 1, false);
    auto& head = make (ChannelStrip::Audio, 2);
    auto& otherHead = make (ChannelStrip::Audio, 3);
    // Two heads with different numbers: s follows number 2, whose fader is moved by cases below,
    // and the last case moves it to number 3, which rests at -20 dB. The link goes by number in
    // the channel model; no place.vcaMaster is set here.
    head.channel().setLink (&ChannelModel::Links::vcaHead, true);
    head.channel().setLink (&ChannelModel::Links::vcaNum, 2);
    otherHead.channel().setLink (&ChannelModel::Links::vcaHead, true);
    otherHead.channel().setLink (&ChannelModel::Links::vcaNum, 3);
    ChannelModelTestAccess::setFader (otherHead.channel().model(), -20.0);
    s.channel().setLink (&ChannelModel::Links::vcaOf, 2);
    auto& donor = make();
    // The donor gets a full copy of the strip's saved state, VCA link included. Restoring the
    // donor onto the strip later then changes the mute and leaves the rest of the setup standing.
    donor.restoreState (s.channel().writeIdentity());
    // Fills the record once before the cases begin, so each of them tests a change to a running
    // strip and not its first tick, which has to write everything anyway.
    tickMixer();
    const auto& r = s.channel().engine();
    const auto gainIs = [] (const EngineChannel& e, double db)
    { return std::abs (e.faderGain.load() - (float) std::pow (10.0, db / 20.0)) < 1e-6f; };
    // set moves one input to its "on" or "off" value by one particular route, and holds tells
    // whether the record shows it. Values that are only copied are compared exactly, computed
    // gains within a small tolerance.
    struct Case
    {
        const char* what;
        std::function<void (ChannelStrip&, bool)> set;
        std::function<bool (const EngineChannel&, bool)> holds;
    };
    // The order of the rows matters. Each ends in its "off" state, which the next ones take as
    // their start. The folder row leaves the head's fader at -10 dB, and the fader row after it
    // brings it back to 0; the relinking row then expects 0 dB from that head.
    const Case cases[] = {
        { "fader, set in the model", [] (ChannelStrip& c, bool on)
          { ChannelModelTestAccess::setFader (c.channel().model(), on ? -6.0 : 0.0); },
          [] (const EngineChannel& e, bool on)
          { return std::abs (e.faderGain.load() - (on ? 0.5011872f : 1.0f)) < 1e-6f; } },
        { "fader, dragged", [] (ChannelStrip& c, bool on)
          { StripControls::fader (c).setValue (on ? -6.0 : 0.0, juce::sendNotificationSync); },
          [] (const EngineChannel& e, bool on)
          { return std::abs (e.faderGain.load() - (on ? 0.5011872f : 1.0f)) < 1e-6f; } },
        { "low cut, notified set", [] (ChannelStrip& c, bool on)
          { StripControls::hpfKnob (c).setValue (on ? 150.0 : 20.0, juce::sendNotificationSync); },
          [] (const EngineChannel& e, bool on)
          { return e.hpfFreq.load() == (on ? 150.0f : 20.0f); } },
        { "high cut, set in the model", [] (ChannelStrip& c, bool on)
          { ChannelModelTestAccess::setFilter (c.channel().model(), 1, on ? 5000.0 : 20000.0); },
          [] (const EngineChannel& e, bool on)
          { return e.lpfFreq.load() == (on ? 5000.0f : 20000.0f); } },
        { "mute, clicked", [] (ChannelStrip& c, bool on)
          { StripControls::muteButton (c).setToggleState (on, juce::sendNotificationSync); },
          [] (const EngineChannel& e, bool on)
          { return e.muted.load() == on; } },
        { "solo, set in the model", [] (ChannelStrip& c, bool on)
          { ChannelModelTestAccess::setSwitch (c.channel().model(), &ChannelModel::Switches::solo, on); },
          [] (const EngineChannel& e, bool on)
          { return e.solo.load() == on; } },
        { "solo safe, clicked", [] (ChannelStrip& c, bool on)
          { StripControls::safeButton (c).setToggleState (on, juce::sendNotificationSync); },
          [] (const EngineChannel& e, bool on)
          { return e.soloSafe.load() == on; } },
        { "phase, set in the model", [] (ChannelStrip& c, bool on)
          { ChannelModelTestAccess::setPhase (c.channel().model(), on); },
          [] (const EngineChannel& e, bool on)
          { return e.phaseInvert.load() == on; } },
        { "send 3 pre, set in the model", [] (ChannelStrip& c, bool on)
          { ChannelModelTestAccess::setSendPre (c.channel().model(), 2, on); },
          [] (const EngineChannel& e, bool on)
          { return e.sendPre[2].load() == on; } },
        { "insert 2 bypass, set in the model", [] (ChannelStrip& c, bool on)
          { ChannelModelTestAccess::setInsertBypassed (c.channel().model(), 1, on); },
          [] (const EngineChannel& e, bool on)
          { return e.insertBypassed[1].load() == on; } },
        { "input, silent choice", [] (ChannelStrip& c, bool on)
          { c.refreshRoutingChoices (on ? 4 : 3, 1, false); },
          [] (const EngineChannel& e, bool on)
          { return e.inputId.load() == (on ? 4 : 3); } },
        { "extra output, stored", [] (ChannelStrip& c, bool on)
          { c.channel().editIoExtras ([&] (ChannelModel::IoExtras& x)
                                      { x.outputExtra[4] = on ? 12 : 0; }); },
          [] (const EngineChannel& e, bool on)
          { return e.extraOutputs[4].load() == (on ? 12 : 0); } },
        { "extra input, stored", [] (ChannelStrip& c, bool on)
          { c.channel().editIoExtras ([&] (ChannelModel::IoExtras& x)
                                      { x.extraInputIds[9] = on ? 5 : 0; }); },
          [] (const EngineChannel& e, bool on)
          { return e.extraInputs[9].load() == (on ? 5 : 0); } },
        { "extra application, stored", [] (ChannelStrip& c, bool on)
          { c.channel().editIoExtras ([&] (ChannelModel::IoExtras& x)
                                      { x.extraAppHashes[6] = on ? 0x123 : -1; }); },
          [] (const EngineChannel& e, bool on)
          { return e.extraAppHashes[6].load() == (on ? 0x123 : -1); } },
        { "application mono, stored", [] (ChannelStrip& c, bool on)
          { c.channel().editIoExtras ([&] (ChannelModel::IoExtras& x)
                                      { x.appMono = on; }); },
          [] (const EngineChannel& e, bool on)
          { return e.appMono.load() == on; } },
        { "send 2 mute, set in the model", [] (ChannelStrip& c, bool on)
          { ChannelModelTestAccess::setSendMuted (c.channel().model(), 1, on); },
          [] (const EngineChannel& e, bool on)
          { return e.sendMute[1].load() == on; } },
        { "send 6, hidden", [] (ChannelStrip& c, bool on)
          { c.setHiddenSend (5, { 3, -6.0, on, false }); },
          [] (const EngineChannel& e, bool on)
          { return e.sendTarget[5].load() == 3 && e.sendPre[5].load() == on; } },
        { "pan, through its control", [] (ChannelStrip& c, bool on)
          { StripInternals::of (c).faderSection.setPan (on ? -100.0f : 0.0f); },
          [] (const EngineChannel& e, bool on)
          { return std::abs (e.panMatrix[0][2].load() - (on ? 0.0f : c6)) < 2e-6f; } },
        { "fader, from the remote", [] (ChannelStrip& c, bool on)
          { c.remote().setFaderFromRemote (on ? -6.0 : 0.0); },
          [&] (const EngineChannel& e, bool on)
          { return gainIs (e, on ? -6.0 : 0.0); } },
        { "solo, from the remote", [] (ChannelStrip& c, bool on)
          { c.remote().setToggleFromRemote ("solo", on); },
          [] (const EngineChannel& e, bool on)
          { return e.solo.load() == on; } },
        { "low cut, learned", [] (ChannelStrip& c, bool on)
          { c.remote().applyLearnTarget ("hpf", on ? 64 : 0, false); },
          [] (const EngineChannel& e, bool on)
          { return e.hpfFreq.load() == (float) ChannelModel::learnedFilterHz (on ? 64 : 0); } },
        { "high cut, settings applied", [] (ChannelStrip& c, bool on)
          {
              // The whole settings block is captured and applied again with one value changed, so
              // the high cut arrives as part of a bulk change and not through its own setter.
              auto settings = c.channel().captureSettings();
              settings.lpf = on ? 8000.0 : 20000.0;
              c.applySettings (settings); },
          [] (const EngineChannel& e, bool on)
          { return e.lpfFreq.load() == (on ? 8000.0f : 20000.0f); } },
        { "mute, a document restored", [&] (ChannelStrip& c, bool on)
          {
              // The mute is changed on the donor only. The strip learns of it through the restored
              // document, a route that touches none of its own mute controls.
              ChannelModelTestAccess::setSwitch (donor.channel().model(), &ChannelModel::Switches::mute, on);
              c.restoreState (donor.channel().writeIdentity()); },
          [] (const EngineChannel& e, bool on)
          { return e.muted.load() == on; } },
        { "the pan law, program-wide", [] (ChannelStrip&, bool on)
          { ProgramFlags::panLawDb.store (on ? -3.0f : -6.0f); },
          [] (const EngineChannel& e, bool on)
          { return std::abs (e.panMatrix[0][0].load() - (on ? c3 : c6)) < 2e-6f; } },
        { "renumbered", [] (ChannelStrip& c, bool on)
          { c.channel().editIdentity ([on] (ChannelModel::Identity& id)
                                      { id.index = on ? 5 : 1; }); },
          [] (const EngineChannel& e, bool on)
          { return e.index.load() == (on ? 5 : 1); } },
        { "the VCA head's mute", [&] (ChannelStrip&, bool on)
          { ChannelModelTestAccess::setSwitch (head.channel().model(), &ChannelModel::Switches::mute, on); },
          [] (const EngineChannel& e, bool on)
          { return e.muted.load() == on; } },
        { "the VCA head made a folder", [&] (ChannelStrip&, bool on)
          {
              // The head stays at -10 dB in both states, so only the folder link moves the result:
              // as a folder it passes on no level and the member plays at 0 dB, as a plain head it
              // pulls the member to -10 dB.
              ChannelModelTestAccess::setFader (head.channel().model(), -10.0);
              head.channel().setLink (&ChannelModel::Links::vcaFolder, on); },
          [&] (const EngineChannel& e, bool on)
          { return gainIs (e, on ? 0.0 : -10.0); } },
        { "the VCA head's fader", [&] (ChannelStrip&, bool on)
          { ChannelModelTestAccess::setFader (head.channel().model(), on ? -4.0 : 0.0); },
          [&] (const EngineChannel& e, bool on)
          { return gainIs (e, on ? -4.0 : 0.0); } },
        { "a generator chosen in slot 1", [] (ChannelStrip& c, bool on)
          {
              // Test Tone, then "- Empty -".
              StripInternals::of (c).insertsSection.suppressEditorOpen[0] = true;
              // Both results are checked: the slot's effect pointer, and the flag saying that a
              // generator is active. "- Empty -" must null the pointer and drop the flag in the
              // same tick.
              choose (c, 0, on ? 27 : 1); },
          [] (const EngineChannel& e, bool on)
          { return e.generatorActive.load() == on && (e.inserts[0].load() != nullptr) == on; } },
        { "relinked to another VCA head", [&] (ChannelStrip& c, bool on)
          { c.channel().setLink (&ChannelModel::Links::vcaOf, on ? 3 : 2); },
          [&] (const EngineChannel& e, bool on)
          { return gainIs (e, on ? -20.0 : 0.0); } },
    };
    for (const auto& c : cases)
        for (const bool on : { true, false, true, false })
        {
            c.set (s, on);
            tickMixer();
            EXPECT_TRUE (c.holds (r, on)) << c.what << (on ? ", set" : ", back");
        }

    // An idle tick writes no field: what another writer put there stays. The next tick after
    // any input moved puts every field back, and so does one within thirty idle ticks.
    auto& w = s.channel().engine();
    // Each value differs from what the strip's own state would give, so it is clear whether a tick
    // has written the field or passed over it.
    const auto writeElsewhere = [&]
    {
        w.muted.store (true);
        w.hpfFreq.store (400.0f);
        w.extraInputs[9].store (7);
        w.extraOutputs[4].store (13);
        w.panMatrix[0][0].store (0.25f);
    };
    // True once all five fields hold the strip's resting state again: no mute, low cut at 20 Hz,
    // no extra input or output, and the centre gain of the -6 dB law.
    const auto putBack = [&]
    {
        return ! r.muted.load() && r.hpfFreq.load() == 20.0f && r.extraInputs[9].load() == 0 && r.extraOutputs[4].load() == 0
               && std::abs (r.panMatrix[0][0].load() - c6) < 2e-6f;
    };
    writeElsewhere();
    // Three ticks are well inside the thirty after which an idle strip is written again in full,
    // and the tick just before these did write, because its VCA link had changed.
    for (int tick = 0; tick < 3; ++tick)
        tickMixer();
    EXPECT_TRUE (r.muted.load() && r.hpfFreq.load() == 400.0f && r.extraInputs[9].load() == 7 && r.extraOutputs[4].load() == 13);
    EXPECT_EQ (r.panMatrix[0][0].load(), 0.25f);
    // The input gain is none of the five overwritten fields. One moved input must bring back the
    // whole record, not just the field that belongs to it.
    StripInternals::of (s).inputSection.setInputGain (-3.0f);
    tickMixer();
    EXPECT_TRUE (putBack());

    writeElsewhere();
    int ticks = 0;
    // The limit of 60 only keeps the loop from running for ever should the fields never return;
    // the real bound is checked after it.
    while (! putBack() && ticks < 60)
    {
        tickMixer();
        ++ticks;
    }
    // More than three shows that idle ticks really skip the writing, at most thirty that a foreign
    // value does not last. At thirty ticks a second that is one second.
    EXPECT_GT (ticks, 3);
    EXPECT_LE (ticks, 30);
}

// The walk goes from the member to near (number 1) and on to far (number 2), adding the levels in
// dB. With the member at 0, near at -10 and far at +3 the sum is -7 dB, a gain of about 0.447.
TEST_F (SyncStrips, vcaHeadsFoldTheirLevelsMuteAndSoloIntoTheirMembers)
{
    auto& member = make (ChannelStrip::Audio, 1);
    auto& near = make (ChannelStrip::Audio, 2);
    auto& far = make (ChannelStrip::Audio, 3);
    near.channel().setLink (&ChannelModel::Links::vcaHead, true);
    near.channel().setLink (&ChannelModel::Links::vcaNum, 1);
    far.channel().setLink (&ChannelModel::Links::vcaHead, true);
    far.channel().setLink (&ChannelModel::Links::vcaNum, 2);
    ChannelModelTestAccess::setFader (near.channel().model(), -10.0);
    ChannelModelTestAccess::setFader (far.channel().model(), 3.0);
    member.channel().setLink (&ChannelModel::Links::vcaOf, 1);
    // The chain is entered twice: as numbers in the channel links, which the model's tick follows,
    // and as strip pointers, which collectVcaMasters() walks. Both must describe the same chain or
    // the two results would disagree.
    member.place.vcaMaster = &near;
    near.channel().setLink (&ChannelModel::Links::vcaOf, 2);
    near.place.vcaMaster = &far;
    EXPECT_EQ (member.place.collectVcaMasters(), (std::vector<ChannelStrip*> { &near, &far }));

    tickMixer();
    EXPECT_NEAR (member.channel().engine().faderGain.load(), (float) std::pow (10.0, -7.0 / 20.0), 1e-6f);
    EXPECT_NEAR (member.place.vcaLevelDb, -7.0, 1e-9);

    // A head at -96 silences its members although the sum alone would still give a gain (-96 dB
    // with the near head at 0; with it at -10 the sum is below the gain's own floor).
    ChannelModelTestAccess::setFader (near.channel().model(), 0.0);
    ChannelModelTestAccess::setFader (far.channel().model(), -96.0);
    tickMixer();
    EXPECT_EQ (member.channel().engine().faderGain.load(), 0.0f);
    ChannelModelTestAccess::setFader (near.channel().model(), -10.0);

    // A folder head passes on only its mute and solo.
    ChannelModelTestAccess::setFader (far.channel().model(), -20.0);
    far.channel().setLink (&ChannelModel::Links::vcaFolder, true);
    ChannelModelTestAccess::setSwitch (far.channel().model(), &ChannelModel::Switches::mute, true);
    ChannelModelTestAccess::setSwitch (far.channel().model(), &ChannelModel::Switches::solo, true);
    tickMixer();
    // Only near's -10 dB counts, a gain of 0.316. Had the folder's -20 dB been added the gain
    // would be 0.032.
    EXPECT_NEAR (member.channel().engine().faderGain.load(), (float) std::pow (10.0, -10.0 / 20.0), 1e-6f);
    EXPECT_TRUE (member.channel().engine().muted.load());
    EXPECT_TRUE (member.channel().engine().solo.load());
    // The head's mute is folded into the engine record only. The member's own button stays off, so
    // releasing the head gives back the member's own state.
    EXPECT_FALSE (StripControls::muteButton (member).getToggleState());

    // Heads that point at each other, or back at the member, end the walk at the repeat.
    far.channel().setLink (&ChannelModel::Links::vcaOf, 1);
    far.place.vcaMaster = &near;
    EXPECT_EQ (member.place.collectVcaMasters(), (std::vector<ChannelStrip*> { &near, &far }));
    // The member itself is not in the result: it ends the walk but is no head of its own.
    far.place.vcaMaster = &member;
    EXPECT_EQ (member.place.collectVcaMasters(), (std::vector<ChannelStrip*> { &near, &far }));

    // A head that has gone is not found.
    forget (near);
    // far still exists but could be reached only through near, so the list is empty and not just
    // one shorter.
    EXPECT_TRUE (member.place.collectVcaMasters().empty());
    tickMixer();
    // With no head to be found the level reads 1000.0 instead of a sum in dB, so it must not be
    // used as a level without checking for that.
    EXPECT_EQ (member.place.vcaLevelDb, 1000.0);
}

TEST_F (SyncStrips, unchangedTicksAllocateNothing)
{
    juce::Component parent;
    std::array<ChannelStrip*, 3> row {};
    placeRowOfThree (parent, row, RowPlacement::offDesktop);
    auto& s = *row[0];
    s.refreshRoutingChoices (3, 1, false);
    auto sc = s.channel().filterSc (0);
    sc.src = 3; // Audio 2 beside it, named in the filter's description
    sc.amount = 40.0;
    s.setFilterScSettings (0, sc);
    // The first ticks may allocate while texts and kept values are built up. Counting begins once
    // they have settled.
    for (int i = 0; i < 3; ++i)
        tickMixer();
    // Makes sure the description does name the source before the count starts. Composing that text
    // anew on each tick would allocate, and without this check a description that was never built
    // would pass as well.
    EXPECT_TRUE (StripControls::hpfKnob (s).getDescription().contains (row[1]->channel().identity().name));
    EXPECT_EQ (testkit::AllocationGuard::countAllocations ([&]
                                                           { tickMixer(); }),
               0);

    // A renamed source is named on the next tick.
    row[1]->setChannelName ("Kick In");
    tickMixer();
    EXPECT_TRUE (StripControls::hpfKnob (s).getDescription().contains ("Kick In"));
}

TEST_F (SyncStrips, theSlotsFollowTheirChoosersAndAGeneratorIsHeardOnlyUnbypassed)
{
    auto& s = make();
    choose (s, 0, 27); // Test Tone
    // Choosing alone makes nothing. The effect appears with the tick, which also hands its pointer
    // to the engine record.
    EXPECT_EQ (s.channel().effects()[0], nullptr);
    tickMixer();
    ASSERT_NE (s.channel().effects()[0], nullptr);
    EXPECT_EQ (s.channel().effects()[0]->typeCode(), 27);
    EXPECT_EQ (s.channel().engine().inserts[0].load(), s.channel().effects()[0].get());
    EXPECT_TRUE (s.channel().engine().generatorActive.load());
    auto* made = s.channel().effects()[0].get();
    tickMixer();
    EXPECT_EQ (s.channel().effects()[0].get(), made); // the same choice makes nothing new

    ChannelModelTestAccess::setInsertBypassed (s.channel().model(), 0, true);
    tickMixer();
    EXPECT_FALSE (s.channel().engine().generatorActive.load());
    EXPECT_TRUE (s.channel().engine().insertBypassed[0].load());
    EXPECT_EQ ((int) StripControls::insertBox (s, 0).getProperties()["slotOff"], 1);

    // "- Empty -" retires the effect and clears a missing plug-in's id.
    ChannelModelTestAccess::inserts (s.channel().model()).setAbsentPluginId (0, 0x40000123);
    // The slot is still bypassed from the step above, so the checks below also show that an empty
    // slot carries no bypass mark and that the stored plug-in id goes back to 0.
    StripInternals::of (s).insertsSection.setInsertSlotChoice (0, 1, true);
    tickMixer();
    EXPECT_EQ (s.channel().effects()[0], nullptr);
    EXPECT_EQ (s.channel().engine().inserts[0].load(), nullptr);
    EXPECT_EQ (s.channel().inserts().absentPluginId (0), 0);
    EXPECT_EQ ((int) StripControls::insertBox (s, 0).getProperties()["slotOff"], 0); // bypassed but empty: no mark

    // A hidden slot is installed from its stored id.
    StripInternals::of (s).insertsSection.setInsertSlotChoice (4, 49, false);
    tickMixer();
    ASSERT_NE (s.channel().effects()[4], nullptr);
    EXPECT_EQ (s.channel().effects()[4]->typeCode(), 49);

    // While the strip fades out before removal its slots are left alone.
    s.channel().engine().removing.store (true);
    // "- Empty -" would normally retire the effect on the next tick. With the removing flag up it
    // must stay in place, because the strip is still fading out.
    StripInternals::of (s).insertsSection.setInsertSlotChoice (4, 1, false);
    tickMixer();
    EXPECT_NE (s.channel().effects()[4], nullptr);
}

TEST_F (SyncStrips, aLinkedParameterFollowsNextTickWithoutEchoButTheKeyDoesNot)
{
    juce::Component parent;
    std::array<ChannelStrip*, 3> row {};
    placeRowOfThree (parent, row, RowPlacement::offDesktop);
    auto& a = *row[0];
    auto& b = *row[1];
    auto& other = *row[2];
    mixerModel.groups.list.push_back ({ 7, "Drums", 0, false });
    a.channel().setIdentityField (&ChannelModel::Identity::group, 7);
    b.channel().setIdentityField (&ChannelModel::Identity::group, 7);
    for (auto* s : row)
    {
        choose (*s, 1, s == &other ? 5 : 4); // Compressor, a Reverb on the third strip
        // The effects are made by the tick, so the references below can be taken only after it.
        tickMixer();
    }
    ASSERT_EQ (mixerModel.linkedChannels (a.channel()), (std::vector<Channel*> { &b.channel() }));
    auto& fa = *a.channel().effects()[1];
    auto& fb = *b.channel().effects()[1];
    const float otherBefore = other.channel().effects()[1]->getParam (0);
    const float keyBefore = fb.getParam (9);

    fa.setParamClamped (0, -30.0f);
    fa.setParamClamped (9, 205.0f); // the key source
    // Guards the test itself: if the new key value had been clamped back to the old one, "B did
    // not follow" would be true for the wrong reason.
    ASSERT_NE (fa.getParam (9), keyBefore);
    tickMixer();
    EXPECT_FLOAT_EQ (fb.getParam (0), -30.0f);
    EXPECT_EQ (fb.getParam (9), keyBefore);
    EXPECT_EQ (other.channel().effects()[1]->getParam (0), otherBefore);

    // B's own tick sends nothing back: a change made on A in between stays A's.
    fa.setParamClamped (0, -20.0f);
    tickMixer();
    EXPECT_FLOAT_EQ (fa.getParam (0), -20.0f);
    tickMixer();
    EXPECT_FLOAT_EQ (fb.getParam (0), -20.0f);

    // A disabled group links nothing; a selection still does.
    mixerModel.groups.list[0].disabled = true;
    EXPECT_TRUE (mixerModel.linkedChannels (a.channel()).empty());
    // The third strip is in no group and holds another kind of effect, yet the selection links it.
    // B is not selected, and with its group disabled it drops out.
    a.setSelected (true);
    other.setSelected (true);
    EXPECT_EQ (mixerModel.linkedChannels (a.channel()), (std::vector<Channel*> { &other.channel() }));
}

TEST_F (SyncStrips, metersFallAndThePeakHoldFollowsAfterItsSeconds)
{
    auto& s = make();
    StripSync::peakHoldSec = 2;
    // A peak of 1.0 is 0 dB and 0.5 is 20 x log10(0.5) = -6.02 dB.
    s.channel().engine().peakL.store (1.0f); // 0 dB
    s.channel().engine().peakR.store (0.5f);
    s.channel().engine().inputPeakL.store (0.9f);
    tickMixer();
    EXPECT_FLOAT_EQ (s.meterLevels()[0], 0.0f);
    EXPECT_NEAR (s.meterLevels()[1], -6.0206f, 1e-3f);
    EXPECT_EQ (StripControls::peakLabel (s).getText(), "0.0");
    EXPECT_EQ (s.channel().engine().inputPeakL.load(), 0.0f); // the taps not shown are cleared too

    const float quiet = 0.1f; // -20 dB
    // Two seconds of hold last 60 ticks, so a second counts as 30. The label keeps 0.0 through
    // tick 60 and gives way on the next, while the meter falls 1.5 dB a tick from the start.
    for (int tick = 1; tick <= 60; ++tick)
    {
        // The peak is stored afresh before each tick, because a tick takes the peak and clears it.
        s.channel().engine().peakL.store (quiet);
        tickMixer();
        if (tick == 1)
        {
            EXPECT_FLOAT_EQ (s.meterLevels()[0], -1.5f);
        }
        EXPECT_EQ (StripControls::peakLabel (s).getText(), "0.0") << "tick " << tick;
    }
    s.channel().engine().peakL.store (quiet);
    tickMixer();
    EXPECT_EQ (StripControls::peakLabel (s).getText(), "-20.0");

    // A VCA head meters the loudest of itself and its members.
    auto& head = make (ChannelStrip::Audio, 2);
    head.channel().setLink (&ChannelModel::Links::vcaHead, true);
    head.channel().setLink (&ChannelModel::Links::vcaNum, 1);
    s.channel().setLink (&ChannelModel::Links::vcaOf, 1);
    // The pointers are set in both directions: the member needs its head to hand its level to, and
    // the head's list names the member.
    s.place.vcaMaster = &head;
    head.place.vcaMembers.emplace_back (&s);
    tickMixer(); // the member's tick hands its shown level to its head's next reading
    // Compared with the member and not with a fixed number, since the member's meter is itself
    // falling without a new peak.
    EXPECT_FLOAT_EQ (head.meterLevels()[0], s.meterLevels()[0]);

    // The hold shows "-inf" at -96 dB and below, tenths above.
    StripSync::peakHoldSec = 0;
    // Drops the -20 dB held from before, so the much lower peak that follows can show at once.
    s.resetPeakHold();
    s.channel().engine().peakL.store (std::pow (10.0f, -95.9f / 20.0f));
    tickMixer();
    EXPECT_EQ (StripControls::peakLabel (s).getText(), "-95.9");
}

TEST_F (SyncStrips, theReadoutsShowLatencyTheSafeMarkAndTheSendMarks)
{
    auto& s = make();
    // At 48 kHz 128 samples are 2.67 ms, shown as 2.7, and the 256 samples of delay below are 5.33
    // ms, shown as 5.3. The added delay appears in the label only when there is one.
    s.channel().engine().insertLatency = 128;
    tickMixer();
    EXPECT_EQ (StripInternals::of (s).latencyLabel.getText(), "2.7 ms");
    s.channel().engine().pdcDelay.store (256);
    tickMixer();
    EXPECT_EQ (StripInternals::of (s).latencyLabel.getText(), "2.7 +5.3 ms");
    // Only the end is compared, since the help text stands in front of the figures.
    EXPECT_TRUE (StripInternals::of (s).latencyLabel.getTooltip().endsWith ("\nInsert latency: 2.7 ms\nPDC delay added: 5.3 ms"));
    // The figures have not changed, so a tick that compared nothing but numbers would leave the
    // freshly set help text without them.
    s.refreshHelpTexts(); // a help refresh (a language change) keeps the figures after the next tick
    tickMixer();
    EXPECT_TRUE (StripInternals::of (s).latencyLabel.getTooltip().endsWith ("\nInsert latency: 2.7 ms\nPDC delay added: 5.3 ms"));

    ChannelModelTestAccess::setSwitch (s.channel().model(), &ChannelModel::Switches::safe, true);
    tickMixer();
    EXPECT_TRUE ((bool) StripControls::soloButton (s).getProperties()["safeMark"]);
    EXPECT_EQ (StripControls::soloButton (s).getDescription(), "Solo Safe is on.");

    // A muted send is marked only with a target.
    ChannelModelTestAccess::setSendMuted (s.channel().model(), 0, true);
    tickMixer();
    EXPECT_TRUE (StripControls::sendMuteButton (s, 0).getToggleState());
    // The mute button shows the mute either way, but the box has nothing to mark until a target is
    // chosen. The same mute then gives the mark 2.
    EXPECT_EQ ((int) StripControls::sendBox (s, 0).getProperties()["slotOff"], 0);
    StripInternals::of (s).sends.refreshSendChoices (nullptr, false);
    ChannelModelTestAccess::setSendChoice (s.channel().model(), 0, 3);
    tickMixer();
    EXPECT_EQ ((int) StripControls::sendBox (s, 0).getProperties()["slotOff"], 2);
    EXPECT_TRUE (s.channel().engine().sendMute[0].load());
    EXPECT_EQ (s.channel().engine().sendTarget[0].load(), 3);

    // The readout shows what the fader holds, "CC?" while it waits to learn.
    ChannelModelTestAccess::setFader (s.channel().model(), -95.95);
    tickMixer();
    EXPECT_EQ (StripControls::faderValueBox (s).shownText, "-inf");
    // The fader does not move here. The waiting flag alone must change the text, so the readout
    // cannot depend on the fader value only.
    StripControls::faderValueBox (s).learnWaiting = true;
    tickMixer();
    EXPECT_EQ (StripControls::faderValueBox (s).shownText, "CC?");
}

TEST_F (SyncStrips, aTestToneOnAStripWithoutInputIsHeardAndBypassedIsNot)
{
    auto& master = make (ChannelStrip::Master, 1);
    master.refreshRoutingChoices (-1, 10, false);
    auto& s = make (ChannelStrip::Audio, 1);
    s.refreshRoutingChoices (RoutingIds::noInputId, 1, false);
    choose (s, 0, 27); // Test Tone
    // Set after the choice but before the first tick, which is in time because the effect is made
    // by the tick.
    StripInternals::of (s).insertsSection.suppressEditorOpen[0] = true;

    // Runs the tick, the ordering and the audio callback by hand and returns the RMS of the first
    // output. Both hardware inputs are silent, so whatever is measured was made inside the engine.
    auto outputRms = [&]
    {
        std::array<std::vector<float>, 4> outs;
        for (auto& o : outs)
            o.assign (256, 0.0f);
        std::vector<float> silence (256, 0.0f);
        const float* ins[2] = { silence.data(), silence.data() };
        float* outPtrs[4] = { outs[0].data(), outs[1].data(), outs[2].data(), outs[3].data() };
        double sum = 0.0;
        for (int tick = 0; tick < 6; ++tick)
        {
            tickMixer();
            // After the tick, so the order is worked out from the routing just written, and before
            // the blocks that are to use it.
            engine.updateOrder();
            // Seven blocks of 256 samples are 37 ms, a little over one tick at thirty a second.
            for (int b = 0; b < 7; ++b)
            {
                engine.audioDeviceIOCallbackWithContext (ins, 2, outPtrs, 4, 256, {});
                // The first three ticks, 21 blocks or 112 ms, are not measured. They let a new
                // tone come up and, on the second call, let the bypassed one die away, which would
                // otherwise be counted.
                if (tick >= 3)
                    for (float x : outs[0])
                        sum += (double) x * x;
            }
        }
        // The divisor is the number of samples summed: 3 measured ticks x 7 blocks x 256 samples =
        // 5376. It must change together with the loops above.
        return std::sqrt (sum / (3.0 * 7.0 * 256.0));
    };
    EXPECT_GT (outputRms(), 0.001);
    ChannelModelTestAccess::setInsertBypassed (s.channel().model(), 0, true);
    // The limits are far apart: the tone must exceed -60 dB, and the bypassed generator must stay
    // below -120 dB.
    EXPECT_LT (outputRms(), 1.0e-6);
}
