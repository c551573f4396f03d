// The strip as a view over its channel model: the gestures of the controls the
// engine sync reads set the model's values and the controls follow the model
// (the choosers write through to its live values), the channel document goes
// through the model, and the strip and a model with no view agree on every
// web remote setter and learned control.

#include "StripFixture.h"
#include "tests/support/StripControls.h"

#include "tests/support/MessagePump.h"
#include "tests/ui/controls/ControlEvents.h"

#include "effects/core/InsertEffect.h"
#include "engine/core/ProgramFlags.h"
#include "engine/core/RoutingIds.h"
#include "mixer/PanMatrix.h"
#include "mixer/RouteNames.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "ui/look/ChannelIcons.h"
#include "ui/strip/StripInternals.h"

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

namespace
{
using Live = ChannelModel::Live;

/** Counts the notifications of a model that wrote its state (its settings or switches). */
struct StateWrites : ChannelModel::Listener
{
    // Registers on construction and unregisters in the destructor, so a counter covers just the
    // scope it is declared in. It holds the model by reference and must be destroyed before that
    // model.
    explicit StateWrites (ChannelModel& watched) : model (watched) { model.addListener (this); }
    ~StateWrites() override { model.removeListener (this); }
    void channelModelChanged (ChannelModel&, int aspects) override
    {
        // The aspects argument is a bit mask. A notification that carries both settings and
        // switches counts once, and one for other parts, such as links or identity, does not
        // count.
        if ((aspects & (ChannelModel::settingsAspect | ChannelModel::switchesAspect)) != 0)
            ++count;
    }
    ChannelModel& model;
    int count = 0;
};

struct ModelView : StripFixture
{
    /** A channel with a used send and the filters moved, saved by a strip. */
    static juce::var savedChannel()
    {
        // Send 0 goes to target 3 at -12 dB; the other three have id 1, which means no target, at
        // the -96 dB floor. Several tests below rely on these numbers, for example the input gain
        // of -3.5 and the pan of -20, so a change here moves their expected values.
        return juce::JSON::parse (R"({"type": 0, "index": 1, "name": "Vox", "colour": "ff3366aa", "icon": 12, "mute": false,
            "settings": {"fader": -10.0, "hpf": 80.0, "lpf": 12000.0, "panValue": -20.0, "inputGain": -3.5,
                         "sendId": [3, 1, 1, 1], "sendLevel": [-12.0, -96.0, -96.0, -96.0]}})");
    }
};
} // namespace

TEST_F (ModelView, theGesturesOfTheControlsTheSyncReadsReachTheModel)
{
    auto& s = make();
    // The count is taken before the gestures so that the number of model changes can be checked
    // exactly, and not just the values they leave.
    const auto before = s.channel().model().changeCount();

    // The synchronous notification runs the control's listeners inside the call, so the model can
    // be read straight afterwards without pumping messages.
    StripControls::fader (s).setValue (-12.5, juce::sendNotificationSync);
    StripControls::hpfKnob (s).setValue (150.0, juce::sendNotificationSync);
    StripControls::muteButton (s).setToggleState (true, juce::sendNotificationSync);
    StripControls::phaseButton (s).setToggleState (true, juce::sendNotificationSync);
    ChannelModelTestAccess::setSendPre (s.channel().model(), 2, true);
    EXPECT_DOUBLE_EQ (s.channel().model().live (Live::fader), -12.5);
    EXPECT_DOUBLE_EQ (s.channel().model().live (Live::hpf), 150.0);
    EXPECT_TRUE (s.channel().model().liveOn (Live::mute));
    EXPECT_TRUE (s.channel().model().liveOn (Live::inv));
    EXPECT_TRUE (s.channel().model().liveOn (Live::sendPre, 2));
    // The neighbouring send is checked too, so a write that ignored the send's index would show.
    EXPECT_FALSE (s.channel().model().liveOn (Live::sendPre, 1));
    const auto after = s.channel().model().changeCount();
    // Four control gestures and one direct model write make five changes. A sixth would mean that
    // a control, on following the model, had written its value back.
    EXPECT_EQ (after - before, 5u);

    // Setting a control to the value it has changes nothing in the model, and a control set
    // without its notification is shown alone: nothing writes it back into the model.
    StripControls::fader (s).setValue (-12.5, juce::sendNotificationSync);
    StripControls::muteButton (s).setToggleState (true, juce::sendNotificationSync);
    StripControls::fader (s).setValue (-3.0, juce::dontSendNotification);
    StripControls::soloButton (s).setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (s.channel().model().changeCount(), after);
    EXPECT_DOUBLE_EQ (s.channel().settings().fader, -12.5);
    // Puts the fader and solo button back to what the model holds, again without notification, so
    // controls and model agree before the tick.
    StripControls::fader (s).setValue (-12.5, juce::dontSendNotification);
    StripControls::soloButton (s).setToggleState (false, juce::dontSendNotification);

    // The sync carries the model's values to the engine record.
    tickMixer();
    // The engine record is a set of atomics that the tick fills. The values are read after
    // tickMixer because the gestures above are checked in the model alone until then.
    EXPECT_TRUE (s.channel().engine().muted.load());
    EXPECT_TRUE (s.channel().engine().phaseInvert.load());
    EXPECT_FLOAT_EQ (s.channel().engine().hpfFreq.load(), 150.0f);
}

// The ways of changing the gain and send 0 run one after another on the same pair of strips, so a
// case starts where the one before it ended. After a case the first strip's model must hold the
// expected values, and on both strips the model must agree with the knobs.
TEST_F (ModelView, everyWayOfSettingTheInputGainAndTheSendLevelsReachesTheModel)
{
    auto& s = make();
    auto& linked = make (ChannelStrip::Audio, 2);
    // Both strips have their send choosers filled before the restore, since the document names
    // target 3 for send 0.
    StripInternals::of (s).sends.refreshSendChoices (nullptr, false);
    StripInternals::of (linked).sends.refreshSendChoices (nullptr, false);
    s.restoreState (savedChannel());
    linked.restoreState (savedChannel());
    // Selecting both strips links them, so a user's gesture on one also moves the other. That is
    // why the loop below checks two strips though the cases act on one.
    s.setSelected (true);
    linked.setSelected (true);

    // Starts from a full capture, so the "apply" case hands over a complete settings record that
    // differs from the restored channel just in the gain and in send 0.
    ChannelSettings applied = s.channel().captureSettings();
    applied.inputGain = 4.5;
    applied.sendLevel[0] = -30.0;

    struct Case
    {
        const char* what;
        std::function<void()> change;
        double gainDb, send0Db;
    };
    // Typed levels land on tenths of a decibel: -2.04 becomes -2.0 and 7.77 becomes 7.8. A learned
    // value of 127 takes the gain to its top, 6.0, and a learned 0 takes the send to its floor,
    // -96.0. The comma operator lets one lambda make both changes.
    const std::vector<Case> cases {
        { "model", [&]
          { ChannelModelTestAccess::setInputGain (s.channel().model(), -6.5), ChannelModelTestAccess::setSendLevel (s.channel().model(), 0, -20.0); },
          -6.5, -20.0 },
        { "gesture", [&]
          { StripControls::gainKnob (s).setLevelFromUser (-5.5f), StripControls::sendKnob (s, 0).setLevelFromUser (-18.0f); },
          -5.5, -18.0 },
        { "typed", [&]
          { StripControls::gainKnob (s).applyTypedLevel (-2.04), StripControls::sendKnob (s, 0).applyTypedLevel (7.77); },
          -2.0, 7.8 },
        { "remote", [&]
          { s.remote().setInputGainFromRemote (2.0), s.remote().setSendLevelFromRemote (0, -1.5); },
          2.0, -1.5 },
        { "learn", [&]
          { s.remote().applyLearnTarget ("gain", 127, false), s.remote().applyLearnTarget ("send0", 0, false); },
          6.0, -96.0 },
        { "apply", [&]
          { s.applySettings (applied); },
          4.5, -30.0 },
        { "restore", [&]
          { s.restoreState (savedChannel()); },
          -3.5, -12.0 },
    };
    // The rows are not independent: moving or removing one changes the starting point of the next.
    // The gesture check after the loop relies on "restore" being last.
    for (const auto& c : cases)
    {
        c.change();
        // The knobs work in float, so a value such as 7.8 is not exactly the double in the table;
        // the small tolerance allows for that.
        EXPECT_NEAR (s.channel().model().live (Live::inputGain), c.gainDb, 1e-6) << c.what;
        EXPECT_NEAR (s.channel().model().live (Live::sendLevel, 0), c.send0Db, 1e-6) << c.what;
        for (auto* strip : { &s, &linked })
        {
            // This comparison is exact on purpose. The model must hold the very value the knob
            // shows, so a second rounding on either side would fail here although the check with a
            // tolerance passes.
            EXPECT_EQ (strip->channel().model().live (Live::inputGain), StripControls::gainKnob (*strip).getLevel()) << c.what;
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ (strip->channel().model().live (Live::sendLevel, k), StripControls::sendKnob (*strip, k).getLevel()) << c.what << " send " << k;
        }
    }

    // A gesture spreads to the linked strip, whose model follows too.
    const auto linkedBefore = StripControls::gainKnob (linked).getLevel();
    // The restore left the gain at -3.5, so a move to -5.5 is a change of -2.0. The linked knob is
    // expected to move by that difference from its own level rather than jump to -5.5.
    StripControls::gainKnob (s).setLevelFromUser (-5.5f);
    EXPECT_NEAR (StripControls::gainKnob (linked).getLevel(), linkedBefore - 2.0f, 1e-6);
    EXPECT_EQ (linked.channel().model().live (Live::inputGain), StripControls::gainKnob (linked).getLevel());

    // The sync carries the model's levels, not the knobs', to the engine record.
    ChannelModelTestAccess::setLive (s.channel().model(), Live::inputGain, 0, -6.0);
    ChannelModelTestAccess::setLive (s.channel().model(), Live::sendLevel, 0, -20.0);
    tickMixer();
    // The engine holds linear gains, the model decibels: -6 dB is 10^(-0.3), about 0.501, and -20
    // dB is exactly a tenth.
    EXPECT_NEAR (s.channel().engine().inputGain.load(), std::pow (10.0, -6.0 / 20.0), 1e-6);
    EXPECT_NEAR (s.channel().engine().sendLevel[0].load(), std::pow (10.0, -20.0 / 20.0), 1e-6);
}

