#pragma once

// Gives one effect type code a plain editor of a fixed size for one test, as a
// dedicated editor registered at start-up would: tests of the effect window's
// placement and scaling need an editor of a known natural size, not the
// dedicated editor itself (which lives in a library above the factory).

#include "ui/controls/EffectEditorFactory.h"

namespace testkit
{
struct SizedEditorMaker
{
    SizedEditorMaker (int code, int width, int height) : typeCode (code)
    {
        registerEffectEditorMaker (typeCode, [width, height] (InsertEffect&)
                                   {
            auto editor = std::make_unique<juce::Component>();
            editor->setSize (width, height);
            return editor; });
    }
    ~SizedEditorMaker() { registerEffectEditorMaker (typeCode, nullptr); }

    SizedEditorMaker (const SizedEditorMaker&) = delete;
    SizedEditorMaker& operator= (const SizedEditorMaker&) = delete;

    int typeCode;
};
} // namespace testkit
