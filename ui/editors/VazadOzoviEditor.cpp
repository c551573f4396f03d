/*
 * Draws and runs the editor of a four-band saturator, with the effect's parameters as the one
 * shared state. Edits go from a handle, style screen, knob or button into the effect, and onChange
 * callbacks then repaint the screens that draw those values. In the other direction, a timer
 * compares the parameters with their last seen values and refreshes the controls without
 * notification, so a refresh does not write back. Parameters are addressed by fixed index, which
 * is why makeVazadOzoviEditor checks the effect's layout before it builds the editor.
 */
#include "ui/editors/VazadOzoviEditor.h"

#include "ui/controls/EffectEditorFactory.h"
#include "ui/controls/EffectTexts.h"
#include "ui/editors/FaceSkins.h"
#include "ui/editors/GoldUi.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace SaturatorUi
{
namespace
{
// Indices 0 to 2 are the crossovers, then come six parameters for each of the four bands (3 to
// 26), then the three global ones. styles is the highest style index plus one and sets the clamp
// in styleIndex.
constexpr int crossovers = 3, bands = 4, styles = 12, autoGainParam = 27, mixParam = 28, outputParam = 29;
const char* const bandNames[] = { "Low", "Lo-Mid", "Mid", "High" };
const char* const bandCaps[] = { "LOW", "LO-MID", "MID", "HIGH" };
constexpr juce::uint32 gold = 0xffc8a96a, grey = 0xff55534c;

// A band's block starts at 6 * band + 3 and runs style, drive, tone, level, mute, solo. For band 2
// that is 15, 16, 17, 18, 19 and 20. Tone and level have no helper here; the editor's constructor
// works out 6 * b + 5 and 6 * b + 6 itself.
int styleParam (int band) { return 6 * band + 3; }
int driveParam (int band) { return 6 * band + 4; }
int muteParam (int band) { return 6 * band + 7; }
int soloParam (int band) { return 6 * band + 8; }

juce::String paramName (const InsertEffect& effect, int index) { return juce::String (juce::CharPointer_UTF8 (effect.paramInfo (index)->name)); }

// Splits the parameter's "|"-separated choice text. A null pointer gives an empty list, so callers
// compare their index with size() before they read an entry.
juce::StringArray choicesOf (const InsertEffect& effect, int index)
{
    const auto* choices = effect.paramInfo (index)->choices;
    return juce::StringArray::fromTokens (choices != nullptr ? juce::String (juce::CharPointer_UTF8 (choices)) : juce::String(), "|", "");
}

// Maps 20 Hz to 20 kHz onto 0 to 1 logarithmically, three decades in all: 200 Hz gives 1/3 and 2
// kHz gives 2/3. Values below 20 Hz and NaN give 0, values above 20 kHz give 1.
// BandScreen::mouseDrag holds the inverse, so the two must change together.
float pos (float hertz) { return hertz < 20.0f || std::isnan (hertz) ? 0.0f : std::log10 (std::min (hertz, 20000.0f) / 20.0f) / 3.0f; }

// Keeps shortcuts with a modifier, such as Ctrl + Return, from being taken as the bare key.
bool plainKey (const juce::KeyPress& key)
{
    const auto m = key.getModifiers();
    return ! m.isShiftDown() && ! m.isCtrlDown() && ! m.isAltDown() && ! m.isCommandDown();
}

juce::Font boldFont (float height, float kerning = 0.0f)
{
    auto font = juce::Font (height).withTypefaceStyle ("Bold");
    return kerning != 0.0f ? font.withExtraKerningFactor (kerning) : font;
}
} // namespace

juce::uint32 bandColour (int band)
{
    // Opaque ARGB values. BandScreen::paint strips the alpha byte to make the translucent fill,
    // and the index is clamped, so band 7 would get the last colour.
    static const juce::uint32 colours[] = { 0xffd9a441, 0xffcf6d4a, 0xff4fb08f, 0xff5b9bd5 };
    return colours[juce::jlimit (0, bands - 1, band)];
}

// 1234 Hz reads "1.23 kHz" and 440.4 Hz reads "440 Hz". The unit is chosen before rounding, so
// 999.6 reads "1000 Hz".
juce::String hertzText (float hertz)
{
    if (hertz >= 1000.0f)
        return juce::String (hertz / 1000.0f, 2) + " kHz";
    // NaN fails the comparison above and ends up here as 0. The clamp comes before the cast
    // because converting a float outside int's range is undefined.
    return juce::String ((int) std::round (std::isnan (hertz) ? 0.0f : juce::jlimit (-1.0e6f, 1.0e6f, hertz))) + " Hz";
}

int styleIndex (float value)
{
    if (std::isnan (value))
        return 0;
    return (int) std::round (juce::jlimit (0.0f, (float) (styles - 1), value));
}

// One transfer curve per style, for an input u that already carries the drive gain. The styles
// that shift u inside tanh subtract the tanh of that shift (0.379949 is tanh 0.4), so that silence
// still maps to about zero. Style 9 has no case here: it is a staircase that depends on the drive,
// which curvePoints computes itself.
float styleCurve (int style, float u)
{
    static const float t008 = std::tanh (0.08f), t025 = std::tanh (0.25f);
    switch (style)
    {
        case 0:
            return std::tanh (u + 0.08f) - t008;
        case 1:
            return std::tanh (u + 0.25f) - t025;
        case 2:
            // The factors are 2/pi and pi/2: together they give a slope of 1 at zero and limits of
            // -1 and 1.
            return 0.6366198f * std::atan (1.5707963f * u);
        case 3:
        {
            // The clamp sits where the cubic turns flat: at 1.5 the result is 1.5 - 0.1481481 *
            // 3.375, about 1, with slope zero. Without it the curve would bend back down for
            // larger inputs.
            const auto k = juce::jlimit (-1.5f, 1.5f, u);
            return k - 0.1481481f * k * k * k;
        }
        case 4:
            return u / std::cbrt (std::abs (u * u * u) + 1.0f);
        case 5:
            return juce::jlimit (-1.0f, 1.0f, u);
        case 6:
            return 0.8f * (std::tanh (3.0f * u + 0.4f) - 0.379949f);
        case 7:
            return std::sin (1.5707963f * u);
        case 8:
        {
            const auto t = std::tanh (u);
            // For positive t this is t itself; for negative t it is -0.2 t, so the lower half is
            // folded upwards at a fifth of its size. An input with tanh -0.5 gives 0.1.
            return 0.4f * t + 0.6f * std::abs (t);
        }
        case 10:
            return 1.1f * (std::tanh (0.8f * u + 0.1f) - 0.099668f);
        case 11:
            return 0.9f * std::tanh (2.5f * (std::tanh (2.0f * u + 0.15f) - 0.148885f));
        default:
            return u;
    }
}

// Samples the curve at 97 points over inputs -1 to 1, point 48 being input 0. StyleScreen::paint
// relies on that count and on the even spacing.
std::vector<float> curvePoints (float styleValue, float driveDb)
{
    std::vector<float> ys (97);
    const auto d = std::isnan (driveDb) ? 0.0f : juce::jlimit (-1000.0f, 1000.0f, driveDb);
    const auto style = styleIndex (styleValue);
    const auto crush = ! std::isnan (styleValue) && std::round (styleValue) == 9.0f;
    for (int i = 0; i <= 96; ++i)
    {
        const auto x = 2.0f * (float) i / 96.0f - 1.0f;
        if (crush)
        {
            // More drive means fewer bits: 0 dB gives 3 bits and q = 8, so steps of 1/8; 36 dB
            // gives 1 bit and q = 2, so steps of 1/2. Below 1 bit q stays at 2, and the upper
            // limit of 11 bits gives 2048.
            const auto bits = 3.0f - d / 18.0f;
            const auto q = bits < 1.0f ? 2.0f : std::pow (2.0f, std::min (bits, 11.0f));
            ys[(size_t) i] = std::round (x * q) / q;
        }
        else
        {
            // Decibels to linear gain: 20 dB multiplies the input by 10. At -100 dB and below the
            // gain is exactly zero, so the curve becomes a flat line.
            const auto g = d > -100.0f ? std::pow (10.0f, d / 20.0f) : 0.0f;
            ys[(size_t) i] = styleCurve (style == 9 ? 5 : style, g * x);
        }
    }
    return ys;
}

//==============================================================================
BandScreen::HandleProxy::HandleProxy (BandScreen& screen, int crossover, const juce::String& title, const juce::String& description,
                                      A11y::ValueSpec spec)
    : A11y::ValueProxy (title, description, std::move (spec)), owner (screen), index (crossover)
{
}

BandScreen::HandleProxy::~HandleProxy() = default;

// Delete or Backspace restores the parameter's default and Return opens the typed entry. Other
// keys, and these with a modifier, go on to the base class.
bool BandScreen::HandleProxy::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && plainKey (key))
    {
        // Goes through setCrossover like a drag, so the default too is held back by the
        // neighbouring crossovers.
        owner.setCrossover (index, owner.effect.paramInfo (index)->def);
        return true;
    }
    if (code == juce::KeyPress::returnKey && plainKey (key))
    {
        owner.openEntry (index);
        return true;
    }
    return A11y::ValueProxy::keyPressed (key);
}