// Every row goes through the same three steps on one control: a programmatic set that must stay on
// the control, a change of the model that must show on it, and a gesture that must write the
// model. Together they fix the direction in which data may flow.
TEST_F (ModelView, theLevelKnobsAndThePanControlShowTheModelAndOnlyTheirGesturesWriteIt)
{
    auto& s = make();
    auto& m = s.channel().model();
    // Stereo pan mode is switched on ahead of the table, whose last row works on the width.
    ChannelModelTestAccess::setPanMode (m, true);
    // The lambdas in the table capture these references, so the controls must stay the same
    // objects until the loop has ended.
    auto& gain = StripControls::gainKnob (s);
    auto& send = StripControls::sendKnob (s, 0);
    auto& pan = StripControls::panKnob (s);
    const auto up = juce::KeyPress (juce::KeyPress::upKey), right = juce::KeyPress (juce::KeyPress::rightKey);

    struct Case
    {
        const char* what;
        // The model's value is read as a double and the control's as a float, the types they are
        // stored in. The checks below therefore cast the expected double to float before comparing
        // it with what the control shows.
        std::function<double()> held;
        std::function<float()> shown;
        /** A programmatic set of the control to shownAlone. */
        std::function<void()> set;
        // Chosen to differ from the model's value at that point, so that a write into the model
        // would be visible.
        float shownAlone;
        /** The model's own change to fromModel, then a gesture from there to byGesture. */
        std::function<void()> modelSet;
        double fromModel;
        std::function<void()> gesture;
        // The value after the gesture, which starts at fromModel and not at shownAlone.
        double byGesture;
    };
    // An up key raises a level by 1 dB and a right key moves the pan by one, so -3 becomes -2, -20
    // becomes -19 and -30 becomes -29. The width has no key in this table; menu result 4 takes it
    // from 40 to 100.
    const std::vector<Case> cases {
        { "input gain", [&]
          { return m.settings().inputGain; },
          [&]
          { return gain.getLevel(); },
          [&]
          { gain.setLevel (2.5f); },
          2.5f,
          [&]
          { ChannelModelTestAccess::setInputGain (m, -3.0); },
          -3.0,
          [&]
          { gain.keyPressed (up); },
          -2.0 },
        { "send 1 level", [&]
          { return m.settings().sendLevel[0]; },
          [&]
          { return send.getLevel(); },
          [&]
          { send.setLevel (-8.0f); },
          -8.0f,
          [&]
          { ChannelModelTestAccess::setSendLevel (m, 0, -20.0); },
          -20.0,
          [&]
          { send.keyPressed (up); },
          -19.0 },
        { "pan", [&]
          { return m.settings().panValue; },
          [&]
          { return pan.pan; },
          [&]
          { pan.setPan (45.0f); },
          45.0f,
          [&]
          { ChannelModelTestAccess::setPan (m, -30.0); },
          -30.0,
          [&]
          { pan.keyPressed (right); },
          -29.0 },
        { "width", [&]
          { return m.settings().panWidth; },
          [&]
          { return pan.width; },
          [&]
          { pan.width = 70.0f; },
          70.0f,
          [&]
          { ChannelModelTestAccess::setPanWidth (m, 40.0); },
          40.0,
          [&]
          { pan.handleMenuResult (4); },
          100.0 },
    };
    for (const auto& c : cases)
    {
        // A programmatic set shows on the control alone.
        const auto held = c.held();
        // The count is compared as well as the value: it also catches a write that lands in some
        // other field of the model.
        const auto changes = m.changeCount();
        c.set();
        // Exact float comparison is fine here because 2.5, -8, 45 and 70 have exact float values.
        EXPECT_EQ (c.shown(), c.shownAlone) << c.what;
        EXPECT_EQ (c.held(), held) << c.what;
        EXPECT_EQ (m.changeCount(), changes) << c.what << ": nothing reached the model";

        // The model's change shows on the control.
        c.modelSet();
        EXPECT_DOUBLE_EQ (c.held(), c.fromModel) << c.what;
        // The control must have moved from shownAlone to the model's value without a tick: the
        // following happens inside the model's notification.
        EXPECT_EQ (c.shown(), (float) c.fromModel) << c.what;

        // A gesture writes the model at once, before the next tick reads it.
        c.gesture();
        // This also proves that the control really took over the model's value. Had the gain knob
        // kept its own 2.5, the up key would have given 3.5 instead of -2.0.
        EXPECT_DOUBLE_EQ (c.held(), c.byGesture) << c.what;
        EXPECT_EQ (c.shown(), (float) c.byGesture) << c.what;
    }
    tickMixer();
    // The gain row ended at -2.0 dB, which is about 0.794 as a linear factor.
    EXPECT_NEAR (s.channel().engine().inputGain.load(), std::pow (10.0, -2.0 / 20.0), 1e-6);
}

// The same idea as for the levels, with three values that belong together: pan, width and mode.
// The rows again build on one another, and after each of them the two linked strips must both have
// a control that agrees with its model.
TEST_F (ModelView, everyWayOfSettingThePanReachesTheModel)
{
    auto& s = make();
    auto& linked = make (ChannelStrip::Audio, 2);
    s.restoreState (savedChannel());
    linked.restoreState (savedChannel());
    s.setSelected (true);
    linked.setSelected (true);

    // A whole record is applied later, so it is captured here from the restored channel and
    // changed in the three pan fields.
    ChannelSettings applied = s.channel().captureSettings();
    applied.panValue = -25.0;
    applied.panWidth = 60.0;
    applied.panMode = 1;

    struct Case
    {
        const char* what;
        std::function<void()> change;
        // An empty optional means that the row makes no claim on that value. The "key" row leaves
        // all three empty: it is covered by the change count and by the agreement between model
        // and control.
        std::optional<double> pan, width, mode;
    };
    // Menu result 2 chooses stereo pan, mode 1, with the full width of 100, and result 3 centres
    // the pan. A learned 127 is the right end, 100. The restored document has no pan mode, which
    // gives mode 0 again.
    const std::vector<Case> cases {
        { "model", [&]
          { ChannelModelTestAccess::setPan (s.channel().model(), 30.0); },
          30.0,
          {},
          0.0 },
        { "key", [&]
          { StripControls::panKnob (s).keyPressed (juce::KeyPress (juce::KeyPress::leftKey)); },
          {},
          {},
          {} },
        { "remote", [&]
          { s.remote().setPanFromRemote (-40.0); },
          -40.0,
          {},
          {} },
        { "learn", [&]
          { s.remote().applyLearnTarget ("pan", 127, false); },
          100.0,
          {},
          {} },
        { "stereo pan", [&]
          { StripControls::panKnob (s).handleMenuResult (2); },
          {},
          100.0,
          1.0 },
        { "apply", [&]
          { s.applySettings (applied); },
          -25.0, 60.0, 1.0 },
        { "reset", [&]
          { StripControls::panKnob (s).handleMenuResult (3); },
          0.0,
          {},
          {} },
        { "restore", [&]
          { s.restoreState (savedChannel()); },
          -20.0,
          {},
          0.0 },
    };
    for (const auto& c : cases)
    {
        const auto before = s.channel().model().changeCount();
        c.change();
        // The count must grow in every row, so a row has to ask for something the channel does not
        // have yet. A new row that repeats the current value would fail here.
        EXPECT_GT (s.channel().model().changeCount(), before) << c.what;
        if (c.pan)
        {
            EXPECT_DOUBLE_EQ (s.channel().model().live (Live::pan), *c.pan) << c.what;
        }
        if (c.width)
        {
            EXPECT_DOUBLE_EQ (s.channel().model().live (Live::panWidth), *c.width) << c.what;
        }
        if (c.mode)
        {
            EXPECT_DOUBLE_EQ (s.channel().model().live (Live::panMode), *c.mode) << c.what;
        }
        // Also run for the strip that no row touches directly. No fixed number is expected of it,
        // just that its control shows what its own model holds.
        for (auto* strip : { &s, &linked })
        {
            EXPECT_EQ (strip->channel().model().live (Live::pan), StripControls::panKnob (*strip).pan) << c.what;
            EXPECT_EQ (strip->channel().model().live (Live::panWidth), StripControls::panKnob (*strip).width) << c.what;
            // The model's mode is read as a switch here, since the control keeps it as a bool.
            EXPECT_EQ (strip->channel().model().liveOn (Live::panMode), StripControls::panKnob (*strip).widthMode) << c.what;
        }
    }

    // A write of the control's value only shows it: the model keeps its own.
    const auto linkedPan = linked.channel().model().live (Live::pan);
    // Writes the control's member directly, past its setter and gestures, as a painted state that
    // the model has not heard of.
    StripControls::panKnob (linked).pan = 55.0f;
    EXPECT_DOUBLE_EQ (linked.channel().model().live (Live::pan), linkedPan);
    // Shows the model's pan on the control again, so the stray 55 does not stay behind.
    StripInternals::of (linked).faderSection.showPan (linked.channel().model().settings());

    // The sync computes the pan matrices from the model's values, not the control's.
    ChannelModelTestAccess::setLive (s.channel().model(), Live::pan, 0, 100.0);
    tickMixer();
    // The expected matrix is computed with the same function and with the pan law in force, so the
    // test holds for any law setting. The width may be read from the control because the loop has
    // just shown that it equals the model's.
    const auto expected = PanMatrix::compute (false, 100.0, StripControls::panKnob (s).width,
                                              PanMatrix::isMonoSource (s.channel().identity().type, s.channel().model().liveInt (Live::input), false),
                                              ProgramFlags::panLawDb.load());
    // Compares the four direct gains of the first matrix; the engine stores floats, so the
    // computed doubles are narrowed first.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (s.channel().engine().panMatrix[0][i].load(), (float) expected.direct[i]) << i;
}

// Restores a document through the strip and reads the result on both sides, then writes it out
// from both sides. Either direction would show a second copy of the state kept by the strip.
TEST_F (ModelView, theDocumentGoesThroughTheModel)
{
    auto& s = make();
    s.restoreState (savedChannel());
    EXPECT_EQ (s.channel().identity().name, "Vox");
    EXPECT_EQ (s.channel().model().identity().name, "Vox");
    EXPECT_EQ (s.channel().model().identity().icon, 12);
    EXPECT_DOUBLE_EQ (s.channel().model().settings().fader, -10.0);
    EXPECT_EQ (s.channel().model().settings(), s.channel().captureSettings());
    // The documents are compared as text because juce::var compares two objects by identity, not
    // by content. Text also makes the order of the properties part of the comparison.
    EXPECT_EQ (juce::JSON::toString (s.channel().model().writeDocument(), true), juce::JSON::toString (s.channel().writeIdentity(), true));
}

// Applies the same sequence of changes to a strip and to a bare model and compares the complete
// state after each. Rules such as rounding, limits and the handling of a press must therefore give
// the same result with and without controls.
TEST_F (ModelView, theStripAndAModelWithNoViewAgreeOnTheRemoteAndLearnedControls)
{
    auto& s = make();
    StripInternals::of (s).sends.refreshSendChoices (nullptr, false);
    s.restoreState (savedChannel());
    // Has the same type and number as the strip, 0 and 1, and takes the document the strip writes,
    // so both start from one state.
    ChannelModel m (0, 1);
    m.restoreDocument (s.channel().writeIdentity(), numChannelIcons);
    // An assertion, not an expectation: if the two differed before the first row, every comparison
    // in the loop would fail for a reason that has nothing to do with the row.
    ASSERT_EQ (m.settings(), s.channel().captureSettings());

    struct Case
    {
        const char* what;
        std::function<void (ChannelStrip&)> onStrip;
        std::function<void (ChannelModel&)> onModel;
    };
    // Builds a row that sends one learned value to both sides. The lambdas copy path, value and
    // press, since they run after this call has returned; path is a string literal and stays
    // valid.
    auto learn = [] (const char* path, int value, bool press)
    {
        return Case { path, [=] (ChannelStrip& strip)
                      { strip.remote().applyLearnTarget (path, value, press); },
                      [=] (ChannelModel& model)
                      { model.applyLearnTarget (path, value, press); } };
    };
    // State builds up over the rows, so the toggles depend on what earlier rows left. The list
    // includes values off the rounding steps, a gain of -30 below the range, and a level for send
    // 1, which has no target: there the two sides need to agree, whatever they do with it.
    const std::vector<Case> cases {
        learn ("fader", 64, false),
        learn ("fader", 0, false),
        learn ("pan", 96, false),
        learn ("pan", 63, false),
        learn ("gain", 64, false),
        learn ("hpf", 40, false),
        learn ("lpf", 101, false),
        learn ("hpfsc", 17, false),
        learn ("lpfsc", 127, false),
        learn ("send0", 77, false),
        learn ("send3", 5, false),
        learn ("sendmute0", 127, true),
        learn ("inv", 127, true),
        learn ("mute", 127, true),
        learn ("safe", 127, false),
        learn ("arm", 0, true),
        { "remote fader", [] (ChannelStrip& strip)
          { strip.remote().setFaderFromRemote (-7.26); },
          [] (ChannelModel& model)
          { model.setFaderFromRemote (-7.26); } },
        { "remote pan", [] (ChannelStrip& strip)
          { strip.remote().setPanFromRemote (33.5); },
          [] (ChannelModel& model)
          { model.setPanFromRemote (33.5); } },
        { "remote gain", [] (ChannelStrip& strip)
          { strip.remote().setInputGainFromRemote (-30.0); },
          [] (ChannelModel& model)
          { model.setInputGainFromRemote (-30.0); } },
        { "remote send", [] (ChannelStrip& strip)
          { strip.remote().setSendLevelFromRemote (0, 3.33); },
          [] (ChannelModel& model)
          { model.setSendLevelFromRemote (0, 3.33); } },
        { "remote unused send", [] (ChannelStrip& strip)
          { strip.remote().setSendLevelFromRemote (1, 3.33); },
          [] (ChannelModel& model)
          { model.setSendLevelFromRemote (1, 3.33); } },
        { "remote mute off", [] (ChannelStrip& strip)
          { strip.remote().setToggleFromRemote ("mute", false); },
          [] (ChannelModel& model)
          { model.setToggleFromRemote ("mute", false); } },
        { "remote safe on", [] (ChannelStrip& strip)
          { strip.remote().setToggleFromRemote ("safe", true); },
          [] (ChannelModel& model)
          { model.setToggleFromRemote ("safe", true); } },
    };
    for (const auto& c : cases)
    {
        // The strip goes first and the model second, with the same input. Comparing after each row
        // names the row in which the two part, which a single comparison at the end could not.
        c.onStrip (s);
        c.onModel (m);
        EXPECT_EQ (m.settings(), s.channel().captureSettings()) << c.what;
        // The braces list the switches in the order mute, solo, safe, arm. The outer parentheses
        // keep the commas from splitting the macro's arguments.
        EXPECT_EQ (m.switches(), (ChannelModel::Switches { StripControls::muteButton (s).getToggleState(), StripControls::soloButton (s).getToggleState(),
                                                           StripControls::safeButton (s).getToggleState(), StripControls::armButton (s).getToggleState() }))
            << c.what;
    }
    // Where the table left the channel (so that no row was a no-op on both sides).
    const auto end = s.channel().captureSettings();
    // These numbers show the rules the rows went through: -7.26 is rounded to tenths as -7.3, the
    // pan 33.5 goes to the whole number 34, the gain of -30 stops at the floor of -24, and the
    // send's 3.33 becomes 3.3.
    EXPECT_DOUBLE_EQ (end.fader, -7.3);
    EXPECT_DOUBLE_EQ (end.panValue, 34.0);
    EXPECT_DOUBLE_EQ (end.inputGain, -24.0);
    EXPECT_NEAR (end.sendLevel[0], 3.3, 1e-6);
    EXPECT_TRUE (end.sendMuted[0]);
    EXPECT_TRUE (end.phase);
    // Mute was pressed on by a learned control and then switched off by the remote, so off is the
    // result of the later row; safe was left on by the last row.
    EXPECT_FALSE (StripControls::muteButton (s).getToggleState());
    EXPECT_TRUE (StripControls::safeButton (s).getToggleState());
}

