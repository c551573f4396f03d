/*
 * Runs one slot of the chain: a header to choose, bypass, fold and edit its effect, and below it
 * the panel of the kind in the slot. Effect choices from the box or the search popup meet in
 * applyChoice, which changes the model and then calls onChainChanged. refresh goes the other way
 * and rebuilds menu, buttons and panel from the model. The updating flag is raised while controls
 * are set from code, so their callbacks do not take that for user input. Menu ids are shared
 * throughout: 1 is empty and kind + 2 is a kind.
 */
#include "effects/fxchain/ui/SlotPanel.h"

#include "effects/fxchain/StripParamLayout.h"
#include "platform/A11y.h"
#include "plugins/ui/SearchPanel.h"
#include "ui/controls/EffectClipboard.h"
#include "ui/controls/EffectTexts.h"
#include "ui/controls/GlassPopup.h"
#include "ui/controls/HelpText.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/LookVariables.h"
#include "ui/look/TextsOverVeil.h"
#include "ui/look/text/Translation.h"

#include <array>
#include <cmath>

namespace ChannelStrip
{
namespace
{
juce::String nameOf (int kind) { return kindName (kind); }

/** The dark veil a bypassed slot lays over its effect panel. */
constexpr juce::uint32 bypassVeil = 0x9e000000;
} // namespace

// The clipboard must hold the same effect type and the same number of values, and carry no extra
// state. refresh uses this to enable Paste.
bool clipboardFits (const InsertEffect& effect)
{
    return EffectClipboard::typeCode == effect.typeCode() && (int) EffectClipboard::values.size() == effect.numParams()
           && EffectClipboard::state.isEmpty();
}

// Translates a kind into the insert type code used by the recent list. The table covers kinds 0 to
// 40, and from 41 on the code is kind + 10, so kind 5 gives 3 and kind 41 gives 51, just past the
// table's highest code. Other input gives -1.
int SlotPanel::insertTypeOfKind (int kind)
{
    static constexpr std::array<int, 41> codes { 30, 2, 16, 11, 4, 3, 24, 25, 9, 10, 28, 29, 20, 33,
                                                 7, 21, 22, 23, 17, 32, 6, 18, 26, 5, 38, 39, 40, 41,
                                                 12, 13, 14, 27, 36, 44, 43, 45, 46, 47, 48, 49, 50 };
    if (kind >= 0 && kind <= 40)
        return codes[(size_t) kind];
    if (kind >= 41 && kind < numKinds)
        return kind + 10;
    return -1;
}

// The order in which kinds are offered: a fixed list first, then 41 upwards by number. The menu,
// its recent section and the search entries all loop over this list, so a kind missing from it is
// offered in none of them.
const std::vector<int>& SlotPanel::menuKindOrder()
{
    static const std::vector<int> order = []
    {
        std::vector<int> o { 5, 13, 32, 1, 2, 9, 4, 37, 38, 33, 10, 11, 0, 3, 8, 14, 15, 16, 17, 6,
                             7, 18, 19, 20, 21, 22, 12, 23, 24, 25, 26, 27, 28, 29, 34, 30, 31, 35, 36, 39 };
        for (int k = 41; k < numKinds; ++k)
            o.push_back (k);
        return o;
    }();
    return order;
}

SlotPanel::SlotPanel (Model& m, int slotIndex, std::function<PanelBase*(int)> make, std::function<void()> changed)
    : model (m), slot (slotIndex), makePanel (std::move (make)), onChainChanged (std::move (changed))
{
    effectBox.setTitle ("Slot " + n() + " effect");
    effectBox.setDescription ("Chooses the effect of this slot. The position of the slot is the processing order. An effect can be used once.");
    effectBox.onChange = [this]
    { onEffectBoxChange(); };
    addAndMakeVisible (effectBox);

    prevPresetButton.setButtonText ("<");
    prevPresetButton.setTitle ("Slot " + n() + " previous preset");
    prevPresetButton.setDescription ("The preset before this one (Default first, then the saved presets).");
    prevPresetButton.setTooltip (tr ("Previous preset of this effect."));
    prevPresetButton.onClick = [this]
    { stepPreset (-1); };
    nextPresetButton.setButtonText (">");
    nextPresetButton.setTitle ("Slot " + n() + " next preset");
    nextPresetButton.setDescription ("The next preset (Default first, then the saved presets).");
    nextPresetButton.setTooltip (tr ("Next preset of this effect."));
    nextPresetButton.onClick = [this]
    { stepPreset (+1); };
    addAndMakeVisible (prevPresetButton);
    addAndMakeVisible (nextPresetButton);

    foldButton.setClickingTogglesState (true);
    foldButton.setButtonText (tr ("Fold"));
    foldButton.setTitle ("Slot " + n() + " fold");
    foldButton.setDescription ("Folds this slot to its header, or opens it again.");
    foldButton.setTooltip (tr ("Folds this slot to its header, or opens it again."));
    foldButton.onClick = [this]
    {
        // The button has already toggled itself when onClick runs, so its state is the one wanted.
        if (! updating)
            setFolded (foldButton.getToggleState(), true);
    };
    addAndMakeVisible (foldButton);

    presetButton.setButtonText (tr ("Preset"));
    presetButton.setTitle ("Slot " + n() + " preset");
    presetButton.setDescription ("The presets of this effect: choose one, save the settings under a name, delete one. The same presets as the "
                                 "window of the effect alone.");
    presetButton.setTooltip (tr ("Presets of this effect: choose, save, delete (the same list as the window of the effect alone)."));
    presetButton.onClick = [this]
    { showPresetMenu(); };
    addAndMakeVisible (presetButton);

    // Undo and Redo act on the whole mixer through the window host, not on this slot alone.
    setupToolButton (undoButton, tr ("Undo"), tr ("Undoes the last mixer change (Cmd+Z)."), "h.fx.undo", []
                     { WindowHost::current().mixerUndoHook (false); });
    setupToolButton (redoButton, tr ("Redo"), tr ("Redoes the change you undid (Shift+Cmd+Z)."), "h.fx.redo", []
                     { WindowHost::current().mixerUndoHook (true); });
    setupToolButton (copyButton, tr ("Copy"), tr ("Copies the settings of this effect."), "h.fx.copy", [this]
                     {
        if (auto* e = slotEffect())
        {
            EffectClipboard::copy (*e);
            announce (nameOf (model.slotKind (slot)) + tr (" copied"));
            // The clipboard now fits this effect, so refreshing enables Paste at once.
            refresh();
        } });
    setupToolButton (pasteButton, tr ("Paste"), tr ("Pastes copied settings of the same kind of effect."), "h.fx.paste", [this]
                     {
        if (auto* e = slotEffect())
            if (EffectClipboard::paste (*e))
                announce (nameOf (model.slotKind (slot)) + tr (" pasted")); });
    setupToolButton (resetButton, tr ("Reset"), tr ("Sets every parameter of this effect back to its default (not the key)."), "h.fx.reset",
                     [this]
                     {
                         if (auto* e = slotEffect())
                         {
                             resetToDefaults (*e);
                             announce (nameOf (model.slotKind (slot)) + tr (" reset"));
                         }
                     });

    bypassButton.setButtonText (tr ("Bypass"));
    bypassButton.setClickingTogglesState (true);
    bypassButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff1a1a1e));
    bypassButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffe0c040));
    bypassButton.setDescription ("Takes this effect out of the sound. The latency stays, so nothing moves in time.");
    bypassButton.setTooltip (tr ("Bypass: switch this effect off without removing it (it goes dark). The latency stays."));
    bypassButton.onClick = [this]
    {
        // Bypass is stored per kind, not per slot, so the kind is looked up at click time; an
        // empty slot has nothing to bypass.
        const int k = model.slotKind (slot);
        if (updating || k < 0)
            return;
        const bool on = bypassButton.getToggleState();
        model.setKindBypassed (k, on);
        announce (nameOf (k) + (on ? " bypassed" : " on"));
        repaint();
        onChainChanged();
    };
    addAndMakeVisible (bypassButton);

    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    // Comes last because refresh works on the controls set up above.
    refresh();
}

