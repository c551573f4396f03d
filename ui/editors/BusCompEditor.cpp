/*
 * Turns the effect's gain reduction into a moving needle and its parameters into knobs, toggles
 * and scale labels. The toggles keep no state of their own: a click writes the parameter through
 * flip, and refreshControls then reads it back, just as it does for changes made elsewhere. The
 * constructor records an anchor beside each knob, and paint sets the scale labels round those
 * anchors. Lamps and labels are painted by the editor itself, not by the buttons or knobs, so a
 * state change has to repaint the editor too.
 */
#include "ui/editors/BusCompEditor.h"

#include "platform/A11y.h"
#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>
#include <cstdlib>

namespace
{
// The needle's step is fixed and not measured, so it has to match the timer rate set in the
// BusCompEditor constructor; another rate would change the needle's speed.
constexpr float dt = 1.0f / 60.0f;
constexpr float springK = 1421.223f, springDamping = 60.31858f;
constexpr float arcRadius = 254.56f;
constexpr juce::uint32 scaleColour = 0xFFD9D9D2, hotColour = 0xFFE0594D;

juce::Point<float> dialPoint (float cx, float cy, float degrees, float radius)
{
    // Degrees run clockwise from straight up: 0 gives (cx, cy - radius) and 90 gives (cx + radius,
    // cy). The cosine is subtracted because y grows downwards.
    const float a = juce::degreesToRadians (degrees);
    return { cx + radius * std::sin (a), cy - radius * std::cos (a) };
}

float finiteReduction (float r)
{
    // A NaN or infinite reading counts as no reduction, which keeps it out of the needle's target
    // and out of lround.
    return std::isfinite (r) ? r : 0.0f;
}
} // namespace

// ---- GrFace -------------------------------------------------------------------------------

float GrFace::angleFor (float gr)
{
    // Written as a negated comparison so that NaN ends at the left stop together with negative
    // values.
    if (! (gr >= 0.0f))
        return -42.0f;
    // The exponent below 1 gives small reductions more of the scale: 10 dB is half of 20, but
    // 0.5^0.85 = 0.555 puts it at -42 + 46.6 = 4.6 degrees, already right of the middle. The cap
    // of 1.2 lets the needle run a little past the last mark and then holds it.
    return -42.0f + 84.0f * std::pow (std::min (gr / 20.0f, 1.2f), 0.85f);
}

void GrFace::tick()
{
    const float r = finiteReduction (effect.gainReductionDb());
    // The effect's reading is negative while it compresses and angleFor wants a positive amount:
    // -6 dB becomes angleFor (6), about -11.8 degrees.
    const float target = angleFor (-r);
    // The velocity is updated first and the angle then moves with the new velocity. From rest, one
    // step covers springK * dt * dt, about 39 % of the gap to the target.
    velocity += ((target - angle) * springK - springDamping * velocity) * dt;
    angle += velocity * dt;
    // A NaN here would feed itself through every later step, so the needle is put at rest on its
    // target instead.
    if (! std::isfinite (angle) || ! std::isfinite (velocity))
    {
        angle = target;
        velocity = 0.0f;
    }

    if (++tickCount >= 30)
    {
        tickCount = 0;
        const int n = (int) std::lround (std::abs (finiteReduction (effect.gainReductionDb())));
        // The description changes only when the whole number of decibels does, so assistive
        // software is not given the same text twice a second. lastSpoken starts at -99, which no
        // rounded absolute value can equal, so the first check sets it.
        if (n != lastSpoken)
        {
            lastSpoken = n;
            setDescription (tr ("Gain reduction ") + juce::String (n) + tr (" decibels."));
        }
    }
    repaint();
}

