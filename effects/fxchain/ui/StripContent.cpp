/*
 * Builds and runs the FX chain editor: a fixed two-row header with the global buttons and one chip
 * per slot, above a scrolling column of slot panels between an input and an output box. The chain
 * itself lives in the model; controls write to it, and a timer reads it back, so changes made
 * elsewhere show up too. Each tick compares a signature of the chain's structure: if it is
 * unchanged only values are refreshed, otherwise rebuildAll refreshes the slots and lays
 * everything out again. Effect panels are made on demand, one per kind, and stay owned by the
 * editor's cache while slots merely point to them. Slot panels and chips share the slot index, and
 * many methods rely on that.
 */
#include "effects/fxchain/ui/StripContent.h"

#include "effects/fxchain/FxChainEffect.h"
#include "platform/A11y.h"
#include "ui/controls/EffectClipboard.h"
#include "ui/controls/KeySourceBox.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <cmath>

// Kept outside the editor object, so the value toggleLayout writes here outlives the window.
bool fxChainHorizontalDefault = true;

namespace ChannelStrip
{
namespace
{
constexpr int keySourceParam = 19;

void announce (const juce::String& text) { A11y::announce (text); }

// Shared by the In and Out knobs, so both trims have the same range of -24 to +24 dB, in steps of
// 0.1 around 0.
ParamInfo trimInfo (const char* name)
{
    ParamInfo info;
    info.name = name;
    info.min = -24.0f;
    info.max = 24.0f;
    info.def = 0.0f;
    info.unit = "dB";
    info.centre = 0.0f;
    info.decimals = 1;
    info.section = "TRIM";
    info.step = 0.1f;
    return info;
}
} // namespace

std::unique_ptr<juce::Component> EditorModel::makeKeySourceBox()
{
    auto box = std::make_unique<KeySourceBox> (chain, keySourceParam);
    box->setTitle (tr ("FX Chain KEY"));
    return box;
}

void StripContent::ChainViewport::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // With Shift held the base class is not called, so the wheel neither scrolls the column nor
    // travels on to a parent component.
    if (e.mods.isShiftDown())
        return;
    juce::Viewport::mouseWheelMove (e, wheel);
}

