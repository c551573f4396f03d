// A new strip of every type: identity defaults, the children's first state,
// what stays hidden, proxies that outlive nothing, and learn names.

#include "StripFixture.h"
#include "tests/support/StripControls.h"

#include "engine/core/RoutingIds.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "ui/look/text/TextHelpers.h"
#include "ui/strip/StripInternals.h"

namespace
{
// Runs the message loop for 20 ms so that callbacks posted by a test are delivered. Nothing queued
// runs until a test calls this.
void runMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
} // namespace

using Construction = StripFixture;

TEST_F (Construction, identityDefaultsFollowTheType)
{
    // Beyond the five named types, the table covers the edges: a master drops its index (1 and 7
    // both give "Master"), type 7 matches none of them and gets the generic name, the grey colour
    // and icon 0, and a negative index is printed as it stands.
    const struct
    {
        int type, index;
        // Left null because the translation depends on the current language: it is looked up at
        // the check, after the loop has switched, while a text stored in the table would stay in
        // the language active when the table was built.
        const char* name; // null: tr ("Channel")
        juce::uint32 colour;
        int icon;
    } cases[] = {
        { 0, 12, "Audio 12", 0xff4a6488, 0 },
        { 1, 3, "Inst 3", 0xff7a56b0, 4 },
        { 2, 1, "Aux 1", 0xff5a8a3c, 12 },
        { 3, 2, "Group 2", 0xffb27430, 11 },
        { 4, 1, "Master", 0xff4a4a50, 8 },
        { 4, 7, "Master", 0xff4a4a50, 8 },
        { 7, 5, nullptr, 0xff4a4a50, 0 },
        { 0, -2, "Audio -2", 0xff4a6488, 0 },
    };
    for (auto language : { 0, 1 })
    {
        uiLanguage.store (language);
        for (const auto& c : cases)
        {
            auto& s = make ((ChannelStrip::ChannelType) c.type, c.index);
            // Names the failing row and language, since the same three checks run for all sixteen
            // combinations.
            SCOPED_TRACE (juce::String (c.type) + ":" + juce::String (c.index) + " language " + juce::String (language));
            EXPECT_EQ (s.channel().identity().name, c.name != nullptr ? juce::String (c.name) : tr ("Channel"));
            EXPECT_EQ (s.channel().identity().colour, c.colour);
            EXPECT_EQ (s.iconId(), c.icon);
        }
    }
}

TEST_F (Construction, aNewStripShowsItsDefaults)
{
    auto& s = make();
    EXPECT_EQ (StripControls::inputBox (s).getText(), "None");
    EXPECT_EQ (StripControls::inputBox (s).getSelectedId(), 17);
    for (auto* box : StripControls::insertBoxes (s))
        EXPECT_EQ (box->getText(), "- Empty -");
    EXPECT_EQ (StripControls::fader (s).getValue(), 0.0);
    EXPECT_EQ (StripControls::faderValueBox (s).displayText(), "0.0");
    EXPECT_EQ (StripControls::gainKnob (s).getLevel(), 0.0f);
    for (auto* knob : StripControls::sendKnobs (s))
        EXPECT_EQ (knob->getLevel(), -96.0f);
    EXPECT_EQ (StripControls::hpfKnob (s).getValue(), 20.0);
    EXPECT_EQ (StripControls::lpfKnob (s).getValue(), 20000.0);
    // With the filters resting at 20 and 20000 the labels say "off" instead of a frequency.
    EXPECT_EQ (StripControls::hpfLabel (s).getText(), tr ("off"));
    EXPECT_EQ (StripControls::lpfLabel (s).getText(), tr ("off"));
    // Without the skew, 1000 on a linear range from 20 to 20000 would sit at about 0.05 of the
    // travel.
    EXPECT_NEAR (StripControls::hpfKnob (s).valueToProportionOfLength (1000.0), 0.5, 1e-6); // skew puts 1 kHz at mid travel
    EXPECT_EQ (StripControls::peakLabel (s).getText(), "-inf");
    EXPECT_EQ (StripInternals::of (s).latencyLabel.getText(), "0.0 ms");
    // Six bits set, 1 + 2 + 4 + 8 + 16 + 32: all six preset parts are chosen.
    EXPECT_EQ (StripInternals::of (s).presets.presetPartsMask, 63);
    EXPECT_EQ (s.place.vcaLevelDb, 1000.0);
    EXPECT_EQ (s.channel().settings().meterSrc, 2);
    EXPECT_TRUE ((bool) s.getProperties()["channelStrip"]);
    EXPECT_TRUE ((bool) StripControls::lpfKnob (s).getProperties()["arcFromEnd"]);
    EXPECT_EQ (s.place.mixer, &mixerModel);
    EXPECT_EQ (s.place.stripFor (s.channel()), &s);

    uiLanguage.store (1);
    // A second strip, made after the switch, because the point is the texts a strip gets when it
    // is built in that language.
    auto& id = make();
    EXPECT_EQ (StripControls::hpfLabel (id).getText(), tr ("off"));
    EXPECT_EQ (StripControls::insertBox (id, 0).getText(), tr ("- Empty -"));
}

