// The DJ FX editor on a real DJ FX effect: the beat-value and filter tables,
// the touch pad's mapping, keys and right-click, the pads in Hold and Latch
// (and Pad Mode exactly 0.5), the stepper, presets, note menu, the refresh
// of values set elsewhere, and pixel probes of the lamps and the curve.

#include "ui/editors/DjFxEditor.h"
#include "effects/registry/EffectRegistry.h"
#include "engine/core/ProgramFlags.h"
#include "platform/A11y.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DjFxUi;

namespace
{
// Holds a prepared effect, its editor and a sink that records what is spoken. The member order
// matters: the sink is installed before the editor is built, so anything announced during
// construction is recorded, and the effect exists before the editor that refers to it.
struct DjFx : ::testing::Test
{
    A11y::RecordingSink sink;
    A11y::Sink* previousSink = A11y::setSink (&sink);
    // Prepared for 48 kHz and blocks of 512, the figures the Gater test uses for its signal and
    // its beat length.
    std::unique_ptr<InsertEffect> fx = []
    {
        std::unique_ptr<InsertEffect> e;
        createInsertEffect (e, 116);
        e->prepare (48000.0, 512);
        return e;
    }();
    std::unique_ptr<DjFxEditor> editor = std::make_unique<DjFxEditor> (*fx);