TEST_F (ModelView, aRemoteOrLearnedChangeWritesTheModelOnceAndTheControlsFollowIt)
{
    // Pins a change that sets the widget and leaves the model's settings and switches behind,
    // one that sets the model and leaves the widget behind, and one that goes round through the
    // controls (their handlers writing the model again).
    auto& s = make();
    StripInternals::of (s).sends.refreshSendChoices (nullptr, false);
    s.restoreState (savedChannel());
    // Slot 1 gets an item for effect type 4, has it chosen, and then receives the effect object
    // itself. The bypass rows can so act on a loaded effect, and none of them has to wait for a
    // tick to install it.
    StripInternals::of (s).insertsSection.ensureInsertSlotItem (1, 4, {});
    StripInternals::of (s).insertsSection.setInsertSlotChoice (1, 4, false);
    s.channel().setInsertEffect (1, Channel::effectCreator (4));

    // Everything is read as a double, so one table can hold levels, frequencies and switches.
    // inModel reads the model and onStrip the control, and both must reach the same expected
    // value.
    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::function<double (const ChannelModel&)> inModel;
        std::function<double()> onStrip;
        double expected;
    };
    // Refers to the strip's model and not to a copy, so it shows the state after each row.
    const auto& m = s.channel().model();
    // Returns a function that runs later. It keeps the strip by reference and copies the other
    // arguments, whose lifetimes end with this call.
    auto learn = [&s] (const char* path, int value, bool press) -> std::function<void()>
    {
        return [&s, path, value, press]
        { s.remote().applyLearnTarget (path, value, press); };
    };
    // Turns a switch into 1.0 or 0.0, so it fits the table's numeric columns.
    auto on = [] (bool b)
    { return b ? 1.0 : 0.0; };
    // Each row has to change the model, because the loop asks for exactly one write. The filter
    // rows form a chain: a learned 0 brings the low-pass to 20 Hz and the high-pass down with it,
    // a learned 127 then sends the high-pass to 20000 Hz and pushes the low-pass up, and the third
    // row brings the high-pass back.
    const std::vector<Case> cases {
        { "remote fader", [&s]
          { s.remote().setFaderFromRemote (-7.26); },
          [] (const ChannelModel& model)
          { return model.settings().fader; },
          [&s]
          { return StripControls::fader (s).getValue(); },
          -7.3 },
        { "learned fader", learn ("fader", 127, false), [] (const ChannelModel& model)
          { return model.settings().fader; },
          [&s]
          { return StripControls::fader (s).getValue(); },
          6.0 },
        { "remote pan", [&s]
          { s.remote().setPanFromRemote (33.5); },
          [] (const ChannelModel& model)
          { return model.settings().panValue; },
          [&s]
          { return (double) StripControls::panKnob (s).pan; },
          34.0 },
        { "learned pan", learn ("pan", 0, false), [] (const ChannelModel& model)
          { return model.settings().panValue; },
          [&s]
          { return (double) StripControls::panKnob (s).pan; },
          -100.0 },
        { "remote gain", [&s]
          { s.remote().setInputGainFromRemote (-3.33); },
          [] (const ChannelModel& model)
          { return model.settings().inputGain; },
          [&s]
          { return (double) StripControls::gainKnob (s).getLevel(); },
          -3.3 },
        { "learned gain", learn ("gain", 127, false), [] (const ChannelModel& model)
          { return model.settings().inputGain; },
          [&s]
          { return (double) StripControls::gainKnob (s).getLevel(); },
          6.0 },
        { "remote send", [&s]
          { s.remote().setSendLevelFromRemote (0, -10.04); },
          [] (const ChannelModel& model)
          { return model.settings().sendLevel[0]; },
          [&s]
          { return (double) StripControls::sendKnob (s, 0).getLevel(); },
          -10.0 },
        { "learned send", learn ("send0", 127, false), [] (const ChannelModel& model)
          { return model.settings().sendLevel[0]; },
          [&s]
          { return (double) StripControls::sendKnob (s, 0).getLevel(); },
          12.0 },
        { "learned high-pass", learn ("hpf", 40, false), [] (const ChannelModel& model)
          { return model.settings().hpf; },
          [&s]
          { return StripControls::hpfKnob (s).getValue(); },
          ChannelModel::learnedFilterHz (40) },
        // The low-pass may not sit below the high-pass: the one write moves both.
        { "learned low-pass pulls the high-pass", learn ("lpf", 0, false), [] (const ChannelModel& model)
          { return model.settings().hpf; },
          [&s]
          { return StripControls::hpfKnob (s).getValue(); },
          20.0 },
        { "learned high-pass pushes the low-pass", learn ("hpf", 127, false), [] (const ChannelModel& model)
          { return model.settings().lpf; },
          [&s]
          { return StripControls::lpfKnob (s).getValue(); },
          20000.0 },
        { "learned high-pass back", learn ("hpf", 40, false), [] (const ChannelModel& model)
          { return model.settings().hpf; },
          [&s]
          { return StripControls::hpfKnob (s).getValue(); },
          ChannelModel::learnedFilterHz (40) },
        // The engine's key follower hears at once.
        { "learned key amount", learn ("hpfsc", 127, false), [] (const ChannelModel& model)
          { return model.settings().hpfSc.amount; },
          [&s]
          { return 100.0 * s.channel().engine().hpfSc.amount.load(); },
          100.0 },
        { "learned mute", learn ("mute", 127, true), [on] (const ChannelModel& model)
          { return on (model.switches().mute); },
          [&s, on]
          { return on (StripControls::muteButton (s).getToggleState()); },
          1.0 },
        { "remote solo", [&s]
          { s.remote().setToggleFromRemote ("solo", true); },
          [on] (const ChannelModel& model)
          { return on (model.switches().solo); },
          [&s, on]
          { return on (StripControls::soloButton (s).getToggleState()); },
          1.0 },
        { "learned arm", learn ("arm", 127, true), [on] (const ChannelModel& model)
          { return on (model.switches().arm); },
          [&s, on]
          { return on (StripControls::armButton (s).getToggleState()); },
          1.0 },
        { "remote phase", [&s]
          { s.remote().setToggleFromRemote ("inv", true); },
          [on] (const ChannelModel& model)
          { return on (model.settings().phase); },
          [&s, on]
          { return on (StripControls::phaseButton (s).getToggleState()); },
          1.0 },
        { "learned send mute", learn ("sendmute0", 127, true), [on] (const ChannelModel& model)
          { return on (model.settings().sendMuted[0]); },
          [&s, on]
          { return on (StripControls::sendKnob (s, 0).dimmed); },
          1.0 },
        // The engine's bypass hears at once.
        { "learned effect bypass", learn ("fx1/__bypass", 127, true), [on] (const ChannelModel& model)
          { return on (model.settings().insertBypassed[1]); },
          [&s, on]
          { return on (StripControls::bypassButton (s, 1).getToggleState() && s.channel().engine().insertBypassed[1].load()); },
          1.0 },
        { "remote bypass off", [&s]
          { s.remote().setToggleFromRemote ("bypass1", false); },
          [on] (const ChannelModel& model)
          { return on (model.settings().insertBypassed[1]); },
          [&s, on]
          { return on (StripControls::bypassButton (s, 1).getToggleState() || s.channel().engine().insertBypassed[1].load()); },
          0.0 },
    };
    for (const auto& c : cases)
    {
        // A new counter for each row, created just before the change and gone at the end of the
        // pass, so no count carries over.
        StateWrites writes (s.channel().model());
        c.change();
        // Zero would mean that the settings and switches were left behind; two would mean that a
        // control's handler wrote the model again while following it.
        EXPECT_EQ (writes.count, 1) << c.what;
        // The mark for a running remote write must be down again once the call has returned, or
        // the strip would go on acting as if the write had not ended.
        EXPECT_FALSE (s.remote().writeInFlight()) << c.what;
        // The tolerance is for values that pass through a float knob, such as -3.3, and for
        // frequencies. It is far smaller than any rounding step in the table.
        EXPECT_NEAR (c.inModel (m), c.expected, 1e-4) << c.what << " (model)";
        EXPECT_NEAR (c.onStrip(), c.expected, 1e-4) << c.what << " (strip)";
    }
    // Laying the controls' values over the model's settings must change nothing. This covers the
    // controls that no row looked at.
    EXPECT_EQ (m.settings(), s.channel().withControlValues (m.settings()));

    // The model's checks hold for the strip: a folder VCA head's fader does not move.
    s.channel().setLink (&ChannelModel::Links::vcaHead, true);
    // Both flags are set, so the strip is the head of a folder VCA. The fader then keeps the 6.0
    // that the learned value of 127 gave it in the table, and the remote's -20 has no effect on
    // control or model.
    s.channel().setLink (&ChannelModel::Links::vcaFolder, true);
    s.remote().setFaderFromRemote (-20.0);
    EXPECT_DOUBLE_EQ (StripControls::fader (s).getValue(), 6.0);
    EXPECT_DOUBLE_EQ (m.settings().fader, 6.0);
}

