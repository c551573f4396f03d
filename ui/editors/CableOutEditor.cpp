/*
 * Shows one effect through two interfaces: delays, gains and the mode are parameters of the
 * InsertEffect, while the output devices belong to the CableOut::Sink. Moves of the sliders and
 * faders go through store into the parameters, and device choices go to the sink. In the other
 * direction a timer reads both twice a second and sets the controls without notification, so that
 * reading never writes back. The system's device list is scanned only when the editor opens and on
 * Refresh. The editor keeps plain references, so the effect has to outlive it.
 */
#include "ui/editors/CableOutEditor.h"

#include "ui/controls/EffectEditorFactory.h"
#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
juce::String outputText (int n, const juce::String& tail)
{
    return tr ("Output ") + juce::String (n) + tail;
}

/** The fader's skew that puts the descriptor's centre at mid-travel (1 when it lies outside). */
double skewFor (const ParamInfo& d)
{
    // A centre equal to min would need the logarithm of 0, and one equal to max would divide by
    // log (1) = 0; both fall back to a linear fader.
    if (! (d.centre > d.min && d.centre < d.max))
        return 1.0;
    // The slider raises the value's share of the range to this power. For a range of -60 to 12
    // with centre -12 the share is 48 / 72 = 0.667, the skew 1.71, and 0.667^1.71 = 0.5, the
    // middle of the travel.
    return std::log (0.5) / std::log ((double) (d.centre - d.min) / (double) (d.max - d.min));
}
} // namespace

