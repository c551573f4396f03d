// The Tempo Detector's editor: the empty state, the buttons that stand for
// parameters (never toggling themselves), the beat light, the confidence bar,
// presets reaching the knobs, the factory's class check, and a click track
// through the real effect reading its tempo and lock.

#include "ui/editors/TempoDetectEditor.h"
#include "tests/support/MessagePump.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/look/LookVariables.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
// Gives each test a fresh effect and editor. The effect is declared first so that the editor,
// which is built on it, is destroyed before it. The timer is stopped because several tests count
// ticks exactly.
struct TempoFixture : ::testing::Test
{
    TempoFixture()
    {
        fx = makePrepared (12);
        editor = std::make_unique<TempoDetectEditor> (*fx);
        editor->stopTimer();
    }

    // A failed ASSERT returns from this helper only, not from the test that called it, and it
    // needs a function that returns void.
    void click (juce::Button& b)
    {
        b.triggerClick();
        ASSERT_TRUE (testkit::pumpPostedCalls());
    }

    std::unique_ptr<InsertEffect> fx;
    std::unique_ptr<TempoDetectEditor> editor;
};
} // namespace

TEST_F (TempoFixture, withoutAudioItShowsNoSignalAndDescribesItAfterSixteenTicks)
{
    EXPECT_EQ (editor->getWidth(), 715);
    EXPECT_EQ (editor->getHeight(), 123);
    EXPECT_EQ (editor->tempoText(), "--");
    EXPECT_EQ (editor->stateText(), "NO SIGNAL");
    EXPECT_EQ (editor->confidenceWidth (174.0f), 0.0f);
    // The description is written at the sixteenth tick, so fifteen ticks must leave it empty.
    for (int t = 0; t < 15; ++t)
        editor->timerCallback();
    EXPECT_EQ (editor->getDescription(), "");
    editor->timerCallback();
    EXPECT_EQ (editor->getDescription(), "No tempo detected yet");
    EXPECT_EQ (editor->getTitle(), "Detected tempo");

    // The right edges line up at x = 630: 530 + 100, 570 + 60 and 442 + 188.
    EXPECT_EQ (editor->applyButton.getBounds(), juce::Rectangle<int> (442, 26, 84, 28));
    EXPECT_EQ (editor->modeButton.getBounds(), juce::Rectangle<int> (530, 26, 100, 28));
    EXPECT_EQ (editor->doubleButton.getBounds(), juce::Rectangle<int> (570, 60, 60, 28));
    EXPECT_EQ (editor->redetectButton.getBounds(), juce::Rectangle<int> (442, 94, 188, 25));
    // Nothing is compared here; the call only runs the painting code once in the empty state.
    render (*editor);
}

TEST_F (TempoFixture, theButtonsStandForTheirParameters)
{
    // The label names the mode that is active, 0 for FOLLOW and 1 for ONCE, not the mode a click
    // would switch to.
    EXPECT_EQ (editor->modeButton.getButtonText(), "FOLLOW");
    click (editor->modeButton);
    EXPECT_EQ (fx->getParam (1), 1.0f);
    EXPECT_EQ (editor->modeButton.getButtonText(), "ONCE");
    click (editor->modeButton);
    EXPECT_EQ (fx->getParam (1), 0.0f);
    EXPECT_EQ (editor->modeButton.getButtonText(), "FOLLOW");

    // Parameter 5 holds 0 for half, 1 for auto and 2 for double, so the three buttons show a
    // single value and exactly one is lit.
    click (editor->halfButton);
    EXPECT_EQ (fx->getParam (5), 0.0f);
    click (editor->autoButton);
    EXPECT_EQ (fx->getParam (5), 1.0f);
    EXPECT_FALSE (editor->halfButton.getToggleState());
    EXPECT_TRUE (editor->autoButton.getToggleState());
    EXPECT_FALSE (editor->doubleButton.getToggleState());
    // A second click writes the same 1 again. A button that toggled itself would go dark here
    // while the parameter stayed at 1.
    click (editor->autoButton);
    EXPECT_TRUE (editor->autoButton.getToggleState()) << "a lit octave button stays lit";

    // Apply starts switched on, so the first click turns it off.
    click (editor->applyButton);
    EXPECT_EQ (fx->getParam (0), 0.0f);
    click (editor->redetectButton);
    EXPECT_EQ (fx->getParam (6), 1.0f);

    // A preset moves the range and the octave: knobs and buttons follow at the next tick.
    fx->setParamClamped (2, 90.0f);
    fx->setParamClamped (5, 2.0f);
    fx->setParamClamped (0, 1.0f);
    editor->timerCallback();
    EXPECT_EQ (editor->knobs[0]->knob.getValue(), 90.0);
    EXPECT_TRUE (editor->knobs[0]->valueLabel.getText().contains ("90"));
    EXPECT_TRUE (editor->doubleButton.getToggleState());
    EXPECT_TRUE (editor->applyButton.getToggleState());
    // The next nudge starts from the preset's value, not the old one.
    editor->knobs[0]->knob.mouseWheelMove (mouse (editor->knobs[0]->knob, { 20.0f, 20.0f }), wheel (0.5f));
    // Two checks together: the wheel must have moved the value, and it must have moved from 90 by
    // no more than 10.
    EXPECT_NE (fx->getParam (2), 90.0f);
    EXPECT_NEAR (fx->getParam (2), 90.0f, 10.0f);
}

