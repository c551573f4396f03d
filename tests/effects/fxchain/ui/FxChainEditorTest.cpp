// The FX chain editor on a real FX Chain effect: the header and column
// layout, the slot header at several widths, effect panels that scale their
// editor and copy its edits into the chain, slot choices that reach the
// sound, chips, menus, the level meter and the trim cells.

#include "FxChainUiFixture.h"

#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"
#include "tests/support/StrongestContrast.h"
#include "tests/ui/controls/FakeWindowHost.h"
#include "ui/controls/EffectClipboard.h"
#include "ui/controls/EffectTexts.h"

#include <cmath>

using namespace ChannelStrip;
using namespace fxchaintest;

namespace
{
struct Chain : EditorFixture
{
    // -1 stands for an empty slot. The test goes on only after settle, so that the new slots are
    // in place before an editor is built on them.
    void emptyChain()
    {
        setSlots ({ -1, -1, -1, -1, -1, -1 });
        settle();
    }
};

int visibleChips (const StripContent& editor)
{
    int n = 0;
    for (auto* c : editor.chips)
        n += c->isVisible() ? 1 : 0;
    return n;
}

// Paints a component and its children into an image of its own size, so no window is needed.
// Passing false keeps the component's own alpha in effect, which matters when a dimmed panel is
// measured. The component must already have a size.
juce::Image render (juce::Component& c)
{
    juce::Image img (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (img);
    c.paintEntireComponent (g, false);
    return img;
}

/** An effect panel of one light ground and one dark caption (6.5:1 as drawn), as the light
    themes paint their editors. */
struct CaptionPanel : PanelBase
{
    static constexpr juce::uint32 ground = 0xffd6d7da, ink = 0xff505157;
    const juce::Rectangle<int> captionBox { 20, 20, 120, 20 };
    juce::uint32 accentColour() const override { return 0xff40c040; }
    void syncToModel() override {}
    int heightForWidth (int) const override { return 200; }
    void paint (juce::Graphics& g) override
    {
        // The ground covers the whole panel, so a pixel outside captionBox is a clean sample of
        // the background.
        g.fillAll (juce::Colour (ground));
        g.setColour (juce::Colour (ink));
        g.setFont (juce::Font (14.0f, juce::Font::bold));
        g.drawText ("THRESHOLD", captionBox, juce::Justification::centredLeft, false);
    }
};
} // namespace

TEST_F (Chain, emptyAndPartlyUsedChainsShowOneChipPastTheLastUsedSlot)
{
    emptyChain();
    auto editor = makeEditor();
    EXPECT_EQ (editor->getWidth(), 1240);
    // The count is the used slots up to the last one, plus one empty slot to fill next. An empty
    // chain shows one chip.
    EXPECT_EQ (visibleChips (*editor), 1);
    EXPECT_EQ (editor->chips[0]->getButtonText(), "***");
    EXPECT_TRUE (editor->panels[0]->isVisible());
    EXPECT_EQ (editor->panels[0]->getHeight(), 96);
    EXPECT_FALSE (editor->panels[1]->isVisible());

    // The gap in slot 2 is kept: the last used slot is 3, so four chips and four panels are
    // visible.
    setSlots ({ kindGate, -1, kindCompressor, -1, -1, -1 });
    settle();
    editor->rebuildAll();
    EXPECT_EQ (visibleChips (*editor), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (editor->panels[i]->isVisible()) << i;
    EXPECT_FALSE (editor->panels[4]->isVisible());
    EXPECT_EQ (editor->chips[0]->getButtonText(), "1 Gate");
    EXPECT_EQ (editor->chips[3]->getButtonText(), "***");
}

// The buttons are placed from the right edge. At 600 wide, reset and undo drop to a second row at
// y 38 and the panel starts at 68 instead of 40. At 300 the buttons also become narrower, for
// example bypass from 72 to 64.
TEST_F (Chain, slotHeaderAtThreeWidths)
{
    setSlots ({ kindCompressor, -1, -1, -1, -1, -1 });
    settle();
    auto editor = makeEditor();
    auto& p = *editor->panels[0];
    struct Row
    {
        int width;
        juce::Rectangle<int> bypass, fold, next, preset, prev, reset, undo, box;
        int panelTop;
    };
    const Row rows[] = {
        { 1200, { 1120, 6, 72, 28 }, { 1058, 6, 56, 28 }, { 1022, 6, 30, 28 }, { 924, 6, 96, 28 }, { 892, 6, 30, 28 }, { 832, 8, 52, 24 }, { 602, 8, 52, 24 }, { 42, 6, 166, 28 }, 40 },
        { 600, { 520, 6, 72, 28 }, { 458, 6, 56, 28 }, { 422, 6, 30, 28 }, { 324, 6, 96, 28 }, { 292, 6, 30, 28 }, { 540, 38, 52, 24 }, { 310, 38, 52, 24 }, { 42, 6, 166, 28 }, 68 },
        { 300, { 228, 6, 64, 28 }, { 176, 6, 46, 28 }, { 144, 6, 26, 28 }, { 76, 6, 66, 28 }, { 48, 6, 26, 28 }, { 240, 38, 52, 24 }, { 10, 38, 52, 24 }, { 42, 6, 60, 28 }, 68 },
    };
    for (const auto& r : rows)
    {
        // setSize lays the header out at once, so the bounds can be read straight after it. The
        // same panel is reused, so no row may depend on the width before it.
        p.setSize (r.width, 400);
        EXPECT_EQ (p.bypassButton.getBounds(), r.bypass) << r.width;
        EXPECT_EQ (p.foldButton.getBounds(), r.fold) << r.width;
        EXPECT_EQ (p.nextPresetButton.getBounds(), r.next) << r.width;
        EXPECT_EQ (p.presetButton.getBounds(), r.preset) << r.width;
        EXPECT_EQ (p.prevPresetButton.getBounds(), r.prev) << r.width;
        EXPECT_EQ (p.resetButton.getBounds(), r.reset) << r.width;
        EXPECT_EQ (p.undoButton.getBounds(), r.undo) << r.width;
        EXPECT_EQ (p.effectBox.getBounds(), r.box) << r.width;
        ASSERT_NE (p.panel, nullptr);
        EXPECT_EQ (p.panel->getY(), r.panelTop) << r.width;
    }
}

// The column is 32 px narrower than the editor but never below 200: 232 gives exactly 200, 150 is
// held at 200 and 233 gives 201.
TEST_F (Chain, contentKeepsTwoHundredPixelsInANarrowEditor)
{
    auto editor = makeEditor();
    for (int w : { 232, 150 })
    {
        editor->setSize (w, 640);
        EXPECT_EQ (editor->column.getWidth(), 200) << w;
    }
    editor->setSize (233, 640);
    EXPECT_EQ (editor->column.getWidth(), 201);
}

TEST (RealPanelMaths, heightKeepsTheEditorsAspect)
{
    struct Row
    {
        int width, naturalWidth, naturalHeight, expected;
    };
    for (const auto& r : { Row { 600, 400, 300, 450 }, Row { 401, 400, 300, 301 }, Row { 600, 0, 300, 40 } })
        EXPECT_EQ (RealPanel::heightFor (r.width, r.naturalWidth, r.naturalHeight), r.expected) << r.width;
}

TEST_F (Chain, panelShowsTheInnerEditorScaledToItsWidth)
{
    settle();
    EditorModel model (*fx);
    RealPanel panel (kindCompressor, model);
    // Without an editor there is no aspect to follow, so the height is the same 40 px fallback
    // that heightFor gives for a natural width of 0.
    EXPECT_EQ (panel.heightForWidth (600), 40) << "no editor built yet";
    panel.rebuildEditor();
    auto* ed = panel.getEditor();
    ASSERT_NE (ed, nullptr);
    const int nw = ed->getWidth(), nh = ed->getHeight();
    ASSERT_GT (nw, 0);
    panel.setSize (nw * 3 / 2, 100);
    // The editor is enlarged by a transform and keeps its natural size, so its own layout does not
    // change. The expected scale repeats the integer division, because nw * 3 / 2 loses half a
    // pixel for an odd width.
    EXPECT_NEAR (ed->getTransform().mat00, (float) (nw * 3 / 2) / (float) nw, 1.0e-5f);
    EXPECT_EQ (ed->getWidth(), nw);
    EXPECT_EQ (ed->getHeight(), nh);
    EXPECT_EQ (panel.accentColour(), EffectUi::categoryColour ("Compressor"));
}

TEST_F (Chain, aChoiceInAnEmptiedChainCreatesTheEffectAndReachesTheSound)
{
    emptyChain();
    fx->prepare (48000.0, 512);
    auto editor = makeEditor();
    // Menu and choice numbers are the kind plus 2, unlike the stored slot value, which is the kind
    // plus 1.
    editor->panels[0]->applyChoice (kindCompressor + 2);
    EXPECT_EQ (lastAnnouncement(), "Slot 1 set to Compressor");
    std::vector<float> l (512, 0.0f), r (512, 0.0f);
    // The effect does not have to exist when applyChoice returns. The test processes a block and
    // then runs the message loop until the chain reports it as created.
    fx->process (l.data(), r.data(), 512);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return fx->getCore().isCreated (kindCompressor); },
                                     100 + 400));
    // The editor's tick is called by hand, so the test does not depend on timer timing. It builds
    // the panel's editor once the effect exists.
    editor->timerCallback();
    auto* panel = editor->panels[0]->panel;
    ASSERT_NE (panel, nullptr);
    EXPECT_NE (dynamic_cast<RealPanel*> (panel)->getEditor(), nullptr);
    // An effect newly chosen into an emptied chain comes up switched on, while a kind moved
    // between slots keeps its bypass state.
    EXPECT_FALSE (fx->getCore().bypassed[(size_t) kindCompressor].load());

    // The edit goes straight to the inner effect, as one made in its own editor would. Looking the
    // parameter up by name keeps the test independent of its index.
    auto* comp = fx->getCore().createdEffect (kindCompressor);
    for (int i = 0; i < comp->numParams(); ++i)
        if (juce::String (comp->paramInfo (i)->name) == "Threshold")
            comp->setParamClamped (i, -30.0f);
    editor->timerCallback(); // the panel copies the edit into the chain's mirror
    const auto tone = testkit::sine (1000.0, 48000.0, 48000, 0.9f);
    auto out = renderLeft (*fx, tone, 512);
    // Only the second half second is measured, after the compressor has settled on the tone.
    const double compressed = testkit::rmsDb (std::span<const float> (out).subspan (24000));
    const double input = testkit::rmsDb (std::span<const float> (tone).subspan (24000));
    EXPECT_LT (compressed, input - 3.0);

    // The synchronous notification runs the button's handler before the next line, so the bypass
    // is set before any rendering.
    editor->panels[0]->bypassButton.setToggleState (true, juce::sendNotificationSync);
    // Four seconds are rendered and only the last one is kept, which gives the change to bypass
    // time to finish.
    for (int i = 0; i < 4; ++i)
        out = renderLeft (*fx, tone, 512);
    EXPECT_NEAR (testkit::rmsDb (std::span<const float> (out).subspan (24000)), input, 0.5);
}

