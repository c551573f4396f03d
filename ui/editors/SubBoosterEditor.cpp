/*
 * Builds the Sub Booster panel from controls tied to the effect's parameters and paints two
 * pictures calculated from the same values. A user's edit goes to the effect through a control,
 * while a change made elsewhere is found by timerCallback, which compares the parameters with
 * lastValues and calls refresh to read them back. Either way both pictures are repainted and the
 * spoken description is rewritten. PictureAxes turns hertz and decibels into pixels, and the
 * functions of SubBoosterUi supply the curves drawn on them. The effect must have exactly
 * paramCount parameters, which makeSubBoosterEditor checks before it constructs the editor.
 */
#include "ui/editors/SubBoosterEditor.h"

#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>
#include <complex>
#include <limits>

using EffectEditors::roundedParam;

namespace
{
// Indices into the effect's parameter list, so they must follow its order. The constructor passes
// 6, 7, 10 and 11 as plain numbers; with those, all 14 parameters have a control.
constexpr int modeParam = 0, sourceParam = 1, subParam = 2, boostFreqParam = 3, boostQParam = 4, amountParam = 5, harmonicsParam = 8,
              infraParam = 9, monoBelowParam = 12, monoFreqParam = 13;
// The ends of the logarithmic frequency axis. Their ratio, 20, is also written out as the base of
// the powers that space the curve points in drawPhonePicture, so a change here needs the same
// change there.
constexpr double lowHz = 20.0, highHz = 400.0;

juce::Font boldFont (float height) { return juce::Font (height, juce::Font::bold); }

// Rounds to the nearest whole number, halves away from zero: 54.5 gives "55". A NaN or infinity
// gives "0", since llround has no defined result for them.
juce::String whole (float v) { return juce::String (std::isfinite (v) ? (long long) std::llround (v) : 0LL); }

// Keeps NaN and infinity out of the drawing arithmetic, where one bad value would spread into path
// points and rectangle sizes. It does not limit finite values.
float finiteOr (float v, float fallback) { return std::isfinite (v) ? v : fallback; }

juce::PathStrokeType stroke (float width) { return { width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt }; }

// Expects an open curve running from the left end of the axis to the right end. The fill works on
// a copy that is led down to the 0 dB line and back, so the stroke follows the curve alone and not
// the closing edges.
void fillAndStroke (juce::Graphics& g, const juce::Path& path, const SubBoosterUi::PictureAxes& ax, juce::Colour accent)
{
    auto area = path;
    area.lineTo (ax.x0 + ax.pw, ax.y (0.0));
    area.lineTo (ax.x0, ax.y (0.0));
    area.closeSubPath();
    g.setColour (accent.withAlpha ((juce::uint8) 0x47));
    g.fillPath (area);
    g.setColour (accent);
    g.strokePath (path, stroke (2.4f));
}

// drawPhonePicture fills its ground with the same colour written as a literal. The two must stay
// equal, or the caption plates show up as patches on the picture.
constexpr juce::uint32 pictureFill = 0xff101013, phoneBandTint = 0x21d9605a;

/** A caption of the phone picture, drawn once the grid, the curve and the markers are: on a
    plate of the picture's own ground (its fill, and the phone band's tint where the band
    reaches), so they pass under its letters rather than through them. */
struct PictureCaption
{
    juce::String text;
    juce::Rectangle<int> box; // drawn left-justified in it
    juce::Font font;
    juce::Colour colour;

    void draw (juce::Graphics& g, float bandRight) const
    {
        // The plate is as wide as the text, but no wider than the box, because drawText shortens a
        // longer text with an ellipsis to fit there.
        const auto letters = box.toFloat().withWidth (std::min ((float) box.getWidth(), font.getStringWidthFloat (text)));
        const auto plate = letters.expanded (2.0f, 0.0f);
        g.setColour (juce::Colour (pictureFill));
        g.fillRoundedRectangle (plate, 2.0f);
        // The opaque fill has just covered the band's tint, so it is laid again on the part left
        // of bandRight. For a marker at 100 Hz the caption starts 5 pixels right of it and the
        // plate 3, past the band, so it gets no tint.
        if (plate.getX() < bandRight)
        {
            g.setColour (juce::Colour (phoneBandTint));
            g.fillRect (plate.withRight (std::min (plate.getRight(), bandRight)));
        }
        g.setColour (colour);
        g.setFont (font);
        g.drawText (text, box, juce::Justification::centredLeft, true);
    }
};
} // namespace

