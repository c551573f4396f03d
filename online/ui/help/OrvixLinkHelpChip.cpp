#include "online/ui/help/OrvixLinkHelpChip.h"

#include "ui/look/LookVariables.h"

#include <cmath>

namespace OrvixLinkHelp
{
bool captureInProgress = false;

namespace
{
int textWidth (const juce::Font& font, const juce::String& text) { return (int) std::ceil (font.getStringWidthFloat (text)); }

juce::Colour colourOf (juce::uint32 argb) { return juce::Colour (argb); }
} // namespace

juce::String clockText (int seconds)
{
    seconds = juce::jmax (0, seconds);
    return juce::String (seconds / 60).paddedLeft ('0', 2) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2);
}

juce::Font chipFont (bool bold) { return juce::Font (12.0f, bold ? juce::Font::bold : juce::Font::plain); }

juce::String statusLine (const Chip& chip)
{
    const auto& s = chip.status;
    if (s.state == 8)
        return "Connection lost. Retrying " + clockText (s.reconnectSecondsLeft);
    if (s.mirror)
        return "Controlled from " + (s.helperName.isNotEmpty() ? s.helperName : juce::String ("another device"));
    return (s.helperName.isNotEmpty() ? s.helperName : juce::String ("Support")) + " is helping";
}

juce::String pathText (const Chip& chip)
{
    const auto& s = chip.status;
    if (s.mirror)
    {
        if (s.path == "lan")
            return "On this network";
        if (s.path == "direct")
            return "Direct";
        if (s.path == "relay")
            return "Through relay";
        return "Only Zantu Mix";
    }
    return chip.compact ? "Only Zantu Mix" : "Only Zantu Mix is shared";
}

int chipWidth (const Chip& chip)
{
    const int s = textWidth (chipFont (true), statusLine (chip));
    if (chip.status.state == 8)
        return juce::jmax (120, s + 94);
    const int p = textWidth (chipFont (false), pathText (chip));
    const int t = textWidth (chipFont (false), clockText (chip.status.connectedSeconds));
    return juce::jmax (120, s + p + t + 214);
}

//==================================================================================================
Chip::Chip (Actions& a) : actions (a)
{
    getProperties().set ("noRemote", true);
    pauseButton.setTooltip ("While paused the helper still sees Zantu Mix but cannot click or type.");
    endButton.setButtonText ("End");
    endButton.setTitle ("End");
    endButton.setTooltip ("End the Remote Help session now.");
    endButton.setColour (juce::TextButton::textColourOffId, colourOf (muteRed));
    endButton.setColour (juce::TextButton::textColourOnId, colourOf (muteRed));
    pauseButton.onClick = [this]
    { actions.setPaused (! status.paused); };
    endButton.onClick = [this]
    { actions.end(); };
    addAndMakeVisible (pauseButton);
    addAndMakeVisible (endButton);
    setTitle ("Remote Help");
}

void Chip::resized()
{
    const int w = getWidth(), h = getHeight();
    const int inner = juce::jmax (0, w - 6);
    const int e = juce::jmin (inner, 40);
    endButton.setBounds (inner - e + 3, 2, e, juce::jmax (0, h - 4));
    if (pauseButton.isVisible())
    {
        const int rest = inner - e - juce::jmin (inner - e, 4);
        const int p = juce::jmin (rest, 96);
        pauseButton.setBounds (rest - p + 3, 2, p, juce::jmax (0, h - 4));
    }
}

void Chip::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const bool retrying = status.state == 8;
    g.setColour (colourOf (topbarBg));
    const juce::Rectangle<float> frame (0.5f, 0.5f, (float) juce::jmax (0, w - 1), (float) juce::jmax (0, h - 1));
    g.fillRoundedRectangle (frame, 5.0f);
    g.setColour (colourOf (retrying ? muteRed : accentBlue));
    g.drawRoundedRectangle (frame, 5.0f, 1.0f);

    int room = juce::jmax (0, w - 6);
    const int s = juce::jmin (16, room);
    const int badgeX = 6 - (16 - s) / 2;
    const juce::Rectangle<float> badge ((float) badgeX, (float) ((h - 16) / 2), 16.0f, 16.0f);
    g.setColour (colourOf (accentBlue));
    g.fillEllipse (badge);
    if (status.helperName.isNotEmpty())
    {
        g.setColour (readableOn (colourOf (textBright), colourOf (accentBlue), bodyTextContrast));
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.drawText (juce::String::charToString (status.helperName[0]), badge, juce::Justification::centred, false);
    }
    room -= s;
    int x = s + 6;
    auto take = [&room, &x] (int want)
    {
        const int got = juce::jmin (room, want);
        room -= got;
        const int at = x;
        x += got;
        return std::pair<int, int> { at, got };
    };
    take (6);

    g.setColour (colourOf (retrying ? muteRed : meterGreen));
    g.fillEllipse ((float) x, (float) (h / 2) - 3.5f, 7.0f, 7.0f);
    take (13);

    auto text = [&] (const juce::String& line, bool bold, juce::uint32 colour, bool ellipsis)
    {
        const auto font = chipFont (bold);
        const auto [at, got] = take (textWidth (font, line) + 4);
        g.setColour (colourOf (colour));
        g.setFont (font);
        g.drawText (line, at, 0, got, h, juce::Justification::centredLeft, ellipsis);
    };
    text (statusLine (*this), true, textBright, true);
    if (! retrying)
    {
        take (6);
        text (pathText (*this), false, textDim, true);
        take (6);
        text (clockText (status.connectedSeconds), false, textDim, false);
    }
}

//==================================================================================================
Pointer::Pointer()
{
    setInterceptsMouseClicks (false, false);
    setTitle ("Helper pointer");
}

void Pointer::paint (juce::Graphics& g)
{
    if (captureInProgress)
        return;
    juce::Path arrow;
    arrow.startNewSubPath (0.5f, 0.5f);
    for (auto [px, py] : { std::pair { 0.5f, 17.0f }, { 5.0f, 13.0f }, { 8.0f, 20.0f }, { 11.5f, 18.5f }, { 8.5f, 12.0f }, { 14.0f, 12.0f } })
        arrow.lineTo (px, py);
    arrow.closeSubPath();
    g.setColour (colourOf (pressed ? muteRed : accentBlue));
    g.fillPath (arrow);
    g.setColour (juce::Colours::black);
    g.strokePath (arrow, juce::PathStrokeType (1.0f));

    const juce::Font font (11.0f, juce::Font::bold);
    const int t = juce::jmin (textWidth (font, label), 140) + 10;
    const juce::Rectangle<float> tag (12.0f, 21.0f, (float) t, 15.0f);
    g.setColour (colourOf (accentBlue));
    g.fillRoundedRectangle (tag, 3.0f);
    g.setColour (readableOn (colourOf (textBright), colourOf (accentBlue), bodyTextContrast));
    g.setFont (font);
    g.drawText (label, tag, juce::Justification::centred, true);
}
} // namespace OrvixLinkHelp