// Creates all child components first and only then lays them out, fills them with values and
// starts the timer. The callbacks capture this, so the children must not outlive the editor.
StripContent::StripContent (std::unique_ptr<EditorModel> m) : model (std::move (m))
{
    viewport.getProperties().set ("fxChainShiftWheel", true);

    liveButton.setButtonText (tr ("Live"));
    liveButton.setTitle ("Live");
    liveButton.setDescription ("On: Gate, Expander and Limiter work without lookahead, so the latency is lower.");
    liveButton.setClickingTogglesState (true);
    liveButton.onClick = [this]
    {
        model->setLive (liveButton.getToggleState());
        announce (liveButton.getToggleState() ? "Live on" : "Live off");
    };
    addAndMakeVisible (liveButton);

    bypassAllButton.setClickingTogglesState (true);
    bypassAllButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff1a1a1e));
    bypassAllButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffe0c040));
    bypassAllButton.setButtonText (tr ("Bypass all"));
    bypassAllButton.setTitle ("Bypass all");
    bypassAllButton.setDescription ("Takes every effect out of the sound at once.");
    bypassAllButton.onClick = [this]
    {
        // The button has already toggled itself when onClick runs, so this is the wanted new
        // state. Bypass is set per kind, and empty slots, with a negative kind, are passed over.
        const bool s = bypassAllButton.getToggleState();
        for (int i = 0; i < model->slotCount(); ++i)
            if (const int k = model->slotKind (i); k >= 0)
                model->setKindBypassed (k, s);
        announce (s ? "All slots bypassed" : "All slots on");
        rebuildAll();
    };
    addAndMakeVisible (bypassAllButton);

    // The model may return no key source box, so the pointer is tested here and again in resized.
    keyBox = model->makeKeySourceBox();
    if (keyBox != nullptr)
        addAndMakeVisible (*keyBox);

    latencyLabel.setFont (juce::Font (13.0f));
    latencyLabel.setJustificationType (juce::Justification::centredLeft);
    latencyLabel.setTitle ("Latency");
    addAndMakeVisible (latencyLabel);

    foldAllButton.setButtonText (tr ("Fold all"));
    foldAllButton.setTitle ("Fold all");
    foldAllButton.setDescription ("Folds every slot to its header.");
    foldAllButton.onClick = [this]
    { setAllFolded (true); };
    unfoldAllButton.setButtonText (tr ("Unfold all"));
    unfoldAllButton.setTitle ("Unfold all");
    unfoldAllButton.setDescription ("Opens every slot.");
    unfoldAllButton.onClick = [this]
    { setAllFolded (false); };
    addAndMakeVisible (foldAllButton);
    addAndMakeVisible (unfoldAllButton);

    layoutButton.setDescription ("Switches the slots between side by side (horizontal) and one scrolling column (vertical). The window changes "
                                 "its size and the choice is kept.");
    layoutButton.onClick = [this]
    { toggleLayout(); };
    updateLayoutButton();
    addAndMakeVisible (layoutButton);

    column.painter = [this] (juce::Graphics& g)
    { paintColumn (g); };
    // The false keeps ownership of column with this object; with true the viewport would try to
    // delete it.
    viewport.setViewedComponent (&column, false);
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    viewport.setTitle ("FX Chain slots");
    addAndMakeVisible (viewport);

    // One panel and one chip are added per slot in the same order, so index i means slot i in both
    // arrays. Chips beyond the shown slots are only hidden, never removed.
    for (int i = 0; i < model->slotCount(); ++i)
    {
        auto* p = panels.add (new SlotPanel (
            *model, i, [this] (int k)
            { return panelFor (k); },
            [this]
            { rebuildAll(); }));
        p->refresh();
        column.addAndMakeVisible (p);

        auto* chip = chips.add (new SlotChip());
        chip->setTitle ("Go to slot " + juce::String (i + 1));
        chip->setDescription ("Scrolls to this slot. Drag it onto another chip to move the slot there; right-click: Move left / Move right.");
        chip->setTooltip (tr ("Click: go to this slot. Drag onto another chip: move the slot. Right-click: Move left / Move right."));
        chip->onClick = [this, i]
        { goToSlot (i); };
        chip->onDrop = [this, i] (juce::Point<int> screen)
        {
            // The drop point arrives in screen coordinates and is tested against the chips' screen
            // bounds. Hidden chips keep bounds too, so they are left out explicitly. A drop on the
            // chip itself or beside all chips changes nothing.
            for (int j = 0; j < chips.size(); ++j)
                if (j != i && chips[j]->isVisible() && chips[j]->getScreenBounds().contains (screen))
                {
                    moveSlot (i, j);
                    return;
                }
        };
        chip->onMenu = [this, i]
        { showChipMenu (i); };
        addAndMakeVisible (chip);
    }

    trimIn = std::make_unique<KnobCell> (
        Bind { [this]
               { return model->inputTrimDb(); },
               [this] (float v)
               { model->setInputTrimDb (v); },
               trimInfo ("In") },
        "Input trim", "In");
    trimOut = std::make_unique<KnobCell> (
        Bind { [this]
               { return model->outputTrimDb(); },
               [this] (float v)
               { model->setOutputTrimDb (v); },
               trimInfo ("Out") },
        "Output trim",
        "Out");
    meterIn.level = [this]
    { return model->inputLevelDb(); };
    meterOut.level = [this]
    { return model->outputLevelDb(); };

    signalLabel.setText (tr ("Signal path: Input, slot 1 to slot ") + juce::String (model->slotCount())
                             + tr (", Output. The position of a slot is the processing order (left to right, then the next row)."),
                         juce::dontSendNotification);
    signalLabel.setTitle ("Signal path");
    signalLabel.setFont (juce::Font (12.0f));
    signalLabel.setJustificationType (juce::Justification::centred);
    signalLabel.setMinimumHorizontalScale (1.0f);
    signalLabel.setVisible (horizontal);

    column.addChildComponent (signalLabel);
    signalLabel.setVisible (horizontal);
    column.addAndMakeVisible (*trimIn);
    column.addAndMakeVisible (*trimOut);
    column.addAndMakeVisible (meterIn);
    column.addAndMakeVisible (meterOut);

    // Must come after trimIn and trimOut are created, because layoutColumn and refreshValues use
    // both without a null check.
    rebuildAll();
    setSize (horizontal ? 1240 : 780, horizontal ? 640 : 900);
    startTimerHz (15);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

