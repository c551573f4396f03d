/*
 * Shows and edits an insert effect's parameters through knobs, buttons and a needle meter on a
 * painted face. A control writes its parameter through writeParam; refresh carries values the
 * other way without notifications, so the two directions do not feed each other. knobSpecs, knobs
 * and valueLabels are parallel lists matched by index, as are buttonSpecs and buttons, so their
 * entries must be added together. The timer updates the meter and knob visibility on each tick and
 * calls refresh every ticksPerRefresh ticks. Painting draws a decorated or a plain background and
 * then the knob scales.
 */
#include "ui/editors/FaceEditor.h"

#include "platform/A11y.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
/** The brushed texture of a decorated face: short faint dashes, white or black, in every row,
    from a fixed seed so that every editor of a size shows the same grain. */
juce::Image brushedTexture (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    juce::Random random (7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w;)
        {
            const auto colour = random.nextBool() ? juce::Colours::white : juce::Colours::black;
            g.setColour (colour.withAlpha (0.015f + 0.035f * random.nextFloat()));
            g.fillRect (x, y, 60 + random.nextInt (160), 1);
            // Dashes are 60 to 219 pixels long and start 60 to 199 apart, so some overlap and some
            // leave gaps. The minimum step of 60 also guarantees that the row ends.
            x += 60 + random.nextInt (140);
        }
    return image;
}

juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text != nullptr ? text : "")); }

juce::Point<float> along (juce::Point<float> c, float radius, float angleDegrees)
{
    // 0 degrees points up and angles grow clockwise, because y grows downwards: radius 50 at 90
    // degrees from (100, 100) gives (150, 100).
    const auto a = juce::degreesToRadians (angleDegrees);
    return { c.x + radius * std::sin (a), c.y - radius * std::cos (a) };
}

/** The text of an automatic scale mark: "12", "+3", "1.5", "2.5k", "20k". */
juce::String markText (double v, double minimum, double maximum)
{
    if (std::abs (v) < 1.0e-9)
        v = 0.0;
    juce::String text;
    if (std::abs (v) >= 10000.0)
        text = juce::String (juce::roundToInt (v / 1000.0)) + "k";
    else if (std::abs (v) >= 1000.0)
        text = juce::String (v / 1000.0, 1) + "k";
    else if (std::abs (v) >= 100.0 || maximum - minimum >= 8.0)
        text = juce::String (juce::roundToInt (v));
    else
        text = juce::String (v, 1);
    // Drops the decimal from whole values: 3.0 becomes 3. A k text ends in k and keeps its
    // decimal, so 2000 gives 2.0k.
    if (text.contains (".") && text.endsWith ("0") && ! text.endsWith ("k"))
        text = text.dropLastCharacters (2);
    if (v > 0.0 && minimum < 0.0)
        text = "+" + text;
    return text;
}

/** Evenly stepped marks over a near-linear range, for a ring of radius ringR. */
std::vector<FaceEditor::Mark> automaticMarks (double minimum, double maximum, float ringR)
{
    // The number of marks to aim for, at 26 pixels of arc for each, held to 3 .. 11. Radius 30
    // gives 157 / 26 = 6, so n becomes 7.
    auto n = (int) std::trunc (ringR * 5.236f / 26.0f);
    n = n < 2 ? 3 : n <= 9 ? n + 1
                           : 11;

    static const double wide[] = { 1, 2, 3, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 5000, 10000 };
    static const double narrow[] = { 0.1, 0.2, 0.25, 0.5, 1, 2 };
    const auto useWide = maximum - minimum >= 8.0;
    const auto* table = useWide ? wide : narrow;
    const auto entries = useWide ? std::size (wide) : std::size (narrow);
    auto step = table[entries - 1];
    // Takes the smallest step with at most n multiples in the range; the 1.0e-9 keeps limits that
    // are themselves multiples. For 0 .. 100 and n = 7, a step of 10 spans ten intervals and 20
    // spans five, so 20 wins. If none fits, the largest step stays.
    for (size_t i = 0; i < entries; ++i)
        if (std::floor (maximum / table[i] + 1.0e-9) - std::ceil (minimum / table[i] - 1.0e-9) < n)
        {
            step = table[i];
            break;
        }

    std::vector<FaceEditor::Mark> marks;
    auto add = [&] (double v)
    { marks.push_back ({ (float) v, markText (v, minimum, maximum) }); };
    add (minimum);
    // The range is a float descriptor's, so the count of multiples is small; the cap only guards.
    for (auto k = std::ceil (minimum / step - 1.0e-9); k * step <= maximum + 1.0e-9 && marks.size() < 10000; k += 1.0)
    {
        const auto v = k * step;
        // Both ends are marked in any case, so a multiple within 0.3 steps of one is left out to
        // keep the texts apart.
        if (std::abs (v - minimum) >= 0.3 * step && std::abs (v - maximum) >= 0.3 * step)
            add (v);
    }
    add (maximum);
    return marks;
}
} // namespace