TEST_F (Chain, aBypassedSlotDimsItsPanelAndKeepsItsTextsReadable)
{
    // The veil laid over a bypassed panel took its dark captions down to under 2:1.
    settle();
    EditorModel model (*fx);
    CaptionPanel caption;
    // The callback supplies a panel that lives on the test's stack, so the slot may use it but
    // must not delete it. It is declared before the slot and therefore outlives it.
    SlotPanel slot (
        model, 0, [&caption] (int) -> PanelBase*
        { return &caption; },
        [] {});
    slot.setSize (600, 300);
    slot.refresh();
    ASSERT_EQ (slot.panel, &caption);
    const auto kind = model.slotKind (0);
    ASSERT_GE (kind, 0);
    const auto top = caption.getY();
    // 120 px below the panel's top is well clear of the caption, which ends at 40, so this point
    // shows only the ground.
    const juce::Point<int> groundPixel (300, top + 120);
    const auto textArea = caption.captionBox.translated (0, top);

    model.setKindBypassed (kind, false);
    const auto working = render (slot);
    // The slot is not refreshed between the switch and the rendering, so the model's new bypass
    // state has to show without it.
    model.setKindBypassed (kind, true);
    const auto bypassed = render (slot);
    const auto dimmed = bypassed.getPixelAt (groundPixel.x, groundPixel.y);
    EXPECT_GT (colourContrast (working.getPixelAt (groundPixel.x, groundPixel.y), dimmed), 3.0) << "the panel goes dark";
    // The text is measured against the dimmed ground, not the original colour, because dimming
    // changes both.
    EXPECT_GT (testkit::strongestContrast (bypassed, textArea, dimmed), 4.5) << "its caption still reads";
    EXPECT_GT (testkit::strongestContrast (working, textArea, juce::Colour (CaptionPanel::ground)), 4.5);
}