void GrFace::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // The needle's pivot lies 84 px below the face: at a height of 210 it is at y = 294, and the
    // top of the arc at 294 - 254.56, about 39.
    const float cx = W / 2.0f, cy = H + 84.0f;
    g.setColour (juce::Colour (0xFF0A0A0B));
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, 12.0f);
    g.setColour (juce::Colour (0xFF2C2C30));
    g.fillRoundedRectangle (5.0f, 5.0f, std::max (0.0f, W - 10.0f), std::max (0.0f, H - 10.0f), 10.0f);

    juce::Graphics::ScopedSaveState saved (g);
    const juce::Rectangle<float> glass (9.0f, 9.0f, std::max (0.0f, W - 18.0f), std::max (0.0f, H - 18.0f));
    juce::Path clip;
    clip.addRoundedRectangle (glass, 8.0f);
    // All that follows is cut to the glass, including the needle's lower end, which starts at the
    // pivot below the face. The saved state lifts the clip when paint returns.
    g.reduceClipRegion (clip);

    juce::ColourGradient face (juce::Colour (0xFF2A2A2D), 0.5f * W, 0.95f * H, juce::Colour (0xFF0C0C0D), 0.0f, 0.0f, true);
    face.addColour (0.6, juce::Colour (0xFF17171A));
    g.setGradientFill (face);
    g.fillRect (glass);

    juce::Path arc;
    arc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, juce::degreesToRadians (-42.0f), juce::degreesToRadians (42.0f), true);
    g.setColour (juce::Colour (scaleColour));
    g.strokePath (arc, juce::PathStrokeType (2.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    for (int gr = 0; gr <= 20; gr += 2)
    {
        // The marks use the same angleFor as the needle, so scale and needle agree even if the
        // curve is changed.
        const float a = angleFor ((float) gr);
        g.setColour (juce::Colour (scaleColour));
        g.drawLine (juce::Line<float> (dialPoint (cx, cy, a, 248.56f), dialPoint (cx, cy, a, arcRadius)), 1.0f);
        // Multiples of 4 also get a longer, thicker mark and a number, with 16 and 20 in the hot
        // colour; 2, 6, 10, 14 and 18 keep the thin mark only.
        if (gr % 4 != 0)
            continue;
        g.setColour (juce::Colour (gr >= 16 ? hotColour : scaleColour));
        g.drawLine (juce::Line<float> (dialPoint (cx, cy, a, 240.56f), dialPoint (cx, cy, a, arcRadius)), 3.0f);
        const auto at = dialPoint (cx, cy, a, 222.56f);
        g.setFont (juce::Font (17.0f).withTypefaceStyle ("Bold"));
        g.drawText (juce::String (gr), (int) at.x - 16, (int) at.y - 10, 32, 20, juce::Justification::centred, true);
    }

    g.setColour (juce::Colour (scaleColour));
    g.setFont (juce::Font (12.0f).withTypefaceStyle ("Bold"));
    g.drawText ("dB", juce::Rectangle<float> (0.0f, 108.0f, W, 16.0f), juce::Justification::centred, true);
    g.drawText (tr ("COMPRESSION"), juce::Rectangle<float> (0.0f, 124.0f, W, 18.0f), juce::Justification::centred, true);
    g.setFont (juce::Font (19.0f).withTypefaceStyle ("Bold"));
    g.drawText (tr ("VIZERA DIV-A"), juce::Rectangle<float> (0.0f, 148.0f, W, 28.0f), juce::Justification::centred, true);

    const auto tip = dialPoint (cx, cy, angle, 266.4f);
    g.setColour (juce::Colour (0x66000000));
    // The shadow goes first so that the needle covers it; the sheen below is laid over both.
    g.drawLine (cx + 3.0f, cy + 3.0f, tip.x + 3.0f, tip.y + 4.0f, 4.0f);
    g.setColour (juce::Colour (0xFFF2F2F0));
    g.drawLine (cx, cy, tip.x, tip.y, 2.4f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x1AFFFFFF), 0.0f, 0.0f, juce::Colour (0x00FFFFFF), 0.5f * W, 0.5f * H, false));
    g.fillRect (glass);
    g.setColour (juce::Colour (0xFF050505));
    g.fillEllipse (18.0f, 18.0f, 8.0f, 8.0f);
    g.fillEllipse (W - 26.0f, 18.0f, 8.0f, 8.0f);
}