namespace SubBoosterUi
{
// The later members are computed from gx, gy, gw and gh, and members are initialised in the order
// of their declaration, so those four must stay declared first. For the 420 x 256 plot at (280,
// 32) this gives x0 = 286, pw = 408, top = 36 and bottom = 268.
PictureAxes::PictureAxes (juce::Rectangle<float> g)
    : gx (g.getX()), gy (g.getY()), gw (g.getWidth()), gh (g.getHeight()), x0 (gx + 6.0f), pw (std::max (0.0f, gw - 12.0f)),
      top (gy + 4.0f), bottom (gy + gh - 20.0f)
{
}

float PictureAxes::x (double hz) const
{
    // Equal frequency ratios take equal widths: with x0 = 286 and pw = 408, 20 Hz lies at 286, 100
    // Hz at about 505 and 400 Hz at 694. The floor keeps the logarithm finite for zero or negative
    // input. Frequencies outside the range are not clamped and land outside the axis.
    return x0 + pw * (float) (std::log (std::max (1.0e-6, hz) / lowHz) / std::log (highHz / lowHz));
}

// The range of 21 dB covers gh - 36 pixels, with +18 dB at gy + 16 and -3 dB exactly on bottom. In
// the 256 pixel high plot at y = 32, 0 dB falls at about 236.6. Levels outside the range are not
// clamped.
float PictureAxes::y (double db) const { return gy + 16.0f + (gh - 36.0f) * (float) (1.0 - (db + 3.0) / 21.0); }

double boostResponseDb (double hz, double centreHz, double q, double gainDb)
{
    // The exponent is divided by 40, not 20, because the square root of the gain is used twice:
    // alpha is multiplied by it in the numerator and divided by it in the denominator. At the
    // centre frequency the ratio is therefore a squared; for 6 dB, a is about 1.41 and the result
    // is 6 dB again.
    const double a = std::pow (10.0, gainDb / 40.0);
    const double w0 = juce::MathConstants<double>::twoPi * centreHz / 48000.0;
    // The floor under q prevents a division by zero.
    const double alpha = std::sin (w0) / (2.0 * std::max (1.0e-3, q));
    const double a0 = 1.0 + alpha / a;
    const double b0 = (1.0 + alpha * a) / a0, b1 = -2.0 * std::cos (w0) / a0, b2 = (1.0 - alpha * a) / a0;
    // The numerator and denominator of a peaking filter share their middle coefficient, so a1 is
    // simply b1. All the coefficients are already divided by a0, which is why the denominator
    // below starts with 1.
    const double a1 = b1, a2 = (1.0 - alpha / a) / a0;
    // Evaluates the filter on the unit circle at the asked frequency: z1 and z2 are the delays of
    // one and two samples. The floors on both magnitudes keep the division and the logarithm
    // finite.
    const double w = juce::MathConstants<double>::twoPi * hz / 48000.0;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = std::polar (1.0, -2.0 * w);
    const double n = std::max (1.0e-9, std::abs (b0 + b1 * z1 + b2 * z2));
    const double d = std::max (1.0e-9, std::abs (1.0 + a1 * z1 + a2 * z2));
    return 20.0 * std::log10 (n / d);
}

double subBumpDb (double hz, double subHz, double heightDb)
{
    // A bell curve over the natural logarithm of the frequency ratio; 0.22 sets its width, so the
    // value is not a count of octaves. For a 50 Hz sub the level has fallen to about 37 % of the
    // height at 62.3 Hz and is practically zero at 100 Hz. hz must be above zero; the callers here
    // pass 20 to 400.
    const double octaves = std::log (hz / std::max (1.0, subHz)) / 0.22;
    return heightDb * std::exp (-octaves * octaves);
}

// Amount 50 gives 8.4 dB and 100 gives 16.8 dB, which still fits under the +18 dB line. Below an
// Amount of about 2.4 the floor takes over, so a small bump stays visible even at zero.
double subBumpHeightDb (double amount) { return std::max (0.4, 1.4 * 0.12 * amount); }
} // namespace SubBoosterUi