TEST_F (TempoFixture, aBeatLightsTheLightWhichFadesOverFiveTicks)
{
    // A new value in this readout is what lights the lamp. It then stays at 1 during the fade, and
    // the unchanged value must not light the lamp again.
    fx->readouts[2].store (1.0f);
    editor->timerCallback();
    EXPECT_EQ (editor->beatFlash, 1.0f);
    for (int t = 1; t <= 5; ++t)
    {
        editor->timerCallback();
        // The light loses 0.2 per tick: 0.8, 0.6, 0.4, 0.2, 0. The limit at zero keeps rounding
        // leftovers from going below it, which the exact comparison after the loop relies on.
        EXPECT_NEAR (editor->beatFlash, std::max (0.0f, 1.0f - 0.2f * (float) t), 1e-5) << t;
    }
    EXPECT_EQ (editor->beatFlash, 0.0f);
    editor->timerCallback();
    fx->readouts[2].store (2.0f);
    editor->timerCallback();
    EXPECT_EQ (editor->beatFlash, 1.0f);
}

TEST_F (TempoFixture, theConfidenceBarFillsItsShareInTheBandsColour)
{
    const std::pair<float, juce::uint32> cases[] = { { 0.45f, meterYellow }, { 0.8f, meterGreen }, { 0.2f, textDim } };
    for (const auto& [confidence, colour] : cases)
    {
        // No tick is needed between storing and asking: the width and the colour are read from the
        // effect's readout directly.
        fx->readouts[1].store (confidence);
        EXPECT_NEAR (editor->confidenceWidth (174.0f), confidence * 174.0f, 1e-3);
        EXPECT_EQ (editor->confidenceColour(), juce::Colour (colour)) << confidence;
    }
    // 0.45 x 174 = 78.3, so the filled part ends near x = 90. The first pixel below, at x = 64,
    // lies inside it and the second, at x = 134, beyond it.
    fx->readouts[1].store (0.45f);
    const auto image = render (*editor);
    // The bar (12, 86, 174, 7): filled at 30 % of its width, empty track at 70 %.
    EXPECT_EQ (image.getPixelAt (12 + 52, 89), juce::Colour (meterYellow));
    EXPECT_NE (image.getPixelAt (12 + 122, 89), juce::Colour (meterYellow));
    EXPECT_EQ (editor->stateText(), "LISTENING");
}

TEST_F (TempoFixture, aClickTrackAtOneHundredTwentyReadsItsTempoAndLocks)
{
    // 24 seconds at 48 kHz with a click every 24000 samples, which is every half second and so 120
    // beats per minute.
    const auto track = testkit::clicks (48000 * 24, 24000, 0.8f);
    // Audio goes in by whole seconds, each followed by thirty ticks. That makes 720 ticks in all,
    // far past the sixteen the description waits for.
    for (size_t at = 0; at < track.size(); at += 48000)
    {
        feed (*fx, std::vector<float> (track.begin() + (long) at, track.begin() + (long) (at + 48000)));
        for (int t = 0; t < 30; ++t)
            editor->timerCallback();
    }
    // The detector's own accuracy is 1 %; the editor shows what it publishes, to 0.1 BPM.
    const float tempo = fx->readouts[0].load();
    EXPECT_NEAR (tempo, 120.0f, 1.2f);
    // Compared with the published value, not with 120, so a reading of 119.6 would still have to
    // be shown as 119.6.
    EXPECT_EQ (editor->tempoText(), juce::String (tempo, 1));
    EXPECT_EQ (editor->stateText(), "LOCKED");
    EXPECT_EQ (editor->getDescription(), juce::String (tempo, 1) + " beats per minute, locked");
}

TEST (TempoFactory, onlyTheTempoDetectorGetsItsEditor)
{
    // Registers the dedicated editors before createEffectEditor is asked for one below.
    installDedicatedEffectEditors();
    auto meter = makePrepared (13);
    auto generic = makeTempoDetectEditor (*meter);
    // For another effect this factory returns a working editor of a different class, not null, so
    // both the pointer and its type are checked.
    EXPECT_NE (generic, nullptr);
    EXPECT_EQ (dynamic_cast<TempoDetectEditor*> (generic.get()), nullptr);
    auto fx = makePrepared (12);
    EXPECT_NE (dynamic_cast<TempoDetectEditor*> (createEffectEditor (*fx).get()), nullptr);
}
