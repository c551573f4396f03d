#pragma once

// MeterPaint: the drawing routines that turn a Meter Suite's readings into
// pictures (loudness numbers, level bars, VU faces, the 96-band spectrum and
// the stereo field, with the frames and fold headers around them), the
// level-bar ballistics (PeakHold) and the small text and geometry functions
// the painters call, so tests compare the same texts the screen shows.
// The routines keep no state of their own (a view may hand them a PanelPicture
// to keep its backgrounds in); every colour that follows the theme is read at
// paint time. Message thread (paint and timer callbacks).

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class MeterSuiteEffect;

namespace MeterPaint
{
/** The level-bar ballistics of one display, left then right, in dB. */
struct PeakHold
{
    std::array<float, 2> bar { -100.0f, -100.0f };
    std::array<float, 2> held { -100.0f, -100.0f };
    std::array<float, 2> max { -100.0f, -100.0f };
    std::array<int, 2> holdTicks { 0, 0 };
};

/** Fall per tick of the bar and of a released held mark (20 dB/s at 30 ticks a second). */
constexpr float fallPerTick = 0.6666667f;
/** Ticks a new held mark stays before it falls. */
constexpr int holdTicksStart = 44;

/** Consumes the effect's peak of that reader (0 the editor, 1 the compact view) and moves the record on one tick. */
void updatePeakHold (PeakHold& hold, MeterSuiteEffect& effect, int reader);
/** The same step for a linear peak per channel (what updatePeakHold reads). */
void stepPeakHold (PeakHold& hold, const std::array<float, 2>& linearPeak);

// ---- texts and colours ------------------------------------------------------------------

/** Short-term, integrated and true peak: "-inf" at -99 or below (or not a number), else one decimal. */
juce::String loudnessText (float value);
/** "+0.3", "-0.5": a "+" from 0 up, one decimal (not a number reads as 0). */
juce::String correlationText (float correlation);
/** Loudness range and PSR: max (value, 0) with one decimal. */
juce::String rangeText (float value);
juce::Colour truePeakColour (float truePeakDb);
juce::Colour correlationColour (float correlation);

// ---- geometry ---------------------------------------------------------------------------

/** The needle angle of a VU value in radians from straight up: -0.8 at the left end, +0.8 at +3 VU and above. */
float vuAngle (float vu);
/** The angle the needle is drawn at: the value raised to -20 VU first. */
float vuNeedleAngle (float vu);
/** The VU scale's numbers drawLevel shows on a dial of that radius in that font: -20, -10, -5, 0
    and +3 (with -7 and -3 from a radius of 90), each only where its box stands at least
    vuNumberGap clear of the boxes of those taken before it (0 first, then -20, +3, -10, -5, -7,
    -3), so that a small dial shows fewer numbers rather than a pile. In scale order. */
std::vector<int> vuScaleNumbers (float radius, const juce::Font& font);
/** The box a VU scale number is centred in on a dial of that radius about the pivot. */
juce::Rectangle<float> vuNumberBox (int mark, juce::Point<float> pivot, float radius, const juce::Font& font);
constexpr float vuNumberGap = 2.0f;
/** Where a VU dial's ticks end, as a share of its radius; the needle ends a little past them. */
constexpr float vuTickEnd = 0.93f;
/** How far from the pivot a VU scale number's box is centred: 1.03 of the radius, or further
    on a small dial, so that the box stands vuNumberGap clear of the ticks' ends (and of the
    needle, which ends at 0.95 of the radius). */
float vuNumberDistance (int mark, float radius, const juce::Font& font);
/** The captions drawLoudness shows, left to right then top to bottom, for that form and bounds. */
juce::StringArray loudnessCaptions (bool compact, float height, float loudnessRangeLu);
/** Columns of the LED spectrum on an inner width. */
int ledColumns (float innerWidth, bool compact);
/** Segments of a tall LED bar of that inner height. */
int tallLedSegments (float innerHeight);

// ---- painters ---------------------------------------------------------------------------

void drawPanelBackground (juce::Graphics& g, juce::Rectangle<float> bounds);
/** The colour of scale and axis texts on a panel background (which is dark in every theme): the
    panel's green, dimmed no further than small text stays readable on the panel's lightest part. */
juce::Colour panelText();

/** A panel background drawn once for its bounds and copied after (its radial fills cost more
    than the readings on it), with whatever of the part on it never moves (the stereo field's
    grid and tracks). Owned by a view; made again when the bounds or the part change. Every
    colour in it is one of the panel's own, which no theme changes. */
struct PanelPicture
{
    juce::Image image;
    juce::Rectangle<float> bounds;
    /** What the image holds besides the background (0 nothing, else the part and form). */
    int contents = 0;
    /** The image's opaque middle as an opaque image (copied, not blended), and where it goes. */
    juce::Image core;
    juce::Rectangle<int> coreArea;
    /** The sheen drawn over the readings, alone, and where its top left corner goes. */
    juce::Image gloss;
    juce::Point<int> glossAt;
    /** The LED spectrum's column fill, one pixel wide, for the inner area it was made for. */
    juce::Image columnFill;
    juce::Rectangle<float> columnFillArea;
};
/** drawPanelBackground through the picture: the same pixels, drawn only where the clip is. */
void drawPanelBackground (juce::Graphics& g, juce::Rectangle<float> bounds, PanelPicture& picture);
void drawTitleRow (juce::Graphics& g, const juce::String& caption, const juce::String& value, juce::Rectangle<float> bounds);
void drawFrame (juce::Graphics& g, bool plain, juce::Rectangle<float> bounds);
/** The colour drawFrame fills with: the theme's header colour, or the fixed dark of a plain frame
    (the colour texts drawn inside it must stand out from). */
juce::Colour frameFill (bool plain);
void drawHeader (juce::Graphics& g, const juce::String& caption, bool expanded, juce::Rectangle<float> bounds);
void drawGradientBar (juce::Graphics& g, juce::Rectangle<float> bounds, float levelDb, float heldDb);
/** A level bar's background and its fill at full scale, drawn once and copied after (their
    gradients cost more than the copy). Owned by a view; made again when the bounds or the
    theme's meter colours change. */
struct BarPicture
{
    juce::Image background, fill;
    juce::Rectangle<float> bounds;
    std::array<juce::uint32, 3> colours {};
};
/** drawGradientBar through the picture: the same pixels. */
void drawGradientBar (juce::Graphics& g, juce::Rectangle<float> bounds, float levelDb, float heldDb, BarPicture& picture);
void drawLevel (juce::Graphics& g, const juce::String& label, bool compact, juce::Rectangle<float> bounds, float vuValue);
/** loudnessRangeLu below 0 means no range is available. The figures and captions are made
    readable on background (what the caller filled the bounds with, frameFill for a frame). */
void drawLoudness (juce::Graphics& g, bool compact, juce::Rectangle<float> bounds, float shortTermLufs, float integratedLufs, float truePeakDb, float correlation, float loudnessRangeLu, float psrDb, juce::Colour background);
/** style: 0 Gradient, 1 LED, 2 Line. */
void drawSpectrum (juce::Graphics& g, const float* bands, int numBands, bool compact, int style, juce::Rectangle<float> bounds, PanelPicture* background = nullptr);
/** The pixels of a spectrum drawn with drawSpectrum at those bounds whose picture differs
    between two sets of band levels (each numBands long), as areas to repaint: for the compact
    LED form the parts of the columns that moved, a pixel around for the anti-aliased edges,
    areas that never overlap and hold nothing but rectangles and pictures; else the whole
    bounds. */
juce::RectangleList<int> spectrumChange (const float* before, const float* after, int numBands, bool compact, int style, juce::Rectangle<float> bounds);
void drawStereoField (juce::Graphics& g, const float* left, const float* right, int count, bool compact, juce::Rectangle<float> bounds, float correlation,
                      PanelPicture* background = nullptr);
/** The samples a stereo field is drawn with. */
struct FieldFrame
{
    const float* left = nullptr;
    const float* right = nullptr;
    int count = 0;
};
/** The pixels of a stereo field drawn with drawStereoField at those bounds whose picture may
    differ between two frames, as areas to repaint: the tiles its points (old and new) lay glow
    on, the mid and side bars when the samples moved, and always the correlation strip (a view
    draws the correlation it reads when it paints). */
juce::RectangleList<int> stereoFieldChange (const FieldFrame& before, const FieldFrame& after, bool compact, juce::Rectangle<float> bounds);
} // namespace MeterPaint
