/*
 * Builds the panel around the effect's parameters, which are the one source of truth: refresh()
 * copies them into the knob bank, the pills and the switch. Clicks run the other way, writing a
 * parameter and then calling refresh(), so the panel shows what the effect holds. The constructor
 * places the children from the section rectangles, fills them once and starts the timer last. Each
 * tick advances the angle that paint() uses for the record's sheen, and each fifteenth tick also
 * refreshes. The factory checks the effect's parameter table first, because the indices used here
 * are fixed.
 */
#include "ui/editors/VinylNoiseEditor.h"

#include "ui/controls/EffectEditorFactory.h"
#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>
#include <cstring>

namespace
{
// These indices get pills or a switch instead of a knob cell, so the knob loops in the constructor
// skip them. They must match the order of vinylParamNames.
constexpr int humFreqParam = 9, speedParam = 12, noiseOnlyParam = 20;

// The position is the parameter index and isVinylNoise() compares the spelling exactly, so a
// parameter renamed or moved in the effect but not here makes the factory fall back to the other
// editor.
const char* const vinylParamNames[] = { "Crackle", "Density", "Pop", "Size", "Tick", "Tone", "Hiss",
                                        "Colour", "Rumble", "Hum Freq", "Hum", "Harmonics", "Speed", "Age LP",
                                        "Age HP", "Warp", "Warp Rate", "Noise", "Mix", "Out", "Noise only" };

// Takes two thirds of each channel and keeps alpha, so 255 becomes 170. The product is an int, so
// 255 * 2 does not wrap before the division.
juce::Colour darker (juce::Colour c)
{
    return juce::Colour ((juce::uint8) (c.getRed() * 2 / 3), (juce::uint8) (c.getGreen() * 2 / 3), (juce::uint8) (c.getBlue() * 2 / 3), c.getAlpha());
}
} // namespace

// Before C++17 the array needs this definition to be indexed at run time; from C++17 on it is a
// redundant but permitted redeclaration.
constexpr float VinylNoiseEditor::turntableRpm[];

VinylNoiseEditor::VinylNoiseEditor (InsertEffect& fx) : effect (fx), knobs (fx, *this), meter (fx)
{
    // Must come before addPills() and the switch, which mix the accent into their colours once, at
    // construction.
    accent = juce::Colour (EffectUi::categoryColour (tr ("Vinyl Noise")));
    setSize (760, 393);
    meter.setBounds (654, 256, 96, 128);
    addAndMakeVisible (meter);

    // Takes the cell's top left corner. Columns are 62 pixels apart, so the six crackle knobs
    // start at x = 264, 326 and on to 574.
    const auto cell = [this] (int param, int x, int y)
    { knobs.add (param, { x, y, EffectEditors::KnobBank::cellWidth, EffectEditors::KnobBank::cellHeight }); };
    for (int k = 0; k < 6; ++k)
        cell (k, crackleArea.getX() + 14 + 62 * k, crackleArea.getY() + 22);
    for (int k = 0; k < 3; ++k)
        cell (6 + k, surfaceArea.getX() + 14 + 62 * k, surfaceArea.getY() + 26);
    // Starts at 10 because 9 is the hum frequency, whose pills take y + 22 to y + 48 of this
    // section; the knobs therefore sit at y + 52 and not y + 26.
    for (int k = 0; k < 2; ++k)
        cell (10 + k, humArea.getX() + 14 + 62 * k, humArea.getY() + 52);
    for (int k = 0; k < 4; ++k)
        cell (13 + k, wornArea.getX() + 9 + 62 * k, wornArea.getY() + 26);
    for (int k = 0; k < 3; ++k)
        cell (17 + k, outputArea.getX() + 10 + 62 * k, outputArea.getY() + 26);

    addPills (speedParam, { "33", "45", "78" }, { recordArea.getX() + 10, recordArea.getBottom() - 38, recordArea.getWidth() - 20, 28 }, tr ("Record speed"));
    addPills (humFreqParam, { "50 Hz", "60 Hz" }, { humArea.getX() + 10, humArea.getY() + 22, humArea.getWidth() - 20, 26 }, tr ("Hum frequency"));

    noiseOnlyButton.setButtonText (tr ("Noise only"));
    // The button does not flip itself: its lit state comes from the parameter through refresh().
    noiseOnlyButton.setClickingTogglesState (false);
    noiseOnlyButton.setTitle (tr ("Noise only"));
    noiseOnlyButton.setDescription (tr ("Plays only the noise, crackle and hum. The signal itself is muted. For setting the level of the noise."));
    noiseOnlyButton.setColour (juce::TextButton::buttonOnColourId, accent.withAlpha ((juce::uint8) 0x8c));
    // The text colour is chosen against the face as it is seen, the accent at 0x8c (140 of 255,
    // about 55 percent) laid over the section background.
    noiseOnlyButton.setColour (juce::TextButton::textColourOnId, readableOn (juce::Colour (textBright), juce::Colour (sectionBg).overlaidWith (accent.withAlpha ((juce::uint8) 0x8c)), bodyTextContrast + 0.8));
    noiseOnlyButton.onClick = [this]
    {
        // The new state is the opposite of the parameter, not of the button's look, which can lag
        // behind a change made elsewhere until the next refresh.
        const bool on = effect.getParam (noiseOnlyParam) < 0.5f;
        EffectEditors::writeClamped (effect, noiseOnlyParam, on ? 1.0f : 0.0f);
        EffectEditors::announceChoice (on ? tr ("Noise only on") : tr ("Noise only off"));
        refresh();
    };
    noiseOnlyButton.setBounds (outputArea.getX() + 208, outputArea.getY() + 40, 112, 30);
    addAndMakeVisible (noiseOnlyButton);
    clicker.attach (noiseOnlyButton, EffectEditors::paramName (effect, noiseOnlyParam));

    refresh();
    startTimer (33);
}