// Uses three strips: the one that is changed, one linked to it by selection, and one apart.
// Counting the writes on all three shows both that a change spreads and that it stops at the
// selection.
TEST_F (ModelView, aRemoteChangeSpreadsToTheLinkedStripsModelsAndALearnedFaderOrARestoreDoesNot)
{
    juce::Component parent;
    std::array<ChannelStrip*, 3> row {};
    placeRowOfThree (parent, row, RowPlacement::offDesktop);
    row[0]->setSelected (true);
    row[1]->setSelected (true);

    // Each model the change reaches is written once: the strip's own, the linked strip's, not the third's.
    const auto writes = [&row] (const std::function<void()>& change)
    {
        // The counters must exist before the change runs, and their counts are copied into the
        // result before they are destroyed. Watching all three models in one call catches a stray
        // write to the third strip too.
        StateWrites first (row[0]->channel().model()), linked (row[1]->channel().model()), apart (row[2]->channel().model());
        change();
        return std::array<int, 3> { first.count, linked.count, apart.count };
    };
    using Writes = std::array<int, 3>;
    // The linked fader starts 2 dB lower than the first. The remote moves the first from 0 to -6,
    // so the linked one goes from -2 to -8: the change is passed on as a difference, and the
    // distance between the strips is kept.
    ChannelModelTestAccess::setFader (row[1]->channel().model(), -2.0);
    EXPECT_EQ (writes ([&row]
                       { row[0]->remote().setFaderFromRemote (-6.0); }),
               (Writes { 1, 1, 0 }));
    EXPECT_DOUBLE_EQ (StripControls::fader (*row[1]).getValue(), -8.0);
    EXPECT_DOUBLE_EQ (row[1]->channel().model().settings().fader, -8.0);
    EXPECT_DOUBLE_EQ (StripControls::fader (*row[2]).getValue(), 0.0);
    // A learned fader moves its own strip alone: the first goes to the top, 6.0, while the linked
    // one stays at -8.0 and its model is not written.
    EXPECT_EQ (writes ([&row]
                       { row[0]->remote().applyLearnTarget ("fader", 127, false); }),
               (Writes { 1, 0, 0 }));
    EXPECT_DOUBLE_EQ (StripControls::fader (*row[0]).getValue(), 6.0);
    EXPECT_DOUBLE_EQ (StripControls::fader (*row[1]).getValue(), -8.0);
    // Switches spread as a state, not as a difference. The linked strip's button and model both
    // take the mute.
    EXPECT_EQ (writes ([&row]
                       { row[0]->remote().setToggleFromRemote ("mute", true); }),
               (Writes { 1, 1, 0 }));
    EXPECT_TRUE (StripControls::muteButton (*row[1]).getToggleState());
    EXPECT_TRUE (row[1]->channel().model().switches().mute);
    EXPECT_FALSE (row[2]->channel().model().switches().mute);
    // Unlike the learned fader, a learned phase or send mute does reach the linked strip, with one
    // write per model.
    EXPECT_EQ (writes ([&row]
                       { row[0]->remote().applyLearnTarget ("inv", 127, true); }),
               (Writes { 1, 1, 0 }));
    EXPECT_TRUE (StripControls::phaseButton (*row[1]).getToggleState());
    EXPECT_TRUE (row[1]->channel().model().settings().phase);
    EXPECT_EQ (writes ([&row]
                       { row[0]->remote().applyLearnTarget ("sendmute0", 127, true); }),
               (Writes { 1, 1, 0 }));
    EXPECT_TRUE (StripControls::sendKnob (*row[1], 0).dimmed);
    // On all three strips, the one apart included, the controls must still show what the model
    // holds.
    for (auto* s : row)
        EXPECT_EQ (s->channel().model().settings(), s->channel().withControlValues (s->channel().model().settings()));

    // A restore sets the strip's own controls without their handlers: nothing spreads.
    auto doc = row[0]->channel().writeIdentity();
    // getDynamicObject gives access to the object the document holds, so the nested settings are
    // changed in place and nothing needs to be stored back.
    doc.getProperty ("settings", {}).getDynamicObject()->setProperty ("fader", -30.0);
    doc.getDynamicObject()->setProperty ("mute", false);
    row[0]->restoreState (doc);
    EXPECT_DOUBLE_EQ (StripControls::fader (*row[0]).getValue(), -30.0);
    // The strips are still linked, and the restore took the first fader from 6.0 to -30.0. Had
    // that spread, the linked fader would have left -8.0, and its mute would have gone off as
    // well.
    EXPECT_DOUBLE_EQ (StripControls::fader (*row[1]).getValue(), -8.0);
    EXPECT_TRUE (StripControls::muteButton (*row[1]).getToggleState());
}

TEST_F (ModelView, theMidiInputAndMeterSourceAreTheModelsWhoeverSetsThem)
{
    // Replaces the shared function that lists the MIDI inputs, so the items and their ids do not
    // depend on the devices of the machine. Each entry is a shown name followed by the identifier
    // that is stored.
    StripRoutingLists::midiInputLister = []
    { return std::vector<StripRoutingLists::MidiPort> { { "Keys", "hw:1" }, { "Pads", "hw:2" } }; };
    auto& keys = make (ChannelStrip::Instrument, 1);
    auto& audio = make (ChannelStrip::Audio, 1);
    // The port menu is rebuilt after the lister has been set, so that it offers the two fixed
    // ports.
    keys.refreshMidiPortMenu();
    // Reads each value twice, from the model and from a capture, so a capture that still took its
    // values from the choosers would be noticed when the two disagree.
    const auto held = [&keys] (const char* port, int channel, int meterSource)
    {
        const auto captured = keys.channel().captureSettings();
        EXPECT_EQ (keys.channel().model().settings().midiPort, port);
        EXPECT_EQ (captured.midiPort, port);
        EXPECT_EQ (keys.channel().model().settings().midiChannel, channel);
        EXPECT_EQ (captured.midiChannel, channel);
        EXPECT_EQ (keys.channel().model().settings().meterSrc, meterSource);
        EXPECT_EQ (captured.meterSrc, meterSource);
    };

    // The user's choice in the choosers and the meter menu.
    StripControls::midiChannelBox (keys).setSelectedId (4, juce::sendNotificationSync);
    StripControls::midiPortBox (keys).setSelectedId (4, juce::sendNotificationSync); // None, All, Keys, Pads
    StripInternals::of (keys).areaMenus.setMeterSource (0, StripAreaMenus::MeterScope::thisStrip);
    held ("hw:2", 3, 0);

    // A settings record applied: the model takes it and the choosers follow.
    auto applied = keys.channel().captureSettings();
    applied.midiPort = "hw:1";
    applied.midiChannel = 16;
    applied.meterSrc = 1;
    // After an applied record the choosers show the port by name, "Keys", while the model and the
    // capture keep the identifier "hw:1".
    keys.applySettings (applied);
    held ("hw:1", 16, 1);
    EXPECT_EQ (StripControls::midiChannelBox (keys).getSelectedId(), 17);
    EXPECT_EQ (StripControls::midiPortBox (keys).getText(), "Keys");

    // The model changed on its own: the choosers follow, a port the list lacks as a missing device.
    keys.setMidiInput ("hw:9", 0);
    EXPECT_EQ (StripControls::midiChannelBox (keys).getSelectedId(), 1);
    EXPECT_EQ (StripControls::midiPortBox (keys).getText(), "(missing device)");

    // Saved and restored into a fresh strip; an audio strip takes no MIDI input from a document.
    const auto saved = keys.channel().writeIdentity();
    auto& again = make (ChannelStrip::Instrument, 2);
    // The unlisted port must survive saving and restoring, in its stored form and not as the
    // chooser's text.
    again.restoreState (saved);
    EXPECT_EQ (again.channel().captureSettings().midiPort, "hw:9");
    EXPECT_EQ (again.channel().captureSettings().meterSrc, 1);
    // The same document given to an audio strip: port and channel stay at their empty values,
    // while the meter source, which both types have, is taken over.
    audio.restoreState (saved);
    EXPECT_EQ (audio.channel().captureSettings().midiPort, "");
    EXPECT_EQ (audio.channel().captureSettings().midiChannel, 0);
    EXPECT_EQ (audio.channel().captureSettings().meterSrc, 1);
    EXPECT_EQ (audio.channel().model().settings().midiPort, "");
}

TEST_F (ModelView, theFilterSidechainsAreTheModelsWhoeverSetsThem)
{
    using Sc = ChannelStrip::FilterScSettings;
    auto& s = make();
    // Checks both filters in every call, so a change meant for one that also touched the other
    // would fail. Model and capture must give the same records.
    const auto held = [&s] (const Sc& hpf, const Sc& lpf)
    {
        EXPECT_EQ (s.channel().model().settings().hpfSc, hpf);
        EXPECT_EQ (s.channel().model().settings().lpfSc, lpf);
        EXPECT_EQ (s.channel().captureSettings().hpfSc, hpf);
        EXPECT_EQ (s.channel().captureSettings().lpfSc, lpf);
    };

    // The strip's own setter (the sidechain panel, keys): clamped in the model, in the engine at once.
    s.setFilterScSettings (0, { 3, 140.0, 2.0, -20.0, 10.0, 250.0 });
    held ({ 3, 100.0, 2.0, -20.0, 10.0, 250.0 }, {});
    EXPECT_FLOAT_EQ (s.channel().engine().hpfSc.amount.load(), 1.0f);
    EXPECT_EQ (s.channel().engine().hpfSc.src.load(), 3);
    EXPECT_TRUE (StripControls::hpfScChip (s).isActive());

    // A record applied: the model takes it (clamped) and the chips follow; the sync publishes it.
    auto applied = s.channel().captureSettings();
    applied.hpfSc = {};
    // The amount may be negative, so -30 stays as it is, while the range of 9 is limited to 6.
    applied.lpfSc = { 102, -30.0, 9.0, -40.0, 5.0, 800.0 };
    s.applySettings (applied);
    held ({}, { 102, -30.0, 6.0, -40.0, 5.0, 800.0 });
    EXPECT_FALSE (StripControls::hpfScChip (s).isActive());
    EXPECT_TRUE (StripControls::lpfScChip (s).isActive());
    // An applied record is checked in the engine after a tick, in contrast to the strip's setter
    // above, whose change is there at once.
    tickMixer();
    EXPECT_EQ (s.channel().engine().lpfSc.src.load(), 102);
    EXPECT_FLOAT_EQ (s.channel().engine().lpfSc.range.load(), 6.0f);

    // A learned control through the model; then saved and restored into a fresh strip.
    s.remote().applyLearnTarget ("lpfsc", 127, false);
    EXPECT_DOUBLE_EQ (s.channel().filterSc (1).amount, 100.0);
    EXPECT_FLOAT_EQ (s.channel().engine().lpfSc.amount.load(), 1.0f);
    auto& again = make (ChannelStrip::Audio, 2);
    // The document comes from the first strip and goes into one with another number. Its capture
    // and its model are both compared with the source, limited values included.
    again.restoreState (s.channel().writeIdentity());
    EXPECT_EQ (again.channel().captureSettings().lpfSc, s.channel().filterSc (1));
    EXPECT_EQ (again.channel().model().settings().lpfSc, s.channel().filterSc (1));
}