CableOutEditor::CableOutEditor (InsertEffect& e, CableOut::Sink& s) : effect (e), sink (s)
{
    const juce::Font titleFont = juce::Font (14.0f).withTypefaceStyle ("Bold");
    const juce::Font categoryFont (11.0f);
    const juce::String name = effect.name();
    // At least 600 px wide, and wider when the effect's name and category need more room.
    const int W = std::max (600, (int) std::ceil (titleFont.getStringWidthFloat (name))
                                     + (int) std::ceil (categoryFont.getStringWidthFloat (EffectUi::categoryOf (name))) + 495);
    setSize (W, 265);
    // The left panel takes all the extra width and the right one stays 248 px wide. At W = 600
    // they span 4 to 345 and 348 to 596.
    leftPanel = { 4, 4, W - 259, 257 };
    rightPanel = { W - 252, 4, 248, 257 };

    for (int k = 0; k < 4; ++k)
    {
        // Rows are 44 px apart; the box, the 1 px gap and the status line use 41 of them. The
        // index k counts from 0, the shown number n from 1.
        const int y = leftPanel.getY() + 20 + 44 * k, n = k + 1;
        auto& box = deviceBoxes[(size_t) k];
        box.setBounds (leftPanel.getX() + 8, y, leftPanel.getWidth() - 126, 24);
        box.setTitle (outputText (n, tr (" device")));
        box.setTooltip (outputText (n, tr (": the audio device this channel is also sent to. The main audio device is not affected.")));
        box.onChange = [this, k]
        { chooseDevice (k); };
        addAndMakeVisible (box);

        const auto& delayInfo = *effect.paramInfo (delayParams[k]);
        auto& delay = delaySliders[(size_t) k];
        delay.setSliderStyle (juce::Slider::LinearBar);
        // The range has to be set before the value below, because the slider limits a value to the
        // range it has at that moment.
        delay.setRange (delayInfo.min, delayInfo.max, 0.1);
        delay.setNumDecimalPlacesToDisplay (1);
        delay.setTextValueSuffix (" ms");
        delay.setScrollWheelEnabled (false);
        delay.defaultValue = delayInfo.def;
        delay.setTitle (outputText (n, tr (" delay")));
        delay.setTooltip (outputText (n, tr (" delay: the signal to this device comes later by this time (0 - 1000 ms), e.g. to line the sound up with a video path.")));
        delay.setWantsKeyboardFocus (true);
        delay.setMouseClickGrabsKeyboardFocus (false);
        // Set without notification and before onValueChange is attached, so opening the editor
        // does not write to the effect.
        delay.setValue (effect.getParam (delayParams[k]), juce::dontSendNotification);
        delay.onValueChange = [this, k]
        { store (delayParams[k], delaySliders[(size_t) k].getValue()); };
        delay.setBounds (box.getRight() + 6, y, 104, 24);
        addAndMakeVisible (delay);

        auto& status = statusLabels[(size_t) k];
        status.setBounds (leftPanel.getX() + 8, box.getBottom() + 1, leftPanel.getWidth() - 16, 16);
        status.setFont (juce::Font (11.0f));
        status.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (status);

        const auto& gainInfo = *effect.paramInfo (gainParams[k]);
        auto& gain = gainFaders[(size_t) k];
        gain.setSliderStyle (juce::Slider::LinearVertical);
        gain.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        gain.setScrollWheelEnabled (false);
        gain.setRange (gainInfo.min, gainInfo.max, 0.1);
        gain.setSkewFactor (skewFor (gainInfo));
        gain.defaultValue = gainInfo.def;
        gain.setTextValueSuffix (" dB");
        gain.getProperties().set ("faderHandleW", 24);
        gain.getProperties().set ("faderHandleH", 28);
        gain.setTitle (outputText (n, tr (" gain")));
        gain.setWantsKeyboardFocus (true);
        gain.setMouseClickGrabsKeyboardFocus (false);
        gain.setValue (effect.getParam (gainParams[k]), juce::dontSendNotification);
        gain.onValueChange = [this, k]
        {
            const double v = gainFaders[(size_t) k].getValue();
            store (gainParams[k], v);
            // The fader has no text box of its own, so its number is kept up to date in a separate
            // label, here and in timerCallback.
            valueLabels[(size_t) k].setText (EffectUi::formatParamValue (*effect.paramInfo (gainParams[k]), v), juce::dontSendNotification);
        };
        // The 40 px fader and the 60 px labels above and below share a centre line: 14 + 20 and 4
        // + 30 are both 34 px into the column.
        gain.setBounds (rightPanel.getX() + 60 * k + 14, rightPanel.getY() + 35, 40, 200);
        addAndMakeVisible (gain);

        auto& value = valueLabels[(size_t) k];
        value.setJustificationType (juce::Justification::centred);
        value.setFont (juce::Font (10.0f).withTypefaceStyle ("Semibold"));
        value.setColour (juce::Label::textColourId, juce::Colour (textNormal));
        value.setInterceptsMouseClicks (false, false);
        // Taken from the fader and not from the parameter, so the text matches the handle; the
        // fader must have its value by now.
        value.setText (EffectUi::formatParamValue (gainInfo, gain.getValue()), juce::dontSendNotification);
        value.setBounds (rightPanel.getX() + 60 * k + 4, rightPanel.getY() + 20, 60, 13);
        addAndMakeVisible (value);

        auto& label = nameLabels[(size_t) k];
        label.setJustificationType (juce::Justification::centred);
        label.setFont (juce::Font (9.0f).withTypefaceStyle ("Bold"));
        label.setColour (juce::Label::textColourId, EffectUi::readableOnSection (juce::Colour (textDim), bodyTextContrast));
        label.setInterceptsMouseClicks (false, false);
        label.setText (tr ("OUT ") + juce::String (n), juce::dontSendNotification);
        label.setBounds (rightPanel.getX() + 60 * k + 4, rightPanel.getY() + 237, 60, 12);
        addAndMakeVisible (label);
    }

    modeButton.setBounds (leftPanel.getX() + 8, leftPanel.getBottom() - 38, 190, 30);
    modeButton.setTooltip (tr ("Pass through: the channel stays in the mixer and is also sent to the devices. Send only: the channel is also sent to the devices but is silent in the mixer."));
    modeButton.onClick = [this]
    {
        store (1, effect.getParam (1) > 0.5f ? 0.0 : 1.0);
        // Shown at once instead of up to half a second later, at the next timer tick.
        modeText();
    };
    addAndMakeVisible (modeButton);

    refreshButton.setButtonText (tr ("Refresh"));
    refreshButton.setBounds (modeButton.getRight() + 8, modeButton.getY(), 90, 30);
    refreshButton.setTooltip (tr ("Look for the devices again (a virtual cable installed or plugged in after this window opened) and reconnect."));
    refreshButton.onClick = [this]
    { rebuildDeviceLists (true); };
    addAndMakeVisible (refreshButton);

    // Passing false only fills the lists; opening the editor does not make the sink reconnect a
    // device.
    rebuildDeviceLists (false);
    modeText();
    startTimerHz (2);
}

CableOutEditor::~CableOutEditor()
{
    stopTimer();
}

void CableOutEditor::store (int paramIndex, double value)
{
    const auto* d = effect.paramInfo (paramIndex);
    const float v = (float) value;
    // NaN would pass through the limits below, so a value that is not finite is dropped and the
    // parameter keeps its old one.
    if (std::isfinite (v))
        effect.params[(size_t) paramIndex].store (juce::jlimit (d->min, d->max, v), std::memory_order_relaxed);
}

