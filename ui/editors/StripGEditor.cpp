/*
 * Builds the strip's panel once and then keeps it in step with the effect by polling.
 * buildSections creates the controls and records their places relative to their sections; layOut
 * turns these places into bounds and must run once, after buildSections, because it shifts the
 * stored places. User actions go through writeParam into the effect's parameters, and the timer
 * reads them back through refresh, which uses the binding lists and the knobs' own indexes. The
 * title, chain row, section frames and meter scale are not components: paint draws them from
 * sections, meterPanel and stageOrder.
 */
#include "ui/editors/StripGEditor.h"

#include "platform/A11y.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int editorWidth = 720;
constexpr juce::uint32 lampColour = 0xFFE8E8E8;
constexpr int hpfParam = 2, lpfParam = 3, compReleaseParam = 11, eqPositionParam = 25, autoReleaseParam = 33, learnParam = 43;

/** Chain chip texts of the stages 0..5. */
const char* const chipTexts[] = { "DENOISE", "EXPANDER", "EQ", "DE-ESSER", "COMP", "LIMITER" };

juce::Font font (float height, const char* style, float kerning = 0.0f)
{
    auto f = juce::Font (height).withTypefaceStyle (style);
    if (kerning != 0.0f)
        f.setExtraKerningFactor (kerning);
    return f;
}

juce::String paramName (const InsertEffect& effect, int p)
{
    return juce::String (juce::CharPointer_UTF8 (effect.paramInfo (p)->name));
}