SlotPanel::~SlotPanel() = default;

void SlotPanel::setupToolButton (juce::TextButton& b, const juce::String& text, const juce::String& description, const char* helpKey,
                                 std::function<void()> click)
{
    b.setButtonText (text);
    // The slot number goes into the title so that a screen reader can tell the same button of
    // different slots apart.
    b.setTitle ("Slot " + n() + " " + text);
    b.setDescription (description);
    b.setTooltip (helpText (helpKey));
    b.onClick = std::move (click);
    addAndMakeVisible (b);
}

void SlotPanel::announce (const juce::String& text) const { A11y::announce (text); }

// Gives null for an empty slot or a kind not yet created, so the tool buttons have to test the
// result.
InsertEffect* SlotPanel::slotEffect() const
{
    const int k = model.slotKind (slot);
    if (k < 0 || ! model.isKindCreated (k))
        return nullptr;
    return model.kindEffect (k);
}

// A kind may stand in one slot at a time. The slot that already holds it still counts as usable,
// which keeps the current choice selectable.
bool SlotPanel::usableHere (int kind) const
{
    const int at = model.findSlotOfKind (kind);
    return at < 0 || at == slot;
}

// Writes defaults into the inner effect and leaves its key parameter alone, so the chosen key
// source survives. A default outside the parameter's range is brought to the nearest limit. In a
// RealPanel these writes show up as differences for syncToModel to copy.
void SlotPanel::resetToDefaults (InsertEffect& e)
{
    const int key = e.keyParamIndex();
    for (int i = 0; i < e.numParams(); ++i)
        if (i != key)
        {
            const auto* info = e.paramInfo (i);
            e.setParamClamped (i, juce::jlimit (info->min, info->max, info->def));
        }
}