TEST_F (Chain, inTheDefaultChainAChoiceSwapsWithTheSlotHoldingItAndKeepsItsBypass)
{
    settle();
    EditorModel model (*fx);
    ASSERT_EQ (model.slotKind (0), kindGate);
    ASSERT_EQ (model.slotKind (2), kindCompressor);
    ASSERT_TRUE (model.isKindBypassed (kindCompressor));
    auto editor = makeEditor();
    // A kind can sit in only one slot. Choosing the Compressor for the first slot therefore
    // exchanges it with the Gate, and since it was moved rather than added, its bypass stays on.
    editor->panels[0]->applyChoice (kindCompressor + 2);
    EXPECT_EQ (model.slotKind (0), kindCompressor);
    EXPECT_EQ (model.slotKind (2), kindGate);
    EXPECT_TRUE (model.isKindBypassed (kindCompressor));
}

TEST_F (Chain, innerEditsReachTheMirroredParametersOnly)
{
    settle();
    fx->prepare (48000.0, 512);
    auto editor = makeEditor();
    auto& model = editor->getModel();
    auto* comp = model.kindEffect (kindCompressor);
    ASSERT_NE (comp, nullptr);
    // The compressor's slot (3) is open, so its panel syncs on the next tick.
    const int thresholdIndex = [&]
    {
        for (int i = 0; i < comp->numParams(); ++i)
            if (juce::String (comp->paramInfo (i)->name) == "Threshold")
                return i;
        return -1;
    }();
    // The lookup gives -1 when no parameter has that name, and that must not be used as an index.
    ASSERT_GE (thresholdIndex, 0);
    comp->setParamClamped (thresholdIndex, -17.0f);
    editor->timerCallback();
    EXPECT_EQ (model.kindParamValue (kindCompressor, thresholdIndex), -17.0f);

    // The key chooser: the kind's key source, no chain parameter.
    const int key = comp->keyParamIndex();
    ASSERT_GE (key, 0);
    // Taken after the threshold edit was copied, so that change is already in the snapshot and any
    // later difference must come from the key chooser.
    std::vector<float> before;
    for (int i = 0; i < fx->numParams(); ++i)
        before.push_back (fx->getParam (i));
    comp->setParamClamped (key, 1.0f);
    editor->timerCallback();
    // The key choice is passed on as the kind's key source. The comparison below shows that it
    // leaves all chain parameters untouched.
    EXPECT_EQ (fx->kindKeySource (kindCompressor), 1);
    for (int i = 0; i < fx->numParams(); ++i)
        EXPECT_EQ (fx->getParam (i), before[(size_t) i]) << i;
}

