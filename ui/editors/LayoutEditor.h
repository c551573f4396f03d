#pragma once

// LayoutEditor: a FaceEditor built from a face layout document. It keeps the
// layout's skins for painting and the decor list whose items paint over (or,
// on a decorated face, under) the controls and tick with the timer; problems
// met while adding parts and decor are collected, and a layout with any is
// refused by createLayoutEditor (FaceLayout.h). Message thread.

#include "ui/editors/FaceEditor.h"

#include <functional>
#include <memory>
#include <vector>

/** One entry of a layout editor's decor list; either function may be empty. */
struct DecorItem
{
    std::function<void (juce::Graphics&)> paint;
    std::function<void()> tick;
    bool under = false;
};

class LayoutEditor : public FaceEditor
{
public:
    /** Builds the editor from a document that passed the loader's checks; the timer runs at the end. */
    LayoutEditor (InsertEffect& effect, const juce::var& document);
    ~LayoutEditor() override;

    /** Adds one entry of "parts"; a type not built here is recorded as a problem. */
    void addPart (const juce::var& part);
    /** Adds one entry of "decor"; a type not built here is recorded as a problem. */
    void addDecor (const juce::var& entry);

    std::vector<DecorItem> decor;
    juce::var skins;
    std::vector<std::unique_ptr<juce::Component>> extras;
    juce::StringArray problems;
};

/** The skin an entry names with "skin" (exact name), or void when it names none. */
juce::var skinFor (const LayoutEditor& editor, const juce::var& entry);