// A channel has eight sends but shows knobs for the first ones, so the test follows a shown send,
// 0, and hidden ones, 5 and 6. The hidden sends have no control that could hold their state, which
// makes the model the place to read them.
TEST_F (ModelView, theEightSendsAreTheModelsWhoeverSetsThem)
{
    using Send = ChannelModel::Send;
    auto& s = make();
    s.restoreState (savedChannel());
    // Puts a send together from the captured arrays in the order target, level, pre, muted, and
    // compares it as a whole with the model's send.
    const auto held = [&s] (int k, const Send& expected, const char* what)
    {
        EXPECT_EQ (s.channel().model().send (k), expected) << what << ", send " << k;
        const auto captured = s.channel().captureSettings();
        const auto i = (size_t) k;
        EXPECT_EQ (Send (captured.sendId[i], captured.sendLevel[i], captured.sendPre[i], captured.sendMuted[i]), expected)
            << what << ", send " << k << " captured";
    };
    held (0, { 3, -12.0, false, false }, "restored");

    // The user's gestures: a level, the position menu, a Command-click on the knob, and the
    // knob's dimmed look painted over by a swipe.
    StripControls::sendKnob (s, 0).setLevelFromUser (-6.0f);
    StripInternals::of (s).sends.setSendPre (0, true);
    // This flips the state, so it gives muted because the restored send was not.
    StripInternals::of (s).sends.flipSendMute (0);
    held (0, { 3, -6.0, true, true }, "gestures");
    ChannelModelTestAccess::setSendMuted (s.channel().model(), 0, false);
    held (0, { 3, -6.0, true, false }, "swiped");

    // A settings record with a hidden send: the model holds it and the engine hears it.
    auto applied = s.channel().captureSettings();
    applied.sendId[5] = 3;
    // Lies below the floor on purpose: the model is expected to hold -96.0, as the check after the
    // apply shows.
    applied.sendLevel[5] = -130.0;
    applied.sendPre[5] = true;
    applied.sendMuted[5] = true;
    applied.sendMuted[0] = true;
    s.applySettings (applied);
    held (5, { 3, -96.0, true, true }, "applied");
    held (0, { 3, -6.0, true, true }, "applied");
    EXPECT_TRUE (StripControls::sendKnob (s, 0).dimmed);
    // The hidden send has to reach the engine by the tick like a shown one: target, position and
    // mute are all read there.
    tickMixer();
    EXPECT_EQ (s.channel().engine().sendTarget[5].load(), 3);
    EXPECT_TRUE (s.channel().engine().sendPre[5].load() && s.channel().engine().sendMute[5].load());
    EXPECT_TRUE (s.channel().engine().sendMute[0].load());

    // The model changed on its own: the shown send's knob, position and look follow it, and the
    // engine reads the model.
    ChannelModelTestAccess::setSend (s.channel().model(), 0, { 3, -20.0, false, false });
    EXPECT_FLOAT_EQ (StripControls::sendKnob (s, 0).getLevel(), -20.0f);
    EXPECT_FALSE (StripControls::sendPrePostButton (s, 0).getToggleState());
    EXPECT_FALSE (StripControls::sendKnob (s, 0).dimmed);
    // A mute on a hidden send without any target set: the engine must take it although no control
    // shows it.
    ChannelModelTestAccess::setSendMuted (s.channel().model(), 6, true);
    tickMixer();
    // -20 dB is a linear gain of 0.1.
    EXPECT_NEAR (s.channel().engine().sendLevel[0].load(), 0.1f, 1e-6f);
    EXPECT_FALSE (s.channel().engine().sendMute[0].load());
    EXPECT_TRUE (s.channel().engine().sendMute[6].load());

    // Saved and restored into a fresh strip: the same eight sends, shown and hidden.
    auto& again = make (ChannelStrip::Audio, 2);
    again.restoreState (s.channel().writeIdentity());
    // Runs over all the sends, so the hidden ones are compared as well; the chooser and the knob
    // are then checked for the one that is shown.
    for (int k = 0; k < ChannelSettings::numSends; ++k)
        EXPECT_EQ (again.channel().model().send (k), s.channel().model().send (k)) << k;
    EXPECT_EQ (StripControls::sendBox (again, 0).getSelectedId(), 3);
    EXPECT_FLOAT_EQ (StripControls::sendKnob (again, 0).getLevel(), -20.0f);
}

// The extras are the inputs, applications and outputs a channel has beside its main ones. The
// chain is checked in full each time: model, capture, and the engine after a tick.
TEST_F (ModelView, theInputAndOutputExtrasAreTheModelsWhoeverSetsThem)
{
    using Extras = ChannelModel::IoExtras;
    auto& s = make();
    // The routing lists are filled before the choices below are made from them.
    s.refreshRoutingChoices (-1, -1, false);
    const auto held = [this, &s] (const Extras& expected, const char* what)
    {
        EXPECT_EQ (s.channel().model().ioExtras(), expected) << what;
        const auto captured = s.channel().captureSettings();
        // The braces are wrapped in parentheses because a macro would take the commas between them
        // as ends of its arguments.
        EXPECT_EQ ((Extras { captured.extraInputIds, captured.extraAppHashes, captured.appMono, captured.outputExtra }), expected) << what;
        // The helper ticks by itself, so each call compares the engine with the state at that
        // moment and not with that of an earlier tick.
        tickMixer();
        const auto& e = s.channel().engine();
        // Compared place by place, empty ones included: an entry must keep its index on the way to
        // the engine, and a cleared entry must be cleared there too.
        for (size_t i = 0; i < expected.extraInputIds.size(); ++i)
            EXPECT_EQ (e.extraInputs[i].load(), expected.extraInputIds[i]) << what << " input " << i;
        for (size_t i = 0; i < expected.extraAppHashes.size(); ++i)
            EXPECT_EQ (e.extraAppHashes[i].load(), expected.extraAppHashes[i]) << what << " application " << i;
        for (size_t i = 0; i < expected.outputExtra.size(); ++i)
            EXPECT_EQ (e.extraOutputs[i].load(), expected.outputExtra[i]) << what << " output " << i;
        EXPECT_EQ (e.appMono.load(), expected.appMono) << what;
    };
    held ({}, "new");

    // The user's choices in the input and output lists.
    StripInternals::of (s).routingMenus.chooseInput (3);
    StripInternals::of (s).routingMenus.chooseInput (5);
    StripInternals::of (s).routingMenus.setAppInput (RouteIds::padsCode);
    StripInternals::of (s).routingMenus.toggleOutput (11);
    // The combined list gives the main input 3, then the application as 9001, then the extra input
    // 5. The extras record below therefore holds 5 and the application, but not 3.
    EXPECT_EQ (StripInternals::of (s).routingMenus.inputIds(), (std::vector<int> { 3, 9001, 5 }));
    Extras chosen;
    chosen.extraInputIds[0] = 5;
    chosen.extraAppHashes[0] = RouteIds::padsCode;
    chosen.outputExtra[0] = 11;
    held (chosen, "chosen");

    // Changed in the model: the engine and a capture read it there.
    auto changed = chosen;
    // Fills the sixth place while the ones between stay empty, so an engine copy that closed gaps
    // would not match. Output place 0 is cleared in the same step to test removal.
    changed.extraInputIds[5] = 4;
    changed.outputExtra[0] = 0;
    s.channel().model().setIoExtras (changed);
    held (changed, "the model's");

    // Saved and restored: the same extras; a Group takes none of the input's.
    const auto saved = s.channel().writeIdentity();
    auto& again = make (ChannelStrip::Audio, 2);
    again.restoreState (saved);
    EXPECT_EQ (again.channel().model().ioExtras(), changed);
    auto& group = make (ChannelStrip::Group, 1);
    // A Group restored from an audio channel's document ends with an empty extras record, where
    // the audio strip above took the whole of it.
    group.restoreState (saved);
    EXPECT_EQ (group.channel().model().ioExtras(), Extras {});
}

// Follows the effect id and the bypass of a shown slot, 0, and of a hidden one, 5, from the choice
// to the engine and through a saved document.
TEST_F (ModelView, theInsertSlotsIdsAndBypassAreTheModels)
{
    auto& s = make();
    // A shown slot chosen and bypassed through its controls, a hidden one set as a restore does.
    StripInternals::of (s).insertsSection.ensureInsertSlotItem (0, 4, {});
    // The item for type 4 was added to the chooser just before, so the choice has an entry to
    // select.
    StripInternals::of (s).insertsSection.setInsertSlotChoice (0, 4, false);
    ChannelModelTestAccess::setInsertBypassed (s.channel().model(), 0, true);
    // The last argument is the bypass, so this one call gives the hidden slot both its effect and
    // its bypass.
    StripInternals::of (s).insertsSection.setInsertSlotChoice (5, 49, true);
    EXPECT_EQ (s.channel().model().settings().insertId[0], 4);
    EXPECT_TRUE (s.channel().model().settings().insertBypassed[0]);
    EXPECT_EQ (s.channel().model().settings().insertId[5], 49);
    EXPECT_TRUE (s.channel().model().settings().insertBypassed[5]);
    const auto captured = s.channel().captureSettings();
    // Compares the complete arrays, so slots that were not touched must agree as well.
    EXPECT_EQ (captured.insertId, s.channel().model().settings().insertId);
    EXPECT_EQ (captured.insertBypassed, s.channel().model().settings().insertBypassed);

    // The sync installs and bypasses what the model holds.
    tickMixer();
    // The pointer is asserted before the next line uses it; an effect that was not installed then
    // ends the test instead of crashing it.
    ASSERT_NE (s.channel().effects()[5], nullptr);
    EXPECT_EQ (s.channel().effects()[5]->typeCode(), 49);
    EXPECT_TRUE (s.channel().engine().insertBypassed[5].load());

    // A bypass changed in the model: the shown slot's button follows.
    ChannelModelTestAccess::setInsertSlot (s.channel().model(), 0, 4, false);
    EXPECT_FALSE (StripControls::bypassButton (s, 0).getToggleState());
    tickMixer();
    EXPECT_FALSE (s.channel().engine().insertBypassed[0].load());

    // Saved and restored into a fresh strip.
    auto& again = make (ChannelStrip::Audio, 2);
    again.restoreState (s.channel().writeIdentity());
    EXPECT_EQ (again.channel().model().settings().insertId, s.channel().model().settings().insertId);
    EXPECT_EQ (again.channel().model().settings().insertBypassed, s.channel().model().settings().insertBypassed);
    // Beside the model, the chooser of the new strip must show the restored effect.
    EXPECT_EQ (StripControls::insertBox (again, 0).getSelectedId(), 4);
}

// Separates three things that look alike on a chooser: the program showing an item, the model
// changing, and the user picking. Only the last may write to the model from the chooser's side.
TEST_F (ModelView, aChoosersPickWritesTheModelBeforeTheNextTickAndTheChooserOnlyFollowsTheModel)
{
    auto& s = make();
    auto& model = s.channel().model();
    StripInternals::of (s).sends.refreshSendChoices (nullptr, false);
    StripInternals::of (s).insertMenus.refreshInsertSlotMenu (2);
    auto& send = StripControls::sendBox (s, 0);
    auto& input = StripControls::inputBox (s);
    auto& slot = StripControls::insertBox (s, 2);
    // Items 1 and 2 are used below, so at least three must exist; effect 4 must also be in the
    // slot's list. Without these checks a short list would make the later comparisons meaningless.
    ASSERT_GT (send.getNumItems(), 2);
    ASSERT_GT (input.getNumItems(), 2);
    ASSERT_GE (slot.indexOfItemId (4), 0);
    const int firstTarget = send.getItemId (1), secondTarget = send.getItemId (2);
    // Takes the last input in the list and then asserts that it is not the one already held, for
    // otherwise the silent selection below would change nothing and prove nothing.
    const int inputHeld = model.liveInt (Live::input), otherInput = input.getItemId (input.getNumItems() - 1);
    ASSERT_NE (otherInput, inputHeld);

    // The program showing a choice in a chooser, with or without its notification, writes
    // nothing to the model.
    const auto changes = model.changeCount();
    send.setSelectedId (firstTarget, juce::dontSendNotification);
    // Even with a notification this is the program's doing and not a pick, so the model must stay
    // as it was.
    send.setSelectedId (secondTarget, juce::sendNotificationSync);
    input.setSelectedId (otherInput, juce::dontSendNotification);
    slot.setSelectedId (4, juce::dontSendNotification);
    EXPECT_EQ (model.changeCount(), changes);
    // Id 1 is the entry for "nothing chosen" in both the send and the insert chooser.
    EXPECT_EQ (model.liveInt (Live::sendId, 0), 1);
    EXPECT_EQ (model.liveInt (Live::input), inputHeld);
    EXPECT_EQ (model.liveInt (Live::insertId, 2), 1);

    // A change of the model shows in the choosers, without their notifications.
    int sendChanges = 0;
    // From here on the callback just counts. The key press further down still has to reach the
    // model, so that write cannot depend on this callback.
    send.onChange = [&]
    { ++sendChanges; };
    ChannelModelTestAccess::setSendChoice (model, 0, firstTarget);
    ChannelModelTestAccess::setInsertChoice (model, 2, 4);
    ChannelModelTestAccess::setInputChoice (model, otherInput);
    // The input goes to another value and back, so the chooser must follow two changes in a row
    // and end on the value the model holds.
    ChannelModelTestAccess::setInputChoice (model, inputHeld);
    EXPECT_EQ (send.getSelectedId(), firstTarget);
    EXPECT_EQ (slot.getSelectedId(), 4);
    EXPECT_EQ (currentIdOf (input), inputHeld);
    ChannelModelTestAccess::setSendChoice (model, 0, 1);
    EXPECT_EQ (send.getSelectedId(), 1);
    EXPECT_EQ (sendChanges, 0);

    // A user's pick (Command-Right steps the chooser) is the model's at once, and the tick that
    // follows carries it to the engine.
    send.keyPressed (controltest::key (juce::KeyPress::rightKey, controltest::command));
    EXPECT_EQ (send.getSelectedId(), firstTarget);
    EXPECT_EQ (model.liveInt (Live::sendId, 0), firstTarget);
    EXPECT_EQ (model.settings().sendId[0], firstTarget);
    // The pick is notified once, whereas the model's own changes above were shown without a call.
    EXPECT_EQ (sendChanges, 1);
    tickMixer();
    EXPECT_EQ (s.channel().engine().sendTarget[0].load(), firstTarget);
}

