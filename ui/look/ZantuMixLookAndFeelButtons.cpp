// Text buttons and combo boxes of ZantuMixLookAndFeel: one raised, softly
// shaded rounded panel in the button colour, varied by component properties.

#include "ui/look/ZantuMixLookAndFeel.h"

#include "ui/look/FocusLine.h"
#include "ui/look/KeyFaces.h"
#include "ui/look/KeyFill.h"
#include "ui/look/LookVariables.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float cornerRadius = 3.0f;
constexpr juce::uint32 alertBlue = 0xFF196ECD; // white reads on it at 4.5:1
constexpr juce::uint32 alertRedFill = 0xFFC8352C;
constexpr juce::uint32 darkOnLight = 0xFF15161A;
constexpr juce::uint32 darkRecessedFill = 0xFF101114;
constexpr int arrowSpace = 12;
constexpr int comboTextLeft = 5;
// A compact chooser (a strip's narrow boxes) keeps its text closer to its edges and draws a
// smaller arrow nearer the right edge, so a short word still reads whole in a 40 px box.
constexpr int compactTextLeft = 3, compactArrowSpace = 10;
// The selection tints of a chooser: an open effect's (top and bottom of its gradient, made fainter
// where no text would read on it) and a chosen slot's.
constexpr juce::uint8 fxOpenTopAlpha = 0x8C, fxOpenBottomAlpha = 0x4C, slotSelAlpha = 0x73;

const juce::Identifier keepColours ("keepColours");
const juce::Identifier alertDefault ("alertDefault");
const juce::Identifier alertRed ("alertRed");
const juce::Identifier tinyText ("tinyText");
const juce::Identifier menuFont ("menuFont");
const juce::Identifier pillFont ("pillFont");
const juce::Identifier dropArrow ("dropArrow");
const juce::Identifier centredBig ("centredBig");
const juce::Identifier compact ("compact");
const juce::Identifier recessed ("recessed");
const juce::Identifier fxOpen ("fxOpen");
const juce::Identifier slotSel ("slotSel");
const juce::Identifier slotOff ("slotOff");
const juce::Identifier extraCount ("extraCount");

/** What a tiny key's 8 px letters aim at, on both ends of its fill's gradient. */
constexpr double tinyTextAim = bodyTextContrast + 2.5;

/** The open effect's tint over a chooser, as alphas of the selection colour at its top and its
    bottom: 0x8C to 0x4C, made fainter, both ends alike, only where no text would read on it
    otherwise (a bright selection over a mid-tone fill leaves white and black both under 4.5:1). */
std::pair<float, float> fxOpenTint (juce::Colour fill)
{
    const juce::Colour sel (selection);
    const auto fillTop = fill.brighter (0.06f), fillBottom = fill.darker (0.08f);
    auto top = fxOpenTopAlpha / 255.0f, bottom = fxOpenBottomAlpha / 255.0f;
    const auto someTextReads = [&]
    {
        auto white = 21.0, black = 21.0;
        for (const auto share : { 0.15f, 0.5f, 0.85f })
        {
            const auto ground = fillTop.interpolatedWith (fillBottom, share).overlaidWith (sel.withAlpha (top + (bottom - top) * share));
            white = std::min (white, colourContrast (juce::Colours::white, ground));
            black = std::min (black, colourContrast (juce::Colours::black, ground));
        }
        return std::max (white, black) >= bodyTextContrast + 0.2;
    };
    for (int step = 0; step < 6 && ! someTextReads(); ++step)
    {
        top -= 0x0C / 255.0f;
        bottom -= 0x06 / 255.0f;
    }
    return { top, bottom };
}

juce::Rectangle<float> roundedArea (int w, int h)
{
    return { 0.5f, 0.5f, (float) std::max (w - 1, 0), (float) std::max (h - 1, 0) };
}

// Whether white or dark text reads at 4.5:1 on both ends of a fill's soft gradient.
bool someTextReadsOn (juce::Colour fill)
{
    const auto top = fill.brighter (0.06f), bottom = fill.darker (0.08f);
    return colourContrast (juce::Colours::white, top) >= bodyTextContrast
           || colourContrast (juce::Colour (darkOnLight), bottom) >= bodyTextContrast;
}