// The Desktop keeps a plain pointer to its focus listeners, so this object has to be removed
// before it goes. Slot panels hold plain pointers into panelCache and a reference to the model;
// clearing them here destroys them while both still exist.
StripContent::~StripContent()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopTimer();
    chips.clear();
    panels.clear();
}

// Returns the one panel of kind k, building it on first request. The cache keeps ownership, so a
// slot must not delete it, and a kind moved to another slot gets the same panel back.
PanelBase* StripContent::panelFor (int k)
{
    // Guards the array index below and holds back the panel until the model has created the effect
    // it would show.
    if (k < 0 || k >= numKinds || ! model->isKindCreated (k))
        return nullptr;
    auto& cached = panelCache[(size_t) k];
    if (cached == nullptr)
    {
        auto real = std::make_unique<RealPanel> (k, *model);
        real->rebuildEditor();
        cached = std::move (real);
    }
    return cached.get();
}

void StripContent::updateLayoutButton()
{
    const juce::String text = horizontal ? "Layout: horizontal" : "Layout: vertical";
    layoutButton.setButtonText (tr (text));
    layoutButton.setTitle (text);
}

// Condenses what decides the editor's structure into one number, which is only ever compared for
// equality. Parameter values are left out on purpose of cost: they are refreshed on each tick
// anyway.
juce::int64 StripContent::structureSignature() const
{
    juce::uint64 s = 0;
    // The + 1 maps an empty slot to 0. Kind 2 followed by an empty slot gives 3 and then 33, while
    // the reverse order gives 0 and then 3, so swapping them is noticed. Unsigned arithmetic makes
    // an overflow wrap instead of being undefined.
    for (int i = 0; i < model->slotCount(); ++i)
        s = 11u * s + (juce::uint64) (model->slotKind (i) + 1);
    for (int k = 0; k < numKinds; ++k)
        s = 2u * s + (model->isKindBypassed (k) ? 1u : 0u);
    for (int i = 0; i < model->slotCount(); ++i)
    {
        const int k = model->slotKind (i);
        // A slot can hold a kind before its effect exists, and panelFor returns null until then.
        // This bit makes the timer rebuild once the effect has been created.
        s = 2u * s + (k >= 0 && model->isKindCreated (k) ? 1u : 0u);
    }
    s = 2u * s + (model->isDynamicEq() ? 1u : 0u);
    return (juce::int64) s;
}

// Call this after any change of slots, bypass or EQ mode. Slots are refreshed first because the
// layout depends on their panels and fold state, and the values come last.
void StripContent::rebuildAll()
{
    // The cast gives null while no EQ panel has been made, and then there is nothing to rebuild.
    // An existing one is rebuilt only when it was made for the other EQ mode.
    if (auto* eq = dynamic_cast<RealPanel*> (panelCache[(size_t) kindEq].get()))
        if (eq->builtForDynamicEq != model->isDynamicEq())
            eq->rebuildEditor();
    for (auto* p : panels)
        p->refresh();
    // Stored here so that the next timer tick finds no difference and does not rebuild a second
    // time for the same change.
    signature = structureSignature();
    resized();
    refreshValues();
}

