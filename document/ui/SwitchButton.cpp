#include "document/ui/SwitchButton.h"

#include "ui/look/LookVariables.h"

namespace
{
constexpr float trackWidth = 30.0f;
constexpr float trackHeight = 16.0f;
constexpr float trackCorner = 8.0f;
constexpr float thumbSize = 12.0f;
} // namespace

SwitchButton::SwitchButton() : juce::Button ("switch")
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

SwitchButton::~SwitchButton() = default;

void SwitchButton::paintButton (juce::Graphics& g, bool, bool)
{
    // isEnabled is false when the button or any parent is disabled.
    const bool enabled = isEnabled();
    const bool on = getToggleState();
    const float x = ((float) getWidth() - trackWidth) / 2.0f;
    const float y = ((float) getHeight() - trackHeight) / 2.0f;

    g.setColour (on ? juce::Colour (accentBlue).withAlpha (enabled ? 1.0f : 0.4f) : juce::Colour (faderTrack));
    g.fillRoundedRectangle (x, y, trackWidth, trackHeight, trackCorner);
    g.setColour (juce::Colour (buttonBorder));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, trackWidth - 1.0f, trackHeight - 1.0f, trackCorner, 1.0f);

    const juce::Rectangle<float> thumb (x + (on ? 16.0f : 2.0f), y + 2.0f, thumbSize, thumbSize);
    g.setColour (juce::Colours::white.withAlpha (enabled ? 1.0f : 0.5f));
    g.fillEllipse (thumb);
    // The white thumb keeps its colour; where the track is light its rim stands out from it
    // (3:1, as an icon asks, with a margin for the rim's edges). The rim lies around the
    // thumb, on the track, so the thumb stays white to its edge and the rim parts it from the
    // track.
    if (enabled)
    {
        const auto track = on ? juce::Colour (accentBlue) : juce::Colour (faderTrack);
        const juce::Colour tracks[] = { track.withAlpha ((juce::uint8) 0xff) };
        const auto rim = readableOnAll (juce::Colours::white, tracks, captionTextContrast + 1.0);
        if (rim != juce::Colours::white)
        {
            g.setColour (rim);
            g.drawEllipse (thumb.expanded (0.6f), 1.2f);
        }
    }
}