void CableOutEditor::rebuildDeviceLists (bool reconnect)
{
    const juce::StringArray scanned = listOutputDeviceNames();
    for (int k = 0; k < 4; ++k)
    {
        // Each row starts again from the plain scan, because the row before may have added its own
        // missing device to the list.
        deviceNames = scanned;
        const juce::String chosen = sink.getDeviceName (k);
        auto& box = deviceBoxes[(size_t) k];
        box.clear (juce::dontSendNotification);
        box.addItem (tr ("- Output ") + juce::String (k + 1) + tr (": None (off) -"), 1);
        // Item ids are the list index plus 2, as 0 means no selection in a ComboBox and 1 is the
        // "None" entry. An empty name gets no item but still uses up its index, so id - 2 stays
        // right for the names after it.
        for (int j = 0; j < deviceNames.size(); ++j)
            if (deviceNames[j].isNotEmpty())
                box.addItem (deviceNames[j], j + 2);
        if (chosen.isEmpty())
            box.setSelectedId (1, juce::dontSendNotification);
        else if (const int j = deviceNames.indexOf (chosen); j >= 0)
            box.setSelectedId (j + 2, juce::dontSendNotification);
        else
        {
            // A chosen device that the scan did not find stays listed and selected, so that the
            // box still shows the sink's choice. After three scanned names it gets index 3 and id
            // 5.
            deviceNames.add (chosen);
            const int id = deviceNames.size() - 1 + 2;
            box.addItem (chosen + tr ("  (not available)"), id);
            box.setSelectedId (id, juce::dontSendNotification);
        }
        // chooseDevice looks ids up in this copy, which therefore has to be the exact list the
        // row's box was filled from.
        rowDeviceNames[(size_t) k] = deviceNames;
        // Only rows with a chosen device that is not open are set again; outputs already running
        // are left uninterrupted.
        if (reconnect && chosen.isNotEmpty() && ! sink.isDeviceOpen (k))
            sink.setDevice (k, chosen);
    }
    deviceNames = scanned;
    refreshDeviceRow();
}

void CableOutEditor::chooseDevice (int k)
{
    const int id = deviceBoxes[(size_t) k].getSelectedId();
    juce::String name;
    // Id 1 ("None") and id 0 (no selection) leave the name empty, which the sink reports as no
    // device chosen. The name comes from the list and not from the box's text, since that may
    // carry the "(not available)" ending.
    if (id > 1)
        name = rowDeviceNames[(size_t) k][id - 2];
    sink.setDevice (k, name);
    refreshDeviceRow();
}

void CableOutEditor::refreshDeviceRow()
{
    for (int k = 0; k < 4; ++k)
    {
        const juce::String name = sink.getDeviceName (k);
        juce::String text;
        juce::uint32 colour;
        if (name.isEmpty())
        {
            text = tr ("No device chosen");
            colour = textDim;
        }
        else if (sink.isDeviceOpen (k))
        {
            text = tr ("Sending to: ") + name;
            colour = meterGreen;
        }
        else
        {
            text = tr ("Not available: ") + name + tr (" (unplugged or in use?). Press Refresh.");
            colour = muteRed;
        }
        auto& label = statusLabels[(size_t) k];
        // Text and colour are chosen together, so an unchanged text means that the colour and the
        // accessible description are still right as well.
        if (label.getText() == text)
            continue;
        label.setText (text, juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, EffectUi::readableOnSection (juce::Colour (colour), bodyTextContrast));
        label.setTitle (outputText (k + 1, tr (" status")));
        label.setDescription (text);
    }
}

void CableOutEditor::modeText()
{
    const juce::String text = effect.getParam (1) > 0.5f ? tr ("MODE: SEND ONLY") : tr ("MODE: PASS THROUGH");
    if (modeButton.getButtonText() != text)
        modeButton.setButtonText (text);
}

void CableOutEditor::timerCallback()
{
    modeText();
    refreshDeviceRow();
    for (int k = 0; k < 4; ++k)
    {
        const float gain = effect.getParam (gainParams[k]);
        // A parameter that is not finite leaves the fader where it is, and one that already agrees
        // is not set again.
        if (std::isfinite (gain) && std::abs (gainFaders[(size_t) k].getValue() - gain) > 1e-6)
        {
            // Without notification onValueChange does not run, so nothing is stored back, but the
            // value label has to be set here as well. The delay sliders below draw their own
            // number and need no such step.
            gainFaders[(size_t) k].setValue (gain, juce::dontSendNotification);
            valueLabels[(size_t) k].setText (EffectUi::formatParamValue (*effect.paramInfo (gainParams[k]), gainFaders[(size_t) k].getValue()),
                                             juce::dontSendNotification);
        }
        const float delay = effect.getParam (delayParams[k]);
        if (std::isfinite (delay) && std::abs (delaySliders[(size_t) k].getValue() - delay) > 1e-6)
            delaySliders[(size_t) k].setValue (delay, juce::dontSendNotification);
    }
}

void CableOutEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (stripAreaBg));
    EffectUi::drawSection (g, leftPanel, tr ("Output Devices (up to ") + "4" + ")", false);
    EffectUi::drawSection (g, rightPanel, tr ("SEND"), false);
}

std::unique_ptr<juce::Component> createCableOutEditor (InsertEffect& effect)
{
    // A cast across to another base of the same object, so both constructor arguments refer to one
    // effect. An effect that is not a sink gets the fallback editor, not null.
    if (auto* sink = dynamic_cast<CableOut::Sink*> (&effect))
        return std::make_unique<CableOutEditor> (effect, *sink);
    return makeFallbackEditor (effect);
}
