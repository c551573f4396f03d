// The generic editor's painting and meters: the background with its streak
// texture, the section boxes, the gain-reduction area and the output area,
// the meter ballistics of each timer tick, and the peak reset by a click.

#include "ui/controls/EffectSection.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/controls/OutLevelMeter.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
// The caption alone is not enough: it must match together with the effect's type code, so a "Gate"
// box is highlighted for type 38 and stays plain in any other effect. Upper-casing first makes the
// match independent of how the parameter table spells it.
bool highlightedSection (int typeCode, const juce::String& caption)
{
    const auto upper = caption.toUpperCase();
    return (typeCode == 38 && upper == "GATE") || (typeCode == 39 && upper == "SHAPE")
           || (typeCode == 40 && upper == "VOCAL");
}

// Alpha passes through unchanged. The function receives channels as floats from 0 to 255 and has
// to return a value in that range, because the cast to a byte does no clamping.
juce::Colour channelMap (juce::Colour c, float (*f) (float))
{
    return juce::Colour ((juce::uint8) f (c.getRed()), (juce::uint8) f (c.getGreen()), (juce::uint8) f (c.getBlue()),
                         c.getAlpha());
}

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. The negative branch
// mirrors the value first, since floor alone would take -2.5 + 0.5 to -2.
long roundHalfAway (double v)
{
    return (long) (v < 0.0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5));
}
} // namespace

void GenericEffectEditor::runMeters()
{
    auto grMoved = false;
    for (int m = 0; m < gainReductionCount; ++m)
    {
        auto r = effect.readouts[(size_t) m].load (std::memory_order_relaxed);
        // A NaN or infinity must not reach grShown, where it would spoil the comparisons of later
        // ticks; it counts as no reduction.
        if (! std::isfinite (r))
            r = 0.0f;
        const auto s = grShown[m];
        grShown[m] = r < s ? r : std::min (s + 1.5f, 0.0f);
        // One flag gathers the movement of both meters, so the area is repainted at most once a
        // tick and not at all while the bars rest.
        grMoved = grMoved || std::abs (grShown[m] - s) > 0.01f;
    }
    if (grMoved)
        repaint (grBounds);

    // Reading and zeroing in one atomic step means a peak stored by another thread between the two
    // cannot be lost. Each tick therefore starts a new measuring span.
    const auto leftDb = OutMeter::peakToDb (effect.outPeakL.exchange (0.0f));
    const auto rightDb = OutMeter::peakToDb (effect.outPeakR.exchange (0.0f));
    const auto oldLeft = outLevelL, oldRight = outLevelR;
    outLevelL = OutMeter::fallen (outLevelL, leftDb);
    outLevelR = OutMeter::fallen (outLevelR, rightDb);
    // The hold takes the raw peaks, not the falling bar levels, and can only rise here; mouseDown
    // brings it down again.
    peakHold = std::max ({ peakHold, leftDb, rightDb });

    const auto text = OutMeter::peakText (peakHold);
    // The text is compared rather than peakHold, so a rise too small to alter the readout costs no
    // repaint by itself. This repaint covers the bars as well, hence the else.
    if (text != peakText)
    {
        peakText = text;
        repaint (outBounds);
    }
    else if (std::abs (outLevelL - oldLeft) > 0.01f || std::abs (outLevelR - oldRight) > 0.01f)
    {
        repaint (outBounds);
    }
}

void GenericEffectEditor::mouseDown (const juce::MouseEvent& e)
{
    // The 36 pixels take in the caption and the readout, which paintOutput draws from 20 to at
    // most 32 below the top. Clicks on the bars lower down do nothing.
    if (outBounds.contains (e.getPosition()) && e.y < outBounds.getY() + 36)
    {
        // Both fields return to their initial values together, so the readout is right before the
        // next tick. The bar levels are left to fall on their own.
        peakHold = -100.0f;
        peakText = "-inf";
        repaint (outBounds);
    }
}

void GenericEffectEditor::paint (juce::Graphics& g)
{
    const auto base = juce::Colour (stripAreaBg);
    // Lightens by shrinking each channel's distance to 255, which cannot overflow: 100 becomes
    // 107, and 255 stays 255. The bottom colour scales towards 0 instead, taking 100 to 86.
    const auto top = channelMap (base, [] (float c)
                                 { return std::floor (255.0f - 0.952381f * (255.0f - c)); });
    const auto bottom = channelMap (base, [] (float c)
                                    { return std::floor (0.86956525f * c); });
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, (float) getHeight(), false));
    g.fillAll();

    if (! g.isClipEmpty())
    {
        const auto& texture = streakTexture();
        // The step has to equal the texture's side of 256, or the tiles would overlap or leave
        // gaps; those at the right and bottom edges are simply clipped.
        for (int y = 0; y < getHeight(); y += 256)
            for (int x = 0; x < getWidth(); x += 256)
                g.drawImageAt (texture, x, y);
    }

    for (const auto& section : sections)
        EffectUi::drawSection (g, section.bounds, section.name, highlightedSection (effect.typeCode(), section.name));

    if (hasGainReduction)
        paintGainReduction (g);
    paintOutput (g);
}