// Builds the recent section and the category submenus with the same ids, so a kind acts alike
// wherever it is picked. Recent kinds used in another slot are left out, while the categories list
// them greyed.
juce::PopupMenu SlotPanel::buildEffectMenu() const
{
    const int k = model.slotKind (slot);
    juce::PopupMenu root;
    root.addItem (1, tr ("- Empty -"));
    root.addItem (searchMenuId, tr ("Search Plugin"));
    bool header = false;
    for (const auto& id : PluginHost::instance().recent)
    {
        // Entries with another prefix are skipped; "b:3" gives code 3, which insertTypeOfKind
        // matches to kind 5.
        if (! id.startsWith ("b:"))
            continue;
        const int code = id.substring (2).getIntValue();
        for (int kind : menuKindOrder())
            if (insertTypeOfKind (kind) == code && usableHere (kind))
            {
                // Added with the first match, so no heading appears above an empty section.
                if (! header)
                    root.addSectionHeader (tr ("Recent"));
                header = true;
                root.addItem (kind + 2, tr (nameOf (kind)));
            }
    }
    root.addSeparator();
    for (const auto& category : EffectUi::menuCategories())
    {
        juce::PopupMenu sub;
        bool holdsCurrent = false;
        for (int kind : menuKindOrder())
            if (EffectUi::categoryOfDetailed (nameOf (kind)) == category)
            {
                sub.addItem (kind + 2, tr (nameOf (kind)), usableHere (kind), false);
                // Marks the submenu that contains the slot's current kind.
                holdsCurrent = holdsCurrent || kind == k;
            }
        if (sub.getNumItems() > 0)
            root.addSubMenu (tr (category), sub, true, nullptr, holdsCurrent);
    }
    return root;
}