SubBoosterEditor::SubBoosterEditor (InsertEffect& fx)
    : effect (fx), knobs (fx, *this), amountKnob (*fx.paramInfo (amountParam)), meter (fx)
{
    // NaN equals nothing, not even itself, so the first timer tick sees every value as changed and
    // stores the real ones.
    lastValues.fill (std::numeric_limits<float>::quiet_NaN());
    // Must be set before the first addPills call, which copies the colour into its buttons.
    accent = juce::Colour (EffectUi::categoryColour (tr ("Sub Booster")));
    setSize (900, 520);
    meter.setBounds (720, 416, 170, 94);
    addAndMakeVisible (meter);
    // Both plot rectangles leave room at the top for the section title. They are derived here,
    // ahead of the picture component's bounds and of any painting that uses them.
    pictureArea = lowEndArea.withTrimmedLeft (10).withTrimmedTop (22).withTrimmedRight (10).withTrimmedBottom (12);
    wavePlotArea = waveArea.withTrimmedLeft (10).withTrimmedTop (22).withTrimmedRight (10).withTrimmedBottom (12);

    addPills (modeParam, { "Octave", "Boost" }, { modeArea.getX() + 10, modeArea.getY() + 22, modeArea.getWidth() - 20, 30 }, "Mode",
              tr ("Octave: makes a sub one octave below the bass of the sound. Boost: a resonant bell at the bass frequency."));

    // Set without notification, here and in refresh, so that showing a value does not write it
    // back to the effect.
    amountKnob.setValue (param (amountParam), juce::dontSendNotification);
    amountKnob.setTitle (EffectEditors::paramName (effect, amountParam));
    // The large knob is not part of the knob bank, so it does its own parameter write, value text
    // and picture update.
    amountKnob.onValueChange = [this]
    {
        const double v = amountKnob.getValue();
        EffectEditors::writeClamped (effect, amountParam, (float) v);
        amountValue.setText (EffectUi::formatParamValue (*effect.paramInfo (amountParam), v), juce::dontSendNotification);
        repaintPictures();
        updatePictureDescription();
    };
    amountKnob.setBounds (modeArea.getX() + modeArea.getWidth() / 2 - 59, modeArea.getY() + 62, 118, 118);
    addAndMakeVisible (amountKnob);
    clicker.attach (amountKnob, EffectEditors::paramName (effect, amountParam));

    for (auto* label : { &amountValue, &amountCaption })
    {
        // The two labels let clicks through and are hidden from assistive technology, since the
        // knob already carries the parameter's name as its title.
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        label->setAccessible (false);
        addAndMakeVisible (*label);
    }
    amountValue.setFont (boldFont (18.0f));
    amountValue.setColour (juce::Label::textColourId, juce::Colour (textBright));
    amountCaption.setFont (boldFont (10.0f));
    amountCaption.setColour (juce::Label::textColourId, EffectUi::readableOnSection (juce::Colour (textDim), bodyTextContrast));
    amountCaption.setText (tr ("SUB"), juce::dontSendNotification);
    amountValue.setBounds (modeArea.getX() + 10, amountKnob.getBottom() + 2, modeArea.getWidth() - 20, 22);
    amountCaption.setBounds (modeArea.getX() + 10, amountValue.getBottom(), modeArea.getWidth() - 20, 14);

    // Three columns 62 pixels apart, 186 in all, centred in the section: x0 is 42. The rows hang
    // from the caption above them, at y = 238 and 315, so moving the Amount knob moves them too.
    const int x0 = modeArea.getX() + (modeArea.getWidth() - 186) / 2;
    const int y1 = amountCaption.getBottom() + 10, y2 = amountCaption.getBottom() + 87;
    const auto cell = [] (int x, int y)
    { return juce::Rectangle<int> (x, y, EffectEditors::KnobBank::cellWidth, EffectEditors::KnobBank::cellHeight); };
    knobs.add (subParam, cell (x0, y1));
    knobs.add (sourceParam, cell (x0 + 62, y1));
    knobs.add (6, cell (x0 + 124, y1));
    knobs.add (boostFreqParam, cell (x0, y2));
    knobs.add (boostQParam, cell (x0 + 62, y2));

    addPills (7, { "Off", "On" }, { modeArea.getX() + 40, modeArea.getBottom() - 46, modeArea.getWidth() - 80, 26 }, "Mono Sub",
              tr ("On: the sub is made from the sum of left and right (one sub in the middle). Off: from each side."));
    knobs.add (harmonicsParam, cell (phoneArea.getX() + phoneArea.getWidth() / 2 - 31, phoneArea.getY() + 26));
    addPills (monoBelowParam, { "Off", "On" }, { bassMonoArea.getX() + 10, bassMonoArea.getY() + 22, bassMonoArea.getWidth() - 20, 26 }, "Mono Below",
              tr ("On: everything below Mono Freq is made mono (the bass stays in the middle). Off: the bass is not touched."));
    knobs.add (monoFreqParam, cell (bassMonoArea.getX() + bassMonoArea.getWidth() / 2 - 31, bassMonoArea.getY() + 56));
    const int cx = safetyArea.getX() + safetyArea.getWidth() / 2;
    knobs.add (infraParam, cell (cx - 62, safetyArea.getY() + 24));
    knobs.add (10, cell (cx, safetyArea.getY() + 24));
    addPills (11, { "Off", "On" }, { safetyArea.getX() + 10, safetyArea.getBottom() - 34, safetyArea.getWidth() - 20, 26 }, "Safe",
              tr ("On: the sound never goes over 0 dBFS (a soft clip that only works above 0.89)."));

    knobs.onChange = [this] (int)
    {
        repaintPictures();
        updatePictureDescription();
    };

    // An empty component that paints nothing: it lies over the picture, which the editor itself
    // paints, to give screen readers a title and a description. Mouse clicks pass through it.
    lowEndPicture.setTitle (tr ("Low end picture"));
    lowEndPicture.setInterceptsMouseClicks (false, false);
    lowEndPicture.setBounds (pictureArea);
    addAndMakeVisible (lowEndPicture);

    // Comes last because it touches the knobs, the pill groups and the picture component, which
    // must all be set up by then.
    refresh();
    startTimer (250);
}

