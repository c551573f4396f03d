// Presses on the strip's painted surface: which menu a popup press opens in
// each area, the click selection with Shift and Command, the release rule,
// the drag selection across strips, and the icon dragged onto another strip.

#include "tests/ui/controls/ControlEvents.h"
#include "tests/ui/strip/StripFixture.h"
#include "ui/look/LookVariables.h"
#include "ui/strip/StripInternals.h"

using namespace controltest;

namespace
{
struct Press : StripFixture
{
    void SetUp() override
    {
        StripFixture::SetUp();
        placeRowOfThree (parent, row, RowPlacement::offDesktop);
    }

    void TearDown() override
    {
        StripPresses::LiftTimer::probe = {};
        StripFixture::TearDown();
    }

    static void press (ChannelStrip& s, juce::Point<int> p, juce::ModifierKeys mods = left)
    {
        s.mouseDown (mouseAt (s, p.toFloat(), mods));
        StripInternals::of (s).presses.liftTimer.stopTimer();
    }

    static void click (ChannelStrip& s, juce::Point<int> p, juce::ModifierKeys mods = left)
    {
        press (s, p, mods);
        s.mouseUp (mouseAt (s, p.toFloat(), mods));
    }

    std::vector<bool> selection() const
    {
        std::vector<bool> out;
        for (auto* s : row)
            out.push_back (s->selected);
        return out;
    }

    static juce::Point<int> inFader (const ChannelStrip& s) { return StripInternals::of (s).bands.faderArea.getCentre().withX (StripInternals::of (s).bands.faderArea.getX() + 3); }

    juce::Component parent;
    std::array<ChannelStrip*, 3> row {};
};

using K = StripPresses::PopupTarget::Kind;
} // namespace

TEST_F (Press, aPopupPressOpensTheMenuOfTheAreaItLandsIn)
{
    auto& s = *row[0];
    auto& master = make (ChannelStrip::Master, 1);
    struct Case
    {
        const char* what;
        const ChannelStrip* strip;
        juce::Point<int> p;
        StripPresses::PopupTarget expected;
    };
    const Case cases[] = {
        { "Pan header", &s, StripInternals::of (s).bands.panArea.getTopLeft() + juce::Point<int> (3, 2), { K::sectionMenu, 1 } },
        { "Pan body", &s, StripInternals::of (s).bands.panArea.getBottomLeft() + juce::Point<int> (3, -3), { K::sectionMenu, 1 } },
        { "Insert header", &s, StripInternals::of (s).bands.insertArea.getTopLeft() + juce::Point<int> (3, 2), { K::sectionMenu, 4 } },
        { "Audio input header", &s, StripInternals::of (s).bands.inputArea.getTopLeft() + juce::Point<int> (3, 2), { K::sectionMenu, 5 } },
        { "Master input", &master, StripInternals::of (master).bands.inputArea.getTopLeft() + juce::Point<int> (3, 2), { K::elementMenu, 0 } },
        { "fader head", &s, StripInternals::of (s).bands.faderArea.getTopLeft() + juce::Point<int> (6, 6), { K::sectionMenu, 0 } },
        { "name", &s, StripInternals::of (s).bands.nameArea.getCentre(), { K::stripMenu } },
        { "meter", &s, StripInternals::of (s).faderSection.meterArea.getCentre(), { K::meterMenu } },
        { "control", &s, StripInternals::of (s).bands.controlArea.getTopLeft() + juce::Point<int> (2, 2), { K::elementMenu, 10 } },
    };
    for (const auto& c : cases)
    {
        ASSERT_FALSE (c.p.isOrigin()) << c.what;
        EXPECT_EQ (StripInternals::of (*c.strip).presses.popupTargetAt (c.p), c.expected) << c.what;
    }
}