// Brings the whole slot in line with the model. updating stays raised from the first control to
// the last, so setting the box or a toggle here does not change the chain.
void SlotPanel::refresh()
{
    updating = true;
    const int k = model.slotKind (slot);
    effectBox.clear (juce::dontSendNotification);
    *effectBox.getRootMenu() = buildEffectMenu();
    // The id is selected after the menu is filled, since the box looks the entry up there; kind 5
    // is id 7.
    effectBox.setSelectedId (k < 0 ? 1 : k + 2, juce::dontSendNotification);

    const bool used = k >= 0;
    prevPresetButton.setVisible (used);
    nextPresetButton.setVisible (used);
    const juce::String presetText = used && presetName.isNotEmpty() ? presetName : tr ("Preset");
    if (presetButton.getButtonText() != presetText)
        presetButton.setButtonText (presetText);
    for (auto* b : { &bypassButton, &foldButton, &presetButton, &undoButton, &redoButton, &copyButton, &pasteButton, &resetButton })
        b->setVisible (used);
    if (! used)
    {
        pasteButton.setEnabled (false);
        bypassButton.setToggleState (false, juce::dontSendNotification);
    }
    else
    {
        pasteButton.setEnabled (model.isKindCreated (k) && model.kindEffect (k) != nullptr && clipboardFits (*model.kindEffect (k)));
        bypassButton.setToggleState (model.isKindBypassed (k), juce::dontSendNotification);
    }
    // For an empty slot k is negative and nameOf gives "- Empty -", so the titles still read
    // sensibly.
    bypassButton.setTitle ("Slot " + n() + " " + nameOf (k) + " bypass");
    setTitle ("Slot " + n() + ", " + nameOf (k));

    PanelBase* p = used ? makePanel (k) : nullptr;
    // The panel is held by a plain pointer: a replaced one is detached, not deleted. An unchanged
    // pointer keeps its place as a child.
    if (p != panel)
    {
        if (panel != nullptr)
            removeChildComponent (panel);
        panel = p;
        if (panel != nullptr)
            addAndMakeVisible (panel);
    }
    if (panel != nullptr)
        panel->setVisible (! folded);
    // The slot's own size may not have changed, so a new panel would get no bounds without this
    // call.
    resized();
    repaint();
    updating = false;
}

std::vector<PluginSearch::Entry> SlotPanel::searchEntries() const
{
    std::vector<PluginSearch::Entry> entries;
    for (int kind : menuKindOrder())
        if (usableHere (kind))
        {
            PluginSearch::Entry e;
            // The same id as in the menu, which lets the search result go straight to applyChoice.
            e.id = kind + 2;
            e.name = nameOf (kind);
            e.category = EffectUi::categoryOfDetailed (nameOf (kind));
            e.kind = 1;
            entries.push_back (e);
        }
    return entries;
}

void SlotPanel::pickFromSearch (juce::Component::SafePointer<SlotPanel> target, int id)
{
    // The popup calls back after it has closed: the effect window (and this
    // panel with it) may be gone by then.
    if (auto* p = target.getComponent())
        p->applyChoice (id);
}

void SlotPanel::onEffectBoxChange()
{
    if (updating)
        return;
    const int id = effectBox.getSelectedId();
    if (id != searchMenuId)
    {
        applyChoice (id);
        return;
    }
    // Search is an action, not an effect, so the box is put back to the current kind before the
    // popup opens.
    const int k = model.slotKind (slot);
    updating = true;
    effectBox.setSelectedId (k < 0 ? 1 : k + 2, juce::dontSendNotification);
    updating = false;
    // A plain this could dangle in the popup's callback; the SafePointer turns null when the panel
    // is deleted.
    juce::Component::SafePointer<SlotPanel> safe (this);
    auto search = std::make_unique<PluginSearch::SearchPanel> (searchEntries(), 1, false, [safe] (int picked)
                                                               { pickFromSearch (safe, picked); });
    GlassPopup::launch (std::move (search), effectBox.getScreenBounds());
}