TEST_F (Construction, aStripMadeOverAChannelHoldingChoicesShowsThemAndChangesNothing)
{
    // A channel that holds choices before any strip shows it (one restored or made below the views).
    constexpr int input = 5, output = 30, eqCode = 3, sendToSumBusOne = 2;
    // Needs to be in place before the lists are filled, so that input 5 is among the choices the
    // box can select.
    deviceInputCount = 8; // input 5 is the device's fifth
    auto channel = newDefaultChannel (ChannelStrip::Audio, 1);
    // The choices go straight into the model, so the strip built later meets state that it did not
    // set itself. A constructor that pushed its own defaults into the channel would overwrite
    // them.
    ChannelModelTestAccess::setInputChoice (channel->model(), input);
    ChannelModelTestAccess::setOutputChoice (channel->model(), output);
    ChannelModelTestAccess::setInsertChoice (channel->model(), 0, eqCode);
    ChannelModelTestAccess::setSendChoice (channel->model(), 0, sendToSumBusOne);
    channel->model().setPresetName ("Kept");
    mixerModel.append (channel);
    // The snapshots come after the last set-up write; taken earlier, they would count the set-up
    // as a change made by the strip.
    const auto before = channel->settings();
    const auto presetBefore = channel->model().extras().presetName;
    const auto changesBefore = channel->model().changeCount();

    // Built over the existing channel instead of through make(), so that between the snapshot and
    // the check only the strip's construction and sizing can touch the model.
    auto& s = *strips.emplace_back (std::make_unique<ChannelStrip> (channel));
    s.setSize (100, 800);
    EXPECT_EQ (channel->model().changeCount(), changesBefore) << "making the strip wrote to the model";
    EXPECT_EQ (channel->settings().inputId, input);
    EXPECT_EQ (channel->settings().outputId, output);
    EXPECT_EQ (channel->settings().insertId[0], eqCode);
    EXPECT_EQ (channel->settings().sendId[0], sendToSumBusOne);
    EXPECT_EQ (channel->model().extras().presetName, "Kept");

    // Once its lists are filled, its choosers show the model's choices, and still nothing moved.
    s.refreshRoutingChoices (-1, -1, false);
    EXPECT_EQ (StripControls::inputBox (s).getSelectedId(), input);
    EXPECT_EQ (StripControls::outputBox (s).getSelectedId(), output);
    EXPECT_EQ (StripControls::insertBox (s, 0).getSelectedId(), eqCode);
    EXPECT_EQ (StripControls::sendBoxes (s)[0]->getSelectedId(), sendToSumBusOne);
    EXPECT_EQ (StripInternals::of (s).presetBox.getText(), "Kept");
    // Compares the settings as a whole, which also catches a write to a field that the four checks
    // above do not name.
    EXPECT_TRUE (channel->settings() == before);
    EXPECT_EQ (channel->model().extras().presetName, presetBefore);

    // A new channel of every type starts where its new strip shows it (no input, the built-in
    // preset), so its strip writes nothing either.
    for (int type = ChannelStrip::Audio; type <= ChannelStrip::Master; ++type)
    {
        auto fresh = newDefaultChannel (type, 2);
        mixerModel.append (fresh);
        // Read for each channel just before its strip is made, so the test does not depend on a
        // new channel starting at zero.
        const auto freshChanges = fresh->model().changeCount();
        // The vector stores pointers, so growing it moves the pointers and not the strips;
        // references taken earlier, such as s, stay valid.
        auto& shown = *strips.emplace_back (std::make_unique<ChannelStrip> (fresh));
        EXPECT_EQ (fresh->model().changeCount(), freshChanges) << "type " << type;
        EXPECT_EQ (StripControls::inputBox (shown).getSelectedId(), RoutingIds::noInputId) << "type " << type;
        EXPECT_EQ (StripInternals::of (shown).presetBox.getText(), "Default") << "type " << type;
        EXPECT_EQ (fresh->model().extras().presetName, "Default") << "type " << type;
    }
}

