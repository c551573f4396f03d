/*
 * Tests how the generic editor turns an effect's parameter table into controls, lays them out and
 * keeps them in step with the effect. Tests of rules use a FakeEffect with just the rows they
 * need; tests of real captions and pictures take built-in effects from the registry by type code.
 * The editors stay off the screen: a test calls timerCallback and the onClick handlers itself, so
 * polling happens exactly where it is written. The effect must outlive its editor, which is why it
 * is declared first in each test.
 */
#include "ControlEvents.h"
#include "FakeEffect.h"

#include "effects/registry/EffectRegistry.h"
#include "platform/A11y.h"
#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectVisual.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"

#include <gtest/gtest.h>

using namespace controltest;
using Kind = GenericEffectEditor::ParamKnob::Kind;

namespace
{
// The result is null if the registry puts nothing into fx, hence the checks before an editor is
// built on it.
std::unique_ptr<InsertEffect> make (int code)
{
    std::unique_ptr<InsertEffect> fx;
    createInsertEffect (fx, code);
    return fx;
}

// Finds a parameter by its exact name, so the tests do not depend on the order of a built-in
// effect's table; -1 if there is none.
int indexOf (const InsertEffect& fx, const char* name)
{
    for (int i = 0; i < fx.numParams(); ++i)
        if (std::strcmp (fx.paramInfo (i)->name, name) == 0)
            return i;
    return -1;
}

// While it lives, the factory answers with a bare component for any effect, so layout can be
// tested without real drawing. It puts the earlier factory back at the end, so a failed assertion
// cannot leave this one installed.
struct VisualScope
{
    VisualScope()
    {
        previous = setVisualFactory ([] (InsertEffect&)
                                     { return std::make_unique<juce::Component>(); });
    }
    ~VisualScope() { setVisualFactory (std::move (previous)); }
    VisualFactory previous;
};

// Paints a component with its children into an image that starts transparent; no window is needed.
// The component must already have its size.
juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}
} // namespace

TEST (GenericEditor, choosesTheControlFromTheDescriptor)
{
    ParamInfo key;
    key.name = "Key Source";
    key.max = 6000;
    // This text is a marker, not a list of choices: it makes the parameter a key source.
    key.choices = "@key";
    FakeEffect fx (900, "Test", {
                                    choiceParam ("Power", 0, 1, "Off|On"),
                                    choiceParam ("Flip", 0, 1, "On|Off"),
                                    choiceParam ("Three", 0, 2, "Off|On"),
                                    choiceParam ("Live Mode", 0, 2, "A|B|C"),
                                    choiceParam ("Many", 0, 4, "A|B|C|D|E"),
                                    choiceParam ("Mode", 0, 2, "A|B|C"),
                                    knobParam ("Gain", -24, 24),
                                    key,
                                    choiceParam ("Empty", 0, 1, ""),
                                });
    // Off|On gives a toggle, but On|Off only a cycle button, since "on" would then be 0. "Three"
    // has a range of three values and two words, so it stays a knob, as do five choices and an
    // empty list. "Live Mode" and "Mode" differ in nothing but their name, yet one gets pills and
    // the other a cycle button.
    const Kind expected[] = { Kind::Toggle, Kind::Cycle, Kind::Knob, Kind::Segments, Kind::Knob,
                              Kind::Cycle, Kind::Knob, Kind::KeySource, Kind::Knob };
    for (int i = 0; i < fx.numParams(); ++i)
    {
        // Starts as true so that the check below proves kindFor clears it, rather than leaving it
        // alone.
        bool pictures = true;
        EXPECT_EQ (GenericEffectEditor::kindFor (fx, i, pictures), expected[i]) << fx.paramInfo (i)->name;
        EXPECT_FALSE (pictures);
    }
}