// Ids from 2 up name a kind, so 7 is kind 5; anything lower empties the slot.
void SlotPanel::applyChoice (int menuId)
{
    const int kind = menuId >= 2 ? menuId - 2 : -1;
    bool wasInChain = false;
    if (kind >= 0)
        for (int s = 0; s < model.slotCount(); ++s)
            wasInChain = wasInChain || model.slotKind (s) == kind;
    model.setSlotKind (slot, kind);
    if (kind >= 0)
    {
        PluginHost::instance().noteRecent (insertTypeOfKind (kind));
        // Bypass entries default to On, so a newly added effect is switched on here. A kind that
        // was already in the chain keeps its bypass state.
        if (! wasInChain)
            model.setKindBypassed (kind, false);
    }
    announce (kind < 0 ? "Slot " + n() + " emptied" : "Slot " + n() + " set to " + nameOf (kind));
    onChainChanged();
}

void SlotPanel::setFolded (bool fold, bool announceIt)
{
    // Without a change there is no announcement and no onChainChanged call.
    if (folded == fold)
        return;
    folded = fold;
    // Setting the toggle must not come back through foldButton's onClick. The panel itself is not
    // hidden here; refresh does that from folded.
    updating = true;
    foldButton.setToggleState (fold, juce::dontSendNotification);
    const juce::String text = fold ? tr ("Open") : tr ("Fold");
    if (foldButton.getButtonText() != text)
        foldButton.setButtonText (text);
    updating = false;
    if (announceIt)
        announce ("Slot " + n() + (fold ? " folded" : " opened"));
    onChainChanged();
}

// The body starts at 40 when the header has one row, which is the case from 700 px width or in an
// empty slot, and at 68 when the tool buttons need a second row. The 700 must match the one in
// resized and paint.
int SlotPanel::panelTop() const { return getWidth() >= 700 || model.slotKind (slot) < 0 ? 40 : 68; }

void SlotPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const bool narrow = W < 560;
    auto place = [] (juce::Component& c, int right, int width, int y, int h)
    { c.setBounds (right - width, y, width, h); };
    // Placed from the right edge inwards, each button taking its position from the one before, so
    // the order of these calls matters. At width 800 the x positions are 720, 658, 622, 524 and
    // 492.
    place (bypassButton, W - 8, narrow ? 64 : 72, 6, 28);
    place (foldButton, bypassButton.getX() - 6, narrow ? 46 : 56, 6, 28);
    place (nextPresetButton, foldButton.getX() - 6, narrow ? 26 : 30, 6, 28);
    place (presetButton, nextPresetButton.getX() - 2, narrow ? 66 : 96, 6, 28);
    place (prevPresetButton, presetButton.getX() - 2, narrow ? 26 : 30, 6, 28);
    const bool oneRow = W >= 700;
    // In one row the tools continue to the left of the preset buttons; otherwise they start again
    // at the right edge, 38 px down.
    const int base = oneRow ? prevPresetButton.getX() - 8 : W - 8;
    const int y = oneRow ? 8 : 38;
    resetButton.setBounds (base - 52, y, 52, 24);
    pasteButton.setBounds (base - 108, y, 52, 24);
    copyButton.setBounds (base - 164, y, 52, 24);
    // The step from Copy is 62 instead of 56, which sets Undo and Redo apart by a wider gap.
    redoButton.setBounds (base - 226, y, 52, 24);
    undoButton.setBounds (base - 282, y, 52, 24);
    const int limit = oneRow ? undoButton.getX() : prevPresetButton.getX();
    // The box ends 6 px before its neighbour, with a width between 60 and 166. At width 800 the
    // limit is 202, so it is 154 wide and ends at 196.
    effectBox.setBounds (42, 6, limit < 108 ? 60 : std::min (limit, 214) - 48, 28);
    if (panel != nullptr)
    {
        const int top = panelTop();
        // A slot folded to its header can be shorter than top, so the height is kept from going
        // negative.
        panel->setBounds (0, top, W, std::max (0, H - top));
    }
}

