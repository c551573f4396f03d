#pragma once

// StripContent: the editor of the FX Chain effect. A header with the chain's
// latency, Live, Bypass all, the key source, fold and layout buttons and one
// chip per slot; below it a scrolling column with the INPUT box, one slot
// panel per slot in processing order and the OUTPUT box. It reads and
// changes the chain only through its ChannelStrip::Model, polls it at 15 Hz
// and rebuilds when the structure changed. Message thread.

#include "effects/fxchain/FxModel.h"
#include "effects/fxchain/StripParamLayout.h"
#include "effects/fxchain/ui/EffectPanels.h"
#include "effects/fxchain/ui/KnobCell.h"
#include "effects/fxchain/ui/LevelMeter.h"
#include "effects/fxchain/ui/SlotPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

/** The layout new FX chain editors start in (the main window sets it from its settings; a
    switch is stored through WindowHost::fxChainLayoutHook). */
extern bool fxChainHorizontalDefault;

namespace ChannelStrip
{
/** The FX chain editor's model: FxModel plus the chain's key-source chooser. */
class EditorModel : public FxModel
{
public:
    explicit EditorModel (Effect& chainEffect) : FxModel (chainEffect), chain (chainEffect) {}
    /** A KeySourceBox on the chain's "Key Source" parameter. */
    virtual std::unique_ptr<juce::Component> makeKeySourceBox();

private:
    Effect& chain;
};

class StripContent : public juce::Component, private juce::Timer, private juce::FocusChangeListener
{
public:
    using SlotChip = ChannelStrip::SlotChip;
    static constexpr int scrollBarThickness = 12;

    class Column : public juce::Component
    {
    public:
        Column() { setAccessible (false); }
        std::function<void (juce::Graphics&)> painter;
        void paint (juce::Graphics& g) override
        {
            if (painter)
                painter (g);
        }
    };

    class ChainViewport : public juce::Viewport
    {
    public:
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    };

    explicit StripContent (std::unique_ptr<EditorModel> model);
    ~StripContent() override;

    void rebuildAll();
    void refreshValues();
    juce::int64 structureSignature() const;
    void layoutColumn();
    void moveSlot (int from, int to);
    void setAllFolded (bool fold);
    void goToSlot (int i);
    void showChipMenu (int i);
    void toggleLayout();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    EditorModel& getModel() { return *model; }
    bool isHorizontal() const { return horizontal; }
    /** The chip count the header and the column show (one past the last used slot). */
    int shownSlots() const;

    // Read by tests and pictures.
    std::unique_ptr<EditorModel> model;
    std::array<std::unique_ptr<PanelBase>, numKinds> panelCache;
    ChainViewport viewport;
    Column column;
    juce::OwnedArray<SlotPanel> panels;
    juce::OwnedArray<SlotChip> chips;
    juce::Label latencyLabel, signalLabel;
    juce::TextButton liveButton, bypassAllButton, foldAllButton, unfoldAllButton, layoutButton;
    bool horizontal = fxChainHorizontalDefault;
    std::unique_ptr<juce::Component> keyBox;
    std::unique_ptr<KnobCell> trimIn, trimOut;
    LevelMeter meterIn, meterOut;
    juce::Rectangle<int> inRect, outRect;
    juce::int64 signature = -1;

    void timerCallback() override;
    void globalFocusChanged (juce::Component* focused) override;

private:
    PanelBase* panelFor (int kind);
    void paintColumn (juce::Graphics& g);
    void updateLayoutButton();
    int lastUsedPlusTwo() const;
    /** Colours the readouts and chips from the current theme. */
    void applyThemeColours();
};

/** The factory's maker for the FX Chain effect (null for any other effect). */
std::unique_ptr<juce::Component> makeChannelStripEffectEditor (InsertEffect& effect);
} // namespace ChannelStrip