SubBoosterEditor::~SubBoosterEditor()
{
    // Stopped first, because the Timer base class would stop itself only after the members its
    // callback uses are gone.
    stopTimer();
    pills.clear();
}

void SubBoosterEditor::addPills (int p, const juce::StringArray& items, juce::Rectangle<int> area, const juce::String& label, const juce::String& tooltip)
{
    // The array owns the group, and the group's own list holds the buttons, so the raw pointers
    // here stay valid until pills is cleared.
    auto* group = pills.add (new EffectEditors::PillGroup());
    group->paramIndex = p;
    const auto name = EffectEditors::paramName (effect, p);
    for (int i = 0; i < items.size(); ++i)
    {
        // Joins the label and the choice, as in "Mono Below On", so that the several Off and On
        // buttons can be told apart when read aloud.
        const auto spoken = tr (label) + " " + tr (items[i]);
        auto* pill = group->pills.add (new EffectEditors::PillButton (tr (items[i])));
        pill->setTitle (spoken);
        pill->setTooltip (tooltip);
        pill->setColour (juce::TextButton::buttonOnColourId, accent.withAlpha ((juce::uint8) 0x8c));
        pill->setBounds (EffectEditors::pillBounds (area, items.size(), i));
        // The index, choice and text are captured by value because they are locals of this call.
        // The inner callback refreshes the whole editor, which brings the other buttons of the
        // group into line with the new value.
        pill->onClick = [this, p, i, spoken]
        { EffectEditors::PillGroup::click (effect, p, i, spoken, [this]
                                           { refresh(); }); };
        addAndMakeVisible (*pill);
        clicker.attach (*pill, name);
    }
}

