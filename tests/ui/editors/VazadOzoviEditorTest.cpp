// The four-band saturator's editor on the real effect: the band screen's
// crossover limits, rounding, Alt-click reset, hit test, handle proxies and
// solo greying; the style screens' curves, wrap-around and menus; the
// editor's timer, band switches, style names and knobs.

#include "ui/editors/VazadOzoviEditor.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

#include <set>

using namespace editortest;
using SaturatorUi::BandScreen;

namespace
{
// Builds the editor with its timer stopped, so refreshes happen only when a test asks for them.
// The editor works on fx, so callers declare the effect first and let it outlive the editor.
std::unique_ptr<SaturatorUi::VazadOzoviEditor> saturator (InsertEffect& fx)
{
    auto editor = std::make_unique<SaturatorUi::VazadOzoviEditor> (fx);
    editor->stopTimer();
    return editor;
}

/** The x of a frequency on a band screen, as the user would aim at it. */
juce::Point<float> at (const BandScreen& screen, float hertz) { return { screen.xOf (hertz), 120.0f }; }

/** The largest red-minus-blue of a column stretch: high on the warm band colours, low on grey. */
int warmth (const juce::Image& image, int x, int y0, int y1)
{
    // Lower than any possible difference, which is at least -255, so the first pixel replaces it.
    // Both ends of the stretch are included, and one coloured pixel is enough to give a high
    // result.
    int best = -1000;
    for (int y = y0; y <= y1; ++y)
    {
        const auto c = image.getPixelAt (x, y);
        best = std::max (best, (int) c.getRed() - (int) c.getBlue());
    }
    return best;
}
} // namespace