float glyphWidth (const juce::Font& f, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (f, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

void announce (const juce::String& text)
{
    A11y::announce (text, A11y::defaultPriority);
}
} // namespace

// The order matters: the controls must exist before layOut places them, and the timer starts last
// so that its callback finds a full panel. The OUT meter has to stay last in the list, since paint
// hangs the dB scale under meters.back().
StripGEditor::StripGEditor (StripGEffect& fx) : effect (fx), curve (fx)
{
    using Kind = StripGUi::HMeter::Kind;
    meters.push_back (std::make_unique<StripGUi::HMeter> (
        "DNS", tr ("Voice Denoise gain reduction"), [this]
        { return effect.denoiseReductionDb(); },
        Kind::gainReduction));
    meters.push_back (std::make_unique<StripGUi::HMeter> (
        "EXP", tr ("Expander / gate gain reduction"), [this]
        { return effect.expanderReductionDb(); },
        Kind::gainReduction));
    meters.push_back (std::make_unique<StripGUi::HMeter> (
        "DES", tr ("De-esser gain reduction"), [this]
        { return effect.deEsserReductionDb(); },
        Kind::gainReduction));
    meters.push_back (std::make_unique<StripGUi::HMeter> (
        "COMP", tr ("Compressor gain reduction"), [this]
        { return effect.compressorReductionDb(); },
        Kind::gainReduction));
    meters.push_back (std::make_unique<StripGUi::HMeter> (
        "OUT", tr ("Output level, the peak holds for two seconds"), [this]
        { return effect.outputLevelDb(); },
        Kind::level));

    setSize (editorWidth, 1000);
    buildSections();
    for (auto& meter : meters)
        addAndMakeVisible (*meter);
    layOut();
    repaint();
    refresh();
    // 33 ms between ticks. The meters count ticks, not time, so this rate sets their speed: a hold
    // of 60 ticks lasts about two seconds, and a fall of 1 dB per tick makes about 30 dB a second.
    startTimer (1000 / 30);
}

StripGEditor::~StripGEditor()
{
    // The timer stops first, so no tick meets half-cleared lists. The bindings are plain pointers
    // without ownership and go before the buttons they point to.
    stopTimer();
    pillBindings.clear();
    lampBindings.clear();
    bandLabels.clear();
    lamps.clear();
    pills.clear();
    knobs.clear();
    sections.clear();
    meters.clear();
}

void StripGEditor::buildSections()
{
    // Sized once, before the lambda hands out references: growing the vector later would leave
    // input, denoise and the others dangling.
    sections.resize (7);
    const auto section = [this] (SectionIndex index, const char* title, int minHeight, int stage) -> Section&
    {
        auto& s = sections[(size_t) index];
        s.title = tr (title);
        s.minHeight = minHeight;
        s.stage = stage;
        return s;
    };
    const juce::Colour lamp (lampColour);

    // Places count from the section's top left corner. In the sections that layOut shifts, an item
    // with y below 20 belongs to the title row and stays there, so body items must start at 20 or
    // more.
    auto& input = section (inputSection, "INPUT / FILTERS", 113, -1);
    addKnob (input, 0, { 40, 18 });
    addKnob (input, 2, { 140, 18 });
    addKnob (input, 3, { 240, 18 });
    addLamp (&input, 1, { 380, 30, 110, 26 }, tr ("INVERT"), lamp);
    addLamp (&input, 35, { 380, 62, 170, 26 }, tr ("FILTERS TO DYN"), lamp);

    auto& denoise = section (denoiseSection, "VOICE DENOISE", 147, 0);
    addPills (denoise, 42, { 10, 26, 208, 24 }, { "Quality", "Low", "Ultra", "Zero" }, false);
    addLamp (&denoise, learnParam, { 224, 26, 64, 24 }, tr ("LEARN"), lamp);
    addLamp (&denoise, 36, { 230, 3, 56, 20 }, "IN", lamp);
    addKnob (denoise, 38, { 6, 54 });
    addKnob (denoise, 39, { 78, 54 });
    addKnob (denoise, 40, { 150, 54 });
    addKnob (denoise, 41, { 222, 54 });

    auto& expander = section (expanderSection, "EXPANDER / GATE", 147, 1);
    addPills (expander, 4, { 10, 26, 150, 24 }, { "Expander", "Gate" }, false);
    addLamp (&expander, 29, { 230, 3, 56, 20 }, "IN", lamp);
    addKnob (expander, 5, { 6, 54 });
    addKnob (expander, 6, { 78, 54 });
    addKnob (expander, 49, { 150, 54 });
    addKnob (expander, 7, { 222, 54 });

    auto& deEsser = section (deEsserSection, "DE-ESSER", 147, 3);
    addLamp (&deEsser, 48, { 10, 26, 90, 24 }, tr ("LISTEN"), lamp);
    addPills (deEsser, 47, { 108, 26, 140, 24 }, { "Split", "Wide" }, false);
    addLamp (&deEsser, 37, { 230, 3, 56, 20 }, "IN", lamp);
    addKnob (deEsser, 44, { 24, 54 });
    addKnob (deEsser, 45, { 114, 54 });
    addKnob (deEsser, 46, { 204, 54 });

    auto& comp = section (compressorSection, "COMPRESSOR", 147, 4);
    addPills (comp, 8, { 10, 26, 108, 24 }, { "2:1", "4:1", "10:1" }, false);
    addLamp (&comp, 30, { 334, 3, 56, 20 }, "IN", lamp);
    addLamp (&comp, autoReleaseParam, { 124, 26, 92, 24 }, tr ("AUTO REL"), lamp);
    addLamp (&comp, 34, { 220, 26, 66, 24 }, tr ("PEAK"), lamp);
    addKnob (comp, 9, { 27, 54 });
    addKnob (comp, 10, { 120, 54 });
    addKnob (comp, compReleaseParam, { 213, 54 });
    addKnob (comp, 12, { 306, 54 });

    auto& eq = section (eqSection, "EQUALISER", 484, 2);
    addLamp (&eq, 31, { 334, 3, 56, 20 }, "IN", lamp);
    addPills (eq, eqPositionParam, { 186, 3, 142, 20 }, { "Pre Comp", "Post Comp" }, false);
    struct Row
    {
        const char* band;
        juce::uint32 colour;
        int gain, freq, third;
        bool shapePills;
    };
    const Row rows[] = { { "HF", 0xFFE0605A, 22, 23, 24, true },
                         { "HMF", 0xFF4FB07C, 19, 20, 21, false },
                         { "LMF", 0xFF4F9CCB, 16, 17, 18, false },
                         { "LF", 0xFFA9ABB0, 13, 14, 15, true } };
    for (int r = 0; r < 4; ++r)
    {
        const auto& row = rows[r];
        const int y = 26 + 90 * r;
        auto* label = bandLabels.add (new juce::Label (row.band, row.band));
        label->setFont (font (11.0f, "Bold"));
        label->setColour (juce::Label::textColourId, juce::Colour (row.colour));
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        label->setAccessible (false);
        addAndMakeVisible (*label);
        eq.items.push_back ({ label, 6, y, 38, 85 });
        addKnob (eq, row.gain, { 69, y });
        addKnob (eq, row.freq, { 185, y });
        if (row.shapePills)
            addPills (eq, row.third, { 304, y + 18, 60, 52 }, { "Bell", "Shelf" }, true);
        else
            addKnob (eq, row.third, { 301, y });
    }
    // Taken before the push, so it is the index of the curve's own item; layOut uses it to stretch
    // the curve.
    curveItem = (int) eq.items.size();
    addAndMakeVisible (curve);
    eq.items.push_back ({ &curve, 8, 392, 384, 84 });

    auto& limiter = section (limiterSection, "LIMITER / OUTPUT", 119, 5);
    addLamp (&limiter, 32, { 230, 3, 56, 20 }, "IN", lamp);
    addKnob (limiter, 26, { 24, 26 });
    addKnob (limiter, 27, { 114, 26 });
    addKnob (limiter, 28, { 204, 26 });
}

// Stacks the sections with gaps of 6. The EQ at the left and the column of three at the right
// share one height H, the taller of the two. With the present heights P = 3 x 147 + 12 = 453, H =
// 484, E = 31 spare pixels and T = 10. The right column then gets 157, 157 and 158 and ends at
// 661, level with the EQ, and the panel comes out 946 high.
void StripGEditor::layOut()
{
    // Centres a section's body in its extra height; items in the title row, such as the IN lamps
    // at y 3, stay put.
    const auto shiftItems = [] (Section& s, int by)
    {
        for (auto& item : s.items)
            if (item.y >= 20)
                item.y += by;
    };
    auto& input = sections[inputSection];
    auto& eq = sections[eqSection];
    auto& denoise = sections[denoiseSection];
    auto& expander = sections[expanderSection];
    auto& deEsser = sections[deEsserSection];
    auto& comp = sections[compressorSection];
    auto& limiter = sections[limiterSection];

    const int N = input.minHeight;
    input.bounds = { 4, 58, 704, N };

    const int y1 = N + 64;
    const int P = denoise.minHeight + expander.minHeight + deEsser.minHeight + 12;
    const int H = std::max (P, eq.minHeight);
    const int E = H - P, T = E / 3;
    eq.bounds = { 4, y1, 400, H };
    // Extra height goes to the curve, the one EQ item that stretches; while the EQ is the taller
    // column the addition is 0.
    if (curveItem >= 0 && curveItem < (int) eq.items.size())
        eq.items[(size_t) curveItem].height += H - eq.minHeight;

    denoise.bounds = { 412, y1, 296, denoise.minHeight + T };
    expander.bounds = { 412, denoise.bounds.getBottom() + 6, 296, expander.minHeight + T };
    // The last section takes what the division left over: 31 - 2 x 10 = 11, so no pixel is lost.
    deEsser.bounds = { 412, expander.bounds.getBottom() + 6, 296, deEsser.minHeight + (E - 2 * T) };
    shiftItems (denoise, T / 2);
    shiftItems (expander, T / 2);
    shiftItems (deEsser, (E - 2 * T) / 2);

    const int y2 = N + 70 + H;
    const int B = std::max (comp.minHeight, limiter.minHeight);
    comp.bounds = { 4, y2, 400, B };
    limiter.bounds = { 412, y2, 296, B };
    shiftItems (comp, (B - comp.minHeight) / 2);
    shiftItems (limiter, (B - limiter.minHeight) / 2);

    for (auto& s : sections)
        for (auto& item : s.items)
            item.component->setBounds (s.bounds.getX() + item.x, s.bounds.getY() + item.y, item.width, item.height);

    const int y3 = y2 + B + 6;
    meterPanel = { 4, y3, 704, 112 };
    for (size_t k = 0; k < meters.size(); ++k)
        meters[k]->setBounds (12, y3 + 6 + 19 * (int) k, 688, 17);
    setSize (editorWidth, y3 + 112 + 14);
}

// The way from the controls into the effect. The index is not checked, so p must be valid; the
// value is held within the parameter's range.
void StripGEditor::writeParam (int p, float value)
{
    const auto* info = effect.paramInfo (p);
    effect.params[(size_t) p].store (std::clamp (value, info->min, info->max));
}

void StripGEditor::addKnob (Section& section, int p, juce::Point<int> origin)
{
    const auto& info = *effect.paramInfo (p);
    auto* knob = knobs.add (new StripGUi::CapKnob (info, p));
    knob->setValue (effect.getParam (p), juce::dontSendNotification);
    knob->setTitle (paramName (effect, p));
    // Runs for the user's moves; refresh sets values without notification, so polling does not
    // write back. The label is formatted from the stored parameter, after clamping, and not from
    // the knob.
    knob->onValueChange = [this, knob, p]
    {
        const auto& d = *effect.paramInfo (p);
        writeParam (p, (float) knob->getValue());
        knob->valueLabel.setText (EffectUi::formatParamValue (d, effect.getParam (p)), juce::dontSendNotification);
    };

    // The marks go in first so that the knob lies above them: their box covers the whole cap.
    addAndMakeVisible (knob->marks);
    addAndMakeVisible (*knob);
    addAndMakeVisible (knob->valueLabel);
    addAndMakeVisible (knob->nameLabel);
    for (auto* label : { &knob->valueLabel, &knob->nameLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        label->setAccessible (false);
    }
    knob->valueLabel.setFont (font (10.0f, "Semibold"));
    knob->valueLabel.setColour (juce::Label::textColourId, juce::Colour (0xFFD9DADC));
    knob->valueLabel.setText (EffectUi::formatParamValue (info, effect.getParam (p)), juce::dontSendNotification);
    knob->nameLabel.setFont (font (9.0f, "Bold"));
    knob->nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xFF9B9DA3));
    knob->nameLabel.setText (StripGUi::CapKnob::shortName (paramName (effect, p)), juce::dontSendNotification);

    const int x = origin.x, y = origin.y;
    // Marks and cap must share a centre, because ScaleMarks measures from the middle of its own
    // box. Across, x - 8 + 41 and x + 15 + 18 both give x + 33; down, y + 14 + 28 and y + 24 + 18
    // both give y + 42.
    section.items.push_back ({ &knob->marks, x - 8, y + 14, 82, 56 });
    section.items.push_back ({ knob, x + 15, y + 24, 36, 36 });
    section.items.push_back ({ &knob->nameLabel, x, y, 66, 12 });
    section.items.push_back ({ &knob->valueLabel, x, y + 72, 66, 13 });
}