void SubBoosterEditor::repaintPictures()
{
    // Repaints the two picture sections rather than the whole editor, as the rest of the painted
    // background does not depend on the parameters.
    for (auto area : { lowEndArea, waveArea })
        if (const auto clipped = area.getIntersection (getLocalBounds()); ! clipped.isEmpty())
            repaint (clipped);
}

void SubBoosterEditor::refresh()
{
    // Does not write lastValues, which belongs to timerCallback; a change already shown by this
    // call is therefore noticed once more at the next tick.
    knobs.refresh();
    const float amount = param (amountParam);
    amountKnob.setValue (amount, juce::dontSendNotification);
    amountValue.setText (EffectUi::formatParamValue (*effect.paramInfo (amountParam), amount), juce::dontSendNotification);
    for (auto* group : pills)
        group->refresh (effect);
    repaintPictures();
    updatePictureDescription();
}

void SubBoosterEditor::timerCallback()
{
    // Every value is compared, so changes that would cancel out in a sum still show.
    bool changed = false;
    // Runs through to the end even after a difference is found, so one pass stores all the new
    // values and several simultaneous changes cause a single refresh.
    for (int i = 0; i < paramCount; ++i)
    {
        const float v = param (i);
        if (! (v == lastValues[(size_t) i]))
        {
            changed = true;
            lastValues[(size_t) i] = v;
        }
    }
    if (changed)
        refresh();
}

void SubBoosterEditor::updatePictureDescription()
{
    juce::String text;
    // Follows the same mode test as the picture, so words and drawing agree. In Boost mode the
    // gain is 0.12 dB per unit of Amount: 50 is spoken as 6.0 decibels.
    if (roundedParam (effect, modeParam) == 1)
        text << tr ("Boost mode: a bell at ") << whole (param (boostFreqParam)) << tr (" hertz, plus ")
             << juce::String (0.12 * finiteOr (param (amountParam), 0.0f), 1) << tr (" decibels");
    else
        text << tr ("Octave mode: a sub at ") << whole (param (subParam)) << tr (" hertz from the sound below ") << whole (param (sourceParam))
             << tr (" hertz");
    text << tr (". Amount ") << whole (param (amountParam)) << tr (" percent, harmonics ") << whole (param (harmonicsParam)) << tr (" percent.");
    if (param (monoBelowParam) > 0.5f)
        text << tr (" Mono below ") << whole (param (monoFreqParam)) << tr (" hertz.");
    lowEndPicture.setDescription (text);
}

void SubBoosterEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (stripAreaBg));
    EffectUi::drawSection (g, modeArea, tr ("MODE + SUB"), true);
    EffectUi::drawSection (g, lowEndArea, tr ("LOW END  (20 - 400 Hz)"), false);
    EffectUi::drawSection (g, waveArea, tr ("SUB WAVE"), false);
    EffectUi::drawSection (g, phoneArea, tr ("PHONE SPEAKERS"), false);
    EffectUi::drawSection (g, bassMonoArea, tr ("BASS MONO"), false);
    EffectUi::drawSection (g, safetyArea, tr ("SAFETY + OUTPUT"), false);
    // The pictures go over the section backgrounds, so they must come after the drawSection calls.
    // Child components are painted later, on top of all this.
    drawPhonePicture (g);
    drawWave (g);
    g.setColour (juce::Colour (textDim));
    g.setFont (juce::Font (9.0f));
    g.drawText (tr ("SUB FROM MONO MIX"), modeArea.getX(), modeArea.getBottom() - 62, modeArea.getWidth(), 12, juce::Justification::centred, true);
}