FaceEditor::FaceEditor (InsertEffect& fx, int w, int h, juce::uint32 topColour, juce::uint32 bottomColour, juce::uint32 inkColour, bool isDark)
    : effect (fx), width (w), height (h), top (topColour), bottom (bottomColour), ink (inkColour), dark (isDark)
{
    setSize (width, height);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    meter.setTitle (tr ("Meter"));
    meter.setDescription (tr ("Needle meter."));
    meter.setAccessible (true);
}

FaceEditor::~FaceEditor()
{
    // The timer stops first because its callback uses the members released below.
    stopTimer();
    noise = {};
    meterValue = nullptr;
    meterFace = nullptr;
    knobSpecs.clear();
    buttonSpecs.clear();
    // controls holds plain pointers to the knobs and buttons, so it is emptied before they are
    // destroyed.
    controls.clear();
    while (! buttons.empty())
        buttons.pop_back();
    while (! valueLabels.empty())
        valueLabels.pop_back();
    while (! knobs.empty())
        knobs.pop_back();
    paintOver = nullptr;
    paintUnder = nullptr;
    onTick = nullptr;
}

float FaceEditor::paramValue (int index) const
{
    // An unbound index of -1 reads as 0, and writeParam ignores it.
    return index >= 0 && index < effect.numParams() ? effect.getParam (index) : 0.0f;
}

void FaceEditor::writeParam (int index, float value)
{
    if (index >= 0 && index < effect.numParams())
        effect.setParamClamped (index, value);
}

Face::Knob& FaceEditor::addKnob (const KnobSpec& shape)
{
    // Precondition: shape.param names an existing parameter, whose description is dereferenced at
    // once.
    const auto& info = *effect.paramInfo (shape.param);
    // The unique_ptr keeps the knob's address fixed when the vector grows; the callback below and
    // controls both keep that address.
    auto& knob = *knobs.emplace_back (std::make_unique<Face::Knob> (info, shape.kind));
    const auto s = (int) std::trunc (shape.size);
    knob.setBounds ((int) std::trunc (shape.cx) - s / 2, (int) std::trunc (shape.cy) - s / 2, s, s);
    // Set before the callback is assigned and without notification, so adding a knob does not
    // write to the effect.
    knob.setValue (paramValue (shape.param), juce::dontSendNotification);
    const auto param = shape.param;
    knob.onValueChange = [this, param, k = &knob]
    {
        writeParam (param, (float) k->getValue());
        updateValueLabel (param);
    };
    addAndMakeVisible (knob);
    controls.push_back (&knob);
    knobSpecs.push_back (shape);

    auto& stored = knobSpecs.back();
    const auto choices = info.choices != nullptr && *info.choices != 0;
    // Replaces the marks when the spec has three or fewer, the parameter has no choices and the
    // knob is near linear: the middle value must sit between 0.38 and 0.62 of the travel. On a
    // logarithmic 20 .. 20000 knob it would sit at about 0.9, and the spec's marks would stay.
    if (stored.ringR > 0.0f && stored.marks.size() <= 3 && ! choices && info.max > info.min
        && std::abs (knob.valueToProportionOfLength (info.min + (info.max - info.min) / 2.0) - 0.5) <= 0.12)
        stored.marks = automaticMarks (info.min, info.max, stored.ringR);

    auto& label = *valueLabels.emplace_back (std::make_unique<juce::Label>());
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
    label.setAccessible (false);
    label.setColour (juce::Label::textColourId, juce::Colour (dark ? 0xffe9e9ec : ink));
    // premium is read when the knob is added, so it must be set before that for the label to get
    // the matching font.
    label.setFont (premium ? juce::Font (11.0f) : juce::Font (10.5f, juce::Font::bold));
    label.setBorderSize ({});
    const auto labelY = shape.valueY >= 0.0f ? juce::roundToInt (shape.valueY) - 7 : (int) std::trunc (shape.labelY) + 9;
    label.setBounds ((int) std::trunc (shape.cx) - 46, labelY, 92, 14);
    addAndMakeVisible (label);
    // Finds the label by searching knobSpecs and valueLabels, so both must already hold this knob.
    updateValueLabel (param);
    return knob;
}

