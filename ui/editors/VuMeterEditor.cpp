/*
 * Shows two needle faces and edits the four parameters that govern them. Both faces read their
 * levels from the one VuMeterEffect; the editor steps them from its timer and hands them the
 * calibration and the backlight. A button's handler writes its parameter and then calls
 * syncFromEffect(), which reads the parameters back and sets the controls without notification, so
 * nothing is written in a loop. That sync touches all the controls, so the constructor creates
 * them first, and it starts the timer last.
 */
#include "ui/editors/VuMeterEditor.h"

#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cstdlib>

using EffectEditors::announceChoice;
using EffectEditors::writeClamped;

namespace
{
// Indices into the effect's parameter list, used for reading, writing and the Peak Hold knob's
// paramInfo.
constexpr int calibrationParam = 0, modeParam = 1, backlightParam = 2, peakHoldParam = 3;
} // namespace

bool snapNeedles()
{
    // Any text counts as set, "0" included. The environment is read anew on each call.
    const char* value = std::getenv ("REVODAD_SNAP");
    return value != nullptr && *value != '\0';
}

VuMeterEditor::VuMeterEditor (VuMeterEffect& fx) : effect (fx), leftFace (fx, 0), rightFace (fx, 1)
{
    const auto accent = juce::Colour (EffectUi::categoryColour ("Envelope Shaper"));
    setSize (870, 424);
    leftFace.setBounds (10, 10, 420, 250);
    rightFace.setBounds (440, 10, 420, 250);
    addAndMakeVisible (leftFace);
    addAndMakeVisible (rightFace);

    // The position is the calibration value written on a click, so the order must match the table
    // in VuMeterUi::calibrationLevel().
    const char* const levels[] = { "-20", "-18 dBFS", "-14", "-12" };
    for (int k = 0; k < 4; ++k)
    {
        auto* button = calibrationButtons.add (new EffectEditors::PillButton (levels[k]));
        // The second label already ends in " dBFS", so its title gets no second unit: button 0
        // reads "Calibration 0 VU = -20 dBFS" and button 1 ends in "-18 dBFS".
        button->setTitle (tr ("Calibration 0 VU = ") + levels[k] + (k == 1 ? juce::String() : tr (" dBFS")));
        button->setDescription (tr ("The level in dBFS that reads 0 VU. -18 dBFS is +4 dBu on a studio converter."));
        button->setColour (juce::TextButton::buttonOnColourId, accent.withAlpha ((juce::uint8) 0x8c));
        button->setColour (juce::TextButton::textColourOnId, readableOn (juce::Colour (textBright), juce::Colour (sectionBg).overlaidWith (accent.withAlpha ((juce::uint8) 0x8c)), bodyTextContrast + 0.8));
        // Buttons 94 wide at a step of 98 leave 4 pixel gaps: x runs 20, 118, 216, 314 and the
        // last ends at 408, inside the section's right edge at 420.
        button->setBounds (calibrationArea.getX() + 10 + 98 * k, 322, 94, 34);
        button->onClick = [this, k]
        {
            writeClamped (effect, calibrationParam, (float) k);
            announceChoice ("0 VU is " + juce::String (VuMeterUi::calibrationLevel (k)) + tr (" dBFS"));
            // Lights the chosen button, clears the others and passes the new level to both faces'
            // captions at once, without waiting for the timer's half-second sync.
            syncFromEffect();
        };
        addAndMakeVisible (*button);
    }

    const juce::String modeTexts[] = { "VU", tr ("PPM") };
    const juce::String modeTitles[] = { tr ("Mode VU"), tr ("Mode PPM") };
    const juce::String modeDescriptions[] = { tr ("The classic VU time: about 300 milliseconds."), tr ("A fast peak meter: quick attack, slow fall.") };
    for (int k = 0; k < 2; ++k)
    {
        auto* button = modeButtons.add (new EffectEditors::PillButton (modeTexts[k]));
        button->setTitle (modeTitles[k]);
        button->setDescription (modeDescriptions[k]);
        button->setColour (juce::TextButton::buttonOnColourId, accent.withAlpha ((juce::uint8) 0x8c));
        button->setColour (juce::TextButton::textColourOnId, readableOn (juce::Colour (textBright), juce::Colour (sectionBg).overlaidWith (accent.withAlpha ((juce::uint8) 0x8c)), bodyTextContrast + 0.8));
        button->setBounds (modeArea.getX() + 10 + 94 * k, 322, 90, 34);
        // The title is copied into the handler because the modeTitles array ends with the
        // constructor.
        button->onClick = [this, k, title = modeTitles[k]]
        {
            writeClamped (effect, modeParam, (float) k);
            announceChoice (title);
            syncFromEffect();
        };
        addAndMakeVisible (*button);
    }

    backlightButton.setButtonText (tr ("Backlight"));
    // This button flips itself before onClick runs, so the handler reads the new state from the
    // button and writes that to the parameter.
    backlightButton.setClickingTogglesState (true);
    backlightButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff1a1a1e));
    backlightButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffe0c040));
    backlightButton.setBounds (peakArea.getX() + 10, 366, 184, 30);
    backlightButton.setTitle (tr ("Backlight"));
    backlightButton.setDescription (tr ("A warm light behind the faces of the meters."));
    backlightButton.onClick = [this]
    {
        const bool on = backlightButton.getToggleState();
        writeClamped (effect, backlightParam, on ? 1.0f : 0.0f);
        announceChoice (on ? tr ("Backlight on") : tr ("Backlight off"));
        syncFromEffect();
    };
    addAndMakeVisible (backlightButton);

    // Built here and not in the initialiser list, since it takes its parameter description from
    // the effect. syncFromEffect() dereferences it, so it must exist before the first sync.
    peakHoldKnob = std::make_unique<EffectKnob> (*effect.paramInfo (peakHoldParam));
    peakHoldKnob->setTitle (tr ("Peak Hold"));
    peakHoldKnob->setBounds (peakArea.getX() + (peakArea.getWidth() - 44) / 2, 312, 44, 44);
    peakHoldKnob->onValueChange = [this]
    {
        const double v = peakHoldKnob->getValue();
        writeClamped (effect, peakHoldParam, (float) v);
        // The label is formatted from the parameter read back after the write, not from the knob's
        // own value, so it shows what the effect holds.
        peakHoldValue.setText (EffectUi::formatParamValue (*effect.paramInfo (peakHoldParam), effect.getParam (peakHoldParam)), juce::dontSendNotification);
    };
    addAndMakeVisible (*peakHoldKnob);

    peakHoldValue.setJustificationType (juce::Justification::centred);
    peakHoldValue.setFont (juce::Font (11.0f).withTypefaceStyle ("Semibold"));
    // The label's box runs 6 px into the Backlight key's below it: its text stands in the part
    // above the key (a dark key face under the glyphs' feet reads with no colour that reads on the
    // section), and reads on the section and on the key's top edge alike.
    peakHoldValue.setBorderSize ({ 0, 5, 6, 5 });
    peakHoldValue.setColour (juce::Label::textColourId,
                             readableOn (EffectUi::readableOnSection (juce::Colour (textNormal), bodyTextContrast), juce::Colour (buttonBorder),
                                         bodyTextContrast + 0.2));
    peakHoldValue.setBounds (peakArea.getX(), 358, peakArea.getWidth(), 14);
    // The label lies over the top 6 pixels of the Backlight key (y 366 to 372), so it lets clicks
    // through to the key.
    peakHoldValue.setInterceptsMouseClicks (false, false);
    // Kept out of the accessibility tree; the knob carries the title "Peak Hold".
    peakHoldValue.setAccessible (false);
    addAndMakeVisible (peakHoldValue);

    syncFromEffect();
    // 200 ticks stand for 200 / 60, about 3.3 seconds of needle movement. They run before the
    // first paint, so a needle is already at rest on its reading when it appears.
    if (snapNeedles())
        for (int i = 0; i < 200; ++i)
        {
            leftFace.tick();
            rightFace.tick();
        }
    startTimerHz (60);
}