// ---- BusCompEditor ------------------------------------------------------------------------

juce::String BusCompEditor::valueText (const InsertEffect& effect, int paramIndex, double value)
{
    if (paramIndex == 5)
        return value < 20.0 ? juce::String ("Off") : juce::String ((int) std::lround (value)) + " Hz";
    return EffectUi::formatParamValue (*effect.paramInfo (paramIndex), value);
}

std::vector<std::pair<float, juce::String>> BusCompEditor::scaleLabels (const ParamInfo& info, int paramIndex)
{
    std::vector<std::pair<float, juce::String>> labels;
    if (info.choices != nullptr && ! info.isKeySource())
    {
        const auto items = juce::StringArray::fromTokens (info.choices, "|", "");
        const int n = items.size();
        // The choices are spread evenly from -150 to +150 degrees: five of them fall at -150, -75,
        // 0, 75 and 150. With fewer than three the divisor is 1, which spares a single choice a
        // division by zero and puts two at the ends.
        const int d = n < 3 ? 1 : n - 1;
        for (int j = 0; j < n; ++j)
            labels.push_back ({ 300.0f * (float) j / (float) d - 150.0f,
                                items[j].replace (" ms", "").replace (" s", "").replace (":1", "") });
        return labels;
    }
    // Indexed by parameter number. The end texts are written out here and not taken from info's
    // range, so a changed range needs a change here too; a null row gives no labels unless the
    // parameter has choices.
    const char* ends[][2] = { { "-15", "+15" }, { nullptr, nullptr }, { nullptr, nullptr }, { nullptr, nullptr }, { "-5", "+15" }, { "Off", "500" }, { "0", "100" }, { "-18", "+18" }, { "1", "60" } };
    if (paramIndex >= 0 && paramIndex < 9 && ends[paramIndex][0] != nullptr)
    {
        labels.push_back ({ -150.0f, ends[paramIndex][0] });
        labels.push_back ({ 150.0f, ends[paramIndex][1] });
    }
    return labels;
}

BusCompEditor::BusCompEditor (BusCompEffect& e) : effect (e), face (e), knobs (e, *this)
{
    knobs.valueText = [this] (int paramIndex, double value)
    { return valueText (effect, paramIndex, value); };
    face.setTitle (tr ("Gain reduction meter"));
    face.setDescription (tr ("Needle of the gain reduction in decibels."));
    face.setAccessible (true);
    // Has to be set before the toggles are built, as their lit colour is derived from it.
    accent = juce::Colour (EffectUi::categoryColour ("Compressor"));

    setSize (440, 532);
    face.setBounds (10, 10, 420, 210);
    addAndMakeVisible (face);

    const int x = knobArea.getX(), y = knobArea.getY(), w = knobArea.getWidth();
    // The top row is not in index order: parameter 1 comes fourth. The bottom row below runs
    // straight from 5 to 8.
    const int top[] = { 0, 2, 3, 1, 4 };
    // Five equal columns, centred on the odd tenths of the knob area: with x = 10 and w = 420 that
    // is 52, 136, 220, 304 and 388.
    const int topCentres[] = { x + w / 10, x + 3 * w / 10, x + w / 2, x + 7 * w / 10, x + 9 * w / 10 };
    for (int i = 0; i < 5; ++i)
    {
        knobs.add (top[i], { topCentres[i] - 31, y + 36, 62, 71 });
        // An anchor lies 22 px below the top of its knob's bounds in both rows (58 - 36 and 151 -
        // 129). Move the two together, or the scale labels drift off the knob.
        anchors.push_back ({ top[i], topCentres[i], y + 58 });
    }
    const int bottomCentres[] = { x + w / 8, x + 3 * w / 8, x + 5 * w / 8, x + 7 * w / 8 };
    for (int i = 0; i < 4; ++i)
    {
        knobs.add (5 + i, { bottomCentres[i] - 31, y + 129, 62, 71 });
        anchors.push_back ({ 5 + i, bottomCentres[i], y + 151 });
    }

    const int toggleY = knobArea.getBottom() + 8;
    addToggle (inButton, 9, "IN", "In", tr ("Compressor in or out. Out = no compression and no make-up."), { 30, toggleY, 120, 36 });
    addToggle (analogButton, 10, tr ("ANALOG"), tr ("Analog"),
               tr ("Adds a little odd harmonic distortion that grows with the gain reduction, like an analog VCA."), { 160, toggleY, 120, 36 });

    fadeButton.setTitle (tr ("Fade"));
    fadeButton.setDescription (tr ("Fades the bus out over Rate-S seconds. Press again to fade it in."));
    fadeButton.setTooltip (fadeButton.getDescription());
    // The lit state comes from the parameter by way of refreshControls; a button that also toggled
    // itself would keep a second state.
    fadeButton.setClickingTogglesState (false);
    fadeButton.setColour (juce::TextButton::buttonOnColourId, accent.withAlpha ((juce::uint8) 0x99));
    fadeButton.setBounds (290, toggleY, 120, 36);
    fadeButton.onClick = [this]
    {
        // Read before flip, so this is the state the click leads to and the one announced.
        const bool on = effect.getParam (11) < 0.5f;
        flip (11);
        A11y::announce (on ? tr ("Fade out") : tr ("Fade in"), 50);
        refreshControls();
    };
    addAndMakeVisible (fadeButton);
    clicker.attach (fadeButton, effect.paramInfo (11)->name);

    refreshControls();
    if (const char* snap = std::getenv ("REVODAD_SNAP"); snap != nullptr && *snap != 0)
        for (int i = 0; i < 200; ++i)
            face.tick();
    startTimerHz (60);
}