// The pressed or on fill of a button that lets the look choose: the button colour lightened; a mid grey, where neither light nor
// dark text reads on both ends of its gradient, is lightened on until dark text does.
juce::Colour pressedColour()
{
    auto fill = juce::Colour (buttonBg).brighter (0.55f);
    for (int step = 0; step < 20 && ! someTextReadsOn (fill); ++step)
        fill = fill.brighter (0.04f);
    return fill;
}

// An integer property (absent: 0); read through a double so a huge or non-finite value stays harmless.
int intProperty (const juce::Component& c, const juce::Identifier& name)
{
    const auto d = (double) c.getProperties().getWithDefault (name, 0);
    return std::isfinite (d) ? (int) std::clamp (d, -1.0e9, 1.0e9) : 0;
}

/** What a faded chooser's arrow aims at on the box before the fade: beyond any colour, so it
    is white or black, whichever stands further off (at the loading slot's 0.55 opacity that
    still reaches 3:1 on the light themes' boxes). */
constexpr double fadedArrowContrast = 21.0;

void fillArrow (juce::Graphics& g, int w, int h, juce::Colour colour, bool small = false)
{
    const auto cy = (float) h / 2.0f;
    juce::Path arrow;
    if (small)
        arrow.addTriangle ((float) w - 9.0f, cy - 1.5f, (float) w - 4.0f, cy - 1.5f, (float) w - 6.5f, cy + 1.5f);
    else
        arrow.addTriangle ((float) w - 12.0f, cy - 1.8f, (float) w - 6.0f, cy - 1.8f, (float) w - 9.0f, cy + 1.8f);
    g.setColour (colour);
    g.fillPath (arrow);
}

// The fill of a button's panel in its state (the middle of its soft gradient).
juce::Colour buttonFill (const juce::Button& button, bool isHighlighted, bool isDown)
{
    const bool keeps = ZantuLook::present (button, keepColours);
    const bool on = button.getToggleState();
    juce::Colour c;
    if (! keeps && (isDown || on))
    {
        c = pressedColour();
        if (isHighlighted && ! isDown)
            c = c.brighter (0.08f);
    }
    else if (on)
        c = button.findColour (juce::TextButton::buttonOnColourId);
    else if (isDown)
        c = juce::Colour (buttonDown);
    else if (isHighlighted)
        c = juce::Colour (buttonHover);
    else if (keeps)
        c = button.findColour (juce::TextButton::buttonColourId);
    else
        c = juce::Colour (buttonBg);

    if (ZantuLook::present (button, alertRed) || ZantuLook::present (button, alertDefault))
    {
        c = juce::Colour (ZantuLook::present (button, alertRed) ? alertRedFill : alertBlue);
        if (isDown)
            c = c.darker (0.2f);
        else if (isHighlighted)
            c = c.brighter (0.12f);
        c = c.withAlpha ((juce::uint8) 0xFF);
    }

    // A tiny key's 8 px letters show lighter than their colour, and its outline lies within a
    // stroke or two of them, so what they stand on reads darker than the fill: on Titanium's
    // steel black, the best ink, showed 4.1:1. Where neither white nor black reaches well above
    // the rule on both ends of the fill's gradient, the fill gives way, keeping its hue, as the
    // strip's M/S/R keys' fills do.
    if (! keeps && ZantuLook::flag (button, tinyText))
    {
        const auto aim = tinyTextAim;
        const auto reach = [&c] (juce::Colour ink)
        { return std::min (colourContrast (ink, c.brighter (0.06f)), colourContrast (ink, c.darker (0.08f))); };
        const auto ink = reach (juce::Colours::white) >= reach (juce::Colours::black) ? juce::Colours::white : juce::Colours::black;
        if (reach (ink) < aim)
            c = keyFillUnder (c, ink, aim);
    }
    return c;
}
} // namespace

void ZantuMixLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool isHighlighted, bool isDown)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    if (w - 1 <= 0 || h - 1 <= 0)
        return;

    const auto c = buttonFill (button, isHighlighted, isDown);
    const bool red = ZantuLook::present (button, alertRed);
    const auto area = roundedArea (w, h);
    g.setGradientFill (juce::ColourGradient (c.brighter (0.06f), 0.0f, 0.0f, c.darker (0.08f), 0.0f, (float) h - 0.5f, false));
    g.fillRoundedRectangle (area, cornerRadius);
    g.setColour (juce::Colour (buttonBorder));
    g.drawRoundedRectangle (area, cornerRadius, 1.0f);
    if (ZantuLook::showsFocusLine (button))
        ZantuLook::drawFocusLine (g, area, cornerRadius, red || ZantuLook::present (button, alertDefault) ? juce::Colours::white : juce::Colour (accentBlue));
}

void ZantuMixLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const bool tiny = ZantuLook::flag (button, tinyText);

    if (ZantuLook::flag (button, pillFont))
        g.setFont (ZantuLook::font (10.0f, "Bold"));
    else
        g.setFont (ZantuLook::font (tiny ? 8.0f : ZantuLook::flag (button, menuFont) ? 14.0f
                                                                                     : 11.0f,
                                    "Semibold"));

    const bool on = button.getToggleState();
    auto colour = button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    const bool keeps = ZantuLook::present (button, keepColours);
    // A button that keeps its own colours but leaves its off text to the theme (a toggle that
    // only chooses its lit look) gets that text made readable as any other button's.
    const bool themeText = ! keeps || (! on && ! button.isColourSpecified (juce::TextButton::textColourOffId));
    // A tiny key's 8 px letters show a good deal lighter than their colour (on Titanium's steel,
    // at 4.3:1) and stand on a ground its outline darkens, so they aim well above the rule, as
    // they do where the key is drawn below its size (an editor shown scaled down in the FX
    // Chain); the key's fill gives way where no ink reaches that (buttonFill).
    const auto bodyAim = tiny ? tinyTextAim : bodyTextContrast;
    // A pill's 10 px letters are bold but small: they read as any small text does, a little
    // above the rule as their strokes show lighter than their colour.
    const auto needed = ZantuLook::flag (button, pillFont) ? bodyTextContrast + 0.3 : bodyAim;
    if (! keeps && (isDown || on))
    {
        // White or dark, whichever stands further from the pressed fill, then moved until it
        // reads on both ends of the fill's gradient (a mid-grey fill holds neither at 4.5:1).
        const auto fill = buttonFill (button, isHighlighted, isDown);
        const juce::Colour white (0xFFFFFFFFu), dark (darkOnLight);
        const auto start = colourContrast (white, fill) >= colourContrast (dark, fill) ? white : dark;
        colour = readableOn (readableOn (start, fill.brighter (0.06f), needed), fill.darker (0.08f), needed);
    }
    else if (themeText)
    {
        // A theme's text or accent colour may sit too close to the theme's button fill (light
        // text on a steel button, an accent on a pale one, a theme's off-white on an alert's
        // blue): it is moved until it reads on both ends of the fill's soft gradient. Buttons
        // that keep their own colours choose them.
        const auto fill = buttonFill (button, isHighlighted, isDown);
        colour = readableOn (readableOn (colour, fill.brighter (0.06f), needed), fill.darker (0.08f), needed);
    }

    if (! ZantuLook::isEnabledWithParents (button))
    {
        // A chosen key that may not be changed (a setting only the owner picks) still says
        // which one is chosen: its dimmed text reads on the chosen fill.
        colour = juce::Colour (textDim);
        if (on && ! keeps)
        {
            const auto fill = buttonFill (button, isHighlighted, isDown);
            colour = readableOn (readableOn (colour, fill.brighter (0.06f)), fill.darker (0.08f));
        }
    }

    auto textArea = tiny ? juce::Rectangle<int> (0, 0, w, h) : juce::Rectangle<int> (4, 0, std::max (w - 8, 0), std::max (h, 0));
    if (ZantuLook::flag (button, dropArrow))
    {
        fillArrow (g, w, h, colour);
        textArea.setWidth (std::max (textArea.getWidth() - arrowSpace, 0));
    }

    g.setColour (colour);
    g.drawFittedText (ZantuLook::fitAtWordEnd (button.getButtonText(), g.getCurrentFont(), (float) textArea.getWidth()), textArea,
                      juce::Justification::centred, 1);
}

void ZantuMixLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    // The prompt stays quieter than a chosen item (the box's text at half strength over its
    // fill) but is moved until it reads on that fill, as the framework's plain half alpha did
    // not on every theme's boxes (1.9:1 on some).
    const auto fill = ZantuLook::comboFill (box).withAlpha ((juce::uint8) 0xFF);
    const auto quiet = fill.overlaidWith (findColour (juce::ComboBox::textColourId).withMultipliedAlpha (0.5f));
    // Both ends of the box's soft gradient.
    g.setColour (readableOn (readableOn (quiet, fill.brighter (0.06f)), fill.darker (0.08f)));
    const auto font = label.getLookAndFeel().getLabelFont (label);
    g.setFont (font);
    // The box paints this, so the label's place is taken in the box: the prompt sits where a
    // chosen item's text does, on one line.
    const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getBounds());
    g.drawFittedText (ZantuLook::fitAtWordEnd (box.getTextWhenNothingSelected(), font, (float) textArea.getWidth()), textArea,
                      label.getJustificationType(), 1, label.getMinimumHorizontalScale());
}

void ZantuMixLookAndFeel::drawComboBox (juce::Graphics& g, int w, int h, bool, int, int, int, int, juce::ComboBox& box)
{
    if (w < 1 || h < 1)
        return;

    const auto area = roundedArea (w, h);
    const bool darkRecessed = ZantuLook::flag (box, recessed) && perceivedBrightness (juce::Colour (stripAreaBg)) < 0.07f;
    const auto fill = ZantuLook::comboFill (box);
    if (darkRecessed)
        g.setColour (fill);
    else
        g.setGradientFill (juce::ColourGradient (fill.brighter (0.06f), 0.0f, 0.0f, fill.darker (0.08f), 0.0f, (float) h, false));
    g.fillRoundedRectangle (area, cornerRadius);

    const juce::Colour sel (selection);
    if (ZantuLook::flag (box, fxOpen))
    {
        const auto [tintTop, tintBottom] = fxOpenTint (fill.withAlpha ((juce::uint8) 0xFF));
        g.setGradientFill (juce::ColourGradient (sel.withAlpha (tintTop), 0.0f, 0.0f, sel.withAlpha (tintBottom), 0.0f, (float) h, false));
        g.fillRoundedRectangle (area, cornerRadius);
        g.setColour (sel.brighter (0.2f));
        g.drawRoundedRectangle (area, cornerRadius, 1.6f);
    }
    else
    {
        g.setColour (darkRecessed ? juce::Colours::black : juce::Colour (buttonBorder));
        g.drawRoundedRectangle (area, cornerRadius, 1.0f);
    }

    if (ZantuLook::flag (box, slotSel))
    {
        g.setColour (sel.withAlpha (slotSelAlpha));
        g.fillRoundedRectangle (area, cornerRadius);
        g.setColour (sel.brighter (0.4f));
        g.drawRoundedRectangle (area, cornerRadius, 1.6f);
    }

    if (ZantuLook::isSlotOff (box))
    {
        g.setColour (juce::Colour (ZantuLook::slotOffVeil));
        g.fillRoundedRectangle (area, cornerRadius);
    }

    // The arrow is the box's icon and reads on what the box shows (3:1, with a margin: its thin
    // edges share their pixels with the ground), as its text does. It lies over a selected
    // slot's tint and a switched-off slot's veil: under them no colour of its own reads on
    // every theme's tinted box (1.3-2.5:1). A box painted faded (a slot loading its plug-in)
    // blends the arrow halfway into what lies behind the box: it starts from a colour that
    // stands much further off, so it still reads.
    const auto arrowContrast = box.getAlpha() < 1.0f ? fadedArrowContrast : captionTextContrast + 1.0;
    const auto arrow = ZantuLook::isEnabledWithParents (box) ? ZantuLook::readableOnCombo (box, juce::Colour (textNormal), arrowContrast) : juce::Colour (textDim);
    fillArrow (g, w, h, arrow, ZantuLook::flag (box, compact));

    if (ZantuLook::showsFocusLine (box))
        ZantuLook::drawFocusLine (g, area, cornerRadius, juce::Colour (accentBlue));

    if (const auto n = intProperty (box, extraCount); n > 0)
    {
        g.setColour (ZantuLook::readableOnCombo (box, sel.brighter (0.5f), bodyTextContrast));
        g.setFont (ZantuLook::font (10.0f, "Bold"));
        g.drawText ("+" + juce::String (n), juce::Rectangle<int> (w - 34, 0, 22, h), juce::Justification::centredRight, false);
    }
}