TEST_F (Chain, dynamicEqBandEditsAndTheModeSwitch)
{
    settle();
    fx->prepare (48000.0, 512);
    auto editor = makeEditor();
    auto& model = editor->getModel();
    model.setDynamicEq (true);
    std::vector<float> l (64, 0.0f), r (64, 0.0f);
    // A short block lets the mode change take effect before the snapshot, so the mode parameter
    // itself does not count as a difference later.
    fx->process (l.data(), r.data(), 64);
    std::vector<float> before;
    for (int i = 0; i < fx->numParams(); ++i)
        before.push_back (fx->getParam (i));
    editor->timerCallback(); // the mode switch rebuilds the EQ panel and writes nothing
    auto* eqPanel = dynamic_cast<RealPanel*> (editor->panelCache[(size_t) kindEq].get());
    ASSERT_NE (eqPanel, nullptr);
    EXPECT_TRUE (eqPanel->builtForDynamicEq);
    for (int i = 0; i < fx->numParams(); ++i)
        EXPECT_EQ (fx->getParam (i), before[(size_t) i]) << i;

    auto* dyn = model.kindEffect (kindEq);
    // In dynamic mode, asking for the EQ kind gives the dynamic EQ, so edits and mirroring both
    // refer to that instance.
    ASSERT_EQ (dyn, model.dynamicEqEffect());
    ASSERT_GT (dyn->numParams(), 74);
    const auto* info38 = dyn->paramInfo (38);
    // A point 37 percent into the range is valid whatever the limits are, and unlikely to equal
    // the value already set.
    const float v38 = info38->min + 0.37f * (info38->max - info38->min);
    dyn->setParamClamped (38, v38);
    const auto* info74 = dyn->paramInfo (74);
    // Goes to whichever end of the range the parameter is not at, so it really changes and a wrong
    // copy would be noticed.
    dyn->setParamClamped (74, info74->max == dyn->getParam (74) ? info74->min : info74->max);
    before.clear();
    for (int i = 0; i < fx->numParams(); ++i)
        before.push_back (fx->getParam (i));
    editor->timerCallback();
    // Inner parameter 38 is the first mirrored band value, band index 0.
    EXPECT_EQ (model.eqBandParamValue (0), dyn->getParam (38));
    int changed = 0;
    for (int i = 0; i < fx->numParams(); ++i)
        changed += fx->getParam (i) != before[(size_t) i] ? 1 : 0;
    // Two inner parameters moved, but only the one for 38 may show up in the chain.
    EXPECT_EQ (changed, 1) << "parameter 74 is never copied";
}