BusCompEditor::~BusCompEditor()
{
    // Stopped while the face and the knobs that the callback uses still exist.
    stopTimer();
}

void BusCompEditor::flip (int paramIndex)
{
    const auto* d = effect.paramInfo (paramIndex);
    const float v = effect.getParam (paramIndex) < 0.5f ? 1.0f : 0.0f;
    // Relaxed order is enough for a single value that no other data depends on.
    effect.params[(size_t) paramIndex].store (juce::jlimit (d->min, d->max, v), std::memory_order_relaxed);
}

void BusCompEditor::addToggle (juce::TextButton& button, int paramIndex, const juce::String& text, const juce::String& title,
                               const juce::String& help, juce::Rectangle<int> bounds)
{
    if (button.getButtonText() != text)
        button.setButtonText (text);
    button.setClickingTogglesState (false);
    button.setTitle (title);
    button.setDescription (help);
    button.setTooltip (help);
    button.setColour (juce::TextButton::buttonOnColourId, accent.withAlpha ((juce::uint8) 0x99));
    button.setBounds (bounds);
    // The title is captured by copy, since the reference parameter ends with this call while the
    // click handler lives on.
    button.onClick = [this, paramIndex, title]
    {
        const bool on = effect.getParam (paramIndex) < 0.5f;
        flip (paramIndex);
        A11y::announce (title + (on ? juce::String (" on") : tr (" off")), 50);
        refreshControls();
    };
    addAndMakeVisible (button);
    clicker.attach (button, effect.paramInfo (paramIndex)->name);
}

void BusCompEditor::refreshControls()
{
    knobs.refresh();
    inButton.setToggleState (effect.getParam (9) > 0.5f, juce::dontSendNotification);
    analogButton.setToggleState (effect.getParam (10) > 0.5f, juce::dontSendNotification);
    const float fade = effect.getParam (11);
    float g = effect.fadeLevel();
    // A level that is not finite is shown as full level, that is, not faded.
    if (! std::isfinite (g))
        g = 1.0f;
    // Lit while the fade is switched on and also while the level is still coming back: switched
    // off at a level of 0.5 it stays lit and reads "FADING IN" until the level reaches 0.999.
    fadeButton.setToggleState (g < 0.999f || fade > 0.5f, juce::dontSendNotification);
    const juce::String text = fade > 0.5f ? (g <= 0.001f ? tr ("FADED OUT") : tr ("FADING OUT"))
                                          : (g < 0.999f ? tr ("FADING IN") : tr ("FADE OFF"));
    if (fadeButton.getButtonText() != text)
        fadeButton.setButtonText (text);
    // The lamps belong to the editor's own painting, so setting the buttons does not redraw them.
    // This strip, y 468 to 482, encloses them at 473 to 480.
    repaint (juce::Rectangle<int> (0, knobArea.getBottom() - 8, 440, 14).getIntersection (getLocalBounds()));
}