void SubBoosterEditor::drawWave (juce::Graphics& g)
{
    const auto h = wavePlotArea.toFloat();
    g.setColour (juce::Colour (0xff101013));
    g.fillRoundedRectangle (h, 4.0f);
    g.setColour (juce::Colour (sectionBorder).withAlpha ((juce::uint8) 0xcc));
    g.drawRoundedRectangle (h, 4.0f, 1.0f);
    const float centre = h.getY() + h.getHeight() / 2.0f;
    if (h.getRight() - 6.0f > h.getX() + 6.0f)
    {
        g.setColour (juce::Colour (0xff2a2a30));
        g.fillRect (h.getX() + 6.0f, (float) (int) centre, h.getWidth() - 12.0f, 1.0f);
    }
    // Relative height of the wave: Amount 50 gives 0.6, and from about 84 upwards it stays at 1.
    // The lower limit of 0.05 keeps a faint wave visible at Amount 0.
    float a = std::min (1.0f, finiteOr (param (amountParam), 0.0f) * 0.012f);
    a = std::max (a, 0.05f);
    // The third harmonic reaches at most a third of the sub's height. With Amount 50 and harmonics
    // 50 it is 0.5 x 0.6 x 0.33, about 0.1.
    const float a3 = finiteOr (param (harmonicsParam), 0.0f) * 0.01f * a * 0.33f;
    // Negative because screen y grows downwards: a positive sine value must rise above the centre
    // line. A full wave takes 38 % of the plot height to each side, which leaves room for the
    // captions.
    const float k = -0.38f * h.getHeight();
    juce::Path sub, harmonics;
    sub.startNewSubPath (h.getX() + 8.0f, centre);
    harmonics.startNewSubPath (h.getX() + 8.0f, centre);
    for (int i = 1; i <= 200; ++i)
    {
        const float x = h.getX() + 8.0f + (h.getWidth() - 16.0f) * (float) i / 200.0f;
        // Four pi over 200 steps draws two periods, with 100 points to each.
        const float t = 4.0f * juce::MathConstants<float>::pi * (float) i / 200.0f;
        sub.lineTo (x, centre + k * a * std::sin (t));
        harmonics.lineTo (x, centre + k * (a * std::sin (t) + a3 * std::sin (3.0f * t)));
    }
    g.setColour (juce::Colour (0xcc5aa0e6));
    g.strokePath (harmonics, stroke (1.4f));
    g.setColour (juce::Colour (0xff6bc46b));
    g.strokePath (sub, stroke (2.6f));
    g.setFont (boldFont (10.0f));
    g.drawText (tr ("SUB"), wavePlotArea.getX() + 8, wavePlotArea.getY() + 3, 60, 12, juce::Justification::centredLeft);
    g.setColour (juce::Colour (0xff5aa0e6));
    g.drawText (tr ("+ harmonics"), wavePlotArea.getX() + 52, wavePlotArea.getY() + 3, 90, 12, juce::Justification::centredLeft);
}