Face::Button& FaceEditor::addButton (const ButtonSpec& shape)
{
    auto& button = *buttons.emplace_back (std::make_unique<Face::Button> (shape.title, shape.kind));
    button.setButtonText (shape.text);
    button.setTitle (shape.title);
    button.setDescription (shape.description);
    button.setBounds (shape.x, shape.y, shape.w, shape.h);
    button.onClick = [this, param = shape.param, value = shape.value, title = shape.title]
    {
        juce::String announcement;
        // A negative value marks a switch, which flips between 0 and 1; any other value is a
        // choice that is written as it stands.
        if (value < 0)
        {
            const auto wasOn = paramValue (param) >= 0.5f;
            writeParam (param, wasOn ? 0.0f : 1.0f);
            announcement = title + tr (wasOn ? " off" : " on");
        }
        else
        {
            writeParam (param, (float) value);
            announcement = title;
        }
        if (announcement.isNotEmpty())
            A11y::announce (announcement, A11y::defaultPriority);
        // Updates the lit state of this button and the others of its group at once instead of at
        // the next timed refresh.
        refresh();
    };
    addAndMakeVisible (button);
    controls.push_back (&button);
    buttonSpecs.push_back (shape);
    if (shape.value < 0)
        clicker.attach (button, utf8 (effect.paramInfo (shape.param)->name));
    return button;
}

void FaceEditor::updateValueLabel (int param)
{
    // Goes through the whole list because several knobs may show the same parameter.
    for (size_t i = 0; i < knobSpecs.size() && i < valueLabels.size(); ++i)
        if (knobSpecs[i].param == param)
            valueLabels[i]->setText (EffectUi::formatParamValue (*effect.paramInfo (param), paramValue (param)), juce::dontSendNotification);
}

void FaceEditor::applyKnobVisibility()
{
    bool changed = false;
    for (size_t i = 0; i < knobSpecs.size() && i < knobs.size(); ++i)
    {
        const auto& shape = knobSpecs[i];
        // A knob without showParam is always shown; otherwise the rounded parameter must equal
        // showValue. The limit keeps the int conversion in range.
        const auto shown = shape.showParam < 0 || (int) std::nearbyint (juce::jlimit (-1.0e6f, 1.0e6f, paramValue (shape.showParam))) == shape.showValue;
        if (shown != knobs[i]->isVisible())
        {
            knobs[i]->setVisible (shown);
            valueLabels[i]->setVisible (shown);
            changed = true;
        }
    }
    // The scales and captions belong to the editor's own painting, so it must redraw when a knob
    // appears or goes.
    if (changed)
        repaint();
}

void FaceEditor::setMeter (juce::Rectangle<int> bounds, std::function<Face::NeedleMeter::Face()> face, std::function<float()> value)
{
    meter.setBounds (bounds);
    addAndMakeVisible (meter);
    meter.toFront (false);
    meterFace = std::move (face);
    meterValue = std::move (value);
    if (meterFace)
        if (const auto f = meterFace(); f != meter.face)
        {
            meter.face = f;
            meter.repaint();
        }
}

