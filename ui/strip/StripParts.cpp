#include "ui/strip/StripParts.h"

#include "platform/JuceCompat.h"

#include "ui/look/LookVariables.h"
#include "ui/look/RotaryKnob.h"
#include "ui/look/Translation.h"

#include <algorithm>

//==================================================================================================
PanKnob::PanKnob()
{
    liveKnobs().push_back (this);
    setTooltip (tr ("Arrow keys: 1, Shift: 10. Home: centre. Command while dragging: slower."));
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

PanKnob::~PanKnob()
{
    auto& knobs = liveKnobs();
    knobs.erase (std::remove (knobs.begin(), knobs.end(), this), knobs.end());
}

std::vector<PanKnob*>& PanKnob::liveKnobs()
{
    static std::vector<PanKnob*> knobs;
    return knobs;
}

juce::String PanKnob::panText (float p)
{
    const auto v = (int) std::lround (std::clamp (p, -100.0f, 100.0f));
    if (v == 0)
        return "C";
    return (v < 0 ? "L " : "R ") + juce::String (std::abs (v));
}

void PanKnob::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    const auto position = (std::clamp (pan, -100.0f, 100.0f) + 100.0f) / 200.0f;
    if (knobAreaHeight > 0)
    {
        const auto top = std::min (knobTop, getHeight());
        area = area.withTrimmedTop (top).withHeight (std::max (0, std::min (knobAreaHeight, getHeight() - top)));
        const auto radius = (float) std::min (area.getWidth(), area.getHeight()) * 0.5f;
        drawRotaryKnob (g, juce::Colour (accentBlue), isEnabled(), false, false, area.toFloat().getCentre(), radius,
                        -juce::MathConstants<float>::pi * 0.75f, juce::MathConstants<float>::pi * 0.75f, position, 0.5f);
        g.setColour (juce::Colour (textDim));
        g.setFont (juce::Font (juce::FontOptions (9.0f)));
        g.drawText (panText (pan), getLocalBounds().withTop (area.getBottom()), juce::Justification::centred, false);
        return;
    }

    // Slider mode: a recessed track with the pan value drawn from the centre.
    const auto track = area.toFloat().reduced (0.5f);
    g.setColour (juce::Colour (knobTrack));
    g.fillRoundedRectangle (track, 3.0f);
    const auto cx = track.getX() + track.getWidth() * 0.5f;
    const auto px = track.getX() + track.getWidth() * position;
    g.setColour (juce::Colour (accentBlue).withAlpha (0.55f));
    g.fillRect (juce::Rectangle<float> (std::min (cx, px), track.getY() + 2.0f, std::abs (px - cx), track.getHeight() - 4.0f));
    g.setColour (juce::Colour (buttonBorder));
    g.drawRoundedRectangle (track, 3.0f, 1.0f);
    g.setColour (juce::Colour (textNormal));
    g.setFont (juce::Font (juce::FontOptions (10.0f, juce::Font::bold)));
    g.drawText (panText (pan), area, juce::Justification::centred, false);
}

juce::MouseCursor PanKnob::getMouseCursor()
{
    return juce::MouseCursor::UpDownLeftRightResizeCursor;
}

//==================================================================================================
PresetComboBox::PresetComboBox() = default;

SmoothViewport::SmoothViewport()
{
    setScrollBarsShown (false, false, true, false);
}

SplitHandle::SplitHandle (std::function<int()> getter, std::function<void (int)> setter, std::function<juce::String()> text,
                          const juce::String& title, const juce::String& help, int defaultValueIn, int directionIn, int stepIn)
    : getValue (std::move (getter)), setValue (std::move (setter)), valueText (std::move (text)), defaultValue (defaultValueIn),
      direction (directionIn), arrowStep (stepIn)
{
    setTitle (title.isNotEmpty() ? title : tr ("Insert and sends divider"));
    setDescription (help.isNotEmpty() ? help
                                      : tr ("Up and Down arrow keys move the line between INSERT and SENDS: more INSERT "
                                            "slots or more SENDS slots."));
    setHelpText (getDescription());
    setWantsKeyboardFocus (true);
}