TEST_F (Chain, chipsMoveSlotsAndTheirMenuEnds)
{
    setSlots ({ kindGate, kindEq, kindCompressor, kindLimiter, -1, -1 });
    settle();
    auto editor = makeEditor();
    // A move takes the slot out and inserts it at the target, and the slots between close up.
    // Gate, EQ, Compressor, Limiter becomes EQ, Compressor, Limiter, Gate, where a swap would have
    // left EQ and Compressor in place.
    editor->moveSlot (0, 3);
    auto& model = editor->getModel();
    EXPECT_EQ (model.slotKind (0), kindEq);
    EXPECT_EQ (model.slotKind (1), kindCompressor);
    EXPECT_EQ (model.slotKind (2), kindLimiter);
    EXPECT_EQ (model.slotKind (3), kindGate);
    EXPECT_EQ (lastAnnouncement(), "Gate moved to slot 4");
    // A chip dropped on another chip moves its slot there.
    editor->chips[3]->onDrop (editor->chips[0]->getScreenBounds().getCentre());
    EXPECT_EQ (model.slotKind (0), kindGate);
    EXPECT_EQ (model.slotKind (3), kindLimiter);
    // A negative source, a move onto itself and a target past the sixth slot are ignored. The
    // unchanged number of announcements shows that nothing is spoken for them either.
    for (auto [from, to] : { std::pair { -1, 2 }, { 2, 2 }, { 0, 6 } })
    {
        const auto count = sink.entries.size();
        editor->moveSlot (from, to);
        EXPECT_EQ (sink.entries.size(), count) << from << " -> " << to;
    }
}