// Opens the slot's real popup menu and ends it with a result, to pin the order of events: the
// model holds the new effect before the chooser's change callback runs.
TEST_F (ModelView, anInsertPickedInTheSlotsMenuIsTheModelsAsTheMenuCloses)
{
    auto& s = make();
    juce::Component window;
    window.setBounds (0, 0, 120, 820);
    window.addAndMakeVisible (s);
    // The popup needs a showing component, so the strip is put into a window on the desktop.
    window.addToDesktop (0);
    window.setVisible (true);
    auto& slot = StripControls::insertBox (s, 0);
    // Choosing an effect would otherwise open its editor window, which this test has no use for.
    StripInternals::of (s).insertsSection.suppressEditorOpen[0] = true;
    bool heldBeforeChange = false;
    slot.onChange = [&]
    {
        // Notes what the model holds at the very moment of the callback, then hands on to the
        // section's own handler, whose work the replaced callback would otherwise leave out.
        heldBeforeChange = s.channel().model().liveInt (Live::insertId, 0) == 4;
        StripInternals::of (s).insertsSection.insertSlotChanged (0);
    };

    slot.showPopup();
    // The popup opens asynchronously, so messages are pumped until it is active. The assertion
    // also protects the next step, which takes the modal component on top.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return slot.isPopupActive(); },
                                     300));
    // Ends the topmost modal component with 4, which is what clicking the item with id 4 would
    // return.
    juce::ModalComponentManager::getInstance()->getModalComponent (0)->exitModalState (4);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return s.channel().model().liveInt (Live::insertId, 0) == 4; },
                                     300));
    EXPECT_EQ (slot.getSelectedId(), 4);
    EXPECT_EQ (s.channel().model().settings().insertId[0], 4);
    // The model may be written before the chooser's callback has run, so messages are pumped a
    // little longer before the flag is read.
    testkit::pumpFor (20);
    EXPECT_TRUE (heldBeforeChange);
    tickMixer();
    ASSERT_NE (s.channel().effects()[0], nullptr);
    EXPECT_EQ (s.channel().effects()[0]->typeCode(), 4);
    // The window is a local and the strip lives on, so the strip is taken out before the window
    // goes.
    window.removeChildComponent (&s);
}

// Compares the capture, the model and the controls field by field, exactly, after each way of
// changing a channel. A value that a control rounds and the model does not would show up here as a
// tiny difference.
TEST_F (ModelView, theSingleControlsAndAnEffectParameterReachTheCaptureThroughTheModelWhoeverSetsThem)
{
    auto& s = make();
    s.restoreState (savedChannel());
    StripInternals::of (s).insertsSection.ensureInsertSlotItem (0, 4, {});
    StripInternals::of (s).insertsSection.setInsertSlotChoice (0, 4, false);
    tickMixer();
    // The pointer is kept for the whole test. It stays valid as long as the slot keeps the same
    // effect, which the loop asserts before the pointer is used.
    auto* effect = s.channel().effects()[0].get();
    ASSERT_NE (effect, nullptr);
    // A parameter with a range (not a two-state switch), as a learned control moves it.
    int param = -1;
    // Stops at the first parameter whose range is wider than one step. With limits 0 and 1 and a
    // step of 1 the test is 1 > 1.01, so a switch is passed over; with a step of 0.1 it is 1 >
    // 0.101 and the parameter is taken. The factor absorbs rounding in the step.
    for (int p = 0; p < effect->numParams() && param < 0; ++p)
        if (const auto* info = effect->paramInfo (p); info != nullptr && info->max - info->min > 1.01 * info->step)
            param = p;
    ASSERT_GE (param, 0);
    const auto* info = effect->paramInfo (param);
    // A learned target for an effect parameter is the slot, "fx0", a slash and the parameter's
    // name.
    const auto learnWord = "fx0/" + juce::String (info->name);

    auto applied = s.channel().captureSettings();
    // Deliberately off the fader's tenths and, on the next line, off the pan's whole numbers: the
    // "apply" row expects -7.8 and 34.
    applied.fader = -7.77;
    applied.panValue = 33.5;
    applied.panWidth = 55.4;
    applied.panMode = 1;
    applied.hpf = 95.5;
    applied.inputGain = -1.25;
    applied.phase = true;
    applied.inputId = 9;
    // The applied record uses the parameter's minimum, while the row of user gestures and the
    // learned one use the maximum, so the value really has to move between them.
    applied.insertParams[0][(size_t) param] = info->min;
    // The channel saved with its effect, and once more with a fader and a pan the strip shows
    // rounded to the values it holds after the first: those controls keep their values.
    const auto saved = s.channel().writeIdentity();
    // A juce::var shares its object with its copies, so the document and its settings are cloned;
    // otherwise the edits would change saved as well.
    auto nearlyHeld = saved.clone();
    auto settingsObject = nearlyHeld["settings"].clone();
    // -10.04 rounds to -10.0 and, on the next line, -20.3 to -20: the values the controls already
    // show when this document is restored.
    settingsObject.getDynamicObject()->setProperty ("fader", -10.04);
    settingsObject.getDynamicObject()->setProperty ("panValue", -20.3);
    nearlyHeld.getDynamicObject()->setProperty ("settings", settingsObject);

    struct Case
    {
        const char* what;
        std::function<void()> change;
        double faderDb, pan;
    };
    // The expected fader and pan are the rounded ones: -12.34 gives -12.3, 12.6 gives 13, -3.04
    // gives -3.0 and 40.4 gives 40. Learned zeros give the lower ends, -96 and -100. The last row
    // must follow "restore", since it tests values that round to the ones already held.
    const std::vector<Case> cases {
        { "controls", [&]
          {
              StripControls::fader (s).setValue (-12.34, juce::sendNotificationSync);
              StripControls::hpfKnob (s).setValue (150.0, juce::sendNotificationSync);
              StripControls::lpfKnob (s).setValue (9000.0, juce::sendNotificationSync);
              // Moves the pan as assistive technology would. The handler is a temporary that lives
              // to the end of this statement, long enough for the call.
              StripControls::panKnob (s).createAccessibilityHandler()->getValueInterface()->setValue (12.6);
              StripControls::panKnob (s).handleMenuResult (2);
              StripControls::gainKnob (s).setLevelFromUser (-6.5f);
              StripControls::phaseButton (s).setToggleState (true, juce::sendNotificationSync);
              StripControls::outputBox (s).setSelectedId (RoutingIds::masterOneOutput, juce::sendNotificationSync);
              effect->setParamClamped (param, (float) info->max);
          },
          -12.3, 13.0 },
        { "remote", [&]
          {
              s.remote().setFaderFromRemote (-3.04);
              s.remote().setPanFromRemote (40.4);
              s.remote().setInputGainFromRemote (2.0);
              s.remote().setToggleFromRemote ("inv", false);
              s.remote().setInsertParamFromRemote (0, param, info->min);
          },
          -3.0, 40.0 },
        { "learn", [&]
          {
              s.remote().applyLearnTarget ("fader", 0, false);
              s.remote().applyLearnTarget ("pan", 0, false);
              s.remote().applyLearnTarget ("hpf", 64, false);
              s.remote().applyLearnTarget ("lpf", 127, false);
              s.remote().applyLearnTarget ("gain", 0, false);
              s.remote().applyLearnTarget ("inv", 127, true);
              s.remote().applyLearnTarget (learnWord, 127, false);
          },
          -96.0, -100.0 },
        { "apply", [&]
          { s.applySettings (applied); },
          -7.8, 34.0 },
        { "restore", [&]
          { s.restoreState (saved); },
          -10.0, -20.0 },
        { "restore of a value the controls round to the one they hold", [&]
          { s.restoreState (nearlyHeld); },
          -10.0, -20.0 },
    };
    for (const auto& c : cases)
    {
        // Runs one row; the channel keeps the state for the next.
        c.change();
        // The same effect stays in the slot throughout.
        ASSERT_EQ (s.channel().effects()[0].get(), effect) << c.what;
        const auto captured = s.channel().captureSettings();
        const auto& held = s.channel().model().settings();
        EXPECT_DOUBLE_EQ (captured.fader, c.faderDb) << c.what;
        EXPECT_DOUBLE_EQ (captured.panValue, c.pan) << c.what;
        // The capture is the model's, and gives the values the controls show, exactly.
        const std::vector<std::tuple<const char*, double, double, double>> fields {
            { "input", captured.inputId, held.inputId, StripControls::inputBox (s).getSelectedId() },
            { "output", captured.outputId, held.outputId, StripControls::outputBox (s).getSelectedId() },
            { "input gain", captured.inputGain, held.inputGain, StripControls::gainKnob (s).getLevel() },
            { "phase", captured.phase, held.phase, StripControls::phaseButton (s).getToggleState() },
            { "hpf", captured.hpf, held.hpf, StripControls::hpfKnob (s).getValue() },
            { "lpf", captured.lpf, held.lpf, StripControls::lpfKnob (s).getValue() },
            { "pan", captured.panValue, held.panValue, StripControls::panKnob (s).pan },
            { "width", captured.panWidth, held.panWidth, StripControls::panKnob (s).width },
            { "mode", captured.panMode, held.panMode, StripControls::panKnob (s).widthMode ? 1 : 0 },
            { "fader", captured.fader, held.fader, StripControls::fader (s).getValue() },
            { "effect parameter", captured.insertParams[0][(size_t) param], captured.insertParams[0][(size_t) param],
              effect->getParam (param) },
        };
        // For the effect parameter the first two columns hold the same captured number, so that
        // row really compares the capture with the effect itself; the other rows compare capture,
        // model and control.
        for (const auto& [name, inCapture, inModel, onStrip] : fields)
        {
            EXPECT_EQ (inCapture, inModel) << c.what << ": " << name;
            EXPECT_EQ (inCapture, onStrip) << c.what << ": " << name;
        }
    }
    // The applied effect value and the learned one came through.
    s.applySettings (applied);
    EXPECT_EQ (s.channel().captureSettings().insertParams[0][(size_t) param], info->min);
    s.remote().applyLearnTarget (learnWord, 127, false);
    EXPECT_EQ (s.channel().captureSettings().insertParams[0][(size_t) param], info->max);
}

