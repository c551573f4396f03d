/*
 * Converts between decibels, linear gain and text, and handles the mouse for the knob that edits
 * the decibel value. The conversions share minDb as their floor, which stands for silence in both
 * directions. A plain press records the start point, proportion and Command state; fineDrag then
 * handles the moves, and the release closes the gesture.
 */
#include "media/ui/VolumeKnob.h"

#include "ui/controls/Mods.h"

#include <cmath>

namespace RecorderUi
{
namespace
{
constexpr double minDb = -60.0, maxDb = 6.0;

bool enabledWithParents (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isEnabled())
            return false;
    return true;
}
} // namespace

bool parseDecibels (const juce::String& text, double& value)
{
    auto t = text.trim().toLowerCase();
    if (t.endsWith ("db"))
        t = t.dropLastCharacters (2).trim();
    if (t == "-inf" || t == "inf" || t == "off" || t == "-oo")
    {
        value = minDb;
        return true;
    }
    // The character check runs first because getDoubleValue gives 0 for text it can't read, which
    // would pass as 0 dB. The number isn't limited to the knob's range here: "20" yields 20.
    if (t.isEmpty() || ! t.containsOnly ("+-0123456789.,"))
        return false;
    const double v = t.replaceCharacter (',', '.').getDoubleValue();
    if (! std::isfinite (v))
        return false;
    value = v;
    return true;
}

float volumeDbToGain (double db)
{
    // The floor maps to exactly 0, not the 0.001 the formula gives at -60; 6 dB gives about 1.995.
    return std::isfinite (db) && db > minDb ? (float) std::pow (10.0, db * 0.05) : 0.0f;
}

double volumeGainToDb (float gain)
{
    return std::isfinite (gain) && gain > 0.0f ? std::max (minDb, 20.0 * std::log10 ((double) gain)) : minDb;
}

juce::String volumeText (double db)
{
    return db <= -59.95 ? juce::String ("-inf") : juce::String (db, 1);
}

VolumeKnob::VolumeKnob()
{
    setRange (minDb, maxDb, 0.1);
    setSliderStyle (juce::Slider::RotaryHorizontalDrag);
    setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 14);
    setTextValueSuffix (" dB");
    fineFactor = 3.5;
    step = 0.0;
}

void VolumeKnob::mouseDown (const juce::MouseEvent& e)
{
    // These presses leave dragging unset, so mouseUp doesn't run onDragEnd itself for them.
    if (Mods::control (e.mods) || Mods::option (e.mods) || e.mods.isRightButtonDown())
    {
        juce::Slider::mouseDown (e);
        return;
    }
    if (! enabledWithParents (*this) || getMaximum() <= getMinimum())
        return;
    dragging = true;
    dragStart = e.position;
    startProportion = valueToProportionOfLength (getValue());
    fineAtStart = Mods::command (e.mods);
    if (onDragStart != nullptr)
        onDragStart();
}

void VolumeKnob::mouseDrag (const juce::MouseEvent& e)
{
    fineDrag (e);
}

void VolumeKnob::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
    {
        // Cleared before the callback, so onDragEnd already sees the drag as finished.
        dragging = false;
        if (onDragEnd != nullptr)
            onDragEnd();
    }
    juce::Slider::mouseUp (e);
}
} // namespace RecorderUi