TEST (GenericEditor, builtInEffectsGetPillsCycleButtonsAndPictures)
{
    const struct
    {
        int code;
        const char* param;
        Kind kind;
        bool pictures;
        // The width in pixels the control must get; -1 leaves it unchecked.
        int controlWidth;
    } cases[] = {
        { 5, "Mode", Kind::Segments, false, -1 }, // Reverb
        { 6, "Mode", Kind::Cycle, false, 62 }, // Delay
        { 39, "Shape", Kind::Segments, true, 236 }, // Non-Lin Reverb
    };
    for (const auto& c : cases)
    {
        auto fx = make (c.code);
        ASSERT_NE (fx, nullptr);
        const auto i = indexOf (*fx, c.param);
        ASSERT_GE (i, 0);
        GenericEffectEditor editor (*fx);
        auto& cell = editor.getCell (i);
        EXPECT_EQ (cell.kind, c.kind) << c.code;
        EXPECT_EQ (cell.pictures, c.pictures) << c.code;
        if (c.controlWidth > 0)
        {
            EXPECT_EQ (editor.controlWidth (i), c.controlWidth) << c.code;
        }
        if (c.kind == Kind::Segments)
        {
            ASSERT_EQ (cell.pills.size(), 3);
            for (int k = 0; k < 3; ++k)
            {
                // Each parameter has a radio group of its own, so choosing a pill switches off its
                // neighbours but not the pills of another parameter.
                EXPECT_EQ (cell.pills[k]->getRadioGroupId(), 0x4700 + i);
                // Being a child of the editor is enough here, because the editor is not on screen
                // and isShowing would be false.
                EXPECT_EQ (cell.pills[k]->isShowing() || cell.pills[k]->getParentComponent() == &editor, true);
                EXPECT_EQ (dynamic_cast<EffectUi::PicturePill*> (cell.pills[k]) != nullptr, c.pictures);
            }
            EXPECT_EQ (cell.pills[0]->getDescription(), "1 of 3");
        }
    }
}

