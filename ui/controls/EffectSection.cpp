#include "ui/controls/EffectSection.h"

#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"

#include <cmath>

namespace
{
constexpr juce::uint32 amber = 0xFFF0B44A;
constexpr float titleHeight = 9.5f;
constexpr float fullTracking = 0.18f;

juce::Colour lighter (juce::Colour c, float factor)
{
    const auto lift = [factor] (juce::uint8 v)
    { return static_cast<juce::uint8> (255.0f - (255.0f - v) * factor); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

juce::Colour darker (juce::Colour c, float factor)
{
    const auto drop = [factor] (juce::uint8 v)
    { return static_cast<juce::uint8> (v * factor); };
    return juce::Colour (drop (c.getRed()), drop (c.getGreen()), drop (c.getBlue()), c.getAlpha());
}

juce::Font titleFont (float height, float tracking)
{
    return ZantuLook::font (height, "Bold").withExtraKerningFactor (tracking);
}
} // namespace

namespace EffectUi
{
int sectionTitleWidth (const juce::String& title)
{
    const auto width = titleFont (titleHeight, fullTracking).getStringWidthFloat (title.toUpperCase());
    return static_cast<int> (std::ceil (width)) + 14;
}

juce::Colour readableOnSection (juce::Colour colour, double minRatio)
{
    const juce::Colour base (sectionBg);
    const auto top = lighter (base, 0.9090909f), bottom = darker (base, 0.8928571f);
    return readableOn (readableOn (colour, top, minRatio), bottom, minRatio);
}

juce::Colour fillUnderText (juce::Colour fill, juce::Colour text, double minRatio)
{
    const auto away = colourContrast (juce::Colours::black, text) >= colourContrast (juce::Colours::white, text) ? juce::Colours::black
                                                                                                                 : juce::Colours::white;
    const auto reads = [&text, minRatio] (juce::Colour f)
    { return colourContrast (text, f.brighter (0.06f)) >= minRatio && colourContrast (text, f.darker (0.08f)) >= minRatio; };
    for (int step = 0; step < 40 && ! reads (fill); ++step)
        fill = fill.interpolatedWith (away, 0.025f);
    return fill;
}

void colourExtraKeyButton (juce::TextButton& button, int count)
{
    const juce::Colour plain (buttonBg);
    // The theme's text as the look makes it read on the plain key; the tint gives way to it.
    const auto text = readableOn (readableOn (juce::Colour (textNormal), plain.brighter (0.06f)), plain.darker (0.08f));
    // A little above the ratio: the framework's gradient shades a little apart from its ends.
    const auto fill = count > 0 ? fillUnderText (plain.overlaidWith (juce::Colour (accentBlue).withAlpha ((juce::uint8) 0x59)), text, bodyTextContrast + 0.2)
                                : plain;
    button.setColour (juce::TextButton::buttonColourId, fill);
    button.setColour (juce::TextButton::textColourOffId, text);
}

void drawSection (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, bool highlight)
{
    const auto x = (float) area.getX(), y = (float) area.getY();
    const auto w = area.getWidth(), h = area.getHeight();

    auto base = juce::Colour (sectionBg);
    if (highlight)
        base = base.interpolatedWith (juce::Colour (amber), 0.035f);

    g.setGradientFill (juce::ColourGradient (lighter (base, 0.9090909f), x, y, darker (base, 0.8928571f), x,
                                             y + (float) h, false));
    g.fillRoundedRectangle (area.toFloat(), 8.0f);

    g.setColour (juce::Colour (0x12FFFFFFu));
    g.drawLine (x + 8.0f, y + 1.0f, x + (float) w - 8.0f, y + 1.0f, 1.0f);

    g.setColour (highlight ? juce::Colour (sectionBorder).interpolatedWith (juce::Colour (amber), 0.55f)
                           : juce::Colour (0x8C000000u));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, (float) std::max (w - 1, 0), (float) std::max (h - 1, 0), 8.0f, 1.0f);

    const auto upper = title.toUpperCase();
    auto f = titleFont (titleHeight, fullTracking);
    const auto room = (float) (w - 14);
    if ((float) sectionTitleWidth (title) > room)
    {
        f = titleFont (titleHeight, 0.04f);
        const auto measured = f.getStringWidthFloat (upper);
        if (measured > room && measured > 0.0f)
            f = titleFont (std::max (titleHeight * room / measured, 6.5f), 0.04f);
    }

    // Small bold letters read as any small text does; a little above the rule, as in a section
    // lower than its title band the letters reach its rim (further above in one lower than the
    // band, whose rim and squeezed shading run through the letters).
    const auto captionRatio = h < 16 ? bodyTextContrast + 1.0 : bodyTextContrast + 0.3;
    g.setColour (readableOnSection (highlight ? juce::Colour (amber) : lighter (juce::Colour (textDim), 0.8f), captionRatio));
    g.setFont (f);
    g.drawText (upper, juce::Rectangle<int> (area.getX() + 10, area.getY() + 3, std::max (w - 10, 0), std::max (std::min (h, 16) - 3, 0)),
                juce::Justification::centredLeft, false);
}

juce::Colour accentFor (const juce::Component& control)
{
    for (auto* p = control.getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (auto* source = dynamic_cast<const AccentSource*> (p))
            return juce::Colour (source->accentColour());
    return juce::Colour (0xFF40C040u);
}

void PicturePill::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto W = getWidth(), H = getHeight();
    const auto on = getToggleState();
    const juce::Rectangle<float> r (0.5f, 0.5f, (float) std::max (W - 1, 0), (float) std::max (H - 1, 0));
    const auto accentColour = juce::Colour (accent);

    const auto background = on ? juce::Colour (0xFF33333Au).interpolatedWith (accentColour, 0.3f)
                               : juce::Colour (highlighted ? 0xFF424248u : 0xFF33333Au);
    g.setColour (background);
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (on ? accentColour : juce::Colour (buttonBorder));
    g.drawRoundedRectangle (r, 6.0f, 1.0f);

    if (! picture.isEmpty())
    {
        const auto sx = (float) std::max (W - 17, 0), sy = (float) std::max (H - 24, 0);
        auto mapped = picture;
        mapped.applyTransform (juce::AffineTransform::scale (sx, sy).translated (8.5f, 5.5f));
        const auto tint = accentColour.withAlpha ((juce::uint8) (on ? 0x73 : 0x40));
        g.setColour (tint);
        g.fillPath (mapped);
        // The outline is the picture's icon: it reads (3:1) on the pill and on its own tinted
        // fill, a lit pill's in the accent itself, an unlit one's dimmer.
        const auto outline = on ? accentColour.withAlpha ((juce::uint8) 255) : background.overlaidWith (accentColour.withAlpha ((juce::uint8) 153));
        const juce::Colour grounds[] = { background, background.overlaidWith (tint) };
        g.setColour (readableOnAll (outline, grounds, captionTextContrast + 0.2));
        g.strokePath (mapped, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // The pill keeps its dark fill in every theme; in a light theme the theme's text colours are
    // dark too, so the caption keeps the built-in light text instead of vanishing into the fill.
    const auto light = isLightTheme();
    g.setColour (juce::Colour (on ? (light ? 0xFFFFFFFFu : textBright) : (light ? 0xFFD8D8DCu : textNormal)));
    g.setFont (ZantuLook::font (10.0f, "Semibold"));
    const auto captionY = (int) std::nearbyint ((double) H - 15.5); // halves to even
    g.drawText (getButtonText(), juce::Rectangle<int> (0, captionY, std::max (W - 1, 0), 15),
                juce::Justification::centred, false);

    if (down)
    {
        g.setColour (juce::Colour (0x26000000u));
        g.fillRoundedRectangle (r, 6.0f);
    }
}
} // namespace EffectUi