// Gives each crossover two helpers: a fader that serves as the entry box for typed values, and an
// accessible proxy lying over the painted handle. Both change the value through setCrossover, so
// the spacing rule holds for mouse, typing and keyboard alike.
BandScreen::BandScreen (InsertEffect& fx) : effect (fx)
{
    setTitle (tr ("Bands and crossovers"));
    setTooltip (tr ("The four bands. Drag a gold handle to move a crossover. Double-click = type a value, Option / Alt + click = default."));
    for (int i = 0; i < crossovers; ++i)
    {
        const auto& info = *effect.paramInfo (i);
        auto& fader = crossoverFaders[(size_t) i];
        fader.setRange (info.min, info.max, 1.0);
        fader.defaultValue = info.def;
        fader.keepDecimal = 0;
        fader.setTitle (paramName (effect, i));
        fader.onValueChange = [this, i]
        { setCrossover (i, (float) crossoverFaders[(size_t) i].getValue()); };
        // Added without being made visible: the handle is painted by the screen, and openEntry
        // places the fader and opens its box when a value is to be typed.
        addChildComponent (fader);

        A11y::ValueSpec spec;
        spec.getValue = [this, i]
        {
            const auto v = effect.getParam (i);
            // The proxy works in octaves (log2 of hertz), so that a step is a musical interval
            // instead of a fixed number of hertz. The floor of 1 Hz keeps zero, negative and NaN
            // values from reaching the logarithm.
            return std::log2 (std::isnan (v) ? 1.0 : std::max ((double) v, 1.0));
        };
        spec.getText = [this, i]
        { return hertzText (effect.getParam (i)); };
        spec.setValue = [this, i] (double v)
        { setCrossover (i, (float) std::pow (2.0, v)); };
        spec.minimum = std::log2 (std::max ((double) info.min, 1.0));
        spec.maximum = std::log2 ((double) info.max);
        // A twelfth of an octave, one semitone: from 1000 Hz a step up asks for about 1059 Hz.
        spec.step = 1.0 / 12.0;
        auto* proxy = handleProxies.add (new HandleProxy (
            *this, i, paramName (effect, i), tr ("Crossover handle. Arrows move it, Shift + arrows move further, Return = type a value, Delete = default."),
            std::move (spec)));
        addAndMakeVisible (*proxy);
    }
}