// Brings the controls in line with the model without touching the layout. It runs on each tick
// with unchanged structure, so several controls are first compared and set only when they differ.
void StripContent::refreshValues()
{
    for (auto* p : panels)
    {
        // A folded slot's panel is not in view, so its sync is skipped.
        if (p->panel != nullptr && ! p->folded)
            p->panel->syncToModel();
        const int k = model->slotKind (p->slot);
        if (k >= 0 && model->isKindCreated (k))
        {
            auto* e = model->kindEffect (k);
            // The clipboard can change at any time from outside this editor, so whether a paste
            // fits is asked again on each pass.
            const bool fits = e != nullptr && clipboardFits (*e);
            if (p->pasteButton.isEnabled() != fits)
                p->pasteButton.setEnabled (fits);
        }
        if (k >= 0 && p->bypassButton.getToggleState() != model->isKindBypassed (k))
        {
            // updating is raised while the code, not the user, moves the button, and
            // dontSendNotification keeps JUCE from calling onClick, which would otherwise write
            // the value back to the model.
            p->updating = true;
            p->bypassButton.setToggleState (model->isKindBypassed (k), juce::dontSendNotification);
            p->updating = false;
            p->repaint();
        }
    }
    trimIn->refresh();
    trimOut->refresh();
    liveButton.setToggleState (model->isLive(), juce::dontSendNotification);
    // A single occupied slot that is still on clears the button, so it follows bypass changes made
    // on individual slots.
    bool all = true;
    for (int i = 0; i < model->slotCount(); ++i)
        if (const int k = model->slotKind (i); k >= 0 && ! model->isKindBypassed (k))
            all = false;
    bypassAllButton.setToggleState (all, juce::dontSendNotification);

    applyThemeColours();
    for (int i = 0; i < chips.size(); ++i)
    {
        auto* chip = chips[i];
        const int k = model->slotKind (i);
        const bool bypassed = k >= 0 && model->isKindBypassed (k);
        const juce::String text = k >= 0 ? juce::String (i + 1) + " " + kindName (k) : juce::String ("***");
        chip->setTitle (k >= 0 ? "Go to slot " + juce::String (i + 1) + ", " + kindName (k) + (bypassed ? ", bypassed" : "")
                               : "Go to slot " + juce::String (i + 1) + ", empty");
        if (chip->getButtonText() != text)
        {
            chip->setButtonText (text);
            chip->repaint();
        }
    }

    const int n = model->latencySamples();
    // Falls back to 48000 Hz while no sample rate is known, which avoids dividing by zero. At that
    // rate 480 samples show as 10.0 ms.
    const double rate = model->sampleRate() > 0.0 ? model->sampleRate() : 48000.0;
    const juce::String ms = juce::String ((double) n * 1000.0 / rate, 1);
    latencyLabel.setText (tr ("Latency ") + ms + " ms (" + juce::String (n) + tr (" samples") + ")", juce::dontSendNotification);
    latencyLabel.setTitle ("Latency " + ms + " milliseconds");
}

// Counts the slots up to the last used one plus one empty slot after it, so there is a free place
// to add an effect. If index 2 is the last in use the result is 4; gaps before it are counted too.
// An empty chain gives 1. The result can exceed the number of panels, so callers limit it.
int StripContent::lastUsedPlusTwo() const
{
    int last = -1;
    for (int i = 0; i < model->slotCount(); ++i)
        if (model->slotKind (i) >= 0)
            last = i;
    return last < 0 ? 1 : last + 2;
}

// The lower limit of 1 matters because resized divides by this number.
int StripContent::shownSlots() const { return std::max (1, std::min (panels.size(), lastUsedPlusTwo())); }

void StripContent::paint (juce::Graphics& g) { g.fillAll (juce::Colour (bodyBg)); }

void StripContent::lookAndFeelChanged()
{
    applyThemeColours();
    repaint();
}

// Colours are stored in each component, so a theme change reaches them only when they are set
// again. refreshValues calls this as well, which also keeps the dark chips in step with the bypass
// state.
void StripContent::applyThemeColours()
{
    latencyLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
    signalLabel.setColour (juce::Label::textColourId, juce::Colour (textDim));
    // A bypassed slot's chip stays dark, as a switched-off slot does on every theme.
    for (int i = 0; i < chips.size(); ++i)
    {
        const int k = model->slotKind (i);
        const bool bypassed = k >= 0 && model->isKindBypassed (k);
        chips[i]->setColour (juce::TextButton::buttonColourId, juce::Colour (bypassed ? 0xff141416u : buttonBg));
        chips[i]->setColour (juce::TextButton::textColourOffId, juce::Colour (bypassed ? 0xff909098u : textBright));
    }
}