TEST (GenericEditor, aCaptionLeavesOutItsSectionsWordAndIsNeverNarrowedBelowFourFifths)
{
    // The strip effect's sixty captions ("VOICE DENOISE AMOUNT" under VOICE DENOISE) were
    // narrowed to 0.7 in cells of 40-60 px.
    VisualScope noVisuals;
    auto strip = make (37);
    ASSERT_NE (strip, nullptr);
    GenericEffectEditor stripEditor (*strip);
    // The section's caption already says the first word, so the cell keeps only "RATIO". For "Gate
    // Bypass" it is the last word that goes.
    EXPECT_EQ (stripEditor.getCell (indexOf (*strip, "Expander Ratio")).nameLabel.getText(), "RATIO");
    EXPECT_EQ (stripEditor.getCell (indexOf (*strip, "Gate Bypass")).button.getButtonText(), "GATE") << "under BYPASS";

    for (const int code : { 37, 106, 114, 121 })
    {
        auto fx = make (code);
        ASSERT_NE (fx, nullptr);
        GenericEffectEditor editor (*fx);
        for (int i = 0; i < fx->numParams(); ++i)
        {
            const auto& label = editor.getCell (i).nameLabel;
            if (! label.isVisible() || label.getText().isEmpty())
                continue;
            // The label's border takes part of its width; only the rest is there for text.
            const auto room = (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth();
            const auto width = label.getFont().getStringWidthFloat (label.getText());
            // Text may be squeezed to four fifths at most: a caption 60 px wide needs at least 48
            // px of room.
            EXPECT_LE (width * 0.8f, room) << code << " " << label.getText() << " in " << room << " px";
        }
        // The switches' words ("COMPRESSOR", "AUTO LEVEL") fit their keys at four fifths; a key
        // its cell cannot widen enough takes the small key text.
        for (int i = 0; i < fx->numParams(); ++i)
        {
            const auto& key = editor.getCell (i).button;
            if (editor.getCell (i).kind != Kind::Toggle || ! key.isVisible() || key.getProperties().getWithDefault ("tinyText", false))
                continue;
            // The key keeps 8 px free of text: one 60 px wide has 52 px, enough for a word of up
            // to 65 px at full width. The font must be the one the key is drawn with, or the
            // measure says nothing.
            EXPECT_LE (ZantuLook::font (11.0f, "Semibold").getStringWidthFloat (key.getButtonText()) * 0.8f, (float) (key.getWidth() - 8))
                << code << " " << key.getButtonText();
        }
    }
}

TEST (GenericEditor, theShapeSectionOfTheNonLinReverbIsDrawnHighlighted)
{
    auto fx = make (39);
    GenericEffectEditor editor (*fx);
    const auto image = render (editor);
    int shape = -1, other = -1;
    // The variable other ends up as the last section that is not SHAPE; any plain one will do for
    // the comparison.
    for (int s = 0; s < editor.getSections().size(); ++s)
        (editor.getSections()[s].name.toUpperCase() == "SHAPE" ? shape : other) = s;
    ASSERT_GE (shape, 0);
    ASSERT_GE (other, 0);
    const auto borderAt = [&] (int s)
    {
        const auto b = editor.getSections()[s].bounds;
        // The left edge at half height shows the border alone, away from the corners and the
        // caption.
        return image.getPixelAt (b.getX(), b.getCentreY());
    };
    // Only the red part is compared, with a wide gap between the limits 110 and 80, so a small
    // change of colour does not fail the test.
    EXPECT_GT (borderAt (shape).getRed(), 110) << borderAt (shape).toDisplayString (true);
    EXPECT_LT (borderAt (other).getRed(), 80) << borderAt (other).toDisplayString (true);
}

TEST (GenericEditor, sizeWithoutParametersAndWhereTheVisualStands)
{
    {
        FakeEffect empty (901, "Nothing", {});
        GenericEffectEditor editor (empty);
        EXPECT_EQ (editor.getWidth(), 560);
        // One row of 97 px with a margin of 4 above and below: 4 + 97 + 4 = 105. The width is the
        // editor's least, 560.
        EXPECT_EQ (editor.getHeight(), 105);
    }

    // From here on editors get a visual; the block above ran before this, so 105 is the height
    // without one.
    VisualScope withVisual;
    FakeEffect empty (901, "Nothing", {});
    GenericEffectEditor onTop (empty);
    // The visual adds its least height of 190 and a gap of 3: 105 + 193 = 298.
    EXPECT_EQ (onTop.getHeight(), 298);

    FakeEffect fx (902, "Compressor", { knobParam ("Gain", -24, 24) }, 1);
    GenericEffectEditor editor (fx);
    ASSERT_NE (editor.getVisual(), nullptr);
    // 880 is the first width at which the visual moves from above the sections to their left,
    // where it takes 230 px.
    const auto narrow = editor.computeLayout (879);
    EXPECT_TRUE (narrow.visualOnTop);
    EXPECT_EQ (narrow.sideVisualWidth, 0);
    const auto wide = editor.computeLayout (880);
    EXPECT_FALSE (wide.visualOnTop);
    EXPECT_EQ (wide.sideVisualWidth, 230);

    editor.setSize (879, 500);
    // On top it gets all the height the one row leaves: 500 - 8 - 97 - 3 = 392. The width is 879
    // less two margins of 4.
    EXPECT_EQ (editor.getVisual()->getBounds(), juce::Rectangle<int> (4, 4, 871, 500 - 8 - 97 - 3));
    EXPECT_GE (editor.getVisual()->getHeight(), 190);
    editor.setSize (880, 300);
    EXPECT_EQ (editor.getVisual()->getBounds(), juce::Rectangle<int> (4, 4, 230, 292));
    // The output strip ends 4 px from the right edge. The gain reduction strip stands 3 px to its
    // left: 753 + 56 = 809, and the output strip starts at 812.
    EXPECT_EQ (editor.getOutBounds(), juce::Rectangle<int> (880 - 68, 4, 64, 292));
    EXPECT_EQ (editor.getGainReductionBounds(), juce::Rectangle<int> (880 - 71 - 56, 4, 56, 292));
}

TEST (GenericEditor, sectionsFlowIntoRowsAndShareTheRowsWidth)
{
    std::vector<ParamInfo> table;
    const char* captions[] = { "A", "A", "B", "C" };
    for (const auto* caption : captions)
        table.push_back (knobParam ("Gain", 0, 1, caption));
    FakeEffect fx (903, "Test", table);
    GenericEffectEditor editor (fx);
    ASSERT_EQ (editor.getSections().size(), 3);
    EXPECT_EQ (editor.getSections()[0].paramCount, 2);
    // Each knob cell needs 62 px and the section 8 more: two cells make 132.
    EXPECT_EQ (editor.getSections()[0].minWidth, 8 + 2 * 62);
    EXPECT_EQ (editor.getWidth(), 560);
    const auto layout = editor.computeLayout (560);
    EXPECT_EQ (layout.rowCount, 1);
    // The output strip takes 64 and the margins and gap 4 + 4 + 3 = 11, which leaves 485.
    EXPECT_EQ (layout.sectionsWidth, 560 - 64 - 11);

    // Every section of the row gets an equal share of what is left.
    const auto& s = editor.getSections();
    // The 9 counts a gap of 3 after each of the three sections; the + 3 gives back the last, as
    // nothing follows it. The division drops a remainder of one or two pixels.
    const auto extra = (layout.sectionsWidth - (s[0].minWidth + s[1].minWidth + s[2].minWidth + 9) + 3) / 3;
    EXPECT_EQ (s[0].bounds, juce::Rectangle<int> (4, 4, s[0].minWidth + extra, 97));
    EXPECT_EQ (s[1].bounds.getX(), 4 + s[0].bounds.getWidth() + 3);

    // Knobs sit centred in their share of the section, 44 x 44 below the caption band.
    const auto& knob = editor.getCell (0).knob;
    EXPECT_EQ (knob.getWidth(), 44);
    // Below the 20 px caption band 77 px remain, and knob and texts need 71. Half of the spare 6
    // goes above, so the knob starts at 4 + 20 + 3 = 27.
    EXPECT_EQ (knob.getY(), 4 + 20 + (77 - 71) / 2);
}

TEST (GenericEditor, pollingFollowsTheValuesAndDisablesDependentControls)
{
    auto gated = knobParam ("Depth", 0, 100);
    // Depth can be used only while parameter 0, Power, has the value 1.
    gated.enableIfParam = 0;
    gated.enableIfValue = 1;
    FakeEffect fx (904, "Test", { choiceParam ("Power", 0, 1, "Off|On"), gated, choiceParam ("Pick", 0, 2, "X|Y|Z") });
    fx.setParamClamped (0, 1.0f);
    GenericEffectEditor editor (fx);
    auto& power = editor.getCell (0).button;
    auto& depth = editor.getCell (1);

    EXPECT_EQ (depth.knob.getAlpha(), 1.0f);
    fx.setParamClamped (0, 0.0f);
    // Stands in for a tick of the timer: a value changed behind the editor's back shows only after
    // this call.
    editor.timerCallback();
    EXPECT_FALSE (power.getToggleState());
    // A component keeps its alpha in 8 bits, so 0.35 comes back as 89 / 255, about 0.349; hence
    // the tolerance.
    EXPECT_NEAR (depth.knob.getAlpha(), 0.35f, 0.005f);
    EXPECT_FALSE (depth.knob.isEnabled());
    EXPECT_NEAR (depth.nameLabel.getAlpha(), 0.35f, 0.005f);
    fx.setParamClamped (0, 1.0f);
    editor.timerCallback();
    EXPECT_EQ (depth.knob.getAlpha(), 1.0f);

    // A click on the toggle writes through; the cycle button steps and wraps.
    power.setToggleState (false, juce::dontSendNotification);
    power.onClick();
    EXPECT_EQ (fx.getParam (0), 0.0f);
    // The last of the three choices, so the next click has to wrap round to 0.
    fx.setParamClamped (2, 2.0f);
    editor.timerCallback();
    auto& pick = editor.getCell (2).button;
    EXPECT_EQ (pick.getButtonText(), "Z");
    pick.onClick();
    EXPECT_EQ (fx.getParam (2), 0.0f);
    EXPECT_EQ (pick.getButtonText(), "X");

    // A knob held by the mouse is not moved by polling.
    fx.setParamClamped (0, 1.0f);
    editor.timerCallback();
    // From the press to the release the knob belongs to the mouse. If polling moved it, the value
    // would jump under the user's hand.
    depth.knob.mouseDown (mouseAt (depth.knob, { 20, 20 }, left));
    fx.setParamClamped (1, 80.0f);
    editor.timerCallback();
    // The effect already holds 80, but the knob waits; the first poll after the release catches
    // up.
    EXPECT_EQ (depth.knob.getValue(), 0.0);
    depth.knob.mouseUp (mouseAt (depth.knob, { 20, 20 }, left));
    editor.timerCallback();
    EXPECT_EQ (depth.knob.getValue(), 80.0);
    EXPECT_EQ (depth.valueLabel.getText(), "80");

    // A turn of the knob writes the parameter and its text.
    depth.knob.setValue (25.0, juce::sendNotificationSync);
    EXPECT_EQ (fx.getParam (1), 25.0f);
    EXPECT_EQ (depth.valueLabel.getText(), "25");
}

TEST (GenericEditor, aSelectedPillClickedAgainWritesAndAnnouncesNothing)
{
    A11y::RecordingSink sink;
    auto* previous = A11y::setSink (&sink);
    auto fx = make (5);
    const auto i = indexOf (*fx, "Mode");
    fx->setParamClamped (i, 1.2f); // rounds to 1: a write would store exactly 1
    GenericEffectEditor editor (*fx);
    auto& pills = editor.getCell (i).pills;
    ASSERT_TRUE (pills[1]->getToggleState());

    // The pill was on already. Storing 1 in place of 1.2 would change the sound without the user
    // having chosen anything.
    pills[1]->onClick();
    EXPECT_EQ (fx->getParam (i), 1.2f);
    EXPECT_TRUE (sink.entries.empty());

    // The pill has to be on before its handler runs, as in a real click; a pill that was not
    // selected writes and announces.
    pills[2]->setToggleState (true, juce::dontSendNotification);
    pills[2]->onClick();
    EXPECT_EQ (fx->getParam (i), 2.0f);
    ASSERT_EQ (sink.entries.size(), 1u);
    EXPECT_EQ (sink.entries[0].text, "Mode Plate");
    EXPECT_EQ (sink.entries[0].priority, 50);
    // The shared radio group has switched the old pill off.
    EXPECT_FALSE (pills[1]->getToggleState());
    // The sink is local to this test, so the earlier one must be back before it goes.
    A11y::setSink (previous);
}

TEST (GenericEditor, streakTextureMatchesItsGoldenHash)
{
    // The texture holds no text, so its pixels are the same on every machine: a changed hash means
    // the drawing order of the random numbers changed.
    const auto& image = GenericEffectEditor::streakTexture();
    ASSERT_EQ (image.getWidth(), 256);
    ASSERT_EQ (image.getHeight(), 256);
    // The start value, the multiplier and the order of the loops all belong to the expected
    // number; changing any of them changes the hash even if the picture is the same.
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const auto argb = image.getPixelAt (x, y).getARGB();
            // Takes the four bytes of the colour value from the lowest up by shifting, so the
            // result does not depend on the byte order in memory.
            for (int b = 0; b < 4; ++b)
                hash = (hash ^ ((argb >> (8 * b)) & 0xFFu)) * 1099511628211ull;
        }
    EXPECT_EQ (hash, 17609703577338376367ull) << hash;
}