void StripGEditor::addLamp (Section* section, int p, juce::Rectangle<int> area, const juce::String& label, juce::Colour colour)
{
    auto* lamp = lamps.add (new StripGUi::LampButton (label, colour));
    const auto name = paramName (effect, p);
    lamp->setTitle (name);
    // The comparison is with the literal, so callers pass IN without tr; a translated label would
    // lose the texts about bypassing.
    const bool isIn = label == "IN";
    lamp->setTooltip (label + (isIn ? tr (": on = this part works, off = it is bypassed") : tr (": on or off")));
    lamp->setDescription (tr ("On or off. ") + (isIn ? juce::String ("IN on = this part works, off = it is bypassed.") : juce::String()));
    lamp->onClick = [this, lamp, p, name]
    {
        // LampButton toggles itself before onClick runs, so this is already the new state.
        const bool on = lamp->getToggleState();
        writeParam (p, on ? 1.0f : 0.0f);
        announce (name + (on ? tr (" on") : tr (" off")));
    };
    addAndMakeVisible (*lamp);
    lampBindings.push_back ({ lamp, p });
    // With a null section the lamp is created and bound, but layOut gives it no place.
    if (section != nullptr)
        section->items.push_back ({ lamp, area.getX(), area.getY(), area.getWidth(), area.getHeight() });
}