// Places both header rows from the right edge inwards, each button relative to its neighbour, and
// leaves the rest to the latency text and the chips. The order of the lines therefore matters.
void StripContent::resized()
{
    const int W = getWidth(), H = getHeight();
    if (keyBox != nullptr)
        keyBox->setBounds (W - 260, 12, 250, 28);
    bypassAllButton.setBounds (W - 260 - 104, 12, 96, 28);
    liveButton.setBounds (bypassAllButton.getX() - 72, 12, 64, 28);
    latencyLabel.setBounds (10, 12, std::max (0, liveButton.getX() - 8 - 10), 28);
    unfoldAllButton.setBounds (W - 94, 48, 84, 28);
    foldAllButton.setBounds (unfoldAllButton.getX() - 78, 48, 72, 28);
    layoutButton.setBounds (foldAllButton.getX() - 156, 48, 150, 28);
    const int shown = shownSlots();
    // Shares the space left of the layout button, less a gap of 4 per chip and 16 for the margins.
    // At a width of 1240 that button starts at 912, so four chips get (912 - 16 - 16) / 4 = 220
    // each. In a very narrow window the result can be negative, hence the limit to 0 below.
    const int chipWidth = (layoutButton.getX() - 4 * shown - 16) / shown;
    for (int i = 0; i < chips.size(); ++i)
    {
        chips[i]->setVisible (i < shown);
        chips[i]->setBounds (10 + i * (chipWidth + 4), 48, std::max (0, chipWidth), 28);
    }
    viewport.setBounds (0, 84, W, std::max (0, H - 84));
    layoutColumn();
}

// Positions everything inside the scrolling column and records inRect and outRect for paintColumn.
// Heights come from the model and the panels, so the slots must be refreshed before this runs.
void StripContent::layoutColumn()
{
    const int shown = std::min (panels.size(), lastUsedPlusTwo());
    for (int i = shown; i < panels.size(); ++i)
    {
        panels[i]->setVisible (false);
        panels[i]->setBounds ({});
    }
    signalLabel.setVisible (horizontal);
    const int cw = getWidth() - scrollBarThickness - 20;
    const int D = std::max (cw, 200);
    const int narrowLimit = horizontal ? 2116 : 700;
    // An empty slot takes a fixed 96, and a folded slot or one without a panel only its header.
    // Below narrowLimit the header part counts 28 more: 74 instead of 46 when folded, 72 instead
    // of 44 above an open panel.
    auto heightOf = [&] (SlotPanel& p, int width)
    {
        if (model->slotKind (p.slot) < 0)
            return 96;
        if (p.folded || p.panel == nullptr)
            return cw < narrowLimit ? 74 : 46;
        return p.panel->heightForWidth (width) + (cw < narrowLimit ? 72 : 44);
    };
    int Y = 0;
    if (horizontal)
    {
        // Three columns with two gaps of 8. For D = 1200 this gives 394, with columns at 0, 402
        // and 804; the division drops the remainder, so outRect is measured from the right edge
        // instead.
        const int E = (D - 16) / 3;
        int y = 4;
        for (int row = 0; row * 3 < shown; ++row)
        {
            int tallest = 0;
            for (int c = 0; c < 3 && row * 3 + c < shown; ++c)
            {
                auto& p = *panels[row * 3 + c];
                const int h = heightOf (p, E);
                p.setVisible (true);
                p.setBounds (c * (E + 8), y, E, h);
                // The next row starts below the tallest slot of this one, so slots of different
                // height never overlap.
                tallest = std::max (tallest, h);
            }
            y += tallest + 14;
        }
        Y = y; // the boxes sit one row gap below the last row
        inRect = { 0, Y, E, 92 };
        outRect = { D - E, Y, E, 92 };
        trimIn->setBounds (16, Y + 6, KnobCell::cellWidth, KnobCell::cellHeight);
        trimOut->setBounds (outRect.getX() + 16, Y + 6, KnobCell::cellWidth, KnobCell::cellHeight);
        meterIn.setBounds (92, Y + 36, std::max (0, E - 106), 14);
        meterOut.setBounds (outRect.getX() + 92, Y + 36, std::max (0, E - 106), 14);
        signalLabel.setBounds (E + 14, Y + 6, std::max (D - 2 * E, 68) - 28, 80);
    }
    else
    {
        inRect = { 0, 8, D, 92 };
        trimIn->setBounds (16, 14, KnobCell::cellWidth, KnobCell::cellHeight);
        meterIn.setBounds (92, 44, std::max (0, D - 106), 14);
        // The input box ends at 100 and leaves a gap of 18, the same gap that follows each slot.
        // paintColumn draws its arrows into these gaps with a height of 18, so the numbers have to
        // change together.
        int y = 118;
        for (int i = 0; i < shown; ++i)
        {
            auto& p = *panels[i];
            const int h = heightOf (p, D);
            p.setVisible (true);
            p.setBounds (0, y, D, h);
            y += h + 18;
        }
        Y = y;
        outRect = { 0, Y, D, 92 };
        trimOut->setBounds (16, Y + 6, KnobCell::cellWidth, KnobCell::cellHeight);
        meterOut.setBounds (92, Y + 36, std::max (0, D - 106), 14);
        signalLabel.setBounds ({});
    }
    // The output box is 92 high, which leaves 8 below it.
    const int columnHeight = Y + 100;
    const int oldY = column.getY();
    // Keeps the scroll position across a new layout as far as the new height allows. With a
    // viewport of 556 and a column of 1000 the lowest position is -444, so an old -600 becomes
    // -444. The min with 0 keeps the limits in order when the column is shorter than the viewport;
    // it then sits at the top.
    const int minY = std::min (0, viewport.getHeight() - columnHeight);
    column.setBounds (10, juce::jlimit (minY, 0, oldY), D, columnHeight);
    column.repaint();
}