TEST_F (Construction, partsThatAppearOnlyWhereTheyApplyStartHidden)
{
    auto& s = make (ChannelStrip::Audio, 1, 100, 800);
    EXPECT_FALSE (StripControls::monoButton (s).isVisible());
    EXPECT_FALSE (StripControls::safeButton (s).isVisible());
    EXPECT_FALSE (StripControls::outsButton (s).isVisible());
    // This strip has been laid out at 100 by 800, so a divider may be visible; what must not occur
    // is a visible one with empty bounds.
    for (auto& h : StripInternals::of (s).sectionSplitHandles)
        EXPECT_FALSE (h->isVisible() && h->getBounds().isEmpty());
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE (StripControls::sendPrePostButton (s, i).isVisible());
        EXPECT_FALSE (StripControls::sendMuteButton (s, i).isVisible());
        EXPECT_FALSE (StripControls::bypassButton (s, i).isVisible());
        // The casts give the two buttons one common type, which the braced list needs.
        for (juce::Component* b : { (juce::Component*) &StripControls::sendMuteButton (s, i), (juce::Component*) &StripControls::bypassButton (s, i) })
        {
            // Both start as true so that the expected false has to come from the call. Hidden slot
            // buttons must also let clicks through, for themselves and for their children.
            bool self = true, children = true;
            b->getInterceptsMouseClicks (self, children);
            EXPECT_FALSE (self);
            EXPECT_FALSE (children);
        }
    }

    // Before any layout the six section dividers are hidden too.
    ChannelStrip fresh (ChannelStrip::Audio, 2);
    // This strip was never given a size, so no layout has run and every divider must be hidden,
    // unlike on the sized strip above.
    for (auto& h : StripInternals::of (fresh).sectionSplitHandles)
        EXPECT_FALSE (h->isVisible());
    EXPECT_FALSE (StripInternals::of (fresh).identity.stackProxy->isVisible());
}

TEST_F (Construction, aProxyActionQueuedBeforeTheStripIsDeletedDoesNothing)
{
    // Declared outside the block so that it outlives the strip: an action that wrongly ran after
    // the deletion would still count here and fail the last comparison.
    int pressed = 0;
    {
        // Owned by the test rather than by the fixture, so that it can be destroyed while an
        // action is still queued.
        auto s = std::make_unique<ChannelStrip> (ChannelStrip::Audio, 1);
        StripInternals::of (*s).hooks.onToggleStackCollapsed = [&pressed]
        { ++pressed; };
        // The press only queues the action; the count reaches 1 once the messages have run. This
        // first round shows that the hook works, without which the unchanged count at the end
        // would prove nothing.
        StripInternals::of (*s).identity.stackProxy->getSpec().onPress();
        runMessages();
        EXPECT_EQ (pressed, 1);
        StripInternals::of (*s).identity.stackProxy->getSpec().onPress();
        // Destroyed before the loop runs again, so the second action is delivered when its strip
        // is gone. It has to notice that and leave the count at 1.
        s.reset();
    }
    runMessages();
    EXPECT_EQ (pressed, 1);

    auto& unset = make();
    StripInternals::of (unset).identity.stackProxy->getSpec().onPress(); // no owner hook yet: nothing happens
    // The queued action meets the unset hook here, not at the press, so without this call the case
    // would go untested.
    runMessages();
}

TEST_F (Construction, learnNamesAreTheSameInBothLanguages)
{
    // Makes a new strip on each call, so the names come from controls built in the language set at
    // that moment.
    auto names = [this]
    {
        auto& s = make();
        juce::StringArray list;
        // The order of the loops and of the list below is the order of the expected text: bypass
        // slots, send mutes, then the single controls.
        for (auto* b : StripControls::bypassButtons (s))
            list.add (StripInternals::of (s).identity.learnNameOf (*b));
        for (auto* b : StripControls::sendMuteButtons (s))
            list.add (StripInternals::of (s).identity.learnNameOf (*b));
        for (juce::Component* c : { (juce::Component*) &StripControls::muteButton (s), (juce::Component*) &StripControls::soloButton (s), (juce::Component*) &StripControls::safeButton (s),
                                    (juce::Component*) &StripControls::armButton (s), (juce::Component*) &StripControls::phaseButton (s), (juce::Component*) &StripControls::hpfKnob (s),
                                    (juce::Component*) &StripControls::lpfKnob (s), (juce::Component*) &StripControls::gainKnob (s) })
            list.add (StripInternals::of (s).identity.learnNameOf (*c));
        return list;
    };
    const auto english = names();
    // Switched between the two calls, so the second strip is built entirely in the other language.
    uiLanguage.store (1);
    const auto indonesian = names();
    EXPECT_EQ (english, indonesian);
    // Equality alone would still pass if a name changed in both languages, so the exact spellings
    // are fixed too. Slots count from 0, and the phase button is called "inv".
    EXPECT_EQ (english.joinIntoString (" "),
               "bypass0 bypass1 bypass2 bypass3 sendmute0 sendmute1 sendmute2 sendmute3 mute solo safe arm inv hpf lpf gain");
}
