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

    /** The most entries a count, array or loop of one layout entry is allowed (rules, samples,
        marks, reels); larger counts are held to it so that no entry can stall a paint. */
    static constexpr int maxCount = 10000;
    /** Parts and decor entries a layout may hold: beyond them the rest is left out (a layout
        of a hundred thousand entries would hang every paint), with one problem line each. */
    static constexpr int maxParts = 512, maxDecorEntries = 2048;

    /** Adds one entry of "parts" (meter, knob, fader, button); a bad entry is recorded in problems. */
    void addPart (const juce::var& part);
    /** Adds one entry of "decor"; an unknown type or a missing required parameter is recorded. */
    void addDecor (const juce::var& entry);

    /** The parameter a "param" value names: a name (any letter case) or an index; -1 for none. */
    int resolveParam (const juce::var& value) const;
    /** The text with each {braced} segment translated and its braces dropped; an unclosed brace
        and what follows stay as written. */
    static juce::String translateBraced (const juce::String& text);

    /** Repaints an area of the editor for a decor tick (clipped to the editor; nothing when the
        clipped area is empty) and counts the request. */
    void repaintDecor (juce::Rectangle<int> area);

    std::vector<DecorItem> decor;
    /** Repaint requests made by decor ticks since the editor was built. */
    int decorRepaints = 0;
    juce::var skins;
    std::vector<std::unique_ptr<juce::Component>> extras;
    juce::StringArray problems;
};

/** The skin an entry names with "skin" (exact name), or void when it names none. */
juce::var skinFor (const LayoutEditor& editor, const juce::var& entry);
