#pragma once

// The shots' owner of one built-in effect, prepared at 48 kHz with 512-sample
// blocks and its metering buffers, and of the editor showing it: the editor
// goes first, and the holder takes the editor's size.

#include "effects/core/InsertEffect.h"
#include "effects/registry/EffectRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace uishot
{
class EffectEditorHolder : public juce::Component
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int block = 512;

    explicit EffectEditorHolder (int code)
    {
        createInsertEffect (effect, code);
        if (effect != nullptr)
        {
            effect->prepare (rate, block);
            effect->allocateMeteringBuffers();
        }
    }
    ~EffectEditorHolder() override { child.reset(); }

    void hold (std::unique_ptr<juce::Component> c)
    {
        child = std::move (c);
        addAndMakeVisible (*child);
        setSize (child->getWidth(), child->getHeight());
    }

    void resized() override
    {
        if (child != nullptr)
            child->setBounds (getLocalBounds());
    }

    std::unique_ptr<InsertEffect> effect;
    std::unique_ptr<juce::Component> child;
};
} // namespace uishot