    ~DjFx() override
    {
        // Members are destroyed only after this body, so the editor is deleted by hand while the
        // recording sink is still installed. The beat clock is global and would otherwise carry
        // over into the next test.
        editor.reset();
        A11y::setSink (previousSink);
        ProgramFlags::beatClockRunning.store (false);
        ProgramFlags::beatPosition.store (0.0);
    }
    // The latest announcement, or an empty string when nothing has been spoken.
    juce::String last() const { return sink.entries.empty() ? juce::String() : sink.entries.back().text; }
    // Builds a single click event at `at`, in the component's own coordinates. The same point
    // serves as the mouse-down position, so the event itself carries no drag distance.
    juce::MouseEvent event (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                                 juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
    }
    // Paints the editor with its children at the image's origin, so pixel probes can use editor
    // coordinates.
    juce::Image render()
    {
        juce::Image img (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (img);
        editor->paintEntireComponent (g, false);
        return img;
    }
};

const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
} // namespace

TEST (DjFxTables, beatValuesAndFilterTexts)
{
    struct Beat
    {
        float value;
        const char* text;
    };
    // Values are rounded and kept within the table: 16.4 gives choice 16, "64 bars", while 0.49
    // and -3 both give choice 0, "1/2".
    for (const auto& b : { Beat { 16.4f, "64 bars" }, Beat { 0.49f, "1/2" }, Beat { -3.0f, "1/2" }, Beat { 10.0f, "1 bar" } })
        EXPECT_EQ (beatValueNames()[beatChoiceOf (b.value)], b.text) << b.value;
    // Positions follow note length, not the stored choice number, so the two mappings must undo
    // each other for all 17 choices. Choice 1, "1/4", sits at position 8, the middle of 0 to 16.
    for (int c = 0; c < 17; ++c)
        EXPECT_EQ (beatValueAtPosition (positionOfBeatValue (c)), c);
    EXPECT_EQ (positionOfBeatValue (1), 8);

    struct Filter
    {
        float value;
        const char* text;
    };
    // The sign selects low pass or high pass, and both edges of the neutral zone, -2 and 2, still
    // read OFF.
    for (const auto& f : { Filter { 2.0f, "OFF" }, Filter { -2.0f, "OFF" }, Filter { -100.0f, "LP 80 Hz" }, Filter { 100.0f, "HP 8.0 kHz" },
                           Filter { -50.0f, "LP 1.3 kHz" } })
        EXPECT_EQ (filterValueText (f.value), f.text) << f.value;
}

// Other tests build on these sizes: the touch pad rows assume 342 by 176, and the curve is painted
// into an image of 198 by 100.
TEST_F (DjFx, layout)
{
    EXPECT_EQ (editor->getWidth(), 760);
    EXPECT_EQ (editor->getHeight(), 528);
    EXPECT_EQ (editor->touchPad.getBounds(), juce::Rectangle<int> (398, 68, 342, 176));
    EXPECT_EQ (editor->filterLabel.getBounds(), juce::Rectangle<int> (22, 204, 132, 16));
    EXPECT_EQ (editor->filterCurve.getBounds(), juce::Rectangle<int> (172, 68, 198, 100));
    EXPECT_EQ (editor->outMeter.getBounds(), juce::Rectangle<int> (692, 262, 58, 256));
    EXPECT_EQ (editor->knobs.cells[0]->knob.getBounds(), juce::Rectangle<int> (249, 174, 44, 44));
    EXPECT_EQ (editor->cells[7]->bounds, juce::Rectangle<int> (254, 394, 116, 124));
    EXPECT_EQ (editor->cells[0]->prevButton.getTooltip(), "Longer / slower beat value");
    EXPECT_EQ (editor->cells[0]->nextButton.getTooltip(), "Shorter / faster beat value");
    EXPECT_FALSE (editor->cells[2]->amountBar.isVisible()) << "REPEAT has no amount";
}

TEST_F (DjFx, touchPadMapping)
{
    auto& pad = editor->touchPad;
    ASSERT_EQ (pad.selected, 0); // WOBBLE: 3 rate, 4 depth
    struct Row
    {
        float x;
        const char* beat;
    };
    // The pad keeps a 10 pixel margin, so x runs from 10 to 332. For x = 171 that is 161 of 322,
    // half way, which is position 8 or "1/4". Points in the margin or outside the pad take the
    // nearest end.
    for (const auto& r : { Row { 10.0f, "64 bars" }, Row { 171.0f, "1/4" }, Row { 332.0f, "1/128" }, Row { 400.0f, "1/128" }, Row { 0.0f, "64 bars" } })
    {
        pad.setFromPosition ({ r.x, 80.0f });
        EXPECT_EQ (beatValueNames()[beatChoiceOf (fx->getParam (3))], r.beat) << r.x;
    }
    // The amount grows upwards: y = 10 and above gives 100, while y = 166, which is 10 pixels from
    // the bottom edge, and below gives 0.
    for (float y : { 10.0f, 0.0f, -5.0f })
    {
        pad.setFromPosition ({ 100.0f, y });
        EXPECT_EQ (fx->getParam (4), 100.0f) << y;
    }
    for (float y : { 166.0f, 200.0f })
    {
        pad.setFromPosition ({ 100.0f, y });
        EXPECT_EQ (fx->getParam (4), 0.0f) << y;
    }

    // Starting at 95 makes the step run into the upper limit: the result must be exactly 100, and
    // it must be announced.
    fx->setParamClamped (4, 95.0f);
    EXPECT_TRUE (pad.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (fx->getParam (4), 100.0f);
    EXPECT_FALSE (last().isEmpty());

    // All parameters are compared, not just the two on the pad's axes, so a stray write to another
    // slot would show as well.
    std::vector<float> before;
    for (int i = 0; i < fx->numParams(); ++i)
        before.push_back (fx->getParam (i));
    pad.mouseDown (event (pad, { 50.0f, 50.0f }, right));
    pad.mouseUp (event (pad, { 50.0f, 50.0f }, right));
    for (int i = 0; i < fx->numParams(); ++i)
        EXPECT_EQ (fx->getParam (i), before[(size_t) i]) << "a right-click writes nothing: " << i;

    editor->selectSlot (2); // REPEAT: no amount axis
    // Returning false tells JUCE that the key was not used, so it can pass on to a parent
    // component.
    EXPECT_FALSE (pad.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
}

TEST_F (DjFx, holdAndLatchPads)
{
    auto& pad = *editor->cells[0]->pad;
    fx->setParamClamped (paramPadMode, 0.0f);
    // In Hold the effect switches on at the press itself, not at a completed click, so no messages
    // need pumping before the check.
    pad.mouseDown (event (pad, { 20.0f, 20.0f }, left));
    EXPECT_EQ (fx->getParam (2), 1.0f);
    EXPECT_EQ (last(), "WOBBLE on");
    // The release must switch the effect off even when the pointer has left the pad; otherwise it
    // would stay on with no button held.
    pad.mouseUp (event (pad, { 500.0f, 500.0f }, juce::ModifierKeys())); // released outside
    EXPECT_EQ (fx->getParam (2), 0.0f);

    // Latch, and Pad Mode exactly 0.5: a click toggles; HOLD is not lit.
    for (float mode : { 1.0f, 0.5f })
    {
        fx->setParamClamped (paramPadMode, mode);
        // The mode was written straight to the effect, so the mode buttons show it only after a
        // refresh.
        editor->refresh();
        EXPECT_FALSE (editor->modeButtons[0]->getToggleState()) << mode;
        EXPECT_TRUE (editor->modeButtons[1]->getToggleState()) << mode;
        fx->setParamClamped (2, 0.0f);
        pad.triggerClick();
        ASSERT_TRUE (testkit::pumpPostedCalls());
        EXPECT_EQ (fx->getParam (2), 1.0f) << mode;
        pad.triggerClick();
        ASSERT_TRUE (testkit::pumpPostedCalls());
        EXPECT_EQ (fx->getParam (2), 0.0f) << mode;
        // A press released outside writes nothing.
        pad.mouseDown (event (pad, { 20.0f, 20.0f }, left));
        // The pointer leaves the pad before the release, so the button does not count it as a
        // click. In Latch that means no toggle, unlike Hold, where a release outside still writes.
        static_cast<juce::Component&> (pad).mouseDrag (event (pad, { 500.0f, 500.0f }, left));
        pad.mouseUp (event (pad, { 500.0f, 500.0f }, juce::ModifierKeys()));
        EXPECT_EQ (fx->getParam (2), 0.0f) << mode;
    }
    // Just under one half still counts as Hold, which together with the 0.5 case above fixes the
    // boundary.
    fx->setParamClamped (paramPadMode, 0.49f);
    editor->refresh();
    EXPECT_TRUE (editor->modeButtons[0]->getToggleState());
}

TEST_F (DjFx, stepperPresetsAndRefresh)
{
    fx->setParamClamped (3, 16.0f); // 64 bars
    // -1 steps towards longer values and 64 bars is the longest, so the value stays but is still
    // announced. +1 moves one position shorter, which here lowers the stored choice from 16 to 15.
    editor->stepBeatValue (0, -1);
    EXPECT_EQ (fx->getParam (3), 16.0f);
    EXPECT_EQ (last(), "WOBBLE 64 bars");
    editor->stepBeatValue (0, +1);
    EXPECT_EQ (fx->getParam (3), 15.0f);

    auto& crush = *editor->cells[4];
    const float expected[] = { 25.0f, 50.0f, 85.0f };
    for (int k = 0; k < 3; ++k)
    {
        // Clicking a preset writes the amount and also selects its slot on the touch pad.
        crush.presetButtons[k]->triggerClick();
        ASSERT_TRUE (testkit::pumpPostedCalls());
        EXPECT_EQ (fx->getParam (12), expected[k]);
        EXPECT_EQ (editor->touchPad.selected, 4);
    }
    // The value does not have to equal the preset exactly: 50.4 still lights the button for 50.
    fx->setParamClamped (12, 50.4f);
    editor->updateSlots();
    EXPECT_TRUE (crush.presetButtons[1]->getToggleState());
    EXPECT_FALSE (crush.presetButtons[0]->getToggleState());

    // A value set elsewhere shows within 0.5 s (15 ticks at 30 Hz).
    fx->setParamClamped (3, 10.0f);
    for (int i = 0; i < 15; ++i)
        editor->timerCallback();
    EXPECT_EQ (editor->cells[0]->valueButton.getButtonText(), "1 bar");
}

TEST_F (DjFx, noteMenuTicksTheCurrentValueAndWritesThePick)
{
    fx->setParamClamped (3, 1.0f); // 1/4
    int ticked = 0, items = 0, first = -1;
    const auto menu = editor->noteMenu (0); // the iterator keeps a reference: not to a temporary
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        ++items;
        if (first < 0)
            first = it.getItem().itemID;
        if (it.getItem().isTicked)
            ticked = it.getItem().itemID;
    }
    EXPECT_EQ (items, 17);
    // Item ids are the choice plus 1, because JUCE reports 0 for a dismissed menu. 64 bars is
    // choice 16 and so id 17, the ticked 1/4 is id 2, and picking id 11 writes 10.
    EXPECT_EQ (first, 17) << "64 bars first";
    EXPECT_EQ (ticked, 2);
    juce::Component::SafePointer<DjFxEditor> safe (editor.get());
    DjFxEditor::applyNoteResult (safe, 0, 0);
    EXPECT_EQ (fx->getParam (3), 1.0f) << "dismissed";
    DjFxEditor::applyNoteResult (safe, 0, 11); // "1 bar"
    EXPECT_EQ (fx->getParam (3), 10.0f);
    EXPECT_EQ (editor->cells[0]->valueButton.getButtonText(), "1 bar");
}

TEST_F (DjFx, noteMenu)
{
    // The menu opens as a real popup, so the editor is first put on the desktop and made visible.
    editor->addToDesktop (0);
    editor->setVisible (true);
    fx->setParamClamped (3, 1.0f);
    editor->showNoteMenu (0);
    juce::Component* menu = nullptr;
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     {
        menu = juce::Component::getCurrentlyModalComponent();
        return menu != nullptr; }));
    // Dismissing writes nothing.
    juce::PopupMenu::dismissAllActiveMenus();
    // The menu's result arrives in a posted call, so the parameter is checked only after pumping.
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (fx->getParam (3), 1.0f);

