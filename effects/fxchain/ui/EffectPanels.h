#pragma once

// The effect panels below a slot's header. RealPanel shows the editor that
// the inner effect of one kind would get in a window of its own, laid out at
// the size it was built at and scaled to the panel's width, and copies every
// change made in it into the chain's own parameters through the model, so the
// chain saves, restores and undoes as one effect. Message thread.

#include "effects/fxchain/FxModel.h"
#include "ui/controls/EffectSection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace ChannelStrip
{
class PanelBase : public juce::Component, public EffectUi::AccentSource
{
public:
    juce::uint32 accentColour() const override = 0;
    /** Copies changes made inside the panel into the model. */
    virtual void syncToModel() = 0;
    /** The height the panel wants at this width. */
    virtual int heightForWidth (int width) const = 0;
};

class RealPanel : public PanelBase
{
public:
    RealPanel (int kind, Model& model);
    ~RealPanel() override;

    /** Builds the editor anew for the kind's current inner effect. */
    void rebuildEditor();

    juce::uint32 accentColour() const override;
    void syncToModel() override;
    int heightForWidth (int width) const override;
    void resized() override;

    /** 40 without a natural width, else the height that keeps the editor's aspect at width. */
    static int heightFor (int width, int naturalWidth, int naturalHeight);

    juce::Component* getEditor() const { return editor.get(); }

    const int kind;
    bool builtForDynamicEq = false;

private:
    Model& model;
    std::unique_ptr<juce::Component> editor;
    std::vector<float> lastValues;
    int naturalWidth = 0, naturalHeight = 0;
};
} // namespace ChannelStrip