void FaceEditor::refresh()
{
    for (size_t i = 0; i < knobSpecs.size() && i < knobs.size(); ++i)
    {
        // With a notification, the knob's callback would write the value back to the effect.
        knobs[i]->setValue (paramValue (knobSpecs[i].param), juce::dontSendNotification);
        updateValueLabel (knobSpecs[i].param);
    }
    for (size_t i = 0; i < buttonSpecs.size() && i < buttons.size(); ++i)
    {
        const auto& shape = buttonSpecs[i];
        const auto v = paramValue (shape.param);
        // Choices on one parameter light by equality: a value of 2 lights the button with value 2
        // and clears the rest.
        const auto lit = shape.value < 0 ? v > 0.5f : std::lround (juce::jlimit (-1.0e6f, 1.0e6f, v)) == shape.value;
        buttons[i]->setToggleState (lit, juce::dontSendNotification);
    }
    if (meterFace)
        if (const auto f = meterFace(); f != meter.face)
        {
            meter.face = f;
            meter.repaint();
        }
}

void FaceEditor::timerCallback()
{
    if (meterValue)
        meter.setValue (meterValue());
    applyKnobVisibility();
    if (onTick)
        onTick();
    // With ticksPerRefresh at 5 the counter runs from 0 to 4 and the fifth tick refreshes.
    if (ticksSinceRefresh++ >= ticksPerRefresh - 1)
    {
        ticksSinceRefresh = 0;
        refresh();
    }
}

void FaceEditor::paint (juce::Graphics& g)
{
    if (premium)
        paintDecorated (g);
    else
        paintPlain (g);
}

void FaceEditor::paintDecorated (juce::Graphics& g)
{
    const auto w = (float) width, h = (float) height;
    g.setGradientFill (juce::ColourGradient (juce::Colour (top), 0.0f, 0.0f, juce::Colour (bottom), 0.0f, h, false));
    g.fillRect (0.0f, 0.0f, w, h);

    if (! noise.isValid() || noise.getWidth() != width || noise.getHeight() != height)
        noise = brushedTexture (width, height);
    g.drawImageAt (noise, 0, 0);

    g.setColour (juce::Colour (0x1affffff));
    g.fillRect (0.0f, 0.0f, w, 1.0f);
    g.setColour (juce::Colour (0x59000000));
    g.fillRect (0.0f, h - 1.0f, w, 1.0f);

    if (slots)
    {
        g.setColour (juce::Colour (0xff050505));
        for (const auto at : { juce::Point<float> (18.0f, 28.0f), { w - 54.0f, 28.0f }, { 18.0f, h - 48.0f }, { w - 54.0f, h - 48.0f } })
            g.fillRoundedRectangle (at.x, at.y, 36.0f, 20.0f, 10.0f);
    }

    // paintUnder lies beneath the scales and paintOver above them; both stay below the child
    // components, which JUCE paints after this method.
    if (paintUnder)
        paintUnder (g);
    paintKnobScales (g, true);
    if (paintOver)
        paintOver (g);
}

void FaceEditor::paintPlain (juce::Graphics& g)
{
    const auto w = (float) width, h = (float) height;
    g.fillAll (juce::Colour (0xff26282e));

    const juce::Colour a (dark ? 0xff3d3e42 : 0xff9ea1a8), b (dark ? 0xff5d5e63 : 0xffd3d5da);
    // An ear is 38 pixels wide at either side. Its gradient reaches b after 19 pixels and stays
    // there, and the holes leave 4 pixels on both sides.
    for (const auto earX : { 0.0f, w - 38.0f })
    {
        g.setGradientFill (juce::ColourGradient (a, earX, 0.0f, b, earX + 19.0f, 0.0f, false));
        g.fillRect (earX, 0.0f, 38.0f, h);
        const auto holeX = earX == 0.0f ? 4.0f : w - 34.0f;
        for (const auto holeY : { 0.33f * h - 7.5f, 0.72f * h - 7.5f })
        {
            g.setColour (juce::Colour (0xff050506));
            g.fillRoundedRectangle (holeX, holeY, 30.0f, 15.0f, 7.5f);
            g.setColour (juce::Colour (0x14ffffff));
            g.fillRoundedRectangle (holeX, holeY + 7.0f, 30.0f, 8.0f, 4.0f);
        }
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (top), 0.0f, 2.0f, juce::Colour (bottom), 0.0f, h - 4.0f, false));
    g.fillRect (38.0f, 2.0f, w - 76.0f, h - 6.0f);

    if (w - 38.0f > 38.0f)
    {
        g.setColour (juce::Colour (dark ? 0x09ffffff : 0x1affffff));
        for (float y = 3.0f; y < h - 4.0f; y += 3.0f)
            g.fillRect (38.0f, y, w - 76.0f, 1.0f);
    }
    g.setColour (juce::Colour (0x73ffffff));
    g.fillRect (38.0f, 2.0f, w - 76.0f, 1.5f);

    paintKnobScales (g, false);
    if (paintOver)
        paintOver (g);
}