juce::Colour ZantuLook::buttonFace (const juce::Button& button, bool isHighlighted, bool isDown)
{
    return buttonFill (button, isHighlighted, isDown);
}

void ZantuLook::fillComboArrow (juce::Graphics& g, int w, int h, juce::Colour colour)
{
    fillArrow (g, w, h, colour);
}

juce::Colour ZantuLook::comboFill (const juce::ComboBox& box)
{
    const bool darkRecessed = flag (box, recessed) && perceivedBrightness (juce::Colour (stripAreaBg)) < 0.07f;
    return juce::Colour (darkRecessed ? darkRecessedFill : buttonBg);
}

std::pair<juce::Colour, juce::Colour> ZantuLook::comboTextGrounds (const juce::ComboBox& box)
{
    // Taken where the text's letters lie (a sixth of the height from either edge), not at the
    // box's edges: on a mid-tone tint no colour reads on both edges, one reads across the text.
    constexpr float textTop = 0.15f, textBottom = 0.85f;
    const auto fill = comboFill (box).withAlpha ((juce::uint8) 0xFF);
    const auto fillTop = fill.brighter (0.06f), fillBottom = fill.darker (0.08f);
    auto top = fillTop.interpolatedWith (fillBottom, textTop), bottom = fillTop.interpolatedWith (fillBottom, textBottom);
    const juce::Colour sel (selection);
    if (flag (box, fxOpen))
    {
        const auto [tintTop, tintBottom] = fxOpenTint (fill);
        const auto tintAt = [&sel, tintTop = tintTop, tintBottom = tintBottom] (float share)
        { return sel.withAlpha (tintTop + (tintBottom - tintTop) * share); };
        top = top.overlaidWith (tintAt (textTop));
        bottom = bottom.overlaidWith (tintAt (textBottom));
    }
    if (flag (box, slotSel))
    {
        top = top.overlaidWith (sel.withAlpha (slotSelAlpha));
        bottom = bottom.overlaidWith (sel.withAlpha (slotSelAlpha));
    }
    if (isSlotOff (box))
    {
        top = top.overlaidWith (juce::Colour (slotOffVeil));
        bottom = bottom.overlaidWith (juce::Colour (slotOffVeil));
    }
    return { top, bottom };
}

bool ZantuLook::isSlotOff (const juce::Component& box)
{
    return intProperty (box, slotOff) > 0;
}

juce::Font ZantuMixLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return ZantuLook::font (ZantuLook::flag (box, centredBig) ? 14.0f : 11.0f, "Semibold");
}

void ZantuMixLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto bw = box.getWidth();
    const auto bh = box.getHeight();
    // The label's bounds already keep clear of the edge and the arrow: the
    // framework's default 5 px border on each side would leave a 43 px box
    // 19 px of text.
    if (label.getBorderSize() != juce::BorderSize<int> (1, 0, 1, 0))
        label.setBorderSize ({ 1, 0, 1, 0 });
    if (ZantuLook::flag (box, centredBig))
    {
        label.setBounds (16, 1, bw - 32, bh - 2);
        if (label.getJustificationType() != juce::Justification::centred)
        {
            label.setJustificationType (juce::Justification::centred);
            label.repaint();
        }
    }
    else if (ZantuLook::flag (box, compact))
    {
        label.setBounds (compactTextLeft, 1, std::max (bw - compactTextLeft - compactArrowSpace, 0), bh - 2);
    }
    else
    {
        label.setBounds (comboTextLeft, 1, std::max (bw - comboTextLeft - arrowSpace, 0), bh - 2);
    }

    const auto wanted = getComboBoxFont (box);
    if (label.getFont() != wanted)
    {
        label.setFont (wanted);
        label.repaint();
    }
}

juce::PopupMenu::Options ZantuMixLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    auto options = LookAndFeel_V2::getOptionsForComboBoxPopupMenu (box, label);
    beginBigMenu();
    return options.withStandardItemHeight (30).withMinimumWidth (box.getWidth());
}
