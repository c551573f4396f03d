#pragma once

// The program's look: 44 named ARGB colours and the three panel values that
// every painting routine reads at paint time. A theme writes them
// (applyThemeLook); nothing listens for changes, callers repaint. Each
// variable starts at its base value, which a theme lacking the key leaves;
// a first start then applies the default look ("Zantu Mix Classic").
//
// The ui/look library holds the look variables, the themes, the glass panel
// painter and ZantuMixLookAndFeel. It depends on JUCE's GUI modules, the
// platform layer and the translation function. Message thread only.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <span>

// Colours, 0xAARRGGBB, in the order of themeColourKeys.
extern juce::uint32 bodyBg;
extern juce::uint32 topbarBg;
extern juce::uint32 stripAreaBg;
extern juce::uint32 statusBg;
extern juce::uint32 sectionBg;
extern juce::uint32 sectionBorder;
extern juce::uint32 separator;
extern juce::uint32 textNormal;
extern juce::uint32 textDim;
extern juce::uint32 textBright;
extern juce::uint32 buttonBg;
extern juce::uint32 buttonHover;
extern juce::uint32 buttonDown;
extern juce::uint32 buttonBorder;
extern juce::uint32 selection;
extern juce::uint32 muteRed;
extern juce::uint32 soloYellow;
extern juce::uint32 safeBlue;
extern juce::uint32 iconGlyph;
extern juce::uint32 faderTrack;
extern juce::uint32 faderCap;
extern juce::uint32 faderGroove;
extern juce::uint32 faderLine;
extern juce::uint32 faderEdge;
extern juce::uint32 knobFlat;
extern juce::uint32 knobArc;
extern juce::uint32 knobTrack;
extern juce::uint32 knobIndicator;
extern juce::uint32 meterGreen;
extern juce::uint32 meterYellow;
extern juce::uint32 meterRed;
extern juce::uint32 meterBg;
extern juce::uint32 meterDark;
extern juce::uint32 accentBlue;
extern juce::uint32 monoOrange;
extern juce::uint32 accDynamics;
extern juce::uint32 accEq;
extern juce::uint32 accTime;
extern juce::uint32 accModulation;
extern juce::uint32 accPitch;
extern juce::uint32 accColour;
extern juce::uint32 accUtility;
extern juce::uint32 scrollThumb;
extern juce::uint32 scrollTrack;

/** Panel shading of fillGlassPanel: depth and gradient 0..100, texture 0 (none), 1 or 2. */
extern int panelDepth;
extern int panelGradient;
extern int panelTexture;

/** One row of the colour table: the theme key, its group and use, and the variable it sets. */
struct ThemeColourKey
{
    const char* key;
    const char* group;
    const char* description;
    juce::uint32* colour;
};

constexpr int numThemeColours = 44;

/** The 44 theme colours in table order; theme files, applying a theme and the defaults walk it. */
extern const std::array<ThemeColourKey, numThemeColours> themeColourKeys;

/** A copy of every look variable. */
struct LookSnapshot
{
    std::array<juce::uint32, numThemeColours> colours {};
    int panelDepth = 60;
    int panelGradient = 60;
    int panelTexture = 0;

    /** The look variables as they are now. */
    static LookSnapshot capture();
    /** Writes this copy back into the look variables. */
    void restore() const;
};

/** The default look, taken before any theme is applied. */
extern const LookSnapshot themeDefaults;

/** sqrt (0.241 r^2 + 0.691 g^2 + 0.068 b^2) of the channels as 0..1; the result lies in 0..1. */
float perceivedBrightness (juce::Colour colour);

/** True when the theme counts as light (the toolbar colour is brighter than 0.5). */
bool isLightTheme();

/** An alpha fraction as a byte: 0 at or below 0, 255 at or above 1, else rounded. */
juce::uint8 alphaByte (double fraction);

/** The contrast of two colours as screen-reading guidelines measure it: 1 (the same) to 21
    (black on white), from their relative luminances; alpha is ignored. */
double colourContrast (juce::Colour a, juce::Colour b);

/** The contrast that small text asks of its background, and the one bold captions and large
    text ask. */
constexpr double bodyTextContrast = 4.5;
constexpr double captionTextContrast = 3.0;

/** The contrast a text set in the font asks: captionTextContrast for large text (24 px high and
    more, or bold from 18.66 px), bodyTextContrast for any other, bold or not. */
double textContrastFor (const juce::Font& font);

/** The colour itself when it reaches minRatio against the background; otherwise the colour
    blended towards white or black, whichever stands further from the background, by the least
    step that reaches the ratio (so a theme's hue survives where it can). Alpha is kept. */
juce::Colour readableOn (juce::Colour colour, juce::Colour background, double minRatio = bodyTextContrast);

/** The colour moved until it reads on each ground, aiming a little above the ratio (a text's own
    rows shade a little apart from the grounds taken); where no colour reads on all of them,
    white or black, whichever comes nearer. Alpha is kept. */
juce::Colour readableOnAll (juce::Colour colour, std::span<const juce::Colour> grounds, double minRatio);