TEST_F (Chain, chipGestures)
{
    SlotChip chip;
    chip.setBounds (0, 0, 100, 28);
    int clicks = 0, drops = 0, menus = 0;
    chip.onClick = [&]
    { ++clicks; };
    chip.onDrop = [&] (juce::Point<int>)
    { ++drops; };
    chip.onMenu = [&]
    { ++menus; };
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    auto event = [&] (juce::Point<float> at, juce::ModifierKeys mods)
    {
        // The press position is fixed at 10, 10 in each event, so the distance dragged is simply
        // the x position minus 10.
        return juce::MouseEvent (source, at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &chip, &chip, juce::Time::getCurrentTime(), { 10.0f, 10.0f },
                                 juce::Time::getCurrentTime(), 1, false);
    };
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    chip.mouseDown (event ({ 10.0f, 10.0f }, left));
    chip.mouseDrag (event ({ 16.0f, 10.0f }, left));
    EXPECT_FALSE (chip.dragging) << "6 px is still a click";
    chip.mouseDrag (event ({ 17.0f, 10.0f }, left));
    EXPECT_TRUE (chip.dragging) << "7 px starts a drag";
    // Once a drag has started, the release reports a drop and no longer a click.
    chip.mouseUp (event ({ 17.0f, 10.0f }, juce::ModifierKeys()));
    EXPECT_EQ (drops, 1);
    EXPECT_EQ (clicks, 0);

    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // Press and release both carry the right button, yet the menu may open only once.
    chip.mouseDown (event ({ 10.0f, 10.0f }, right));
    chip.mouseUp (event ({ 10.0f, 10.0f }, right));
    EXPECT_EQ (menus, 1);
    EXPECT_EQ (clicks, 0);
}

TEST_F (Chain, bypassAllOnAnEmptyChainChangesNothingAndReadsOn)
{
    emptyChain();
    auto editor = makeEditor();
    std::vector<float> before;
    for (int i = 0; i < fx->numParams(); ++i)
        before.push_back (fx->getParam (i));
    ASSERT_TRUE (editor->bypassAllButton.getToggleState()) << "every used slot is bypassed, vacuously";
    editor->bypassAllButton.triggerClick();
    // triggerClick is delivered through the message loop, so the test has to run it. The
    // announcement is the sign that the handler has finished. If it never comes, the check of its
    // text fails.
    testkit::pumpUntil ([&]
                        { return ! sink.entries.empty(); },
                        500);
    for (int i = 0; i < fx->numParams(); ++i)
        EXPECT_EQ (fx->getParam (i), before[(size_t) i]) << i;
    EXPECT_EQ (lastAnnouncement(), "All slots on");
    // The button shows the state of the slots and not the last click. With no used slot, the
    // condition is still met and it reads on again.
    EXPECT_TRUE (editor->bypassAllButton.getToggleState());
}

TEST_F (Chain, effectMenuAndSearchRowsOfferEachKindOnce)
{
    settle();
    auto editor = makeEditor();
    auto& slot1 = *editor->panels[1]; // EQ; Gate sits in slot 1, Compressor in slot 3
    // The recent list belongs to the shared host object, so the test fills it with known entries
    // and clears it at the end to keep them out of other tests.
    PluginHost::instance().recent = { "b:4", "b:2", "p:whatever" };
    const auto menu = slot1.buildEffectMenu();
    bool gateEnabled = true, eqEnabled = false, sawFortyOne = false, recentCompressor = false;
    bool inRecent = true;
    // The iterator also enters submenus. Rows before the first separator are treated as the Recent
    // section.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            inRecent = false;
        EXPECT_NE (item.itemID, 40 + 2) << "kind 40 is never offered";
        if (item.itemID == kindGate + 2)
            gateEnabled = item.isEnabled;
        // An effect can be listed both under Recent and in its category, so only the row outside
        // Recent is read here.
        if (item.itemID == kindEq + 2 && ! inRecent)
            eqEnabled = item.isEnabled;
        if (item.itemID == 41 + 2)
            sawFortyOne = true;
        if (inRecent && item.itemID == kindCompressor + 2)
            recentCompressor = true;
    }
    EXPECT_FALSE (gateEnabled);
    EXPECT_TRUE (eqEnabled);
    EXPECT_FALSE (recentCompressor) << "a kind in another slot is not in Recent";
    (void) sawFortyOne;
    // The search leaves out kinds that sit in other slots altogether, while the menu still lists
    // the Gate, but disabled.
    for (const auto& e : slot1.searchEntries())
    {
        EXPECT_NE (e.id, kindGate + 2);
        EXPECT_NE (e.id, kindCompressor + 2);
        EXPECT_NE (e.id, 40 + 2);
    }
    PluginHost::instance().recent.clear();
}