BandScreen::~BandScreen()
{
    // The callbacks go first, so nothing that happens during teardown calls out to the editor. The
    // proxies hold a reference to this screen and are deleted here, while its members still exist.
    onChange = nullptr;
    for (auto& fader : crossoverFaders)
        fader.onValueChange = nullptr;
    handleProxies.clear();
}

// The 1 is the left border; the drawing area is two pixels narrower than the component. At a width
// of 880, 200 Hz lies at 1 + 878 / 3, about 293.7.
float BandScreen::xOf (float hertz) const { return 1.0f + (float) std::max (getWidth() - 2, 0) * pos (hertz); }

// Returns the nearest crossover less than 9 pixels away, or -1. The height of the pointer plays no
// part, so the whole vertical line can be grabbed. On equal distances the lower index wins,
// because the comparison is strict.
int BandScreen::hitTest (float x) const
{
    int best = -1;
    float bestDistance = 9.0f;
    for (int i = 0; i < crossovers; ++i)
    {
        const auto d = std::abs (x - xOf (effect.getParam (i)));
        if (d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// The common way in for drags, typed values, keys and resets. It stores the limited value, then
// moves the handle proxies, tells accessibility clients and calls onChange, in that order, so
// listeners find the new value and position in place. A bad index or NaN changes nothing.
void BandScreen::setCrossover (int i, float hertz)
{
    if (i < 0 || i >= crossovers || std::isnan (hertz))
        return;
    const auto& info = *effect.paramInfo (i);
    // Neighbours are kept a factor of 1.2 apart. With neighbours at 200 and 2000 Hz the middle
    // crossover can go from 240 to about 1667 Hz; the outer ones have a neighbour on one side and
    // the parameter's own limit on the other.
    const auto lower = i == 0 ? info.min : std::max (info.min, 1.2f * effect.getParam (i - 1));
    const auto upper = i == crossovers - 1 ? info.max : std::min (info.max, effect.getParam (i + 1) / 1.2f);
    // If the neighbours are so close that upper falls below lower, std::max collapses the range to
    // lower, so the result is still a single defined value.
    auto v = hertz < lower ? lower : std::min (hertz, std::max (lower, upper));
    if (std::isnan (v))
        v = info.def;
    // Rounds to whole hertz and clamps last, so rounding cannot carry the value out of the
    // parameter's own range.
    v = juce::jlimit (info.min, info.max, std::nearbyint (v));
    effect.params[(size_t) i].store (v, std::memory_order_relaxed);
    repaint();
    layoutHandles();
    if (auto* proxy = handleProxies[i])
        if (auto* handler = proxy->getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
    if (onChange)
        onChange();
}

// Lays the 12 x 20 proxies over the handles that paint draws at x - 6 and bottom - 46. If one of
// the two places changes, the other must follow, or the focus area and the picture part.
void BandScreen::layoutHandles()
{
    const auto h = (float) std::max (getHeight() - 2, 0);
    for (int i = 0; i < handleProxies.size(); ++i)
        handleProxies[i]->setBounds ((int) std::trunc (xOf (effect.getParam (i))) - 6, (int) std::trunc (h + 1.0f) - 46, 12, 20);
}

// Puts the fader over the handle's frequency label, which paint draws at the same height. The
// current value is set without notification, because otherwise just opening the box would run
// setCrossover.
void BandScreen::openEntry (int i)
{
    const auto h = (float) std::max (getHeight() - 2, 0);
    auto& fader = crossoverFaders[(size_t) i];
    fader.setBounds ((int) std::trunc (xOf (effect.getParam (i))) - 40, (int) std::trunc (h + 1.0f) - 62, 80, 14);
    fader.setValue (effect.getParam (i), juce::dontSendNotification);
    fader.openEntryBox();
}

void BandScreen::mouseMove (const juce::MouseEvent& e)
{
    const auto hit = hitTest (e.position.x);
    setMouseCursor (hit >= 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    if (hit != hoverIndex)
    {
        hoverIndex = hit;
        repaint();
    }
}

void BandScreen::mouseExit (const juce::MouseEvent&)
{
    hoverIndex = -1;
    repaint();
}

void BandScreen::mouseDown (const juce::MouseEvent& e)
{
    // -1 means no drag is under way. Alt + click resets the crossover and clears the index again,
    // so that moving the mouse before release does not drag the handle away from its default.
    dragIndex = hitTest (e.position.x);
    if (dragIndex >= 0 && e.mods.isAltDown())
    {
        setCrossover (dragIndex, effect.paramInfo (dragIndex)->def);
        dragIndex = -1;
    }
}

void BandScreen::mouseDrag (const juce::MouseEvent& e)
{
    if (dragIndex < 0)
        return;
    const auto w = (float) std::max (getWidth() - 2, 0);
    // The inverse of xOf: t = 0.5 gives 20 * 10^1.5, about 632 Hz. Positions beyond either edge
    // are held at 20 Hz and 20 kHz, and a screen without width counts as t = 0 instead of dividing
    // by zero.
    const auto t = w > 0.0f ? (e.position.x - 1.0f) / w : 0.0f;
    const auto hertz = t < 0.0f ? 20.0f : 20.0f * std::pow (10.0f, 3.0f * std::min (t, 1.0f));
    setCrossover (dragIndex, hertz);
}

void BandScreen::mouseUp (const juce::MouseEvent&)
{
    dragIndex = -1;
    repaint();
}

void BandScreen::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto hit = hitTest (e.position.x);
    // Alt is left out because an Alt + click has already reset the crossover in mouseDown.
    if (hit >= 0 && ! e.mods.isAltDown())
        openEntry (hit);
}

void BandScreen::resized() { layoutHandles(); }

void BandScreen::paint (juce::Graphics& g)
{
    const auto W = (float) std::max (getWidth() - 2, 0), H = (float) std::max (getHeight() - 2, 0);
    const auto bottom = H + 1.0f;
    g.setColour (juce::Colour (0xff0d0e10));
    g.fillRoundedRectangle (1.0f, 1.0f, W, H, 6.0f);
    g.setFont (juce::Font (10.0f));

    for (const auto f : { 50, 100, 200, 500, 1000, 2000, 5000, 10000 })
    {
        // Cut to a whole pixel so that the one-pixel grid line stays sharp.
        const auto x = std::trunc (xOf ((float) f));
        if (bottom - 16.0f > 19.0f)
        {
            g.setColour (juce::Colour (0xff1d1f22));
            g.fillRect (x, 19.0f, 1.0f, bottom - 16.0f - 19.0f);
        }
        // The scale's grey is the grid's; on the screen's near black it is lifted to read.
        g.setColour (readableOn (juce::Colour (0xff4a4842), juce::Colour (0xff0d0e10)));
        g.drawText (f >= 1000 ? juce::String (f / 1000) + "k" : juce::String (f),
                    juce::Rectangle<float> (x - 16.0f, std::trunc (bottom) - 15.0f, 32.0f, 12.0f), juce::Justification::centred, false);
    }

    // Band b fills the space from edges[b] to edges[b + 1], so the humps share their borders with
    // the crossover lines.
    float edges[bands + 1] = { 1.0f, xOf (effect.getParam (0)), xOf (effect.getParam (1)), xOf (effect.getParam (2)), W + 1.0f };
    bool anySolo = false;
    for (int b = 0; b < bands; ++b)
        anySolo = anySolo || effect.getParam (soloParam (b)) > 0.5f;

    const auto base = bottom - 18.0f;
    for (int b = 0; b < bands; ++b)
    {
        const bool muted = effect.getParam (muteParam (b)) >= 0.5f, soloed = effect.getParam (soloParam (b)) > 0.5f;
        // Muted bands are grey whatever the solo state. Once some band is soloed, the bands that
        // are not are grey too; without a solo each unmuted band keeps its own colour.
        const auto colour = juce::Colour (! muted && anySolo ? (soloed ? bandColour (b) : grey) : (muted ? grey : bandColour (b)));
        const auto left = edges[b], right = edges[b + 1];
        const auto v = effect.getParam (driveParam (b)) / 36.0f;
        // Negative because y grows downwards. The hump takes 18 % of the usable height at 0 dB and
        // all of it from 36 dB: with H = 154 and 18 dB it is 0.59 * 114, about 67 pixels. Negative
        // or NaN drive gets the 18 % hump, so the band stays visible.
        const auto height = v < 0.0f || std::isnan (v) ? -0.18f * (H - 40.0f) : -(0.18f + 0.82f * std::min (v, 1.0f)) * (H - 40.0f);
        juce::Path hump;
        hump.startNewSubPath (left, base);
        for (int i = 0; i <= 40; ++i)
        {
            const auto t = (float) i / 40.0f;
            const auto sine = std::sin (juce::MathConstants<float>::pi * t);
            // The power of 0.6 widens the sine into a fuller hump. The test is needed at the right
            // end, where the sine of a float pi comes out just below zero and a fractional power
            // of it would be NaN.
            hump.lineTo (left + (right - left) * t, base + height * (sine > 0.0f ? std::pow (sine, 0.6f) : 0.0f));
        }
        hump.lineTo (right, base);
        g.setColour (juce::Colour ((colour.getARGB() & 0xffffffu) | 0x29000000u));
        g.fillPath (hump);
        g.setColour (colour);
        g.strokePath (hump, juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        g.setFont (boldFont (11.0f));
        g.drawText (tr (bandCaps[b]), juce::Rectangle<float> (left, 5.0f, right - left, 14.0f), juce::Justification::centred, true);
    }

    for (int i = 0; i < crossovers; ++i)
    {
        const auto value = effect.getParam (i);
        const auto x = xOf (value);
        g.setColour (juce::Colour (i == dragIndex || i == hoverIndex ? gold : 0xb2c8a96a));
        // The line stops a pixel short of its frequency's label and goes on under it, so it
        // never runs through the label's figures.
        const juce::Rectangle<float> label (std::trunc (x < 35.0f ? 35.0f : std::min (x, W - 33.0f)) - 34.0f, std::trunc (bottom) - 62.0f, 68.0f, 14.0f);
        const auto lineTo = [&g, x] (float from, float to)
        {
            // Skips empty or reversed pieces, which occur when the screen is too low for a line
            // above or below the label.
            if (to > from)
                g.fillRect (std::trunc (x), from, 1.0f, to - from);
        };
        lineTo (19.0f, std::min (base, label.getY() - 1.0f));
        lineTo (std::max (19.0f, label.getBottom() + 1.0f), base);
        g.fillRoundedRectangle (x - 6.0f, bottom - 46.0f, 12.0f, 20.0f, 2.0f);
        g.setColour (juce::Colour (0xffece6d8));
        g.setFont (boldFont (11.0f));
        g.drawText (hertzText (value), label, juce::Justification::centred, false);
    }

    g.setColour (juce::Colour (0xff34332f));
    g.drawRoundedRectangle (1.0f, 1.0f, W, H, 6.0f, 1.0f);
}

//==============================================================================
StyleScreen::StyleScreen (InsertEffect& fx, int bandIndex) : effect (&fx), band (bandIndex)
{
    setWantsKeyboardFocus (true);
    setTitle (tr (bandNames[band]) + tr (" style"));
    setTooltip (tr ("The saturation style of this band and its curve at the current Drive. Click for the list of styles."));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

StyleScreen::~StyleScreen() { onChange = nullptr; }

// Writes the style, announces it and calls onChange, through which the editor repaints its screens
// and renames its style buttons. An index beyond the choice list is announced with an empty name.
void StyleScreen::choose (int style)
{
    const auto p = styleParam (band);
    goldui::writeParam (*effect, p, (float) style);
    const auto choices = choicesOf (*effect, p);
    goldui::announce (getTitle() + " " + tr (style < choices.size() ? choices[style] : juce::String()));
    repaint();
    if (onChange)
        onChange();
}

void StyleScreen::showMenu()
{
    ++menusShown;
    const auto choices = choicesOf (*effect, styleParam (band));
    const auto current = styleIndex (effect->getParam (styleParam (band)));
    juce::PopupMenu menu;
    // Item IDs start at 1 because JUCE's menu reports 0 when it is closed without a choice; the
    // callback takes the 1 off again.
    for (int i = 0; i < choices.size(); ++i)
        menu.addItem (i + 1, tr (choices[i]), true, i == current);
    // The menu answers later, when the editor may already be closed. The safe pointer turns null
    // with the component, and the result is then dropped.
    juce::Component::SafePointer<StyleScreen> weak (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [weak] (int result)
                        {
                            if (weak != nullptr && result > 0)
                                weak->choose (result - 1);
                        });
}

void StyleScreen::step (int delta)
{
    const auto n = std::max (choicesOf (*effect, styleParam (band)).size(), 1);
    const auto current = styleIndex (effect->getParam (styleParam (band)));
    // Wraps at both ends. In C++ -1 % 12 is -1, so n is added before the second remainder: from
    // style 0 a step back gives 11. The minimum of 1 for n prevents a remainder by zero when there
    // are no choices.
    choose (((current + delta) % n + n) % n);
}

void StyleScreen::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        showMenu();
}

bool StyleScreen::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if ((code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey) && plainKey (key))
    {
        showMenu();
        return true;
    }
    return false;
}

void StyleScreen::focusGained (FocusChangeType) { repaint(); }
void StyleScreen::focusLost (FocusChangeType) { repaint(); }

void StyleScreen::paint (juce::Graphics& g)
{
    const auto W = (float) std::max (getWidth() - 1, 0), H = (float) std::max (getHeight() - 1, 0);
    g.setColour (juce::Colour (0xff0d0e10));
    g.fillRoundedRectangle (0.5f, 0.5f, W, H, 4.0f);
    g.setColour (juce::Colour (hasKeyboardFocus (false) ? gold : 0xff34332f));
    g.drawRoundedRectangle (0.5f, 0.5f, W, H, 4.0f, 1.0f);

    const auto plotW = std::max (W - 20.0f, 0.0f), plotH = std::max (H - 12.0f, 0.0f);
    const auto midY = 6.5f + plotH / 2.0f;
    g.setColour (juce::Colour (0xff1d1f22));
    if (plotW > 0.0f)
        g.fillRect (10.5f, std::trunc (midY), plotW, 1.0f);
    if (plotH > 0.0f)
        g.fillRect (std::trunc (10.5f + plotW / 2.0f), 6.5f, 1.0f, plotH);

    const auto ys = curvePoints (effect->getParam (styleParam (band)), effect->getParam (driveParam (band)));
    // The curve is scaled by its own largest value, so it shows the shape and not the level: the
    // peak reaches the plot's edge at low and high drive alike. The floor of 0.001 avoids a
    // division by zero and keeps a nearly silent curve flat.
    auto peak = 0.001f;
    for (const auto y : ys)
        if (std::abs (y) > peak)
            peak = std::abs (y);
    juce::Path curve;
    curve.startNewSubPath (10.5f, midY - ys[0] * (plotH / 2.0f) / peak);
    for (int i = 1; i <= 96; ++i)
        curve.lineTo (10.5f + (float) i * plotW / 96.0f, midY - ys[(size_t) i] * (plotH / 2.0f) / peak);
    g.setColour (juce::Colour (bandColour (band)));
    g.strokePath (curve, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
Knob::Knob (InsertEffect& fx, int index, const juce::String& label) : effect (fx), paramIndex (index), knob (*fx.paramInfo (index))
{
    // The skin is captured by value, so the painter does not depend on the local variable. Without
    // a skin object customPaint stays unset.
    if (const auto skin = goldui::knobSkin(); skin.isObject())
        knob.customPaint = [skin] (juce::Graphics& g, juce::Rectangle<float> square, float angle)
        { paintSkin (g, skin, {}, {}, square, angle); };
    knob.setTitle (paramName (fx, index));
    knob.onValueChange = [this]
    {
        goldui::writeParam (effect, paramIndex, (float) knob.getValue());
        // Reads the parameter back, so knob and label show what the effect now holds. refresh sets
        // the knob without notification, which keeps this callback from calling itself.
        refresh();
        if (onChange)
            onChange();
    };
    nameLabel.setText (label, juce::dontSendNotification);
    nameLabel.setFont (boldFont (11.0f));
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xff8f8a7e));
    valueLabel.setFont (boldFont (12.0f));
    valueLabel.setColour (juce::Label::textColourId, juce::Colour (0xffece6d8));
    for (auto* l : { &nameLabel, &valueLabel })
    {
        l->setJustificationType (juce::Justification::centred);
        l->setInterceptsMouseClicks (false, false);
        // The knob carries the accessible title; the labels would repeat it to a screen reader.
        l->setAccessible (false);
    }
    refresh();
}

Knob::~Knob()
{
    knob.onValueChange = nullptr;
    onChange = nullptr;
}

// Brings knob and value text in line with the parameter. It runs after the user's own edits as
// well as from the editor's refreshAll.
void Knob::refresh()
{
    const auto v = effect.getParam (paramIndex);
    knob.setValue (v, juce::dontSendNotification);
    valueLabel.setText (EffectUi::formatParamValue (*effect.paramInfo (paramIndex), v), juce::dontSendNotification);
}

//==============================================================================
VazadOzoviEditor::VazadOzoviEditor (InsertEffect& fx) : effect (fx), bandScreen (fx)
{
    setSize (960, 700);
    bandScreen.setBounds (40, 84, 880, 156);
    bandScreen.onChange = [this]
    { repaintScreens(); };
    addAndMakeVisible (bandScreen);

    // Takes the square, name and value rectangles in editor coordinates. The knob and its two
    // labels become children of the editor itself, not of the Knob object.
    const auto placeKnob = [this] (Knob& k, juce::Rectangle<int> square, juce::Rectangle<int> name, juce::Rectangle<int> value)
    {
        k.knob.setBounds (square);
        k.nameLabel.setBounds (name);
        k.valueLabel.setBounds (value);
        addAndMakeVisible (k.knob);
        addAndMakeVisible (k.nameLabel);
        addAndMakeVisible (k.valueLabel);
    };
    const auto stepLook = [] (juce::TextButton& b)
    {
        b.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2e2f33));
        b.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffece6d8));
        b.getProperties().set ("menuFont", true);
    };

    for (int b = 0; b < bands; ++b)
    {
        const auto name = tr (bandNames[b]);
        // The bands are columns 226 pixels apart. paint draws their panels at 40 + 226 * b, so
        // controls at x0 + 50 sit 10 pixels inside: for band 2 the panel starts at 492 and the
        // style screen at 502.
        const int x0 = 226 * b;
        auto* screen = styleScreens.add (new StyleScreen (effect, b));
        screen->setBounds (x0 + 50, 300, 182, 56);
        screen->onChange = [this]
        {
            repaintScreens();
            refreshStyleNames();
        };
        addAndMakeVisible (*screen);

        auto* previous = stepButtons.add (new juce::TextButton ("<"));
        auto* styleName = stepButtons.add (new juce::TextButton());
        auto* next = stepButtons.add (new juce::TextButton (">"));
        // The name button is listed a second time, in the same order as styleScreens, because
        // refreshStyleNames pairs the two by index.
        styleNameButtons.add (styleName);
        previous->setBounds (x0 + 50, 268, 26, 26);
        styleName->setBounds (x0 + 80, 268, 122, 26);
        next->setBounds (x0 + 206, 268, 26, 26);
        clicker.attach (*styleName, paramName (effect, styleParam (b)));
        previous->setTitle (tr ("Previous style, ") + name);
        next->setTitle (tr ("Next style, ") + name);
        styleName->setTitle (screen->getTitle());
        previous->setTooltip (tr ("Previous saturation style"));
        next->setTooltip (tr ("Next saturation style"));
        styleName->setTooltip (tr ("The saturation style of this band. Click for the list of styles."));
        previous->onClick = [this, screen]
        {
            screen->step (-1);
            refreshStyleNames();
        };
        next->onClick = [this, screen]
        {
            screen->step (1);
            refreshStyleNames();
        };
        styleName->onClick = [screen]
        { screen->showMenu(); };
        for (auto* button : { previous, styleName, next })
        {
            stepLook (*button);
            addAndMakeVisible (*button);
        }

        auto* drive = knobs.add (new Knob (effect, driveParam (b), tr ("DRIVE")));
        placeKnob (*drive, { x0 + 105, 366, 72, 72 }, { x0 + 81, 440, 120, 14 }, { x0 + 81, 454, 120, 15 });
        drive->knob.lead = tr ("Drive of the ") + name + tr (" band: how hard the band hits its style. ");
        // Drive shapes both the band's hump and its style curve, so both kinds of screen are
        // repainted. Tone and level appear in neither and need no callback.
        drive->onChange = [this]
        { repaintScreens(); };
        auto* tone = knobs.add (new Knob (effect, 6 * b + 5, tr ("TONE")));
        placeKnob (*tone, { x0 + 73, 478, 44, 44 }, { x0 + 35, 524, 120, 14 }, { x0 + 35, 538, 120, 15 });
        auto* level = knobs.add (new Knob (effect, 6 * b + 6, tr ("LEVEL")));
        placeKnob (*level, { x0 + 165, 478, 44, 44 }, { x0 + 127, 524, 120, 14 }, { x0 + 127, 538, 120, 15 });

        for (const int offset : { 4, 5 })
        {
            auto* button = bandToggles.add (new juce::TextButton (offset == 4 ? "M" : "S"));
            // Offsets 4 and 5 lead to the mute and solo parameters: for band 1 they are 13 and 14,
            // the same as muteParam (1) and soloParam (1). The index is also kept in
            // bandToggleParams, in step with bandToggles, for refreshAll.
            const auto p = 6 * b + 3 + offset;
            bandToggleParams.add (p);
            goldui::styleButton (*button);
            button->setBounds (x0 + (offset == 4 ? 89 : 145), 556, 48, 22);
            button->setTitle (paramName (effect, p));
            button->setTooltip (offset == 4 ? tr ("Mute this band (the dry signal of the band stays in the Mix).") : tr ("Solo: hear only the soloed bands."));
            button->onClick = [this, button, p]
            {
                toggle (*button, p, button->getTitle());
                repaintScreens();
            };
            clicker.attach (*button, paramName (effect, p));
            addAndMakeVisible (*button);
        }
    }

    goldui::styleButton (autoGainButton);
    autoGainButton.setButtonText (tr ("AUTO GAIN"));
    autoGainButton.setBounds (274, 624, 112, 28);
    autoGainButton.setTitle (tr ("Auto Gain"));
    autoGainButton.setTooltip (tr ("Auto Gain: each band keeps its input level while you drive it, also when you change the style."));
    autoGainButton.onClick = [this]
    { toggle (autoGainButton, autoGainParam, tr ("Auto Gain")); };
    clicker.attach (autoGainButton, paramName (effect, autoGainParam));
    addAndMakeVisible (autoGainButton);

    auto* mix = knobs.add (new Knob (effect, mixParam, tr ("MIX")));
    placeKnob (*mix, { 457, 614, 46, 46 }, { 420, 662, 120, 14 }, { 420, 676, 120, 15 });
    auto* output = knobs.add (new Knob (effect, outputParam, tr ("OUTPUT")));
    placeKnob (*output, { 607, 614, 46, 46 }, { 570, 662, 120, 14 }, { 570, 676, 120, 15 });

    // Fills the controls before the first tick, so the editor does not open with blank style
    // names.
    refreshAll();
    startTimer (1000 / 15);
}