void SubBoosterEditor::drawPhonePicture (juce::Graphics& g)
{
    const SubBoosterUi::PictureAxes ax (pictureArea.toFloat());
    const auto box = pictureArea.toFloat();
    g.setColour (juce::Colour (0xff101013));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (juce::Colour (sectionBorder).withAlpha ((juce::uint8) 0xcc));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    g.setColour (juce::Colour (phoneBandTint));
    g.fillRect (ax.x0, ax.top, ax.x (100.0) - ax.x0, ax.bottom - ax.top);
    // Captions are gathered while the layers are drawn and painted at the very end, so that no
    // later line or fill crosses their letters.
    std::vector<PictureCaption> captions;
    captions.push_back ({ tr ("PHONE / LAPTOP: BARELY AUDIBLE BELOW 100 Hz"),
                          { (int) ax.x0 + 30, (int) ax.top + 3, (int) (ax.x (300.0) - ax.x0) - 30, 12 },
                          boldFont (10.0f),
                          juce::Colour (0xfff0a09a) });

    g.setFont (juce::Font (9.0f));
    // The picture stays dark in every theme: a light theme's dim text turns light on it, half as
    // much again as the body ratio, for the tinted phone band and the boost curve under the labels.
    // The last frequency number overhangs the graph's right edge onto its lighter frame.
    const juce::Colour scaleGrounds[] = { juce::Colour (0xff101013), juce::Colour (0xff3a3a3e) };
    const auto scaleText = readableOnAll (juce::Colour (textDim), scaleGrounds, 1.5 * bodyTextContrast);
    for (int f : { 20, 30, 50, 80, 100, 200, 400 })
    {
        const int x = (int) ax.x (f);
        if (ax.bottom > ax.top)
        {
            g.setColour (juce::Colour (0xff2a2a30));
            g.fillRect ((float) x, ax.top, 1.0f, ax.bottom - ax.top);
        }
        g.setColour (scaleText);
        g.drawText (juce::String (f), x - 16, (int) ax.bottom + 3, 32, 12, juce::Justification::centred);
    }
    const char* const levelLabels[] = { "0", "+6", "+12", "+18" };
    // Draws just the level lines. Their numbers follow after the curves, in the same 9 point font
    // that is current here; the gap left for them is measured with it, so both places must use the
    // same size.
    for (int i = 0; i < 4; ++i)
    {
        const int y = (int) ax.y (6.0 * i);
        // Each level's line starts after its number, so it does not run through the figures.
        const float lineStart = std::max (ax.x0, ax.gx + 7.0f + g.getCurrentFont().getStringWidthFloat (levelLabels[i]) + 3.0f);
        if (ax.gx + ax.gw - 6.0f > lineStart)
        {
            g.setColour (juce::Colour (0xff2a2a30));
            g.fillRect (lineStart, (float) y, ax.gx + ax.gw - 6.0f - lineStart, 1.0f);
        }
    }

    // Shades what lies below the infrasonic cut. At 20 Hz or lower the width is held at zero, and
    // the fallback for an unusable value is 20, which means no shade.
    g.setColour (juce::Colour (0x73000000));
    g.fillRect (ax.x0, ax.top, std::max (0.0f, ax.x (finiteOr (param (infraParam), 20.0f)) - ax.x0), ax.bottom - ax.top);

    const float boostDb = 0.12f * finiteOr (param (amountParam), 0.0f);
    if (roundedParam (effect, modeParam) == 1)
    {
        const double f0 = finiteOr (param (boostFreqParam), 55.0f), q = finiteOr (param (boostQParam), 1.0f);
        juce::Path path;
        path.startNewSubPath (ax.x0, ax.y (SubBoosterUi::boostResponseDb (lowHz, f0, q, boostDb)));
        for (int i = 1; i <= 160; ++i)
        {
            // Steps by equal ratios from 20 to 400 Hz, which puts the points at equal distances on
            // the logarithmic axis, about 2.5 pixels apart.
            const double f = lowHz * std::pow (20.0, i / 160.0);
            path.lineTo (ax.x (f), ax.y (SubBoosterUi::boostResponseDb (f, f0, q, boostDb)));
        }
        fillAndStroke (g, path, ax, accent);
        // The bell reaches its full gain exactly at its centre, so the marker can start at boostDb
        // without evaluating the curve again.
        const float peakY = ax.y (boostDb);
        g.setColour (juce::Colour (0xff6bc46b));
        if (ax.bottom > peakY)
            g.fillRect ((float) (int) ax.x (f0), peakY, 1.0f, ax.bottom - peakY);
        captions.push_back ({ tr ("BOOST ") + whole ((float) f0) + " Hz  +" + juce::String (boostDb, 1) + " dB",
                              { (int) ax.x (f0) + 5, (int) ax.bottom - 28, 150, 12 },
                              boldFont (11.0f),
                              juce::Colour (0xff6bc46b) });
    }
    else
    {
        const double source = finiteOr (param (sourceParam), 120.0f), subHz = finiteOr (param (subParam), 50.0f);
        g.setColour (juce::Colour (0x1a5aa0e6));
        g.fillRect (ax.x0, ax.top, std::max (0.0f, ax.x (source) - ax.x0), ax.bottom - ax.top);
        g.setColour (juce::Colour (0xff5aa0e6));
        g.setFont (juce::Font (10.0f));
        g.drawText (tr ("source"), (int) ax.x (source) - 44, (int) ax.bottom - 14, 40, 12, juce::Justification::centredRight);

        const double height = SubBoosterUi::subBumpHeightDb (finiteOr (param (amountParam), 0.0f));
        juce::Path path;
        path.startNewSubPath (ax.x0, ax.y (SubBoosterUi::subBumpDb (lowHz, subHz, height)));
        for (int i = 1; i <= 120; ++i)
        {
            const double f = lowHz * std::pow (20.0, i / 120.0);
            path.lineTo (ax.x (f), ax.y (SubBoosterUi::subBumpDb (f, subHz, height)));
        }
        fillAndStroke (g, path, ax, accent);
        const float peakY = ax.y (height);
        g.setColour (juce::Colour (0xff6bc46b));
        if (ax.bottom > peakY)
            g.fillRect ((float) (int) ax.x (subHz), peakY, 1.0f, ax.bottom - peakY);
        captions.push_back ({ tr ("SUB ") + whole ((float) subHz) + " Hz", { (int) ax.x (subHz) + 5, (int) ax.bottom - 28, 90, 12 }, boldFont (11.0f), juce::Colour (0xff6bc46b) });

        // Bars at three and five times the sub frequency, scaled by the bump's height. With Amount
        // 50 and harmonics 50 the base is 4.2 dB, giving bars of about 2.5 and 1.5 dB. A bar
        // beyond the axis is left out: a 100 Hz sub shows the one at 300 Hz but not the one at
        // 500.
        const double harmonics = height * finiteOr (param (harmonicsParam), 0.0f) / 100.0;
        g.setColour (juce::Colour (0xe65aa0e6));
        const std::pair<double, double> bars[] = { { 3.0, 0.6 }, { 5.0, 0.35 } };
        for (const auto& [n, share] : bars)
            if (n * subHz <= highHz)
                g.drawLine (ax.x (n * subHz), ax.y (share * harmonics), ax.x (n * subHz), ax.y (0.0), 2.2f);
    }

    // The level numbers stand at the left edge, inside the shade of the infrasonic cut and under
    // the start of the curve's fill: drawn over both, they keep the contrast they were given.
    g.setFont (juce::Font (9.0f));
    g.setColour (scaleText);
    for (int i = 0; i < 4; ++i)
        g.drawText (levelLabels[i], (int) ax.gx + 7, (int) ax.y (6.0 * i) - 6, 26, 12, juce::Justification::centredLeft);

    if (param (monoBelowParam) > 0.5f)
    {
        // The marker is a dashed line built by hand, 4 pixels drawn and 3 left open, with the last
        // dash cut at the bottom of the graph.
        const double monoHz = finiteOr (param (monoFreqParam), 120.0f);
        const float x = ax.x (monoHz);
        g.setColour (juce::Colour (0xe66bc46b));
        if (ax.bottom - ax.top >= 0.1f)
            for (float y = ax.top; y < ax.bottom; y += 7.0f)
                g.drawLine (x, y, x, std::min (y + 4.0f, ax.bottom), 1.4f);
        g.setFont (juce::Font (10.0f));
        g.drawText (tr ("mono below ") + whole ((float) monoHz) + " Hz", (int) x + 4, (int) ax.top + 18, 120, 12, juce::Justification::centredLeft);
    }
    for (const auto& caption : captions)
        caption.draw (g, ax.x (100.0));
}

std::unique_ptr<juce::Component> makeSubBoosterEditor (InsertEffect& effect)
{
    // The constructor dereferences the description of parameter 5 and the timer reads indices 0 to
    // 13, so an effect with another count must not get this editor. The caller has to handle the
    // null result.
    if (effect.numParams() != SubBoosterEditor::paramCount)
        return nullptr;
    return std::make_unique<SubBoosterEditor> (effect);
}