// Each row makes a change by another route and must leave four traces: the model holds it, the
// change count grows, the document stamp moves, and the written document has the value under its
// key.
TEST_F (ModelView, theSwitchesAndTheDocumentExtrasAreTheModelsWhoeverSetsThem)
{
    auto& s = make();
    // Selects the first preset silently, just to learn its text for the expected values; the model
    // is not told of a name here.
    StripInternals::of (s).presetBox.setSelectedId (1, juce::dontSendNotification);
    const auto presetText = StripInternals::of (s).presetBox.getText();
    ASSERT_TRUE (presetText.isNotEmpty());
    const auto restoredWithSizes = [] (ChannelStrip& strip)
    {
        auto doc = strip.channel().writeIdentity();
        // A flat list of widths and heights in pairs: the first pair is 600 by 400 and the fourth
        // 700 by 500, and the zeros between stand for no size.
        doc.getDynamicObject()->setProperty ("fxWin", juce::JSON::parse ("[600, 400, 0, 0, 0, 0, 700, 500]"));
        strip.restoreState (doc);
    };
    struct Case
    {
        const char* what;
        std::function<void (ChannelStrip&)> set;
        std::function<bool (const ChannelModel&)> holds;
        /** The document's key that carries it, and its value there. */
        const char* key;
        juce::var written;
    };
    // The order matters, as each row must change the channel. "arm learned off" presses a toggle,
    // so it switches off just because the row before switched it on, and the preset is cleared
    // before it is picked.
    const std::vector<Case> cases {
        { "mute clicked", [] (ChannelStrip& strip)
          { StripControls::muteButton (strip).setToggleState (true, juce::sendNotificationSync); },
          [] (const ChannelModel& m)
          { return m.switches().mute; },
          "mute", true },
        { "solo from the remote", [] (ChannelStrip& strip)
          { strip.remote().setToggleFromRemote ("solo", true); },
          [] (const ChannelModel& m)
          { return m.switches().solo; },
          "solo", true },
        { "safe clicked", [] (ChannelStrip& strip)
          { StripControls::safeButton (strip).setToggleState (true, juce::sendNotificationSync); },
          [] (const ChannelModel& m)
          { return m.switches().safe; },
          "safe", true },
        { "arm set in the model, the button following", [] (ChannelStrip& strip)
          { ChannelModelTestAccess::setSwitch (strip.channel().model(), &ChannelModel::Switches::arm, true); },
          [&s] (const ChannelModel& m)
          { return m.switches().arm && StripControls::armButton (s).getToggleState(); },
          "arm", true },
        { "arm learned off", [] (ChannelStrip& strip)
          { strip.remote().applyLearnTarget ("arm", 127, true); },
          [] (const ChannelModel& m)
          { return ! m.switches().arm; },
          "arm", false },
        { "no preset named", [] (ChannelStrip& strip)
          {
              StripInternals::of (strip).presetBox.setSelectedId (0, juce::dontSendNotification);
              strip.channel().model().setPresetName ({}); },
          [] (const ChannelModel& m)
          { return m.extras().presetName.isEmpty(); },
          "preset", juce::var() },
        { "a preset picked in the menu", [] (ChannelStrip& strip)
          { StripInternals::of (strip).presetBox.menuFinished (1, false); },
          [presetText] (const ChannelModel& m)
          { return m.extras().presetName == presetText; },
          "preset", presetText },
        { "editor sizes restored", restoredWithSizes,
          [] (const ChannelModel& m)
          {
              // The list index counts pairs, so the seventh and eighth numbers of the document are
              // entry 3.
              return m.extras().editorSizes[0] == std::make_pair (600, 400) && m.extras().editorSizes[3] == std::make_pair (700, 500);
          },
          "fxWin", juce::JSON::parse ("[600, 400, 0, 0, 0, 0, 700, 500]") },
    };
    for (const auto& c : cases)
    {
        const auto count = s.channel().model().changeCount();
        // The stamp is taken next to the count because both must move with the change, and each is
        // checked by itself.
        const auto stamp = s.channel().documentStamp();
        c.set (s);
        EXPECT_TRUE (c.holds (s.channel().model())) << c.what;
        EXPECT_GT (s.channel().model().changeCount(), count) << c.what;
        // The undo history sees the change through the stamp, and the document carries it.
        EXPECT_NE (s.channel().documentStamp(), stamp) << c.what;
        const auto doc = s.channel().writeIdentity();
        // A key that is absent reads as a void value, which is what the row without a preset
        // expects. Comparing text also covers the array of sizes, since values that hold arrays
        // need not share one object.
        EXPECT_EQ (juce::JSON::toString (doc.getProperty (c.key, {}), true), juce::JSON::toString (c.written, true)) << c.what;
    }
    // A document that switches the strip off again: the buttons and the model agree.
    auto doc = s.channel().writeIdentity();
    // Sets all four switches off explicitly, so the result does not depend on how a document
    // without these keys would be read.
    for (auto* key : { "mute", "solo", "safe", "arm" })
        doc.getDynamicObject()->setProperty (key, false);
    s.restoreState (doc);
    EXPECT_EQ (s.channel().model().switches(), ChannelModel::Switches {});
    EXPECT_FALSE (StripControls::muteButton (s).getToggleState() || StripControls::soloButton (s).getToggleState() || StripControls::safeButton (s).getToggleState()
                  || StripControls::armButton (s).getToggleState());
    // The live values are kept apart from the switches record and are read by the sync, so they
    // are checked as well.
    EXPECT_FALSE (s.channel().model().liveOn (Live::mute) || s.channel().model().liveOn (Live::solo) || s.channel().model().liveOn (Live::safe));
}

namespace
{
/** What a model's listener heard: the aspects, and how often. */
struct Heard : ChannelModel::Listener
{
    // Aspects are gathered bit by bit over the calls, so one unexpected aspect stays visible even
    // if later calls do not repeat it.
    int aspects = 0, calls = 0;
    void channelModelChanged (ChannelModel&, int a) override
    {
        aspects |= a;
        ++calls;
    }
};

/** A change made through the strip to one part of its model (the links, the identity). */
template <typename Part>
struct PartChange
{
    const char* what;
    // Must give the same result when it is run twice, because the helper below repeats it and
    // expects the second run to do nothing.
    std::function<void (ChannelStrip&)> set;
    std::function<bool (const Part&)> holds;
    /** The document's key that carries it, and its value there. */
    const char* key;
    juce::var written;
};

/** Each change lands in the model (its part holds it, the change count moves, the listener
    hears that part alone), moves the document stamp the undo history checks and is in the
    written document; the same change again notifies nothing and moves nothing. */
template <typename Part>
void expectEachChangeIsTheModels (ChannelStrip& s, const std::vector<PartChange<Part>>& cases, const Part& (ChannelModel::*part)() const,
                                  int aspect)
{
    // The model keeps this listener's address, so it is removed at the end before the local goes.
    // The checks between are all EXPECT, which do not return early, so the removal is reached.
    Heard heard;
    s.channel().model().addListener (&heard);
    for (const auto& c : cases)
    {
        // Clears the record by assignment. The object stays at the same address and so stays
        // registered.
        heard = {};
        const auto count = s.channel().model().changeCount();
        const auto stamp = s.channel().documentStamp();
        c.set (s);
        // Calls the getter through a member pointer, which lets one helper serve links and
        // identity.
        EXPECT_TRUE (c.holds ((s.channel().model().*part)())) << c.what;
        EXPECT_GT (s.channel().model().changeCount(), count) << c.what;
        // An exact comparison, so a change of this part that also reports another one fails. The
        // number of calls is left open, as some rows make two changes.
        EXPECT_EQ (heard.aspects, aspect) << c.what;
        EXPECT_NE (s.channel().documentStamp(), stamp) << c.what;
        EXPECT_EQ (juce::JSON::toString (s.channel().writeIdentity().getProperty (c.key, {}), true), juce::JSON::toString (c.written, true))
            << c.what;

        heard = {};
        const auto settled = s.channel().model().changeCount();
        // The stamp and count are taken again after the first run, so the second run is measured
        // against the settled state.
        const auto settledStamp = s.channel().documentStamp();
        c.set (s);
        EXPECT_EQ (heard.calls, 0) << c.what;
        EXPECT_EQ (s.channel().model().changeCount(), settled) << c.what;
        EXPECT_EQ (s.channel().documentStamp(), settledStamp) << c.what;
    }
    s.channel().model().removeListener (&heard);
}
} // namespace

TEST_F (ModelView, theLinksAreTheModelsWhoeverSetsThem)
{
    // The rows pile up on one strip: the links set by earlier rows stay, and the restore at the
    // end of the test relies on several of them together. Where a row sets two links, the document
    // is checked for one of them, and holds checks both.
    const std::vector<PartChange<ChannelModel::Links>> cases {
        { "stack member", [] (ChannelStrip& s)
          { s.channel().setLink (&ChannelModel::Links::stackOf, 258); },
          [] (const ChannelModel::Links& l)
          { return l.stackOf == 258; },
          "stackOf", 258 },
        { "stack head", [] (ChannelStrip& s)
          { s.channel().setLink (&ChannelModel::Links::stackHead, true); s.channel().setLink (&ChannelModel::Links::stackParent, 257); },
          [] (const ChannelModel::Links& l)
          { return l.stackHead && l.stackParent == 257; },
          "stackParent", 257 },
        { "stack collapsed", [] (ChannelStrip& s)
          { s.channel().setLink (&ChannelModel::Links::stackCollapsed, true); },
          [] (const ChannelModel::Links& l)
          { return l.stackCollapsed; },
          "stackCollapsed", true },
        { "output before the stack", [] (ChannelStrip& s)
          { s.channel().setLink (&ChannelModel::Links::stackPrevOut, 3); },
          [] (const ChannelModel::Links& l)
          { return l.stackPrevOut == 3; },
          "stackPrevOut", 3 },
        { "pads channel", [] (ChannelStrip& s)
          { s.channel().setLink (&ChannelModel::Links::padsChannel, true); },
          [] (const ChannelModel::Links& l)
          { return l.padsChannel; },
          "padsChannel", true },
        { "media channel", [] (ChannelStrip& s)
          { s.channel().setLink (&ChannelModel::Links::mediaChannel, true); },
          [] (const ChannelModel::Links& l)
          { return l.mediaChannel; },
          "mediaChannel", true },
        { "link channel", [] (ChannelStrip& s)
          { s.channel().setLink (&ChannelModel::Links::linkChannel, true); },
          [] (const ChannelModel::Links& l)
          { return l.linkChannel; },
          "linkChannel", true },
        { "outputs collapsed", [] (ChannelStrip& s)
          { s.channel().setLink (&ChannelModel::Links::vstiCollapsed, true); },
          [] (const ChannelModel::Links& l)
          { return l.vstiCollapsed; },
          "vstiCollapsed", true },
        { "VCA head", [] (ChannelStrip& s)
          { s.channel().setLink (&ChannelModel::Links::vcaHead, true); s.channel().setLink (&ChannelModel::Links::vcaNum, 4); },
          [] (const ChannelModel::Links& l)
          { return l.vcaHead && l.vcaNum == 4; },
          "vcaNum", 4 },
        { "VCA folder collapsed", [] (ChannelStrip& s)
          { s.channel().editLinks ([] (ChannelModel::Links& l)
                                   { l.vcaFolder = l.vcaCollapsed = true; }); },
          [] (const ChannelModel::Links& l)
          { return l.vcaFolder && l.vcaCollapsed; },
          "vcaFolder", true },
        { "VCA member", [] (ChannelStrip& s)
          { s.channel().setLink (&ChannelModel::Links::vcaOf, 2); },
          [] (const ChannelModel::Links& l)
          { return l.vcaOf == 2; },
          "vcaOf", 2 },
    };
    auto& s = make();
    // The member pointer picks the links out of the model, and the aspect is the only one the
    // listener may hear during these changes.
    expectEachChangeIsTheModels (s, cases, &ChannelModel::links, (int) ChannelModel::linksAspect);

    // A strip restored from the document holds every link, its model too, and writes the same document.
    const auto doc = s.channel().writeIdentity();
    // Uses another strip number, so it is clear that the links come from the document and not from
    // a shared channel.
    auto& restored = make (ChannelStrip::Audio, 2);
    restored.restoreState (doc);
    // Compares the whole links record; the lines after it read some of the links through the
    // strip's channel, to cover that route too.
    EXPECT_EQ (restored.channel().model().links(), s.channel().model().links());
    EXPECT_TRUE (restored.channel().links().stackHead && restored.channel().links().vcaHead && restored.channel().links().vcaFolder && restored.channel().links().vcaCollapsed);
    EXPECT_EQ (restored.channel().links().stackParent, 257);
    EXPECT_EQ (restored.channel().links().vcaOf, 2);
}