TEST_F (Press, clicksSelectAloneByRangeOrByToggleAndANameClickDeselectsTheOnlyStrip)
{
    auto& a = *row[0];
    click (a, inFader (a));
    EXPECT_EQ (selection(), (std::vector<bool> { true, false, false }));
    EXPECT_EQ (anchor(), &a);
    click (*row[2], inFader (*row[2]), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (selection(), (std::vector<bool> { true, true, true }));
    EXPECT_EQ (anchor(), &a);

    // A plain click on one of several selected strips keeps the selection.
    click (*row[1], StripInternals::of (*row[1]).bands.nameArea.getCentre());
    EXPECT_EQ (selection(), (std::vector<bool> { true, true, true }));

    // A Shift-click into another container selects only the clicked strip.
    juce::Component other;
    other.setSize (100, 800);
    auto& far = make();
    other.addAndMakeVisible (far);
    click (far, inFader (far), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (selection(), (std::vector<bool> { false, false, false }));
    EXPECT_TRUE (far.selected);
    EXPECT_EQ (anchor(), &far);

    // A Command-click on the sole anchor leaves no selection and no anchor.
    click (far, inFader (far), leftCommand);
    EXPECT_TRUE (selected().empty());
    EXPECT_EQ (anchor(), nullptr);

    // A click on the name of the only selected strip, released in place, deselects it.
    click (a, inFader (a));
    click (a, StripInternals::of (a).bands.nameArea.getCentre());
    EXPECT_FALSE (a.selected);
    EXPECT_EQ (anchor(), nullptr);
}

TEST_F (Press, aDragSelectionStartsAfterFivePixelsSidewaysOnly)
{
    auto& a = *row[0];
    const auto start = inFader (a);
    press (a, start);
    a.mouseDrag (mouseAt (a, (start + juce::Point<int> (0, 60)).toFloat(), left));
    a.mouseDrag (mouseAt (a, (start + juce::Point<int> (4, 0)).toFloat(), left));
    EXPECT_EQ (selection(), (std::vector<bool> { true, false, false }));
    EXPECT_EQ (StripPresses::dragSelectStrip, nullptr);
    a.mouseDrag (mouseAt (a, (start + juce::Point<int> (110, 0)).toFloat(), left));
    EXPECT_EQ (selection(), (std::vector<bool> { true, true, false }));
    EXPECT_EQ (StripPresses::dragSelectStrip, &StripInternals::of (a).presses);
    a.mouseUp (mouseAt (a, (start + juce::Point<int> (110, 0)).toFloat(), left));
    EXPECT_EQ (StripPresses::dragSelectStrip, nullptr);
    EXPECT_EQ (selection(), (std::vector<bool> { true, true, false }));
}

TEST_F (Press, theIconDraggedOntoAnotherStripIsCopiedWithOptionAndMovedWithout)
{
    auto& a = *row[0];
    auto& b = *row[1];
    auto& c = *row[2];
    parent.addToDesktop (0); // an icon lands only on a strip showing on the screen
    parent.setVisible (true);
    StripInternals::of (a).identity.setIcon (12);
    const auto from = a.iconArea.getCentre();
    auto drag = [&] (ChannelStrip& onto, juce::ModifierKeys mods)
    {
        press (a, from, mods);
        const auto to = a.getLocalPoint (&onto, onto.iconArea.getCentre()).toFloat();
        a.mouseDrag (mouseAt (a, to, mods));
        EXPECT_EQ (StripSelection::iconDropTarget.getComponent(), &onto); // drawn highlighted
        a.mouseUp (mouseAt (a, to, mods));
        EXPECT_EQ (StripSelection::iconDropTarget.getComponent(), nullptr);
    };
    drag (b, leftOption);
    EXPECT_EQ (b.iconId(), 12);
    EXPECT_EQ (a.iconId(), 12);
    ASSERT_FALSE (announced().empty());
    EXPECT_EQ (announced().back(), "Icon copied to " + b.channel().identity().name);
    drag (c, left);
    EXPECT_EQ (c.iconId(), 12);
    EXPECT_EQ (a.iconId(), 0);
    EXPECT_EQ (announced().back(), "Icon moved to " + c.channel().identity().name);

    // A strip without an icon drops nothing.
    drag (b, left);
    EXPECT_EQ (b.iconId(), 12);

    // Dragged back over its own strip: no target.
    press (c, c.iconArea.getCentre(), left);
    c.mouseDrag (mouseAt (c, c.getLocalPoint (&b, b.iconArea.getCentre()).toFloat(), left));
    EXPECT_EQ (StripSelection::iconDropTarget.getComponent(), &b);
    // The target's icon area is framed in the accent colour.
    const auto picture = b.createComponentSnapshot (b.getLocalBounds(), false, 1.0f);
    EXPECT_EQ (picture.getPixelAt (b.iconArea.getX(), b.iconArea.getCentreY()).getARGB(), juce::Colour (accentBlue).getARGB());
    c.mouseDrag (mouseAt (c, c.iconArea.getCentre().toFloat(), left));
    EXPECT_EQ (StripSelection::iconDropTarget.getComponent(), nullptr);
    c.mouseUp (mouseAt (c, c.iconArea.getCentre().toFloat(), left));
}

TEST_F (Press, theFoldToggleOfAnInstrumentWithOutputStripsFoldsThem)
{
    auto& instrument = make (ChannelStrip::Instrument, 1);
    instrument.resized();
    int folds = 0;
    StripInternals::of (instrument).hooks.onToggleInstrumentOutputs = [&]
    { ++folds; };
    const auto toggle = juce::Point<int> (StripInternals::of (instrument).bands.latencyArea.getRight() - 3, StripInternals::of (instrument).bands.latencyArea.getY());
    click (instrument, toggle);
    EXPECT_EQ (folds, 0); // no output strips: no toggle there
    StripSelection::clearSelection (mixerModel);
    instrument.place.extraOutAuxCount = 2;
    click (instrument, toggle);
    EXPECT_EQ (folds, 1);
    EXPECT_FALSE (instrument.selected); // the press was the toggle's
    StripInternals::of (instrument).hooks.onToggleInstrumentOutputs = nullptr;
    click (instrument, toggle); // without the host's hook the press still ends there
    EXPECT_FALSE (instrument.selected);
}

TEST_F (Press, aClickOnThePresetHeaderEntersPresetModeOnceAndASidewaysWheelGestureStaysTheMixers)
{
    auto& a = *row[0];
    StripView::presetModeStrip = nullptr;
    const auto header = StripInternals::of (a).bands.presetArea.getTopLeft() + juce::Point<int> (20, 3);
    click (a, header);
    EXPECT_EQ (StripView::presetModeStrip.getComponent(), &a);
    EXPECT_EQ (announced().back(), a.channel().identity().name + ": preset mode, left and right change the preset");
    const auto count = announced().size();
    click (a, header);
    EXPECT_EQ (announced().size(), count);
    StripView::presetModeStrip = nullptr;

    struct WheelParent : juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    } mixer;
    mixer.setSize (100, 800);
    auto& s = make();
    mixer.addAndMakeVisible (s);
    const auto overInserts = StripInternals::of (s).bands.insertArea.getCentre().toFloat();
    s.mouseWheelMove (mouseAt (s, overInserts, {}), notch (0.0f, 0.3f));
    s.mouseWheelMove (mouseAt (s, overInserts, {}), notch (0.4f, 0.0f)); // the same gesture
    EXPECT_EQ (mixer.wheels, 2);
}