void StripGEditor::addPills (Section& section, int p, juce::Rectangle<int> area, const juce::StringArray& texts, bool vertical)
{
    const int n = texts.size();
    if (n < 1)
        return;
    const auto name = paramName (effect, p);
    // Four pixels lie between pills. Side by side, 108 pixels for 3 pills give (108 - 12 + 4) / 3
    // = 33 each with 1 left over; stacked, 52 pixels for 2 pills give 24 each, at 0 and 28. The
    // early return above keeps n = 0 out of these divisions.
    const int w = vertical ? area.getWidth() : (area.getWidth() - 4 * n + 4) / n;
    const int h = vertical ? (area.getHeight() - 4 * n + 4) / n : area.getHeight();
    for (int i = 0; i < n; ++i)
    {
        const auto& text = texts[i];
        auto* pill = pills.add (new StripGUi::PanelPill (text));
        pill->setTitle (name + " " + text);
        pill->setTooltip (name + ": " + text);
        pill->onClick = [this, p, i, name, text]
        {
            writeParam (p, (float) i);
            announce (name + " " + text);
            // The chain row and the numbers in the badges are painted by the editor itself, so the
            // new order shows only after a repaint.
            if (p == eqPositionParam)
                repaint();
            // A pill does not toggle on a click; this lights it and puts out its neighbours at
            // once, without waiting for the next tick.
            refresh();
        };
        addAndMakeVisible (*pill);
        pillBindings.push_back ({ pill, p, i });
        const int x = vertical ? area.getX() : area.getX() + i * (w + 4);
        const int y = vertical ? area.getY() + i * (h + 4) : area.getY();
        section.items.push_back ({ pill, x, y, w, h });
    }
}

