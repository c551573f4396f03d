/*
 * Draws the icon buttons and the fold triangle as vector shapes around the component's centre.
 * PadIconButton::paintButton sets one colour and passes the centre to drawIcon, whose helpers
 * stroke or fill in whatever colour is current. The offsets are fixed numbers in the component's
 * own units, so larger bounds move an icon's centre but do not enlarge it.
 */
#include "pads/ui/PadIconButton.h"

#include "ui/controls/Mods.h"
#include "ui/look/LookVariables.h"

namespace
{
constexpr float strokeWidth = 1.5f;

void strokeLine (juce::Graphics& g, float x1, float y1, float x2, float y2)
{
    juce::Path p;
    p.startNewSubPath (x1, y1);
    p.lineTo (x2, y2);
    g.strokePath (p, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Strokes the points as one continuous path, so the corners get the curved join that separate
// strokeLine calls would not give. The path stays open: the last point is not joined to the first.
void strokeOpen (juce::Graphics& g, std::initializer_list<juce::Point<float>> points)
{
    juce::Path p;
    bool first = true;
    for (auto pt : points)
    {
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
        first = false;
    }
    g.strokePath (p, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void strokeRounded (juce::Graphics& g, float x, float y, float w, float h, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (x, y, w, h, corner);
    g.strokePath (p, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The pin is 14 units high and centred on cy: the head runs from cy - 7 to cy + 1, the bar lies at
// cy + 1 and the needle ends at cy + 7.
void drawPin (juce::Graphics& g, float cx, float cy)
{
    strokeRounded (g, cx - 3.0f, cy - 7.0f, 6.0f, 8.0f, 1.5f);
    strokeLine (g, cx - 5.5f, cy + 1.0f, cx + 5.5f, cy + 1.0f);
    strokeLine (g, cx, cy + 1.0f, cx, cy + 7.0f);
}

void drawIcon (juce::Graphics& g, int kind, float cx, float cy)
{
    switch (kind)
    {
        case PadIcon::Stop:
            g.fillRoundedRectangle (cx - 5.0f, cy - 5.0f, 10.0f, 10.0f, 1.5f);
            break;
        case PadIcon::Pin:
            drawPin (g, cx, cy);
            break;
        case PadIcon::Unpin:
            drawPin (g, cx, cy);
            strokeLine (g, cx - 7.0f, cy - 7.0f, cx + 7.0f, cy + 7.0f);
            break;
        case PadIcon::Close:
            strokeLine (g, cx - 4.5f, cy - 4.5f, cx + 4.5f, cy + 4.5f);
            strokeLine (g, cx + 4.5f, cy - 4.5f, cx - 4.5f, cy + 4.5f);
            break;
        case PadIcon::More:
            for (float dx : { -5.0f, 0.0f, 5.0f })
                g.fillEllipse (cx + dx - 1.3f, cy - 1.3f, 2.6f, 2.6f);
            break;
        case PadIcon::Grid:
            // Each pair is the top left corner of a 5 unit square. The squares cover -6 to -1 and
            // 1 to 6 on both axes, which leaves a 2 unit gap centred on the icon.
            for (auto [dx, dy] : { std::pair { -6.0f, -6.0f }, { -6.0f, 1.0f }, { 1.0f, -6.0f }, { 1.0f, 1.0f } })
                strokeRounded (g, cx + dx, cy + dy, 5.0f, 5.0f, 1.0f);
            break;
        case PadIcon::ChevronDown:
            strokeOpen (g, { { cx - 4.0f, cy - 2.0f }, { cx, cy + 2.0f }, { cx + 4.0f, cy - 2.0f } });
            break;
        case PadIcon::Undo:
        case PadIcon::Redo:
        {
            // The sign mirrors one drawing about cx. For Undo the arrow tip is at cx - 4 and the
            // tail at cx + 5; for Redo they are at cx + 4 and cx - 5.
            const float s = kind == PadIcon::Undo ? 1.0f : -1.0f;
            strokeOpen (g, { { cx + 5.0f * s, cy + 4.0f }, { cx + 5.0f * s, cy - 1.0f }, { cx - 4.0f * s, cy - 1.0f } });
            strokeOpen (g, { { cx - s, cy - 4.5f }, { cx - 4.0f * s, cy - 1.0f }, { cx - s, cy + 2.5f } });
            break;
        }
        case PadIcon::List:
            for (float dy : { -4.0f, 0.0f, 4.0f })
                strokeLine (g, cx - 6.0f, cy + dy, cx + 6.0f, cy + dy);
            break;
        default:
            break;
    }
}
} // namespace

PadIconButton::PadIconButton (const juce::String& name, int iconKind) : juce::Button (name), icon (iconKind)
{
    setTitle (name);
}

void PadIconButton::mouseDown (const juce::MouseEvent& e)
{
    // Returning early keeps this click from the base class's press handling. With no onRightClick
    // set, a popup click is treated like an ordinary press.
    if (Mods::popupClick (e) && onRightClick)
    {
        onRightClick();
        return;
    }
    juce::Button::mouseDown (e);
}

void PadIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    if (highlighted || down)
    {
        // White at alpha 0x29 (41 of 255, about 16%) while pressed, or 0x17 (23 of 255, about 9%)
        // while only hovered; pressed wins when both hold.
        g.setColour (juce::Colour (down ? 0x29FFFFFFu : 0x17FFFFFFu));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);
    }
    g.setColour (juce::Colour (highlighted ? textNormal : textDim));
    drawIcon (g, icon, w / 2.0f, h / 2.0f);
}

FoldArrow::FoldArrow() : juce::Button ({}) {}

void FoldArrow::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto cx = (float) getWidth() / 2.0f, cy = (float) getHeight() / 2.0f;
    g.setColour (juce::Colour (highlighted ? textBright : textNormal));
    juce::Path triangle;
    // The flag is a plain field, so changing it does not repaint the arrow by itself.
    if (collapsed)
        triangle.addTriangle (cx - 3.0f, cy - 5.0f, cx - 3.0f, cy + 5.0f, cx + 4.0f, cy);
    else
        triangle.addTriangle (cx - 5.0f, cy - 3.0f, cx + 5.0f, cy - 3.0f, cx, cy + 4.0f);
    g.fillPath (triangle);
}
