#include "ui/controls/UndoRedoButton.h"

#include "ui/look/KeyFaces.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace
{
bool enabledWithParents (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isEnabled())
            return false;
    return true;
}
} // namespace

UndoRedoButton::UndoRedoButton (bool isRedoIn)
    : juce::Button (isRedoIn ? tr ("Redo") : tr ("Undo")), isRedo (isRedoIn)
{
    setButtonText (getName());
}

juce::Rectangle<float> UndoRedoButton::glyphBox (int width, int height)
{
    const auto s = 0.74f * static_cast<float> (std::min (width, height));
    return { (width - s) * 0.5f, (height - s) * 0.5f, s, s };
}

juce::Path UndoRedoButton::glyphPath (juce::Rectangle<float> box, bool mirrored)
{
    // The arrow is given in the unit square; it is mapped into the box and stroked there,
    // 0.1 of the box wide, which is the same as stroking in the unit square and mapping.
    auto transform = juce::AffineTransform::scale (box.getWidth(), box.getHeight());
    if (mirrored)
        transform = juce::AffineTransform::scale (-1.0f, 1.0f).translated (1.0f, 0.0f).followedBy (transform);
    transform = transform.translated (box.getX(), box.getY());

    juce::Path body;
    body.startNewSubPath (0.22f, 0.36f);
    body.lineTo (0.60f, 0.36f);
    body.cubicTo (0.88f, 0.36f, 0.88f, 0.72f, 0.60f, 0.72f);
    body.lineTo (0.36f, 0.72f);

    juce::Path head;
    head.startNewSubPath (0.36f, 0.20f);
    head.lineTo (0.20f, 0.36f);
    head.lineTo (0.36f, 0.52f);

    const juce::PathStrokeType stroke (0.10f * box.getWidth(), juce::PathStrokeType::curved,
                                       juce::PathStrokeType::rounded);
    juce::Path outline;
    for (auto* p : { &body, &head })
    {
        p->applyTransform (transform);
        juce::Path stroked;
        stroke.createStrokedPath (stroked, *p);
        outline.addPath (stroked);
    }
    return outline;
}

void UndoRedoButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto enabled = enabledWithParents (*this);
    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId, false),
                                           highlighted && enabled, down && enabled);

    juce::Colour colour (enabled ? (down ? textBright : textNormal) : textDim);
    if (! enabled)
        colour = colour.withAlpha (static_cast<juce::uint8> (0x73));
    else
    {
        // The theme's text colour may stand too close to its button fill (light text on a
        // steel button): the arrow is moved until it reads on both ends of the fill's gradient
        // as an icon must (3:1, with a margin for its thin stroke's edges).
        const auto face = ZantuLook::buttonFace (*this, highlighted, down).withAlpha (static_cast<juce::uint8> (0xff));
        const juce::Colour faces[] = { face.brighter (0.06f), face.darker (0.08f) };
        colour = readableOnAll (colour, faces, captionTextContrast + 0.5);
    }

    g.setColour (colour);
    g.fillPath (glyphPath (glyphBox (getWidth(), getHeight()), isRedo));
}
