/*
 * Holds the look's shared colours and panel values, binds the colours to theme keys in one table,
 * and measures or adjusts colours so that text reads. Snapshots copy the values out and back by
 * walking that table, so a colour's place in a snapshot is its row index. The contrast helpers
 * build on one another: relativeLuminance feeds colourContrast, readableOn searches blends with it
 * for one background, and readableOnAll runs readableOn over several before judging the worst of
 * them.
 */
#include "ui/look/LookVariables.h"

#include <algorithm>
#include <cmath>

// The look variables: program-wide by design (every painting routine reads
// them directly), written only by applyThemeLook and LookSnapshot::restore.
juce::uint32 bodyBg = 0xFF38383C;
juce::uint32 topbarBg = 0xFF2A2A2E;
juce::uint32 stripAreaBg = 0xFF3F3F44;
juce::uint32 statusBg = 0xFF3A3A3F;
juce::uint32 sectionBg = 0xFF333338;
juce::uint32 sectionBorder = 0xFF151517;
juce::uint32 separator = 0xFF151517;
juce::uint32 textNormal = 0xFFD8D8DC;
juce::uint32 textDim = 0xFF909098;
juce::uint32 textBright = 0xFFFFFFFF;
juce::uint32 buttonBg = 0xFF4A4A50;
juce::uint32 buttonHover = 0xFF5A5A62;
juce::uint32 buttonDown = 0xFF60606A;
juce::uint32 buttonBorder = 0xFF151517;
juce::uint32 selection = 0xFF70A0E0;
juce::uint32 muteRed = 0xFFE04040;
juce::uint32 soloYellow = 0xFFE0C040;
juce::uint32 safeBlue = 0xFF4080E0;
juce::uint32 iconGlyph = 0xFFCFD3DB;
juce::uint32 faderTrack = 0xFF1A1A1E;
juce::uint32 faderCap = 0xFF1E1E22;
juce::uint32 faderGroove = 0xFF4A4A52;
juce::uint32 faderLine = 0xFFFFFFFF;
juce::uint32 faderEdge = 0xFF5A5A62;
juce::uint32 knobFlat = 0xFF64646C;
juce::uint32 knobArc = 0xFF40C040;
juce::uint32 knobTrack = 0xFF25252A;
juce::uint32 knobIndicator = 0xFFE8E8F0;
juce::uint32 meterGreen = 0xFF40C040;
juce::uint32 meterYellow = 0xFFE0C040;
juce::uint32 meterRed = 0xFFE04040;
juce::uint32 meterBg = 0xFF1A1A1E;
juce::uint32 meterDark = 0xFF101014;
juce::uint32 accentBlue = 0xFF70A0E0;
juce::uint32 monoOrange = 0xFFE09040;
juce::uint32 accDynamics = 0xFFE8963A;
juce::uint32 accEq = 0xFF40C040;
juce::uint32 accTime = 0xFFD98AA6;
juce::uint32 accModulation = 0xFFDCC84A;
juce::uint32 accPitch = 0xFFA8C64E;
juce::uint32 accColour = 0xFFD9605A;
juce::uint32 accUtility = 0xFFA4A4AC;
// Zero alpha in the two scrollbar colours means automatic, as their table rows say, so it is a
// setting and not an invisible colour.
juce::uint32 scrollThumb = 0x00000000;
juce::uint32 scrollTrack = 0x00000000;

int panelDepth = 60;
int panelGradient = 60;
int panelTexture = 0;