// Draws only what lies behind and between the child components. It uses the rectangles of the last
// layoutColumn call, which is why that method ends with a repaint of the column.
void StripContent::paintColumn (juce::Graphics& g)
{
    auto box = [&g] (juce::Rectangle<int> r, const char* word)
    {
        g.setColour (juce::Colour (sectionBg));
        g.fillRoundedRectangle (r.toFloat(), 8.0f);
        g.setColour (juce::Colour (sectionBorder));
        g.drawRoundedRectangle ((float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) r.getWidth() - 1.0f, (float) r.getHeight() - 1.0f,
                                8.0f, 1.0f);
        g.setColour (readableOn (juce::Colour (textDim), juce::Colour (sectionBg), captionTextContrast));
        g.setFont (juce::Font (12.0f, juce::Font::bold));
        g.drawText (tr (word), juce::Rectangle<int> (r.getX() + 92, r.getY() + 12, 120, 16), juce::Justification::centredLeft, false);
    };
    box (inRect, "INPUT");
    box (outRect, "OUTPUT");
    // Side by side the gaps carry no arrows; signalLabel explains the order in words there.
    if (horizontal)
        return;
    g.setColour (juce::Colour (textDim));
    g.setFont (juce::Font (12.0f));
    g.drawText ("v", juce::Rectangle<int> (0, inRect.getBottom(), column.getWidth(), 18), juce::Justification::centred, false);
    for (auto* p : panels)
        if (p->isVisible())
            g.drawText ("v", juce::Rectangle<int> (0, p->getBottom(), column.getWidth(), 18), juce::Justification::centred, false);
}

// The meters are repainted on each tick whichever branch runs, because their levels are not part
// of the signature.
void StripContent::timerCallback()
{
    if (structureSignature() == signature)
        refreshValues();
    else
        rebuildAll();
    meterIn.repaint();
    meterOut.repaint();
}

void StripContent::goToSlot (int i)
{
    if (i < 0 || i >= panels.size())
        return;
    // Leaves 6 pixels above the slot so that its top edge is not flush with the viewport.
    viewport.setViewPosition (0, std::max (0, panels[i]->getY() - 6));
    const int k = model->slotKind (i);
    announce ("Slot " + juce::String (i + 1) + ", " + (k >= 0 ? juce::String (kindName (k)) : juce::String ("- Empty -")));
}