TEST_F (Chain, pasteStaysOffAfterCopyingAnotherTypeAndResetKeepsTheKey)
{
    settle();
    auto editor = makeEditor();
    auto& model = editor->getModel();
    auto& gateSlot = *editor->panels[0];
    auto& compSlot = *editor->panels[2];
    // The click arrives through the message loop, hence the short wait. refreshValues then updates
    // the paste buttons, which depend on the type of the copied effect: a copied Gate can only be
    // pasted into a Gate.
    gateSlot.copyButton.triggerClick();
    testkit::pumpFor (20);
    editor->refreshValues();
    EXPECT_FALSE (compSlot.pasteButton.isEnabled());
    EXPECT_TRUE (gateSlot.pasteButton.isEnabled());

    auto* comp = model.kindEffect (kindCompressor);
    const int key = comp->keyParamIndex();
    // The key is changed together with an ordinary parameter, so one reset shows both rules: the
    // key choice survives and parameter 0 goes back to its default.
    comp->setParamClamped (key, 1.0f);
    comp->setParamClamped (0, comp->paramInfo (0)->max);
    compSlot.resetButton.triggerClick();
    testkit::pumpFor (20);
    EXPECT_EQ (comp->getParam (key), 1.0f);
    // The default is limited to the parameter's own range, because that is how setting it through
    // the clamp would store it.
    EXPECT_EQ (comp->getParam (0), juce::jlimit (comp->paramInfo (0)->min, comp->paramInfo (0)->max, comp->paramInfo (0)->def));
}

TEST (LevelMeterScale, fractionsAndPixels)
{
    struct Row
    {
        float db;
        int litPixels;
    };
    // A 100 px meter has 98 px inside its 1 px edges. At -20 dB the fill is 0.42, and 0.42 * 98
    // gives 41 lit pixels. 3 dB fills all 98 and -70 dB none.
    for (const auto& r : { Row { -70.0f, 0 }, Row { 3.0f, 98 }, Row { -20.0f, 41 }, Row { -50.0f, 5 } })
    {
        LevelMeter meter ([&]
                          { return r.db; });
        meter.setSize (100, 14);
        auto img = render (meter);
        int lit = 0;
        // Counts along one row through the middle and skips the edge pixels. A green value above
        // 0x30 tells lit pixels from the dark background.
        for (int x = 1; x < 99; ++x)
            lit += img.getPixelAt (x, 7).getGreen() > 0x30 ? 1 : 0;
        EXPECT_EQ (lit, r.litPixels) << r.db;
    }
    EXPECT_FLOAT_EQ (LevelMeter::fillFraction (-20.0f), 0.42f);
    // NaN shows an empty meter, so a bad level never becomes a bad width.
    EXPECT_FLOAT_EQ (LevelMeter::fillFraction (std::nanf ("")), 0.0f);

    LevelMeter vertical ([]
                         { return 0.0f; });
    // This meter is wider than tall and still fills upwards, so the direction is not chosen simply
    // by comparing the two sides.
    vertical.setSize (20, 14);
    auto img = render (vertical);
    EXPECT_GT (img.getPixelAt (10, 12).getGreen(), 0x80) << "a 20 x 14 meter fills from the bottom";
    EXPECT_GT (img.getPixelAt (10, 2).getRed(), 0x80) << "red at its top";
}