// numThemeColours must match the number of rows: a larger count leaves null colour pointers at the
// end, which LookSnapshot::capture would dereference during start-up, while a smaller one does not
// compile. Reordering rows changes which colour each index of a snapshot stands for.
const std::array<ThemeColourKey, numThemeColours> themeColourKeys { {
    { "bodyBg", "Background", "Window background", &bodyBg },
    { "topbarBg", "Background", "Toolbar", &topbarBg },
    { "stripAreaBg", "Background", "Mixer area", &stripAreaBg },
    { "statusBg", "Background", "Status bar", &statusBg },
    { "sectionBg", "Background", "Section panels", &sectionBg },
    { "sectionBorder", "Background", "Section borders", &sectionBorder },
    { "separator", "Background", "Separators", &separator },
    { "textNormal", "Text", "Text", &textNormal },
    { "textDim", "Text", "Dim text", &textDim },
    { "textBright", "Text", "Bright text", &textBright },
    { "buttonBg", "Buttons", "Button", &buttonBg },
    { "buttonHover", "Buttons", "Button (hover)", &buttonHover },
    { "buttonDown", "Buttons", "Button (pressed)", &buttonDown },
    { "buttonBorder", "Buttons", "Button border", &buttonBorder },
    { "selection", "Channels", "Selected channel", &selection },
    { "muteRed", "Channels", "Mute", &muteRed },
    { "soloYellow", "Channels", "Solo", &soloYellow },
    { "safeBlue", "Channels", "Safe", &safeBlue },
    { "iconGlyph", "Channels", "Channel icons", &iconGlyph },
    { "faderTrack", "Fader", "Fader track", &faderTrack },
    { "faderCap", "Fader", "Fader handle", &faderCap },
    { "faderGroove", "Fader", "Handle grooves", &faderGroove },
    { "faderLine", "Fader", "Handle centre line", &faderLine },
    { "faderEdge", "Fader", "Handle outline", &faderEdge },
    { "knobFlat", "Knobs", "Knob body", &knobFlat },
    { "knobArc", "Knobs", "Knob value arc", &knobArc },
    { "knobTrack", "Knobs", "Knob track", &knobTrack },
    { "knobIndicator", "Knobs", "Knob indicator", &knobIndicator },
    { "meterGreen", "Meters", "Meter low", &meterGreen },
    { "meterYellow", "Meters", "Meter mid", &meterYellow },
    { "meterRed", "Meters", "Meter high / clip", &meterRed },
    { "meterBg", "Meters", "Meter background", &meterBg },
    { "meterDark", "Meters", "Meter empty", &meterDark },
    { "accentBlue", "Accents", "Accent (badges, Pre)", &accentBlue },
    { "monoOrange", "Accents", "Mono badge", &monoOrange },
    { "accDynamics", "Effects", "Dynamics effects", &accDynamics },
    { "accEq", "Effects", "EQ and filters", &accEq },
    { "accTime", "Effects", "Delay and reverb", &accTime },
    { "accModulation", "Effects", "Modulation", &accModulation },
    { "accPitch", "Effects", "Pitch", &accPitch },
    { "accColour", "Effects", "Colour / distortion", &accColour },
    { "accUtility", "Effects", "Utility", &accUtility },
    { "scrollThumb", "Scrollbar", "Scrollbar thumb (clear = automatic)", &scrollThumb },
    { "scrollTrack", "Scrollbar", "Scrollbar track (clear = automatic)", &scrollTrack },
} };

LookSnapshot LookSnapshot::capture()
{
    LookSnapshot s;
    for (size_t i = 0; i < themeColourKeys.size(); ++i)
        s.colours[i] = *themeColourKeys[i].colour;
    // The members have the same names as the globals, so the :: prefix is what selects the look
    // variable here and in restore.
    s.panelDepth = ::panelDepth;
    s.panelGradient = ::panelGradient;
    s.panelTexture = ::panelTexture;
    return s;
}

void LookSnapshot::restore() const
{
    for (size_t i = 0; i < themeColourKeys.size(); ++i)
        *themeColourKeys[i].colour = colours[i];
    ::panelDepth = panelDepth;
    ::panelGradient = panelGradient;
    ::panelTexture = panelTexture;
}

// Defined after the variables in the same file, so it copies their initial values.
const LookSnapshot themeDefaults = LookSnapshot::capture();