void StripContent::showChipMenu (int i)
{
    if (i < 0 || i >= chips.size())
        return;
    juce::PopupMenu menu;
    menu.addItem (1, tr ("Move left"), i > 0);
    menu.addItem (2, tr ("Move right"), i < model->slotCount() - 1);
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    // The menu answers later, when the editor may already be closed, so the callback goes through
    // a weak pointer. moveSlot checks the range again itself.
    juce::Component::SafePointer<StripContent> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (chips[i]).withStandardItemHeight (30), [safe, i] (int result)
                        {
        if (auto* self = safe.getComponent())
        {
            if (result == 1)
                self->moveSlot (i, i - 1);
            else if (result == 2)
                self->moveSlot (i, i + 1);
        } });
}

// Moves a slot by swapping neighbours step by step, so the slots it passes shift by one place and
// keep their order. Moving slot 0 to 2 turns A B C into B A C and then B C A; one direct swap
// would give C B A.
void StripContent::moveSlot (int from, int to)
{
    const int count = model->slotCount();
    if (from < 0 || to < 0 || from == to || from >= count || to >= count)
        return;
    const int step = to > from ? 1 : -1;
    for (int g = from; g != to; g += step)
        if (! model->swapSlots (g, g + step))
            break;
    // Read after the swaps, when the moved kind sits at the target index.
    const int k = model->slotKind (to);
    announce ((k >= 0 ? juce::String (kindName (k)) : juce::String ("Empty slot")) + " moved to slot " + juce::String (to + 1));
    rebuildAll();
}

void StripContent::setAllFolded (bool fold)
{
    // The false silences the announcement of each slot, so a screen reader hears one summary
    // instead of a line per slot. Empty slots are left as they are.
    for (auto* p : panels)
        if (model->slotKind (p->slot) >= 0)
            p->setFolded (fold, false);
    announce (fold ? "All slots folded" : "All slots opened");
}

void StripContent::toggleLayout()
{
    horizontal = ! horizontal;
    fxChainHorizontalDefault = horizontal;
    WindowHost::current().fxChainLayoutHook (horizontal);
    updateLayoutButton();
    signalLabel.setVisible (horizontal);
    // A scroll offset from one layout points to a different place in the other, so the view starts
    // again at the top.
    viewport.setViewPosition (0, 0);
    setSize (horizontal ? 1240 : 780, horizontal ? 640 : 900);
    // JUCE calls resized only when the size really changes. The explicit call makes sure the slots
    // are rearranged even if the window keeps its size.
    layoutColumn();
    announce (horizontal ? "Layout horizontal: the slots are side by side" : "Layout vertical: the slots are in one column");
}

// Scrolls the column so that a control reached by keyboard comes into view. Focus outside the
// column, or no focus at all, is ignored.
void StripContent::globalFocusChanged (juce::Component* focused)
{
    if (focused == nullptr || ! column.isParentOf (focused))
        return;
    const auto r = column.getLocalArea (focused, focused->getLocalBounds());
    const int T = r.getY(), B = r.getBottom();
    const int V = viewport.getViewPositionY(), VH = viewport.getViewHeight();
    // The top edge is tested first, so a control taller than the view is shown from its start.
    // Both cases leave 48 pixels of surroundings: with the view at 200, a height of 500 and a
    // control ending at 710, the new position is 710 - 500 + 48 = 258.
    if (T < V + 4)
        viewport.setViewPosition (0, std::max (0, T - 48));
    else if (B > V + VH - 4)
        viewport.setViewPosition (0, std::max (0, B - VH + 48));
}

std::unique_ptr<juce::Component> makeChannelStripEffectEditor (InsertEffect& effect)
{
    // Gives null for an effect of another type, so the caller must be ready for no editor. The
    // model is built around the passed effect itself, and StripContent takes over ownership of the
    // model, not of the effect.
    auto* chain = dynamic_cast<Effect*> (&effect);
    if (chain == nullptr)
        return nullptr;
    return std::make_unique<StripContent> (std::make_unique<EditorModel> (*chain));
}
} // namespace ChannelStrip