TEST_F (Chain, knobCellRefreshAndSpokenSteps)
{
    float value = 0.0f;
    int sets = 0;
    ParamInfo info;
    info.name = "In";
    info.min = -24.0f;
    info.max = 24.0f;
    info.unit = "dB";
    info.decimals = 1;
    info.step = 0.1f;
    // The cell reads and writes through these two callbacks. Counting the writes shows whether a
    // change came from the user or from a mere refresh.
    KnobCell cell (Bind { [&]
                          { return value; },
                          [&] (float v)
                          { value = v; ++sets; },
                          info },
                   "Input trim", "");
    EXPECT_EQ (cell.getNameLabel().getText(), "In");
    EXPECT_EQ (cell.getKnob().getX(), 11);
    const auto label = cell.getValueLabel().getText();
    // A difference of 0.0001 is too small to move the knob, while 0.001 is followed. In both cases
    // refresh must not write the value back or announce it.
    value = 0.0001f;
    cell.refresh();
    EXPECT_EQ (cell.getKnob().getValue(), 0.0);
    value = 0.001f;
    cell.refresh();
    EXPECT_NEAR (cell.getKnob().getValue(), 0.001, 1.0e-6);
    EXPECT_EQ (sets, 0);
    EXPECT_TRUE (sink.entries.empty());
    value = 0.0f;
    cell.refresh();

    // A key press is a user's step, so it writes exactly once, updates the value label and is
    // spoken under the long name instead of the short one.
    cell.getKnob().keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (sets, 1);
    ASSERT_FALSE (sink.entries.empty());
    EXPECT_TRUE (lastAnnouncement().startsWith ("Input trim ")) << lastAnnouncement();
    EXPECT_NE (cell.getValueLabel().getText(), label);
    cell.setSize (120, 78);
    // Widening the cell moves the knob from 11 to 38, so its position follows the width.
    EXPECT_EQ (cell.getKnob().getX(), 38);
}

TEST_F (Chain, layoutSwitchIsToldToTheWindowHost)
{
    // The fake host exists before the editor and records the layouts it is told: false for
    // vertical, true for horizontal.
    FakeWindowHost host;
    auto editor = makeEditor();
    ASSERT_TRUE (editor->isHorizontal());
    editor->layoutButton.triggerClick();
    testkit::pumpFor (20);
    EXPECT_EQ (editor->getWidth(), 780);
    EXPECT_EQ (editor->getHeight(), 900);
    EXPECT_EQ (host.layouts, std::vector<bool> { false });
    // A new editor opens in the layout chosen last, because the choice is kept in a global and not
    // in the editor.
    auto second = makeEditor();
    EXPECT_FALSE (second->isHorizontal());
    EXPECT_EQ (second->getWidth(), 780);
    // Switching back also returns the global to horizontal, which the other tests here expect when
    // they build an editor.
    editor->layoutButton.triggerClick();
    testkit::pumpFor (20);
    EXPECT_EQ (editor->getWidth(), 1240);
    EXPECT_TRUE (fxChainHorizontalDefault);
    EXPECT_EQ (host.layouts, (std::vector<bool> { false, true }));
}

TEST_F (Chain, focusBelowTheViewScrollsItToFortyEightAboveTheBottom)
{
    // The layout is read while the editor is built, so the global is changed only for that moment
    // and restored at once.
    fxChainHorizontalDefault = false;
    auto editor = makeEditor();
    fxChainHorizontalDefault = true;
    settle();
    editor->rebuildAll();
    editor->setSize (780, 400);
    auto& target = editor->panels[1]->bypassButton;
    // The button's bounds are converted to the column's coordinates, the ones the scroll position
    // is measured in.
    const auto r = editor->column.getLocalArea (&target, target.getLocalBounds());
    // If the button were already in view, there would be nothing to scroll and the test would
    // prove nothing.
    ASSERT_GT (r.getBottom(), editor->viewport.getViewHeight());
    editor->globalFocusChanged (&target);
    // With a button ending at 500 in a view 300 high, the position would be 248, which puts its
    // lower edge 48 px above the bottom of the view.
    EXPECT_EQ (editor->viewport.getViewPositionY(), r.getBottom() - editor->viewport.getViewHeight() + 48);
}

TEST_F (Chain, aSearchPickAfterTheEditorClosedDoesNothing)
{
    settle();
    // A SafePointer becomes null when its component is deleted, which is how a late search result
    // can tell that its panel is gone.
    juce::Component::SafePointer<SlotPanel> gone;
    {
        auto editor = makeEditor();
        gone = editor->panels[3];
    }
    // pickFromSearch is static and takes the pointer as an argument, so it can be called without a
    // living panel and has to check the pointer first.
    SlotPanel::pickFromSearch (gone, kindChorus + 2);
    // Slot 4 is empty in the default chain, so -1 means that the pick changed nothing.
    EXPECT_EQ (EditorModel (*fx).slotKind (3), -1);
}