TEST (BandScreen, dragsStopAtTheNeighboursAndTheRangeAndDropsRoundToEven)
{
    // The first three parameters are the crossovers in hertz, at 150, 900 and 5000 by default.
    // From 3 on each band has a block of six: Low starts at 3, Lo-Mid at 9 and Mid at 15, with
    // style first, drive second, level fourth, mute fifth and solo sixth.
    auto fx = makePrepared (114);
    auto editor = saturator (*fx);
    auto& screen = editor->bandScreen;
    ASSERT_EQ (fx->getParam (0), 150.0f);
    ASSERT_EQ (fx->getParam (2), 5000.0f);
    int changes = 0;
    screen.onChange = [&changes]
    { ++changes; };

    drag (screen, at (screen, 900.0f), { at (screen, 100.0f) });
    // Neighbours keep a factor of 1.2 between them, so the lower limit is 150 x 1.2 = 180.
    EXPECT_EQ (fx->getParam (1), 180.0f);
    // The drag has to begin at 180, where the handle now is. Upwards the neighbour would allow
    // 5000 / 1.2 = 4167, but this crossover's own range ends earlier, at 3000.
    drag (screen, at (screen, 180.0f), { at (screen, 5000.0f) });
    EXPECT_EQ (fx->getParam (1), 3000.0f);
    // The top crossover has no neighbour above it, so a drag past the right edge ends at the range
    // limit.
    drag (screen, at (screen, 5000.0f), { { (float) screen.getWidth() + 40.0f, 120.0f } });
    EXPECT_EQ (fx->getParam (2), 14000.0f);
    EXPECT_GT (changes, 0);

    // Exact halves go to the even number: 1234.5 becomes 1234 and 1235.5 becomes 1236. Rounding
    // halves up would give 1235 for the first.
    screen.setCrossover (1, 1234.5f);
    EXPECT_EQ (fx->getParam (1), 1234.0f);
    screen.setCrossover (1, 1235.5f);
    EXPECT_EQ (fx->getParam (1), 1236.0f);
    // NaN compares false with both limits, so a plain clamp would let it through; the call has to
    // leave the old value alone.
    screen.setCrossover (1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (fx->getParam (1), 1236.0f);

    // Neighbours too close for the factor (a preset): the lower limit wins.
    fx->params[0].store (500.0f);
    // The limits now cross: 500 x 1.2 = 600 from below and 700 / 1.2 = 583 from above. The values
    // are stored directly because the screen itself would not let the handles come this close.
    fx->params[2].store (700.0f);
    screen.setCrossover (1, 700.0f);
    EXPECT_EQ (fx->getParam (1), 600.0f);
}

TEST (BandScreen, altClickResetsOneCrossoverAndTheNearerHandleWins)
{
    auto fx = makePrepared (114);
    auto editor = saturator (*fx);
    auto& screen = editor->bandScreen;
    // Two crossovers are moved off their defaults, so a reset that touched more than the clicked
    // one would show.
    fx->params[1].store (1500.0f);
    fx->params[2].store (6000.0f);
    const auto where = at (screen, 1500.0f);
    screen.mouseDown (mouse (screen, where, altClick));
    EXPECT_EQ (fx->getParam (1), 900.0f);
    EXPECT_EQ (fx->getParam (2), 6000.0f);
    // The reset happens at the press and starts no drag, so moving the mouse before the release
    // cannot shift the handle again.
    EXPECT_EQ (screen.dragIndex, -1);
    screen.mouseUp (mouse (screen, where, {}));

    fx->params[0].store (600.0f);
    fx->params[1].store (650.0f);
    const auto a = screen.xOf (600.0f), b = screen.xOf (650.0f);
    // Makes sure the two handles are near enough for their hit zones to overlap; otherwise the
    // checks in the middle would not test a choice.
    ASSERT_LT (b - a, 18.0f);
    // Exactly halfway the lower handle wins, and one pixel to the right the upper one does.
    EXPECT_EQ (screen.hitTest ((a + b) / 2.0f), 0);
    EXPECT_EQ (screen.hitTest ((a + b) / 2.0f + 1.0f), 1);
    EXPECT_EQ (screen.hitTest (a - 1.0f), 0);
    // Twelve pixels beyond the last handle is a miss, reported as -1.
    EXPECT_EQ (screen.hitTest (b + 12.0f), -1);
}

TEST (BandScreen, handleProxiesStepASemitoneAndResetOnBackspace)
{
    auto fx = makePrepared (114);
    auto editor = saturator (*fx);
    auto& proxy = *editor->bandScreen.handleProxies[0];
    EXPECT_EQ (proxy.getTitle(), "Low / Lo-Mid");
    EXPECT_TRUE (proxy.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    // The semitone step is rounded to whole hertz like any other change.
    EXPECT_EQ (fx->getParam (0), 159.0f); // 150 x 2^(1/12) = 158.9
    EXPECT_TRUE (proxy.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (fx->getParam (0), 150.0f);
    // Moved off the default so that a reset would be visible. With Shift held, Backspace is not
    // the reset key and the value stays.
    fx->params[0].store (200.0f);
    proxy.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (fx->getParam (0), 200.0f);

    AccessibleValue value (proxy);
    ASSERT_TRUE (value.exists());
    EXPECT_EQ (value->getCurrentValueAsString(), "200 Hz");
    // The accessible value is the base-2 logarithm of the frequency, so equal steps are equal
    // musical intervals and 400 Hz is passed as about 8.64.
    value->setValue (std::log2 (400.0));
    EXPECT_EQ (fx->getParam (0), 400.0f);
    value->setValue (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (fx->getParam (0), 400.0f);
    // The unit is chosen before rounding: 999.6 is below 1000, so it stays in hertz although it
    // prints as 1000.
    EXPECT_EQ (SaturatorUi::hertzText (999.6f), "1000 Hz");
    EXPECT_EQ (SaturatorUi::hertzText (1000.0f), "1.00 kHz");
}

TEST (BandScreen, withABandSoloedTheOthersDrawGrey)
{
    auto fx = makePrepared (114);
    auto editor = saturator (*fx);
    auto& screen = editor->bandScreen;
    // The middle of the Low band, between the screen's left edge and the first crossover; the next
    // line does the same for Lo-Mid between two crossovers.
    const auto lowX = (int) ((1.0f + screen.xOf (150.0f)) / 2.0f);
    const auto loMidX = (int) ((screen.xOf (150.0f) + screen.xOf (900.0f)) / 2.0f);
    const auto before = render (screen);
    EXPECT_GT (warmth (before, lowX, 100, 125), 80);
    // No tick follows the store, so the screen must read the solo parameters while it paints.
    fx->params[14].store (1.0f); // Lo-Mid Solo
    const auto soloed = render (screen);
    EXPECT_LT (warmth (soloed, lowX, 100, 125), 20);
    EXPECT_GT (warmth (soloed, loMidX, 100, 125), 60);
}

TEST (StyleScreen, curvesOfHardClipRectifyAndBitCrush)
{
    // Style 5 at 0 dB has a gain of 1, and nothing between -1 and 1 is clipped, so the 97 points
    // form the line y = x.
    const auto diagonal = SaturatorUi::curvePoints (5.0f, 0.0f);
    for (int i = 0; i <= 96; ++i)
        EXPECT_NEAR (diagonal[(size_t) i], 2.0f * (float) i / 96.0f - 1.0f, 1e-6f);
    // 36 dB is a gain of 63.1. Point 48 is x = 0 and stays 0; point 49 is x = 0.021, which becomes
    // 1.31 and is clipped to 1.
    const auto step = SaturatorUi::curvePoints (5.0f, 36.0f);
    EXPECT_EQ (step[48], 0.0f);
    EXPECT_EQ (step[49], 1.0f); // x = 0.021 is past 1 / 63.1 = 0.016
    EXPECT_NEAR (1.0f / std::pow (10.0f, 36.0f / 20.0f), 0.016f, 0.001f);
    // Just below the clipping point: 63.1 x 0.015 = 0.946, so the result must still be under 1.
    EXPECT_LT (SaturatorUi::styleCurve (5, 63.0957f * 0.0150f), 1.0f);
    // Style 8 folds the negative half upwards, at low and high drive alike.
    for (const auto drive : { 0.0f, 18.0f, 36.0f })
        for (const auto y : SaturatorUi::curvePoints (8.0f, drive))
            EXPECT_GE (y, 0.0f);
    // Style values are rounded to the nearest whole number, so 9.4 and 8.6 both mean style 9.
    const auto crush = SaturatorUi::curvePoints (9.4f, 0.0f);
    EXPECT_EQ (crush, SaturatorUi::curvePoints (8.6f, 0.0f));
    // The 97 points fall onto 17 levels, which from -1 to 1 matches steps of 1/8.
    EXPECT_EQ (std::set<float> (crush.begin(), crush.end()).size(), 17u);
    // Point 60 is x = 0.25. As a plain gain, 36 dB would take it to 15.8, far past 1, but the
    // result is 0.5, so drive acts on this style in another way.
    EXPECT_EQ (SaturatorUi::curvePoints (9.0f, 36.0f)[60], 0.5f);
}

TEST (StyleScreen, steppingWrapsAndOnlyAPlainClickOpensTheMenu)
{
    Announcements said;
    auto fx = makePrepared (114);
    auto editor = saturator (*fx);
    auto& screen = *editor->styleScreens[2]; // Mid: Clean Tube
    ASSERT_EQ (fx->getParam (15), 0.0f);
    // There are twelve styles, 0 to 11, so one step down from 0 lands on 11. The name button
    // follows at once, without a tick.
    screen.step (-1);
    EXPECT_EQ (fx->getParam (15), 11.0f);
    EXPECT_EQ (editor->styleNameButtons[2]->getButtonText(), tr ("Amp Lead"));
    ASSERT_FALSE (said.sink.entries.empty());
    // Put together from the same translated pieces as the announcement, so the check does not
    // depend on the language in use.
    EXPECT_EQ (said.sink.entries.back().text, tr ("Mid") + tr (" style") + " " + tr ("Amp Lead"));
    screen.step (1);
    EXPECT_EQ (fx->getParam (15), 0.0f);

    screen.mouseDown (mouse (screen, { 20.0f, 20.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (screen.menusShown, 0);
    // Returning false leaves the key to others; Return opens the menu only without modifiers.
    EXPECT_FALSE (screen.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    screen.mouseDown (mouse (screen, { 20.0f, 20.0f }));
    EXPECT_EQ (screen.menusShown, 1);
    // The menu closes asynchronously, so the message loop runs briefly to let its result arrive. A
    // dismissed menu must leave the style unchanged.
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (fx->getParam (15), 0.0f);
}

TEST (VazadOzoviEditor, theTimerRefreshesOnChangeOnlyAndEveryTickOnNaN)
{
    auto fx = makePrepared (114);
    auto editor = saturator (*fx);
    EXPECT_EQ (editor->getWidth(), 960);
    EXPECT_EQ (editor->getHeight(), 700);
    // The count is taken relative to what construction used. The first tick refreshes once, and
    // the second sees the same values and does nothing.
    const auto built = editor->refreshes;
    editor->timerCallback();
    EXPECT_EQ (editor->refreshes, built + 1);
    editor->timerCallback();
    EXPECT_EQ (editor->refreshes, built + 1);
    // NaN is unequal even to itself, so the comparison with the last seen values finds a change at
    // each tick: two more refreshes make three.
    fx->params[10].store (std::numeric_limits<float>::quiet_NaN());
    editor->timerCallback();
    editor->timerCallback();
    EXPECT_EQ (editor->refreshes, built + 3);
}

TEST (VazadOzoviEditor, muteAtHalfShowsOffAndAClickWritesZero)
{
    Announcements said;
    auto fx = makePrepared (114);
    auto editor = saturator (*fx);
    // At exactly 0.5 the button shows off, but the click treats the value as on and writes 0. The
    // result follows from the parameter, not from the button's lit state.
    fx->params[7].store (0.5f); // Low Mute
    editor->timerCallback();
    auto& mute = *editor->bandToggles[0];
    EXPECT_FALSE (mute.getToggleState());
    mute.triggerClick();
    // The click is posted, so the loop has to run before the parameter is read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (fx->getParam (7), 0.0f);

    auto& solo = *editor->bandToggles[1];
    solo.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (fx->getParam (8), 1.0f);
    EXPECT_TRUE (solo.getToggleState());
    EXPECT_EQ (said.sink.entries.back().text, "Low Solo" + tr (" on"));
    // The paths are the parameter names, which tie a control to its parameter whatever the button
    // itself displays.
    EXPECT_EQ (editor->clicker.pathOf (solo), "Low Solo");
    EXPECT_EQ (editor->clicker.pathOf (*editor->styleNameButtons[0]), "Low Style");
    EXPECT_EQ (editor->clicker.pathOf (editor->autoGainButton), "Auto Gain");
}

TEST (VazadOzoviEditor, styleNamesHoldToTheEndsAndDriveCallsBack)
{
    auto fx = makePrepared (114);
    auto editor = saturator (*fx);
    // Stored raw because setParamClamped would pull the values into range first. 12.7 lies above
    // the last style and reads as 11, and -3 reads as 0.
    fx->params[3].store (12.7f);
    fx->params[9].store (-3.0f);
    editor->timerCallback();
    EXPECT_EQ (editor->styleNameButtons[0]->getButtonText(), tr ("Amp Lead"));
    EXPECT_EQ (editor->styleNameButtons[1]->getButtonText(), tr ("Clean Tube"));

    auto& drive = *editor->knobs[0];
    auto& level = *editor->knobs[2];
    EXPECT_EQ (drive.paramIndex, 4);
    EXPECT_EQ (level.paramIndex, 6);
    // Drive changes the shape of the style curve, so its knob has a callback; Level does not
    // affect the curve and has none.
    EXPECT_TRUE (drive.onChange != nullptr);
    EXPECT_TRUE (level.onChange == nullptr);
    EXPECT_TRUE (drive.knob.getTooltip().startsWith (tr ("Drive of the ") + tr ("Low") + tr (" band: how hard the band hits its style. ") + "Low Drive"));
    EXPECT_TRUE (level.knob.getTooltip().startsWith ("Low Level"));
    // The synchronous notification makes the knob write its parameter before the next line reads
    // it.
    drive.knob.setValue (12.0, juce::sendNotificationSync);
    EXPECT_EQ (fx->getParam (4), 12.0f);
    EXPECT_EQ (drive.valueLabel.getText(), drive.knob.getTextFromValue (12.0));
    level.knob.setValue (-6.0, juce::sendNotificationSync);
    EXPECT_EQ (fx->getParam (6), -6.0f);

    // Given another effect, this factory falls back to the generic editor instead of returning
    // null.
    auto other = makePrepared (121);
    auto fallback = SaturatorUi::makeVazadOzoviEditor (*other);
    EXPECT_NE (dynamic_cast<GenericEffectEditor*> (fallback.get()), nullptr);
}