float perceivedBrightness (juce::Colour colour)
{
    const auto r = colour.getFloatRed();
    const auto g = colour.getFloatGreen();
    const auto b = colour.getFloatBlue();
    // The weights add up to 1, which keeps the root within 0..1. Green counts most and blue least.
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

bool isLightTheme()
{
    // The initial toolbar colour 0xFF2A2A2E comes to about 0.17, so the base look counts as dark.
    return perceivedBrightness (juce::Colour (topbarBg)) > 0.5f;
}

juce::uint8 alphaByte (double fraction)
{
    // Written as a negated comparison so that NaN also ends here as 0 instead of reaching the
    // rounding.
    if (! (fraction > 0.0))
        return 0;
    if (fraction >= 1.0)
        return 255;
    // 0.5 gives 127.5, which rounds away from zero to 128.
    return (juce::uint8) std::lround (fraction * 255.0);
}

namespace
{
// Undoes the sRGB curve of each channel before weighting, because contrast is defined on linear
// light: a grey of 128 has a luminance of about 0.22, not 0.5. Black gives 0 and white 1.
double relativeLuminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v)
    {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}
} // namespace

double textContrastFor (const juce::Font& font)
{
    constexpr float largePx = 24.0f, largeBoldPx = 18.66f;
    const auto height = font.getHeight();
    // Bold text 20 px high asks 3.0, while plain text of that height asks 4.5.
    return height >= largePx || (font.isBold() && height >= largeBoldPx) ? captionTextContrast : bodyTextContrast;
}

double colourContrast (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a), lb = relativeLuminance (b);
    // The 0.05 added to both sides keeps the divisor above zero for black; white on black gives
    // 1.05 / 0.05 = 21. Ordering by luminance makes the arguments interchangeable.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

juce::Colour readableOn (juce::Colour colour, juce::Colour background, double minRatio)
{
    if (colourContrast (colour, background) >= minRatio)
        return colour;
    const auto opaqueBackground = background.withAlpha ((juce::uint8) 0xFF);
    // Picking the extreme with more contrast matters on mid tones, where the nearer one could run
    // out of range before the ratio is reached.
    const auto target = colourContrast (juce::Colours::white, opaqueBackground) >= colourContrast (juce::Colours::black, opaqueBackground)
                            ? juce::Colours::white
                            : juce::Colours::black;
    constexpr int steps = 40;
    for (int i = 1; i < steps; ++i)
    {
        // Each step moves a fortieth of the way, so i = 10 is a quarter of the way to the target.
        // Interpolation also moves alpha, hence the reset to the colour's own.
        const auto blended = colour.interpolatedWith (target, (float) i / (float) steps).withAlpha (colour.getAlpha());
        if (colourContrast (blended, opaqueBackground) >= minRatio)
            return blended;
    }
    // The better of black and white reaches at least about 4.58 on any single background, so the
    // default 4.5 is always met here; a higher ratio may not be.
    return target.withAlpha (colour.getAlpha());
}

juce::Colour readableOnAll (juce::Colour colour, std::span<const juce::Colour> grounds, double minRatio)
{
    // A request for 4.5 aims at 4.7, which leaves a margin for small differences in shade.
    const auto aim = minRatio + 0.2;
    // A change made for a later ground can spoil the contrast on an earlier one, so a second pass
    // goes over them all again.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto ground : grounds)
            colour = readableOn (colour, ground, aim);
    const auto worst = [&grounds] (juce::Colour c)
    {
        // 21 is the highest possible contrast, so any ground can only lower it. With no grounds it
        // stays 21, and a colour asked for any ratio up to that comes back unchanged.
        auto least = 21.0;
        for (const auto ground : grounds)
            least = std::min (least, colourContrast (c, ground));
        return least;
    };
    // Judged against minRatio, not the higher aim, so a colour that only misses the margin is
    // kept. Black is compared with the colour as white may have left it, so the better of the two
    // wins, and an extreme that is no improvement is not taken.
    if (worst (colour) < minRatio)
        for (const auto extreme : { juce::Colours::white, juce::Colours::black })
            if (worst (extreme) > worst (colour))
                colour = extreme.withAlpha (colour.getAlpha());
    return colour;
}