VazadOzoviEditor::~VazadOzoviEditor()
{
    // Stopped first, so that no tick runs while the members are being destroyed.
    stopTimer();
    lastValues.clear();
}

// Decides from the parameter and not from the button, so a value changed elsewhere since the last
// tick is still flipped correctly. The button is then set without notification, as its click is
// already being handled.
void VazadOzoviEditor::toggle (juce::TextButton& button, int param, const juce::String& title)
{
    const auto old = effect.getParam (param);
    const bool on = old < 0.5f;
    goldui::writeParam (effect, param, on ? 1.0f : 0.0f);
    button.setToggleState (on, juce::dontSendNotification);
    goldui::announce (title + (on ? tr (" on") : tr (" off")));
}

void VazadOzoviEditor::repaintScreens()
{
    bandScreen.repaint();
    for (auto* screen : styleScreens)
        screen->repaint();
}

void VazadOzoviEditor::refreshStyleNames()
{
    for (int i = 0; i < styleNameButtons.size() && i < styleScreens.size(); ++i)
    {
        const auto p = styleParam (styleScreens[i]->band);
        const auto choices = choicesOf (effect, p);
        const auto idx = styleIndex (effect.getParam (p));
        const auto text = tr (idx < choices.size() ? choices[idx] : juce::String());
        // Sets the text on a change alone, which spares the buttons needless repaints.
        if (styleNameButtons[i]->getButtonText() != text)
            styleNameButtons[i]->setButtonText (text);
    }
}