void SlotPanel::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const int k = model.slotKind (slot);
    const bool bypassed = k >= 0 && model.isKindBypassed (k);
    juce::Colour bg (sectionBg);
    if (bypassed)
        bg = bg.withAlpha ((juce::uint8) std::min (255, juce::roundToInt (bg.getAlpha() * 0.75f)));
    g.setColour (bg);
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, 8.0f);
    g.setColour (juce::Colour (sectionBorder));
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, W - 1.0f), std::max (0.0f, H - 1.0f), 8.0f, 1.0f);

    juce::Colour accent (k >= 0 ? EffectUi::categoryColour (nameOf (k)) : 0xff55555cu);
    if (bypassed)
        accent = accent.withAlpha ((juce::uint8) 0x66);
    g.setColour (accent);
    // The accent strip and the disc behind the slot number share the category colour, or grey for
    // an empty slot.
    g.fillRoundedRectangle (0.0f, 0.0f, 5.0f, H, 2.0f);
    g.fillEllipse (14.0f, 10.0f, 22.0f, 22.0f);
    // The number stands on the accent disc, which a bypass lets the panel show through; small
    // and bold, it reads as any small text does.
    g.setColour (readableOn (juce::Colour (0xff111111), juce::Colour (sectionBg).overlaidWith (accent), bodyTextContrast + 0.3));
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (n(), juce::Rectangle<int> (14, 10, 22, 22), juce::Justification::centred, true);

    if (k >= 0)
    {
        const int x0 = effectBox.getRight() + 8;
        const int limit = getWidth() >= 700 ? undoButton.getX() : prevPresetButton.getX();
        const int room = limit - x0 - 6;
        // The category is left out when under 50 px remain. At width 800 the tools leave no room;
        // at 1000 there are 180 px, of which at most 120 are used.
        if (room >= 50)
        {
            const juce::String name = model.isKindCreated (k) && model.kindEffect (k) != nullptr ? model.kindEffect (k)->name() : nameOf (k);
            g.setColour (juce::Colour (textDim));
            g.setFont (juce::Font (12.0f));
            g.drawText (EffectUi::categoryOf (name), juce::Rectangle<int> (x0, 6, std::min (room, 120), 28),
                        juce::Justification::centredLeft, true);
        }
    }
    else
    {
        g.setColour (juce::Colour (textDim));
        g.setFont (juce::Font (14.0f));
        g.drawText (tr ("Empty slot. Choose an effect in the list above."), juce::Rectangle<int> (0, 40, getWidth(), std::max (0, getHeight() - 40)),
                    juce::Justification::centred, true);
    }
}

// Runs after the children are drawn, so the veil darkens the effect panel but not the header above
// panelTop. A folded slot shows no panel and needs no veil.
void SlotPanel::paintOverChildren (juce::Graphics& g)
{
    const int k = model.slotKind (slot);
    if (k < 0 || ! model.isKindBypassed (k) || folded)
        return;
    const int top = panelTop();
    g.setColour (juce::Colour (bypassVeil));
    g.fillRoundedRectangle (0.0f, (float) top, (float) getWidth(), (float) std::max (0, getHeight() - top), 8.0f);
    // The veil dims the panel's texts with it (under 2:1 in the light themes): they are drawn
    // again over it, readable, so a bypassed effect can still be read and set.
    if (panel == nullptr || ! panel->isVisible())
        return;
    paintTextsOverVeil (g, *panel, panel->getPosition(), juce::Colour (bypassVeil));
}
} // namespace ChannelStrip
