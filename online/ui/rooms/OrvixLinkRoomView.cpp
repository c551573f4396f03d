// The room card of the rooms panel: the room's name with its padlock and menu,
// the status line, the members (OrvixLinkMembers.cpp), private listening, the
// idle countdown, the mode by delay, quality and scope, the send line, the
// invite link and Leave / End for everyone. Built afresh on every rebuild;
// three tickers keep the status, countdown and mode current. Message thread.

#include "online/ui/rooms/OrvixLinkMembers.h"

#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace OrvixLinkUi
{
//==================================================================================================
Lock::Lock()
{
    setInterceptsMouseClicks (false, false);
    setTitle (tr ("Locked or private room"));
}

void Lock::paint (juce::Graphics& g)
{
    const float x = ((float) getWidth() - 12.0f) / 2.0f;
    const float y = ((float) getHeight() - 15.0f) / 2.0f + 6.0f;
    g.setColour (juce::Colour (textDim));
    g.fillRoundedRectangle (x, y, 12.0f, 9.0f, 2.0f);
    juce::Path shackle;
    shackle.addCentredArc (x + 6.0f, y, 3.5f, 5.0f, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
    g.strokePath (shackle, juce::PathStrokeType (1.8f));
}

//==================================================================================================
juce::String roomStatusText (const OrvixLinkModel::State& state)
{
    bool live = false, connecting = false, failed = false;
    for (const auto& m : state.members)
    {
        live = live || m.linkState == 1 || m.linkState == 2;
        connecting = connecting || m.linkState == 0;
        failed = failed || m.linkState == 3;
    }
    const auto link = live ? tr ("Live") : connecting ? tr ("Connecting...") : failed ? tr ("Couldn't connect") : tr ("No audio link yet");

    const auto visibility = state.room["visibility"].toString();
    const auto shown = visibility == "private" ? tr ("Private") : visibility == "friends" ? tr ("Friends") : tr ("Public");

    const bool kept = state.room["kind"].toString() == "saved" || (bool) state.room["keep"];
    return link + " - " + shown + " - " + (kept ? tr ("stays when empty") : tr ("ends when empty"));
}

juce::String roomModeText (const OrvixLinkModel::State& state)
{
    double largest = 0.0;
    for (const auto& m : state.members)
        if (std::isfinite (m.roundTripMs))
            largest = std::max (largest, m.roundTripMs);
    if (! (largest > 0.0))
        return "-";
    if (largest <= 40.0)
        return tr ("Real-time");
    if (largest <= 100.0)
        return tr ("Relaxed");
    return tr ("Leader-follower");
}

juce::Colour roomLinkColour (const OrvixLinkModel::State& state)
{
    bool live = false, failed = false;
    for (const auto& m : state.members)
    {
        live = live || m.linkState == 1 || m.linkState == 2;
        failed = failed || m.linkState == 3;
    }
    return juce::Colour (live ? meterGreen : failed ? muteRed : textDim);
}
} // namespace OrvixLinkUi