void BusCompEditor::timerCallback()
{
    face.tick();
    if (++tickCount >= 15)
    {
        tickCount = 0;
        refreshControls();
    }
}

void BusCompEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (stripAreaBg));
    EffectUi::drawSection (g, knobArea, {}, false);

    const juce::Rectangle<int> header (knobArea.getX() + 10, knobArea.getY() + 2, knobArea.getWidth() - 20, 16);
    g.setFont (juce::Font (9.0f).withTypefaceStyle ("Bold"));
    g.setColour (EffectUi::readableOnSection (juce::Colour (textDim), bodyTextContrast));
    g.drawText (tr ("BUS COMPRESSOR"), header, juce::Justification::centredLeft, true);
    g.drawText (tr ("STEREO"), header, juce::Justification::centredRight, true);
    g.setColour (EffectUi::readableOnSection (juce::Colours::white, bodyTextContrast));
    g.setFont (juce::Font (11.0f).withTypefaceStyle ("Bold"));
    g.drawText (tr ("VIZERA DIV-A"), header, juce::Justification::centred, true);

    const juce::Colour dim (textDim);
    // A channel of 100 becomes 255 - 0.8 * 155 = 131.
    const auto lift = [] (juce::uint8 c)
    { return (juce::uint8) (int) (255.0f - 0.8f * (255.0f - (float) c)); };
    // Lifted a fifth towards white, then kept readable on the section (a light theme's lift fades it).
    g.setColour (EffectUi::readableOnSection (juce::Colour (lift (dim.getRed()), lift (dim.getGreen()), lift (dim.getBlue())), bodyTextContrast));
    const juce::Font font (8.5f);
    g.setFont (font);
    for (const auto& anchor : anchors)
        for (const auto& [a, text] : scaleLabels (*effect.paramInfo (anchor.paramIndex), anchor.paramIndex))
        {
            const float W = font.getStringWidthFloat (text);
            const float rad = juce::degreesToRadians (a);
            float x = (float) anchor.cx + 33.0f * std::sin (rad);
            // Labels on the lower part of the circle are pushed outwards by half their width plus
            // 3 px, so that long texts grow away from the knob. At 150 degrees the text begins
            // 16.5 + 3 = 19.5 px right of the centre, whatever its length.
            if (std::abs (a) > 100.0f)
                x += (a >= 0.0f ? 1.0f : -1.0f) * (W / 2.0f + 3.0f);
            // The 5.5 is half the 11 px text height, which centres the text on its point of the
            // circle.
            const float y = (float) anchor.cy - 33.0f * std::cos (rad) - 5.5f;
            g.drawText (text, (int) std::lround (x - (W + 4.0f) / 2.0f), (int) std::lround (y), (int) std::lround (W + 4.0f), 11,
                        juce::Justification::centred, false);
        }

    for (auto* button : { &inButton, &analogButton, &fadeButton })
    {
        g.setColour (juce::Colour (button->getToggleState() ? 0xFFFFB347 : 0xFF3A2A16));
        g.fillEllipse ((float) button->getBounds().getCentreX() - 3.5f, (float) button->getY() - 11.0f, 7.0f, 7.0f);
    }
}

std::unique_ptr<juce::Component> createBusCompEditor (InsertEffect& effect)
{
    if (auto* comp = dynamic_cast<BusCompEffect*> (&effect))
        return std::make_unique<BusCompEditor> (*comp);
    return nullptr;
}