void GenericEffectEditor::paintGainReduction (juce::Graphics& g)
{
    const auto x = grBounds.getX(), y = grBounds.getY(), w = grBounds.getWidth(), h = grBounds.getHeight();
    EffectUi::drawSection (g, grBounds, "GR", false);

    const auto iw = std::max (0, w - 8);
    // 20 pixels for the caption and 4 at the bottom are taken off. At a height of 200 this leaves
    // 176; after the 12 pixel strip and the label room, bh is 154 for two meters and 164 for one.
    const auto ih = h < 25 ? 0 : h - 24;
    const auto t = std::min (ih, 12);
    // Two meters carry a label under each box: the boxes leave its room (its 9 pixels and the
    // pixel above it) inside the area, so the labels stand clear of the area's outline.
    const auto labelRoom = gainReductionCount == 2 ? 10 : 0;
    const auto bh = std::max (0, ih - t - labelRoom);
    const auto sw = std::min (iw, 22);
    auto range = effect.reductionRange();
    // The range divides the bar fraction and sets the scale's numbers below, so an unusable one is
    // replaced before either is worked out.
    if (! std::isfinite (range) || range <= 0.0f)
        range = 24.0f;

    // These repeat the trough's geometry from the loop (bar top at 20 + t, then 4 more) for the
    // scale. Change both together, or the numbers drift away from the bars.
    const auto troughTop = y + t + 24;
    const auto troughHeight = std::max (bh, 8) - 8;
    auto barX = x + 4 + sw;
    auto widthLeft = iw - sw;
    for (int m = 0; m < gainReductionCount; ++m)
    {
        // Bars shrink instead of leaving the area. With w = 50, 20 pixels remain beside the scale:
        // the first bar takes 14, the gap 3 and the second bar the last 3.
        const auto barW = std::max (0, std::min (widthLeft, gainReductionCount == 1 ? 18 : 14));
        const juce::Rectangle<int> bar (barX, y + t + 20, barW, bh);
        g.setColour (juce::Colour (meterBg));
        g.fillRoundedRectangle (bar.toFloat(), 2.0f);
        g.setColour (juce::Colour (sectionBorder));
        g.drawRoundedRectangle ((float) bar.getX() + 0.5f, (float) bar.getY() + 0.5f, (float) std::max (barW - 1, 0),
                                (float) std::max (bh - 1, 0), 2.0f, 1.0f);

        const juce::Rectangle<int> trough (bar.getX() + 2, bar.getY() + 4, std::max (0, barW - 4), std::max (0, bh - 8));
        g.setColour (juce::Colour (0xFF101014u));
        g.fillRect (trough);
        // Reduction is zero or negative, so the sign is turned: -6 in a range of 24 lights a
        // quarter of the trough, 36 of 146 pixels, hanging from the top.
        const auto fraction = juce::jlimit (0.0f, 1.0f, -grShown[m] / range);
        const auto lit = (int) (fraction * (float) trough.getHeight());
        if (lit > 0)
        {
            // The gradient spans the whole trough, not the lit part, so a given depth keeps its
            // colour however far the bar reaches.
            g.setGradientFill (juce::ColourGradient (juce::Colour (meterYellow), 0.0f, (float) trough.getY(),
                                                     juce::Colour (meterRed), 0.0f, (float) trough.getBottom(), false));
            g.fillRect (trough.withHeight (lit));
        }

        if (gainReductionCount == 2)
        {
            g.setColour (EffectUi::readableOnSection (juce::Colour (textDim), captionTextContrast));
            g.setFont (ZantuLook::font (8.0f, "Bold"));
            g.drawText (m == 0 ? "C" : "E", bar.getX(), bar.getBottom() + 1, barW, 9, juce::Justification::centred, false);
        }

        widthLeft -= barW;
        const auto gap = std::max (0, std::min (3, widthLeft));
        widthLeft -= gap;
        barX += barW + gap;
    }

    g.setColour (EffectUi::readableOnSection (juce::Colour (textDim), bodyTextContrast));
    g.setFont (ZantuLook::font (9.0f, "Regular"));
    for (int k = 0; k <= 4; ++k)
    {
        // Each label is 10 pixels high and centred on its mark. The float division matters: k / 4
        // in integers would put the first four labels at the top.
        const auto Y = (int) ((float) troughTop + (float) k / 4.0f * (float) troughHeight);
        // A range of 24 gives 0, -6, -12, -18 and -24. With 10 the second label reads -3 for 2.5,
        // while its position stays exact.
        const auto text = k == 0 ? juce::String ("0") : "-" + juce::String (roundHalfAway (k * (double) range / 4.0));
        g.drawText (text, x + 4, Y - 5, std::max (0, sw - 3), 10, juce::Justification::centredRight, true);
    }
}

void GenericEffectEditor::paintOutput (juce::Graphics& g)
{
    const auto x = outBounds.getX(), y = outBounds.getY(), w = outBounds.getWidth(), h = outBounds.getHeight();
    EffectUi::drawSection (g, outBounds, tr ("OUT"), false);

    const auto iw = std::max (0, w - 8);
    const auto ih = h < 25 ? 0 : h - 24;
    const auto rh = std::min (ih, 12);

    // The colour follows the held peak, not the current level, so the readout stays red after one
    // peak at 0 dB or above until a click resets it.
    g.setColour (juce::Colour (peakHold >= 0.0f ? 0xFFFF2A2Au : OutMeter::readoutColour()));
    g.setFont (ZantuLook::font (9.0f, "Bold"));
    g.drawFittedText (peakText, x + 4 + iw - std::min (iw, 26), y + 20, std::min (iw, 26), rh, juce::Justification::centred, 1);

    const auto sw = std::min (iw, 22);
    // The scale column gets its width first and the bars share what is left, up to 26 pixels.
    // Right-aligned like the readout, they stand exactly below it when there is room for both.
    const auto mw = std::max (0, std::min (iw - sw, 26));
    OutMeter::paintBars (g, { x + 4 + iw - mw, y + 20 + rh, mw, std::max (0, ih - rh) }, outLevelL, outLevelR, x + 4, sw);
}