// Runs on each tick and after a pill click. It must not notify: a notification would run the
// knob's onValueChange and write the value back into the effect.
void StripGEditor::refresh()
{
    for (auto* knob : knobs)
    {
        const int p = knob->paramIndex;
        const float v = effect.getParam (p);
        knob->setValue (v, juce::dontSendNotification);
        auto text = EffectUi::formatParamValue (*effect.paramInfo (p), v);
        // The end stops read OFF, as do the marks at 20 and 20000 in CapKnob::marksFor. The small
        // margin lets 20.4 count as the end, while 20.6 shows its value.
        if ((p == hpfParam && v <= 20.5f) || (p == lpfParam && v >= 19900.0f))
            text = "OFF";
        if (p == compReleaseParam)
        {
            // With auto release on, the release knob is locked and its label reads AUTO; the
            // stored release value is left as it is.
            const bool autoRelease = effect.getParam (autoReleaseParam) >= 0.5f;
            knob->setEnabled (! autoRelease);
            const auto alpha = (juce::uint8) (autoRelease ? std::lround (0.4f * 255.0f) : 255);
            // setAlpha runs only when the state flips, not on each tick. 0.4 x 255 = 102 stands
            // for the faded state and 255, the starting value, for the full one.
            if (alpha != releaseAlpha)
            {
                releaseAlpha = alpha;
                const float opacity = autoRelease ? 0.4f : 1.0f;
                for (juce::Component* c : { (juce::Component*) knob, (juce::Component*) &knob->valueLabel, (juce::Component*) &knob->nameLabel,
                                            (juce::Component*) &knob->marks })
                    c->setAlpha (opacity);
            }
            if (autoRelease)
                text = tr ("AUTO");
        }
        knob->valueLabel.setText (text, juce::dontSendNotification);
    }
    for (const auto& binding : pillBindings)
        binding.button->setToggleState (std::lround (effect.getParam (binding.paramIndex)) == binding.choiceIndex, juce::dontSendNotification);
    for (const auto& binding : lampBindings)
        binding.button->setToggleState (effect.getParam (binding.paramIndex) > 0.5f, juce::dontSendNotification);
    curve.repaint();
}

std::array<int, 6> StripGEditor::stageOrder() const
{
    if (effect.getParam (eqPositionParam) > 0.5f)
        return { 0, 1, 3, 4, 2, 5 };
    return { 0, 1, 2, 3, 4, 5 };
}

// Searches the current order: the EQ, stage 2, gives 3 when it stands before the compressor and 5
// after it. An unknown stage gives 0.
int StripGEditor::stagePosition (int stage) const
{
    const auto order = stageOrder();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == stage)
            return (int) i + 1;
    return 0;
}

// Nine chips: two fixed ones, the six stages, then the output. paint relies on the stages standing
// at indexes 2 to 7.
juce::StringArray StripGEditor::chainChipTexts() const
{
    juce::StringArray texts { tr ("IN"), tr ("INPUT / FILTERS") };
    const auto order = stageOrder();
    for (size_t i = 0; i < order.size(); ++i)
        texts.add (juce::String ((int) i + 1) + " " + tr (chipTexts[order[i]]));
    texts.add (tr ("OUT"));
    return texts;
}