VuMeterEditor::~VuMeterEditor()
{
    stopTimer();
}

// Carries the parameters into the faces and controls, never the other way. It runs after a button
// click and from the timer, so it must stay free of side effects on the effect.
void VuMeterEditor::syncFromEffect()
{
    const int a = EffectEditors::roundedParam (effect, calibrationParam);
    // The clamp keeps the lit button and the faces' caption in step: a value of 5 selects entry 3,
    // -12 dBFS, in both.
    const int c = juce::jlimit (0, 3, a);
    leftFace.calibration = rightFace.calibration = c;
    const bool b = effect.getParam (backlightParam) > 0.5f;
    leftFace.backlight = rightFace.backlight = b;
    for (int k = 0; k < 4; ++k)
        calibrationButtons[k]->setToggleState (k == c, juce::dontSendNotification);
    // Not clamped, so a mode other than 0 or 1 lights neither button.
    const int mode = EffectEditors::roundedParam (effect, modeParam);
    for (int k = 0; k < 2; ++k)
        modeButtons[k]->setToggleState (mode == k, juce::dontSendNotification);
    backlightButton.setToggleState (b, juce::dontSendNotification);
    const float hold = effect.getParam (peakHoldParam);
    // A silent setValue does not run onValueChange, which is why the label's text is set
    // separately below.
    peakHoldKnob->setValue (hold, juce::dontSendNotification);
    peakHoldValue.setText (EffectUi::formatParamValue (*effect.paramInfo (peakHoldParam), hold), juce::dontSendNotification);
}

void VuMeterEditor::timerCallback()
{
    leftFace.tick();
    rightFace.tick();
    // The count is tested before it is raised, so the branch runs on the 30th call, twice a second
    // at 60 Hz.
    if (tickCount++ >= 29)
    {
        tickCount = 0;
        syncFromEffect();
    }
}

void VuMeterEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (stripAreaBg));
    EffectUi::drawSection (g, calibrationArea, tr ("CALIBRATION  (0 VU =)"), false);
    EffectUi::drawSection (g, modeArea, tr ("MODE"), false);
    EffectUi::drawSection (g, peakArea, tr ("PEAK HOLD"), false);
    g.setColour (juce::Colour (textDim));
    g.setFont (juce::Font (10.0f).withTypefaceStyle ("Bold"));
    // The captions take y 264 to 278, in the gap between the faces, which end at 260, and the
    // sections, which start at 282.
    g.drawText (tr ("LEFT"), leftFace.getX(), leftFace.getBottom() + 4, 420, 14, juce::Justification::centred);
    g.drawText (tr ("RIGHT"), rightFace.getX(), rightFace.getBottom() + 4, 420, 14, juce::Justification::centred);
}

std::unique_ptr<juce::Component> makeVuMeterEditor (InsertEffect& effect)
{
    // The cast both tests the effect and yields the VuMeterEffect reference that the editor and
    // its faces need for needleDb() and peakLamp().
    if (auto* vu = dynamic_cast<VuMeterEffect*> (&effect))
        return std::make_unique<VuMeterEditor> (*vu);
    return nullptr;
}