// The pill groups are deleted while the clicker attached to their pills still exists.
VinylNoiseEditor::~VinylNoiseEditor()
{
    stopTimer();
    pills.clear();
}

// Makes one group for a parameter and splits the area evenly by index through pillBounds. The
// caption goes into the title, so a screen reader can say "Record speed 45" where the pill shows
// just "45".
void VinylNoiseEditor::addPills (int p, const juce::StringArray& choices, juce::Rectangle<int> area, const juce::String& caption)
{
    auto* group = pills.add (new EffectEditors::PillGroup());
    group->paramIndex = p;
    const auto name = EffectEditors::paramName (effect, p);
    for (int i = 0; i < choices.size(); ++i)
    {
        const auto spoken = caption + " " + choices[i];
        auto* pill = group->pills.add (new EffectEditors::PillButton (choices[i]));
        pill->setTitle (spoken);
        pill->setColour (juce::TextButton::buttonOnColourId, accent.withAlpha ((juce::uint8) 0x8c));
        pill->setColour (juce::TextButton::textColourOnId, readableOn (juce::Colour (textBright), juce::Colour (sectionBg).overlaidWith (accent.withAlpha ((juce::uint8) 0x8c)), bodyTextContrast + 0.8));
        pill->setBounds (EffectEditors::pillBounds (area, choices.size(), i));
        // The index, parameter and spoken text are captured by value, since they are gone by the
        // time of a click.
        pill->onClick = [this, p, i, spoken]
        { EffectEditors::PillGroup::click (effect, p, i, spoken, [this]
                                           { refresh(); }); };
        addAndMakeVisible (*pill);
        clicker.attach (*pill, name);
    }
}

void VinylNoiseEditor::refresh()
{
    knobs.refresh();
    for (auto* group : pills)
        group->refresh (effect);
    // Set without notification, so following the parameter does not count as a click and write it
    // again.
    noiseOnlyButton.setToggleState (effect.getParam (noiseOnlyParam) > 0.5f, juce::dontSendNotification);
}

void VinylNoiseEditor::timerCallback()
{
    // Held to 0 .. 2 so that an out-of-range parameter cannot index past the three speeds.
    const int speed = juce::jlimit (0, 2, EffectEditors::roundedParam (effect, speedParam));
    // Turns per minute become radians per tick at 30 ticks a second: 45 rpm is 0.75 turns a
    // second, 0.025 turns or about 0.157 radians a tick. Even 78 rpm stays far below one turn, so
    // a single subtraction is enough to wrap the angle.
    rotation += turntableRpm[speed] / 60.0f * juce::MathConstants<float>::twoPi / 30.0f;
    if (rotation > juce::MathConstants<float>::twoPi)
        rotation -= juce::MathConstants<float>::twoPi;
    // Limits the 30 Hz redraw to the record's section.
    if (const auto clip = recordArea.getIntersection (getLocalBounds()); ! clip.isEmpty())
        repaint (clip);
    if (++tickCount >= 15)
    {
        tickCount = 0;
        refresh();
    }
}

void VinylNoiseEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (stripAreaBg));
    EffectUi::drawSection (g, recordArea, tr ("RECORD"), false);
    EffectUi::drawSection (g, crackleArea, tr ("CRACKLE & POP"), true);
    EffectUi::drawSection (g, surfaceArea, tr ("SURFACE"), false);
    EffectUi::drawSection (g, humArea, tr ("HUM"), false);
    EffectUi::drawSection (g, wornArea, tr ("WORN"), false);
    EffectUi::drawSection (g, outputArea, tr ("OUTPUT"), false);

    // The centre falls at (110, 118), so the 84 pixel record ends at y = 202, 6 pixels above the
    // speed pills.
    const juce::Point<float> c ((float) recordArea.getX() + 100.0f, (float) recordArea.getY() + 14.0f + 94.0f);
    const auto disc = [c] (float radius)
    { return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (c); };
    g.setColour (juce::Colour (0xff0b0b0d));
    g.fillEllipse (disc (84.0f));
    g.setColour (juce::Colour (0xff2a2a30));
    g.drawEllipse (disc (84.0f), 1.0f);
    g.setColour (juce::Colour (0xff1b1b20));
    for (int radius = 36; radius <= 78; radius += 6)
        g.drawEllipse (disc ((float) radius), 1.0f);

    // Two wedges of 0.5 radians, half a turn apart, are the one thing here that moves. Their inner
    // radius is 0.38 * 82, about 31 pixels, which keeps them off the 28 pixel label.
    juce::Path sheen;
    const auto square = disc (82.0f);
    for (float start : { rotation, rotation + juce::MathConstants<float>::pi })
        sheen.addPieSegment (square, start, start + 0.5f, 0.38f);
    g.setColour (juce::Colour (0x12ffffff));
    g.fillPath (sheen);

    g.setColour (accent);
    g.fillEllipse (disc (28.0f));
    g.setColour (darker (accent));
    g.drawEllipse (disc (28.0f), 1.0f);
    g.setColour (juce::Colour (0xff2a1d0c));
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText (tr ("ZantuMix"), juce::Rectangle<float> (c.x - 28.0f, c.y - 12.0f, 56.0f, 12.0f), juce::Justification::centred, true);
    g.setFont (juce::Font (8.0f));
    g.drawText (tr ("VINYL"), juce::Rectangle<float> (c.x - 28.0f, c.y, 56.0f, 10.0f), juce::Justification::centred, true);
    g.setColour (juce::Colour (0xff111111));
    g.fillEllipse (disc (3.0f));

    // Drawn last so that the arm lies over the record. The head is about 76 pixels from the
    // centre, just inside the outermost groove at 78.
    const juce::Point<float> pivot ((float) recordArea.getRight() - 16.0f, (float) recordArea.getY() + 28.0f), head (c.x + 44.0f, c.y + 62.0f);
    g.setColour (juce::Colour (0xff9a9aa4));
    g.drawLine ({ pivot, head }, 3.0f);
    g.setColour (juce::Colour (0xffbdbdc6));
    g.fillEllipse (head.x - 5.0f, head.y - 4.0f, 10.0f, 8.0f);
    g.setColour (juce::Colour (0xff34343b));
    g.fillEllipse (pivot.x - 8.0f, pivot.y - 8.0f, 16.0f, 16.0f);
    g.setColour (juce::Colour (0xff6a6a74));
    g.drawEllipse (pivot.x - 8.0f, pivot.y - 8.0f, 16.0f, 16.0f, 1.0f);
}

bool isVinylNoise (const InsertEffect& effect)
{
    // The count is checked before the names, which keeps the loop inside both the effect's
    // parameters and the name table.
    if (effect.typeCode() != 45 || effect.numParams() != VinylNoiseEditor::paramCount)
        return false;
    for (int i = 0; i < VinylNoiseEditor::paramCount; ++i)
        if (std::strcmp (effect.paramInfo (i)->name, vinylParamNames[i]) != 0)
            return false;
    return true;
}

std::unique_ptr<juce::Component> makeVinylNoiseEditor (InsertEffect& effect)
{
    if (! isVinylNoise (effect))
        return makeFallbackEditor (effect);
    return std::make_unique<VinylNoiseEditor> (effect);
}