void VazadOzoviEditor::refreshAll()
{
    ++refreshes;
    refreshStyleNames();
    for (auto* knob : knobs)
        knob->refresh();
    // Both arrays are filled together in the constructor, so index i means the same button and
    // parameter.
    for (int i = 0; i < bandToggles.size(); ++i)
        bandToggles[i]->setToggleState (effect.getParam (bandToggleParams[i]) > 0.5f, juce::dontSendNotification);
    autoGainButton.setToggleState (effect.getParam (autoGainParam) > 0.5f, juce::dontSendNotification);
    repaintScreens();
}

// Compares the parameters with the last seen values, so presets and automation show up without the
// effect having to report them. The first tick finds lastValues empty and therefore refreshes
// once; later ticks do so when something differs, the user's own edits included.
void VazadOzoviEditor::timerCallback()
{
    bool changed = false;
    for (int i = 0; i < effect.numParams(); ++i)
    {
        const auto v = effect.getParam (i);
        if ((size_t) i >= lastValues.size())
        {
            lastValues.push_back (v);
            changed = true;
        }
        else if (! (v == lastValues[(size_t) i]))
        {
            lastValues[(size_t) i] = v;
            changed = true;
        }
    }
    if (changed)
        refreshAll();
}

void VazadOzoviEditor::paint (juce::Graphics& g)
{
    // The background and frame follow the component's size, while the texts, screws and panels
    // have fixed positions for the 960 x 700 set in the constructor.
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (juce::Colour (0xff1b1c1f));
    g.fillRect (0.0f, 0.0f, w, h);
    g.setColour (juce::Colour (0xff7d6a43));
    g.drawRoundedRectangle (8.0f, 8.0f, std::max (w - 16.0f, 0.0f), std::max (h - 16.0f, 0.0f), 8.0f, 0.8f);
    for (const auto screw : { juce::Point<float> (18.0f, 18.0f), { 930.0f, 18.0f }, { 18.0f, 670.0f }, { 930.0f, 670.0f } })
    {
        g.setColour (juce::Colour (0xff2b2b2e));
        g.fillEllipse (screw.x, screw.y, 12.0f, 12.0f);
        g.setColour (juce::Colour (0xff4a4842));
        g.drawEllipse (screw.x, screw.y, 12.0f, 12.0f, 1.0f);
        g.drawLine (screw.x + 2.0f, screw.y + 6.0f, screw.x + 10.0f, screw.y + 6.0f, 1.2f);
    }
    g.setColour (juce::Colour (gold));
    g.setFont (juce::Font ("DejaVu Serif", 26.0f, juce::Font::plain).withExtraKerningFactor (0.28f));
    g.drawText ("VAZAD OZOVI", juce::Rectangle<float> (0.0f, 16.0f, 960.0f, 32.0f), juce::Justification::centred, true);
    g.setColour (juce::Colour (0xff7d6a43));
    g.fillRect (290.0f, 54.0f, 380.0f, 1.0f);
    g.setColour (juce::Colour (0xff8f8a7e));
    g.setFont (boldFont (11.0f, 0.25f));
    g.drawText (tr ("FOUR BAND HARMONIC SATURATOR"), juce::Rectangle<float> (0.0f, 58.0f, 960.0f, 16.0f), juce::Justification::centred, true);
    for (int b = 0; b < bands; ++b)
    {
        const auto x = 40.0f + 226.0f * (float) b;
        g.setColour (juce::Colour (0xff222327));
        g.fillRoundedRectangle (x, 256.0f, 202.0f, 334.0f, 6.0f);
        g.setColour (juce::Colour (0xff38372f));
        g.drawRoundedRectangle (x, 256.0f, 202.0f, 334.0f, 6.0f, 1.0f);
        g.setColour (juce::Colour (bandColour (b)));
        g.fillRect (x + 51.0f, 256.0f, 100.0f, 2.0f);
    }
    g.setColour (juce::Colour (0xff7d6a43));
    g.fillRect (40.0f, 598.0f, 880.0f, 1.0f);
}

std::unique_ptr<juce::Component> makeVazadOzoviEditor (InsertEffect& effect)
{
    // The editor reads parameters by fixed index up to 29, so type code, count and two sample
    // names must match; otherwise the effect gets the fallback editor. The count is tested before
    // the names, so index 27 is looked up only when there are 30 parameters.
    if (effect.typeCode() != 114 || effect.numParams() != 30 || paramName (effect, 0) != "Low / Lo-Mid" || paramName (effect, 27) != "Auto Gain")
        return makeFallbackEditor (effect);
    return std::make_unique<VazadOzoviEditor> (effect);
}
} // namespace SaturatorUi