TEST_F (ModelView, theNameColourIconGroupAndHiddenFlagAreTheModelsWhoeverSetsThem)
{
    // As with the links, the rows build on one strip, so the last name is "Lead Vox". The colour
    // is a number in the model but is written to the document as eight hexadecimal digits.
    const std::vector<PartChange<ChannelModel::Identity>> cases {
        { "renamed", [] (ChannelStrip& s)
          { s.setChannelName ("Lead"); },
          [] (const ChannelModel::Identity& id)
          { return id.name == "Lead"; },
          "name", "Lead" },
        { "name typed in the editor", [] (ChannelStrip& s)
          {
              // The editor must be opened first, as that makes the nameEditor used on the next
              // line, and closing it with true takes the text over. The text is set without a
              // change message, so the commit alone carries the name.
              StripInternals::of (s).editors.showNameEditor();
              StripInternals::of (s).editors.nameEditor->setText ("Lead Vox", false);
              StripInternals::of (s).editors.closeNameEditor (true); },
          [] (const ChannelModel::Identity& id)
          { return id.name == "Lead Vox"; },
          "name", "Lead Vox" },
        { "coloured", [] (ChannelStrip& s)
          { s.channel().setIdentityField (&ChannelModel::Identity::colour, 0xff336699); },
          [] (const ChannelModel::Identity& id)
          { return id.colour == 0xff336699; },
          "colour", "ff336699" },
        { "icon picked", [] (ChannelStrip& s)
          { StripInternals::of (s).identity.setIcon (12); },
          [] (const ChannelModel::Identity& id)
          { return id.icon == 12; },
          "icon", 12 },
        { "in a group", [] (ChannelStrip& s)
          { s.channel().setIdentityField (&ChannelModel::Identity::group, 4); },
          [] (const ChannelModel::Identity& id)
          { return id.group == 4; },
          "group", 4 },
        { "hidden", [] (ChannelStrip& s)
          { s.channel().setIdentityField (&ChannelModel::Identity::hidden, true); },
          [] (const ChannelModel::Identity& id)
          { return id.hidden; },
          "hidden", true },
    };
    auto& s = make();
    expectEachChangeIsTheModels (s, cases, &ChannelModel::identity, (int) ChannelModel::identityAspect);
    // The type and number stay the strip's and reach the document.
    EXPECT_EQ (s.channel().model().identity().type, (int) ChannelStrip::Audio);
    // None of the rows may renumber the strip: it was made with number 1 and still writes it.
    EXPECT_EQ ((int) s.channel().writeIdentity().getProperty ("index", 0), 1);

    // A strip restored from the document holds all of it; a document silent on the name, colour
    // and icon leaves them as they are and clears the group and hidden flag.
    const auto doc = s.channel().writeIdentity();
    auto& restored = make (ChannelStrip::Audio, 2);
    restored.restoreState (doc);
    auto expected = s.channel().model().identity();
    // A restore takes the name and look from the document but not the number: the new strip stays
    // 2, although the document says 1.
    expected.index = 2;
    EXPECT_EQ (restored.channel().model().identity(), expected);
    EXPECT_EQ (restored.channel().identity().name, "Lead Vox");
    EXPECT_EQ (restored.channel().identity().colour, 0xff336699u);
    EXPECT_EQ (restored.iconId(), 12);
    EXPECT_EQ (restored.channel().identity().group, 4);
    EXPECT_TRUE (restored.channel().identity().hidden);

    auto silent = doc.clone();
    // The clone is edited, so doc keeps its keys. Removing all five shows the two treatments side
    // by side: name, colour and icon stay, whereas group falls back to 0 and hidden to false.
    for (auto* key : { "name", "colour", "icon", "group", "hidden" })
        silent.getDynamicObject()->removeProperty (key);
    restored.restoreState (silent);
    EXPECT_EQ (restored.channel().identity().name, "Lead Vox");
    EXPECT_EQ (restored.channel().identity().colour, 0xff336699u);
    EXPECT_EQ (restored.iconId(), 12);
    EXPECT_EQ (restored.channel().identity().group, 0);
    EXPECT_FALSE (restored.channel().identity().hidden);
}

TEST_F (ModelView, aChangeOfTheModelFromOutsideTheStripShowsOnItsControlsAndStays)
{
    // As the mixer restores a channel into its model: the strip follows, writing nothing back,
    // and a later remote change does not take the controls' old values into the model.
    auto& s = make();
    auto& model = s.channel().model();
    // A copy, which is edited, written as a whole, and used again at the end as the expected
    // record.
    auto settings = model.settings();
    settings.fader = -20.0;
    settings.panValue = 30.0;
    settings.inputGain = -6.0;
    settings.hpf = 200.0;
    settings.lpf = 5000.0;
    settings.phase = true;
    {
        // The inner scope ends this counter before the next one starts, so two listeners do not
        // count the same writes.
        StateWrites writes (model);
        ChannelModelTestAccess::setSettings (model, settings);
        ChannelModelTestAccess::setSwitches (model, { true, false, true, true });
        // One write for the settings and one for the switches. A higher count would mean that a
        // control wrote back what it had just been shown.
        EXPECT_EQ (writes.count, 2);
    }
    EXPECT_DOUBLE_EQ (StripControls::fader (s).getValue(), -20.0);
    EXPECT_FLOAT_EQ (StripControls::panKnob (s).pan, 30.0f);
    EXPECT_FLOAT_EQ (StripControls::gainKnob (s).getLevel(), -6.0f);
    EXPECT_DOUBLE_EQ (StripControls::hpfKnob (s).getValue(), 200.0);
    EXPECT_DOUBLE_EQ (StripControls::lpfKnob (s).getValue(), 5000.0);
    EXPECT_TRUE (StripControls::phaseButton (s).getToggleState());
    EXPECT_TRUE (StripControls::muteButton (s).getToggleState());
    // Solo is the one switch left off in the record above, so a mix-up in the order of the four
    // would be noticed.
    EXPECT_FALSE (StripControls::soloButton (s).getToggleState());
    EXPECT_TRUE (StripControls::safeButton (s).getToggleState());
    EXPECT_TRUE (StripControls::armButton (s).getToggleState());

    StateWrites writes (model);
    // Changes the pan alone. Had the strip gathered its other values from controls that had not
    // followed, the fader would fall back from -20 at this point.
    s.remote().setPanFromRemote (-40.0);
    EXPECT_EQ (writes.count, 1);
    EXPECT_DOUBLE_EQ (model.settings().fader, -20.0);
    EXPECT_DOUBLE_EQ (model.settings().panValue, -40.0);
    EXPECT_TRUE (model.switches().mute);
    settings.panValue = -40.0;
    // After the pan is updated in the expected copy, the complete record must match, which covers
    // the fields not read one by one.
    EXPECT_EQ (model.settings(), settings);
}

TEST_F (ModelView, aRestoreWritesEachValueOnceThroughTheModelsDocumentRestore)
{
    auto& s = make();
    StripInternals::of (s).sends.refreshSendChoices (nullptr, false);
    // A first restore gives known values, nearly all of which the second document changes.
    s.restoreState (savedChannel());
    auto& model = s.channel().model();
    /** The settings and switches the model held after each of its notifications. */
    struct Seen : ChannelModel::Listener
    {
        std::vector<ChannelSettings> settings;
        std::vector<ChannelModel::Switches> switches;
        void channelModelChanged (ChannelModel& m, int) override
        {
            // Stores copies, since the model goes on changing after the notification and a
            // reference would show just the final state.
            settings.push_back (m.settings());
            switches.push_back (m.switches());
        }
    } seen;
    model.addListener (&seen);
    // The values are chosen to need work: a fader, pan and width off their steps, and a low-pass
    // of 300 below the high-pass of 900.
    s.restoreState (juce::JSON::parse (R"({"type": 0, "index": 1, "name": "Keys", "mute": true, "solo": false, "safe": false, "arm": false,
        "settings": {"fader": -7.26, "hpf": 900.0, "lpf": 300.0, "panValue": 12.4, "panWidth": 40.6, "inputGain": -2.33, "phase": true,
                     "sendId": [3, 1, 1, 1], "sendLevel": [-6.04, -96.0, -96.0, -96.0], "sendMuted": [true, false, false, false]}})"));
    model.removeListener (&seen);

    // The document's restore wrote the values as the controls hold them, at once: no later
    // notification (the choosers' lists renewed, the preset matched) wrote one of them again.
    ASSERT_FALSE (seen.settings.empty());
    // Taken after the assertion, as front on an empty vector is undefined.
    const auto& first = seen.settings.front();
    // Each notification is compared with the first. A restore that stored -7.26 first and had it
    // corrected to -7.3 by the fader later would therefore fail, even though the end state is
    // right.
    for (size_t i = 0; i < seen.settings.size(); ++i)
    {
        const auto& later = seen.settings[i];
        EXPECT_EQ (later.fader, first.fader) << i;
        EXPECT_EQ (later.panValue, first.panValue) << i;
        EXPECT_EQ (later.panWidth, first.panWidth) << i;
        EXPECT_EQ (later.inputGain, first.inputGain) << i;
        EXPECT_EQ (later.hpf, first.hpf) << i;
        EXPECT_EQ (later.lpf, first.lpf) << i;
        EXPECT_EQ (later.phase, first.phase) << i;
        EXPECT_EQ (later.sendLevel, first.sendLevel) << i;
        EXPECT_EQ (later.sendMuted, first.sendMuted) << i;
        EXPECT_EQ (seen.switches[i], seen.switches.front()) << i;
    }
    // The restored fader is rounded to tenths, -7.26 to -7.3, and pan and width to whole numbers,
    // 12.4 to 12 and 40.6 to 41.
    EXPECT_DOUBLE_EQ (model.settings().fader, -7.3);
    EXPECT_DOUBLE_EQ (StripControls::fader (s).getValue(), -7.3);
    EXPECT_DOUBLE_EQ (model.settings().panValue, 12.0);
    EXPECT_FLOAT_EQ (StripControls::panKnob (s).pan, 12.0f);
    EXPECT_DOUBLE_EQ (model.settings().panWidth, 41.0);
    EXPECT_FLOAT_EQ (StripControls::panKnob (s).width, 41.0f);
    // Gain and send level are not rounded by a restore: -2.33 and -6.04 stay to float precision,
    // unlike the remote's values, where -3.33 became -3.3.
    EXPECT_FLOAT_EQ ((float) model.settings().inputGain, -2.33f);
    EXPECT_FLOAT_EQ (StripControls::gainKnob (s).getLevel(), -2.33f);
    // The low-pass is held at the high-pass.
    EXPECT_DOUBLE_EQ (model.settings().lpf, 900.0);
    EXPECT_DOUBLE_EQ (StripControls::lpfKnob (s).getValue(), 900.0);
    EXPECT_TRUE (StripControls::phaseButton (s).getToggleState());
    EXPECT_TRUE (StripControls::muteButton (s).getToggleState());
    EXPECT_TRUE (StripControls::sendKnob (s, 0).dimmed);
    EXPECT_FLOAT_EQ (StripControls::sendKnob (s, 0).getLevel(), -6.04f);
    EXPECT_EQ (model.identity().name, "Keys");
    // Last, no control may hold a value that differs from the model's.
    EXPECT_EQ (model.settings(), s.channel().withControlValues (model.settings()));
}
