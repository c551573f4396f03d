#include "ui/controls/SendLevelKnob.h"

#include "ui/controls/GlassPopup.h"
#include "ui/controls/Mods.h"
#include "ui/controls/ValueEntry.h"
#include "ui/look/Translation.h"

#include <cmath>

namespace
{
bool approximatelyEqual (float a, float b)
{
    if (! std::isfinite (a) || ! std::isfinite (b))
        return a == b;
    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
           || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

class ValueIf : public juce::AccessibilityValueInterface
{
public:
    explicit ValueIf (SendLevelKnob& k) : knob (k) {}

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return knob.getLevel(); }
    juce::String getCurrentValueAsString() const override
    {
        return SendLevelKnob::levelText (knob.getLevel(), knob.getMinimum());
    }
    void setValue (double x) override
    {
        if (! std::isfinite (x))
            return;
        knob.setLevelFromUser (static_cast<float> (juce::jlimit<double> (knob.getMinimum(), knob.getMaximum(), x)));
    }
    void setValueAsString (const juce::String& text) override { setValue (text.getDoubleValue()); }
    AccessibleValueRange getRange() const override { return { { knob.getMinimum(), knob.getMaximum() }, 0.5 }; }

private:
    SendLevelKnob& knob; // lives inside the knob's own accessibility handler
};
} // namespace

SendLevelKnob::SendLevelKnob (float minDb, float maxDb, float defaultDb)
    : minimum (minDb), maximum (maxDb), defaultLevel (defaultDb), value (defaultDb)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setDescription (tr ("Arrow keys: 1 dB, Shift: 10 dB, Command with Up or Down: 0.1 dB. Home: the default. "
                        "Double-click types a value."));
}

bool SendLevelKnob::store (float levelDb)
{
    if (! std::isfinite (levelDb))
        return false;
    const auto clamped = juce::jlimit (minimum, maximum, levelDb);
    if (approximatelyEqual (clamped, value))
        return false;

    value = clamped;
    repaint();
    if (onValueChange)
        onValueChange (value);
    return true;
}

void SendLevelKnob::setLevel (float levelDb)
{
    store (levelDb);
}

void SendLevelKnob::setLevelFromUser (float levelDb)
{
    const auto before = value;
    if (store (levelDb) && onUserDelta)
        onUserDelta (value - before);
}

void SendLevelKnob::applyTypedLevel (double a)
{
    if (! std::isfinite (a))
        return;

    double level = minimum;
    if (a > minimum)
    {
        if (a >= maximum)
            level = maximum;
        else
        {
            const auto d = std::round (a * 10.0) / 10.0;
            level = d < minimum ? minimum : std::min<double> (maximum, d);
        }
    }
    setLevelFromUser (static_cast<float> (level));
    if (onInteraction)
        onInteraction();
}

juce::String SendLevelKnob::levelText (float levelDb, float floorDb)
{
    if (! (levelDb > floorDb + 0.5f))
        return "off";

    juce::String number;
    if (levelDb >= 11.95f)
        number = "+12";
    else if (levelDb >= -12.05f && levelDb <= -11.95f)
        number = "-12";
    else if (std::abs (levelDb) < 0.05f)
        number = "0";
    else
    {
        const auto whole = static_cast<int> (std::round (levelDb));
        number = (levelDb > 0.0f ? "+" : "") + juce::String (whole);
    }
    return number + " dB";
}

void SendLevelKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (Mods::option (e.mods) || Mods::command (e.mods))
        return;

    const auto current = value <= minimum + 0.01f ? minimum : value;
    juce::Component::SafePointer<SendLevelKnob> weak (this);
    GlassPopup::launch (std::make_unique<DbEntryBox> (minimum, current,
                                                      [weak] (double typed)
                                                      {
                                                          if (weak != nullptr)
                                                              weak->applyTypedLevel (typed);
                                                      }),
                        getScreenBounds());
}

void SendLevelKnob::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat().reduced (2.0f);
    const auto size = std::min (bounds.getWidth(), bounds.getHeight());
    if (size <= 2.0f)
        return;

    const auto centre = bounds.getCentre();
    const auto radius = size * 0.5f;
    constexpr auto sweep = juce::MathConstants<float>::pi * 1.5f;
    const auto proportion = maximum > minimum ? (value - minimum) / (maximum - minimum) : 0.0f;

    juce::Path track, arc;
    track.addCentredArc (centre.x, centre.y, radius - 1.5f, radius - 1.5f, 0.0f, -sweep * 0.5f, sweep * 0.5f, true);
    arc.addCentredArc (centre.x, centre.y, radius - 1.5f, radius - 1.5f, 0.0f, -sweep * 0.5f,
                       -sweep * 0.5f + sweep * juce::jlimit (0.0f, 1.0f, proportion), true);

    g.setColour (findColour (juce::Slider::rotarySliderOutlineColourId));
    g.strokePath (track, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (findColour (juce::Slider::rotarySliderFillColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.4f));
    g.strokePath (arc, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

std::unique_ptr<juce::AccessibilityHandler> SendLevelKnob::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider,
                                                         juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<ValueIf> (*this) });
}