    // Deleting the editor while the menu is open is harmless.
    editor->showNoteMenu (0);
    testkit::pumpUntil ([&]
                        { return juce::Component::getCurrentlyModalComponent() != nullptr; });
    // The editor goes first and the menu is dismissed afterwards, so a late result meets a deleted
    // editor. The effect belongs to the fixture and can still be read.
    editor.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (fx->getParam (3), 1.0f);
}

TEST_F (DjFx, lampsAndCurvePixels)
{
    ProgramFlags::beatClockRunning.store (false);
    editor->timerCallback();
    auto img = render();
    // The four lamps are 24 pixels apart, and with the clock stopped all of them must have the
    // dark colour.
    for (int x : { 663, 687, 711, 735 })
        EXPECT_EQ (img.getPixelAt (x, 23).getARGB(), 0xff1b1d20u) << x;

    ProgramFlags::beatClockRunning.store (true);
    // Beat 2.3 lies in the third beat, index 2, so the lamp at 663 + 2 * 24 = 711 is lit and its
    // neighbour at 687 stays dark.
    ProgramFlags::beatPosition.store (2.3);
    editor->timerCallback();
    img = render();
    EXPECT_EQ (img.getPixelAt (711, 23).getARGB(), 0xffffb43cu);
    EXPECT_EQ (img.getPixelAt (687, 23).getARGB(), 0xff1b1d20u);
    // Positions before zero wrap backwards: -0.5 belongs to beat -1, which is the last lamp, index
    // 3.
    EXPECT_EQ (DjFxEditor::beatLamp (true, -0.5), 3);

    auto curveImage = [&]
    {
        // The tests set the parameters directly on the effect, so the editor has to take them over
        // before the curve is painted. The probes below count from the curve's own corner.
        editor->refresh();
        juce::Image c (juce::Image::ARGB, 198, 100, true);
        juce::Graphics g (c);
        editor->paintFilterCurve (g, { 0.0f, 0.0f, 198.0f, 100.0f });
        return c;
    };
    // Uses colour limits instead of an exact value, because antialiasing blends the line's edge
    // pixels with the background.
    auto isCurve = [] (juce::Colour c)
    { return c.getGreen() > 0xd0 && c.getRed() > 0x60; };
    fx->setParamClamped (paramFilter, 0.0f);
    auto flat = curveImage();
    EXPECT_TRUE (isCurve (flat.getPixelAt (100, 40)));
    EXPECT_FALSE (isCurve (flat.getPixelAt (100, 30)));

    fx->setParamClamped (paramFilter, -100.0f);
    fx->setParamClamped (paramResonance, 100.0f);
    auto peak = curveImage();
    int top = 100, topX = -1;
    // Scans from the top row down, so the first hit is the curve's highest point, at its leftmost
    // pixel in that row. The inner break leaves only the row; topX no longer being negative ends
    // the outer loop. If nothing is found, top stays 100 and topX -1, and both checks fail.
    for (int y = 0; y < 100 && topX < 0; ++y)
        for (int x = 0; x < 198; ++x)
            if (isCurve (peak.getPixelAt (x, y)))
            {
                top = y;
                topX = x;
                break;
            }
    EXPECT_NEAR (top, 9, 2);
    EXPECT_NEAR (topX, 42, 3);
}