void FaceEditor::paintKnobScales (juce::Graphics& g, bool decorated)
{
    g.setColour (juce::Colour (ink));
    for (size_t i = 0; i < knobSpecs.size() && i < knobs.size(); ++i)
    {
        const auto& shape = knobSpecs[i];
        const auto& knob = *knobs[i];
        // Knobs that share a place through showParam would otherwise print their scales over each
        // other.
        if (! knob.isVisible())
            continue;
        const juce::Point<float> c (shape.cx, shape.cy);
        const auto fs = juce::jlimit (1.0f, 200.0f, shape.fs);

        if (shape.ringR > 0.0f)
        {
            if (decorated)
            {
                const juce::Font font (fs);
                g.setFont (font);
                for (const auto& mark : shape.marks)
                {
                    if (mark.text.isEmpty())
                        continue;
                    const auto a = knob.angleOf (mark.pos);
                    const auto rad = juce::degreesToRadians (a);
                    const auto tw = font.getStringWidthFloat (mark.text);
                    // Pushes the text out by half its extent in the mark's direction, so wide and
                    // narrow texts clear the knob alike. With size 60, gap 6, fs 9 and a 12 pixel
                    // text, the distance is 38.5 at the top and 40 at the side.
                    const auto d = shape.markGap + (shape.size / 2.0f - 3.0f) + std::abs (std::sin (rad)) * (tw + 2.0f) / 2.0f
                                   + std::abs (std::cos (rad)) * (fs + 2.0f) / 2.0f;
                    const auto box = juce::Rectangle<float> (tw + 8.0f, fs + 4.0f).withCentre (along (c, d, a)).toNearestInt();
                    g.drawText (mark.text, box, juce::Justification::centred, true);
                }
            }
            else if (! shape.marks.empty())
            {
                g.setFont (juce::Font (fs, juce::Font::bold));
                for (const auto& mark : shape.marks)
                {
                    const auto a = knob.angleOf (mark.pos);
                    g.drawLine ({ along (c, shape.ringR - 6.0f, a), along (c, shape.ringR, a) }, 1.6f);
                    if (mark.text.isEmpty())
                        continue;
                    const auto at = along (c, fs * 0.72f + shape.ringR + 1.0f, a);
                    // Restores the transform after each mark; without it the rotations would add
                    // up.
                    juce::Graphics::ScopedSaveState saved (g);
                    g.addTransform (juce::AffineTransform::rotation (juce::degreesToRadians (a), at.x, at.y));
                    g.drawText (mark.text, juce::Rectangle<float> (40.0f, fs + 4.0f).withCentre (at), juce::Justification::centred, true);
                }
            }
        }

        // Outside the ring test, so a knob without a scale still gets its caption.
        if (shape.label.isNotEmpty())
        {
            auto font = decorated ? juce::Font (13.0f, juce::Font::bold).withExtraKerningFactor (0.08f)
                                  : juce::Font (shape.size >= 70.0f ? 13.0f : 11.0f, juce::Font::bold);
            g.setFont (font);
            g.drawText (shape.label, juce::Rectangle<int> ((int) std::trunc (shape.cx) - 75, (int) std::trunc (shape.labelY) - 8, 150, 16),
                        juce::Justification::centred, true);
        }
    }
}
