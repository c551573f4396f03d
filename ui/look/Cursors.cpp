#include "ui/look/Cursors.h"

namespace ZantuLook
{
namespace
{
constexpr int cursorSizePx = 24;

/** Fills the shape white with a black outline, the way pointer shapes read on any background. */
juce::Image paintShape (const juce::Path& shape)
{
    juce::Image image (juce::Image::ARGB, cursorSizePx, cursorSizePx, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.fillPath (shape);
    g.setColour (juce::Colours::black);
    g.strokePath (shape, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return image;
}

/** Where the fingers start (their tops, left to right: the middle ones are longest). */
constexpr float fingerTops[] = { 6.0f, 3.5f, 4.0f, 6.5f };
constexpr float fingerLeft = 6.5f, fingerStep = 3.2f, palmTop = 11.0f;

juce::Path handShape()
{
    juce::Path hand;
    for (int i = 0; i < 4; ++i)
        hand.addRoundedRectangle (fingerLeft + (float) i * fingerStep, fingerTops[i], 3.0f, 11.0f, 1.5f);
    hand.addRoundedRectangle (2.5f, palmTop, 7.0f, 3.0f, 1.5f);
    hand.addRoundedRectangle (6.5f, 10.5f, 12.7f, 10.5f, 4.0f);
    return hand;
}

juce::Path copyShape()
{
    juce::Path arrow;
    arrow.startNewSubPath (1.5f, 1.5f);
    arrow.lineTo (1.5f, 16.0f);
    arrow.lineTo (5.0f, 12.6f);
    arrow.lineTo (7.6f, 18.5f);
    arrow.lineTo (10.2f, 17.4f);
    arrow.lineTo (7.7f, 11.6f);
    arrow.lineTo (12.5f, 11.6f);
    arrow.closeSubPath();
    return arrow;
}

juce::Image paintHand()
{
    // The pieces overlap: the outline goes under the fill, so that only the union's edge
    // shows, and lines between the fingers go over it.
    const auto shape = handShape();
    juce::Image image (juce::Image::ARGB, cursorSizePx, cursorSizePx, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::black);
    g.strokePath (shape, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colours::white);
    g.fillPath (shape);
    g.setColour (juce::Colours::black);
    for (int i = 1; i < 4; ++i)
    {
        const auto x = fingerLeft + (float) i * fingerStep - 0.1f;
        g.drawLine (x, juce::jmax (fingerTops[i - 1], fingerTops[i]) + 1.5f, x, palmTop + 2.0f, 1.0f);
    }
    return image;
}

juce::Image paintCopy()
{
    auto image = paintShape (copyShape());
    juce::Graphics g (image);
    const juce::Rectangle<float> box (13.0f, 13.0f, 10.0f, 10.0f);
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (juce::Colours::white);
    g.fillRect (box.reduced (4.25f, 2.0f));
    g.fillRect (box.reduced (2.0f, 4.25f));
    return image;
}

/** Holds the cursors until the framework shuts down. It is made after the first cursor, so it
    goes before the windowing system that the cursors' handles are freed through. */
struct CursorSet : public juce::DeletedAtShutdown
{
    CursorSet (juce::MouseCursor handIn, juce::MouseCursor copyIn) : hand (std::move (handIn)), copy (std::move (copyIn)) {}
    ~CursorSet() override { instance = nullptr; }

    static CursorSet& get()
    {
        JUCE_ASSERT_MESSAGE_THREAD
        if (instance == nullptr)
        {
            juce::MouseCursor hand (paintHand(), 12, 12);
            juce::MouseCursor copy (paintCopy(), 1, 1);
            instance = new CursorSet (std::move (hand), std::move (copy));
        }
        return *instance;
    }

    juce::MouseCursor hand, copy;
    static inline CursorSet* instance = nullptr;
};
} // namespace

juce::MouseCursor draggingHandCursor() { return CursorSet::get().hand; }
juce::MouseCursor copyingCursor() { return CursorSet::get().copy; }
juce::Image draggingHandImage() { return paintHand(); }
juce::Image copyingImage() { return paintCopy(); }
} // namespace ZantuLook