TEST_F (DjFx, aHoldPressOnGaterReachesTheSound)
{
    ProgramFlags::beatClockRunning.store (true);
    ProgramFlags::programTempo.store (120.0f);
    fx->setParamClamped (7, 100.0f); // Gater Depth
    fx->setParamClamped (paramPadMode, 0.0f);
    const int beat = 24000; // one beat at 120 BPM
    // Plays a 440 Hz sine through the effect for about one beat and returns the left channel's
    // mean power in dB. Whole blocks are used, so 47 * 512 = 24064 samples are processed, and n
    // counts those instead of assuming 24000.
    auto levelOverABeat = [&]
    {
        std::vector<float> l (512), r (512);
        double sum = 0.0;
        long long n = 0;
        // The phase is static so that the sine runs on from call to call; restarting it would put
        // a jump in the signal.
        static long long phase = 0;
        for (int done = 0; done < beat; done += 512)
        {
            for (int i = 0; i < 512; ++i, ++phase)
                l[(size_t) i] = r[(size_t) i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) phase / 48000.0);
            fx->process (l.data(), r.data(), 512);
            // The engine moves the beat clock once per block.
            ProgramFlags::beatPosition.store (ProgramFlags::beatPosition.load() + 512.0 / (double) beat);
            for (float s : l)
                sum += (double) s * s;
            n += 512;
        }
        // The tiny added term keeps the logarithm finite: complete silence gives -300 dB.
        return 10.0 * std::log10 (sum / (double) n + 1.0e-30);
    };
    // This beat is thrown away so that the effect can settle before the reference level is
    // measured. The beat after the release is dropped for the same reason.
    levelOverABeat();
    const double open = levelOverABeat();
    auto& pad = *editor->cells[1]->pad;
    pad.mouseDown (event (pad, { 20.0f, 20.0f }, left));
    const double gated = levelOverABeat();
    // The level has to fall by more than 2 dB while the pad is held and return to within 0.5 dB
    // afterwards, so the press is proved in the sound and not just in the parameter.
    EXPECT_LT (gated, open - 2.0);
    pad.mouseUp (event (pad, { 20.0f, 20.0f }, juce::ModifierKeys()));
    levelOverABeat();
    EXPECT_NEAR (levelOverABeat(), open, 0.5);
}