void StripGEditor::paint (juce::Graphics& g)
{
    const juce::Colour face (0xFF17171A);
    g.fillAll (face);
    g.setColour (juce::Colour (0xFFF0F0F0));
    g.setFont (font (15.0f, "Semibold", 0.2f));
    g.drawText (tr ("CHANNEL STRIP"), 8, 6, 300, 22, juce::Justification::centredLeft, true);
    // The maker's mark stays quieter than the title, but small text asks the body ratio of the face.
    g.setColour (readableOn (juce::Colour (0xFF74767C), face, bodyTextContrast + 0.8));
    g.setFont (font (10.0f, "Regular", 0.14f));
    g.drawText ("ZantuMix", getWidth() - 108, 6, 100, 22, juce::Justification::centredRight, true);

    // The chain row: the stages in their current order between the input and the output.
    const auto chips = chainChipTexts();
    const auto order = stageOrder();
    const auto chipFont = font (9.0f, "Bold");
    g.setFont (chipFont);
    float x = 4.0f;
    for (int i = 0; i < chips.size(); ++i)
    {
        const int stage = (i >= 2 && i < 8) ? order[(size_t) (i - 2)] : -1;
        const bool green = stage == 0 || stage == 3;
        const float w = glyphWidth (chipFont, chips[i]) + 14.0f;
        const juce::Rectangle<float> chip (x, 32.0f, w, 16.0f);
        g.setColour (juce::Colour (green ? 0xFF2F4A3Au : 0xFF101114u));
        g.fillRect (chip);
        g.setColour (juce::Colours::black);
        g.drawRect (chip, 1.0f);
        g.setColour (juce::Colour (green ? 0xFFCDEED8u : 0xFFD8D9DCu));
        g.drawText (chips[i], chip.toNearestInt(), juce::Justification::centred, false);
        x += w;
        if (i + 1 < chips.size())
        {
            juce::Path arrow;
            arrow.addTriangle (x + 3.0f, 37.0f, x + 3.0f, 43.0f, x + 8.0f, 40.0f);
            g.setColour (juce::Colour (0xFF74767C));
            g.fillPath (arrow);
            x += 11.0f;
        }
    }

    for (const auto& s : sections)
    {
        const auto& b = s.bounds;
        if (b.getWidth() <= 0 || b.getHeight() <= 0)
            continue;
        g.setColour (juce::Colour (0xFF1D1E21));
        g.fillRect (b);
        g.setColour (juce::Colours::black);
        g.drawRect (b, 1);
        int tx = b.getX() + 10;
        if (s.stage >= 0)
        {
            const juce::Rectangle<float> badge ((float) b.getX() + 10.0f, (float) b.getY() + 3.5f, 13.0f, 13.0f);
            g.setColour (juce::Colour (0xFFE8E8E8));
            g.fillEllipse (badge);
            g.setColour (juce::Colour (0xFF111111));
            g.setFont (font (9.0f, "Bold"));
            g.drawText (juce::String (stagePosition (s.stage)), badge.toNearestInt(), juce::Justification::centred, false);
            tx = b.getX() + 29;
        }
        g.setColour (juce::Colour (0xFF8F9197));
        g.setFont (font (10.0f, "Bold", 0.16f));
        g.drawText (s.title, tx, b.getY() + 3, b.getRight() - tx - 10, 14, juce::Justification::centredLeft, true);
    }

    g.setColour (juce::Colour (0xFF1D1E21));
    g.fillRect (meterPanel);
    g.setColour (juce::Colours::black);
    g.drawRect (meterPanel, 1);

    if (! meters.empty())
    {
        const auto m = meters.back()->getBounds();
        g.setColour (juce::Colour (0xFF9B9DA3));
        g.setFont (font (8.0f, "Regular"));
        // The fractions are what StripGUi::levelFraction gives for these dB values, so a change to
        // its table must be repeated here. For -12, which lies 0.6 of the way from -15 to -10,
        // that is 0.54 + 0.6 x 0.11 = 0.606.
        const std::pair<const char*, double> marks[] = { { "-48", 0.062 }, { "-36", 0.154 }, { "-24", 0.34 }, { "-12", 0.606 }, { "-6", 0.77 }, { "0", 1.0 } };
        // 92 and 22 match the meter's track: it starts 36 pixels in, and a text box 28 wide placed
        // at 22 has its middle at 36. On a meter 688 wide the 0 is centred on the track's right
        // end, 36 + 596.
        for (const auto& [text, fraction] : marks)
            g.drawText (text, (int) std::lround (fraction * (m.getWidth() - 92)) + m.getX() + 22, m.getBottom() + 1, 28, 10, juce::Justification::centred, true);
    }
}

void StripGEditor::timerCallback()
{
    refresh();
    const float learning = effect.getParam (learnParam);
    // Speaks once, on the change from on to off. The negated test also takes NaN as off. A panel
    // opened while learning runs says nothing until it ends, because wasLearning starts false.
    if (wasLearning && ! (learning > 0.5f))
        announce (tr ("Voice Denoise: the noise is learned."));
    wasLearning = learning > 0.5f;
    for (auto& meter : meters)
        meter->tick();
}

std::unique_ptr<juce::Component> makeStripGEditor (InsertEffect& effect)
{
    if (auto* strip = dynamic_cast<StripGEffect*> (&effect))
        return std::make_unique<StripGEditor> (*strip);
    return nullptr;
}
