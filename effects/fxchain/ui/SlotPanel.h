#pragma once

// SlotPanel: the whole interface of one FX chain slot: a header with the slot
// number, the effect chooser, the category, preset stepping and the preset
// menu, fold, bypass and the Undo, Redo, Copy, Paste and Reset buttons; below
// it the effect panel of the slot's kind (owned by the editor's cache). It
// keeps no chain state: it reads and changes the chain through the model and
// calls onChainChanged after each change it makes. Message thread.

#include "effects/fxchain/FxModel.h"
#include "effects/fxchain/ui/EffectPanels.h"
#include "platform/FileReveal.h"
#include "plugins/PluginHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct EffectPreset;

namespace ChannelStrip
{
class SlotPanel : public juce::Component
{
public:
    static constexpr int searchMenuId = 0x3ffff;

    SlotPanel (Model& model, int slot, std::function<PanelBase*(int kind)> makePanel, std::function<void()> onChainChanged);
    ~SlotPanel() override;

    void refresh();
    void setFolded (bool fold, bool announce);
    void applyChoice (int menuId);

    // Preset operations.
    void stepPreset (int delta);
    void showPresetMenu();
    void applyPresetChoice (int id, const juce::StringArray& names, const juce::String& effectName);
    void askPresetName (const juce::String& effectName);
    void askRenamePreset (const juce::String& effectName, const juce::String& presetName);
    void deletePreset (const juce::String& effectName, const juce::String& presetName);
    /** Writes the file's values into the effect (missing ones get their defaults); nothing
        when the preset holds more values than the effect has parameters. */
    static void applyPresetValues (InsertEffect& effect, const EffectPreset& data);
    /** Every parameter but the key source back to its default. */
    static void resetToDefaults (InsertEffect& effect);

    /** The kind's insert type code (-1 for none). */
    static int insertTypeOfKind (int kind);
    /** The kinds in menu order, kind 40 left out. */
    static const std::vector<int>& menuKindOrder();
    /** The root menu of the effect box as refresh builds it. */
    juce::PopupMenu buildEffectMenu() const;
    /** The rows the search popup offers. */
    std::vector<PluginSearch::Entry> searchEntries() const;
    /** The search popup's pick (also what a test calls). */
    static void pickFromSearch (juce::Component::SafePointer<SlotPanel> panel, int id);
    /** What "Show in File Manager" starts (tests install a recording one). */
    static platform::ProcessLauncher revealLauncher;

    /** Header top of the effect panel at the current size. */
    int panelTop() const;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    juce::String presetName;
    Model& model;
    const int slot;
    std::function<PanelBase*(int)> makePanel;
    std::function<void()> onChainChanged;
    juce::ComboBox effectBox;
    juce::TextButton prevPresetButton, nextPresetButton, foldButton, bypassButton, presetButton;
    juce::TextButton undoButton, redoButton, copyButton, pasteButton, resetButton;
    PanelBase* panel = nullptr;
    bool updating = false;
    bool folded = false;

private:
    void setupToolButton (juce::TextButton& b, const juce::String& text, const juce::String& description, const char* helpKey,
                          std::function<void()> click);
    void onEffectBoxChange();
    bool usableHere (int kind) const;
    /** The inner effect when the slot holds a created kind, else null. */
    InsertEffect* slotEffect() const;
    juce::String n() const { return juce::String (slot + 1); }
    void announce (const juce::String& text) const;
};

/** The effect name of the clipboard check: a paste into effect would be accepted. */
bool clipboardFits (const InsertEffect& effect);
} // namespace ChannelStrip
