#include "online/ui/rooms/OrvixLinkMembers.h"

#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>
#include <cstdio>

namespace OrvixLinkUi
{
namespace
{
juce::Colour theme (juce::uint32 argb) { return juce::Colour (argb); }

/** Up to six significant digits, no trailing zeros (the C library's general format). */
juce::String generalNumber (double value)
{
    if (! std::isfinite (value))
        return "0";
    char text[32];
    std::snprintf (text, sizeof (text), "%g", value);
    return juce::String (text);
}
} // namespace

//==================================================================================================
Level::Level()
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

float Level::targetFor (float peak)
{
    if (! (peak > 0.0f))
        return 0.0f;
    if (! std::isfinite (peak))
        return 1.0f;
    const float db = std::max (20.0f * std::log10 (peak), -60.0f);
    return juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f);
}

bool Level::showPeak (float peak)
{
    const float next = std::max (level - fallPerTick, targetFor (peak));
    if (std::abs (next - level) <= minChange)
        return false;
    level = next;
    repaint();
    return true;
}

void Level::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float y = (float) ((getHeight() - 4) / 2);
    g.setColour (theme (meterBg));
    g.fillRect (0.0f, y, w, 4.0f);
    g.setColour (theme (meterGreen));
    g.fillRect (0.0f, y, std::max (0.0f, level * w), 4.0f);
}

//==================================================================================================
Volume::Volume (const juce::String& personName)
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
    setNormalisableRange ({ 0.0, 1.0, [] (double, double, double v)
                            { return v; },
                            [] (double, double, double v)
                            { return v; },
                            [] (double, double, double v)
                            { return snapPosition (v); } });
    setDoubleClickReturnValue (true, zeroDbPosition, juce::ModifierKeys::altModifier);
    textFromValueFunction = [] (double v)
    { return juce::String (positionToDb (v), 1) + " dB"; };
    setTitle (tr ("Volume of ") + personName);
    setTooltip (tr ("How loud this person is on this computer. Double-click = 0 dB."));
    setWantsKeyboardFocus (true);
}

float Volume::positionToDb (double position)
{
    if (! (position >= 0.0))
        return (float) (-zeroDbPosition * dbAcross);
    return (float) ((std::min (position, 1.0) - zeroDbPosition) * dbAcross);
}

double Volume::snapPosition (double position)
{
    if (! (position > 0.0))
        return 0.0;
    if (position >= 1.0)
        return 1.0;
    // The nearest step inside the range, or an end when that is nearer: the ends lie between
    // steps (0.8 is not a whole number of steps from either).
    const double steps = std::round ((position - zeroDbPosition) * stepsAcross);
    double step = zeroDbPosition + steps / stepsAcross;
    if (step < 0.0)
        step += 1.0 / stepsAcross;
    if (step > 1.0)
        step -= 1.0 / stepsAcross;
    const double toStep = std::abs (position - step);
    if (position < toStep)
        return 0.0;
    if (1.0 - position < toStep)
        return 1.0;
    return step;
}

double Volume::dbToPosition (float volumeDb)
{
    if (! std::isfinite (volumeDb))
        return zeroDbPosition;
    return snapPosition (juce::jlimit (0.0, 1.0, (double) volumeDb / dbAcross + zeroDbPosition));
}

void Volume::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float trackW = std::max (0.0f, w - 12.0f);
    g.setColour (theme (faderTrack));
    g.fillRect (6.0f, (float) ((getHeight() - 4) / 2), trackW, 4.0f);

    const float cx = 6.0f + trackW * (float) valueToProportionOfLength (getValue());
    const float cy = h / 2.0f;
    const juce::Rectangle<float> thumb (cx - 5.0f, cy - 10.0f, 10.0f, 20.0f);
    g.setColour (theme (faderCap));
    g.fillRoundedRectangle (thumb, 2.0f);
    g.setColour (theme (hasKeyboardFocus (false) ? accentBlue : faderEdge));
    g.drawRoundedRectangle (thumb, 2.0f, 1.0f);
    g.setColour (theme (faderLine));
    g.fillRect (cx - 4.0f, cy - 0.75f, 8.0f, 1.5f);
}

//==================================================================================================
juce::String wholeMs (double ms)
{
    if (! std::isfinite (ms))
        return "0";
    return juce::String ((juce::int64) std::nearbyint (juce::jlimit (-1.0e15, 1.0e15, ms)));
}

juce::String linkTooltipText (const OrvixLinkModel::Member& member)
{
    return tr ("Network ") + wholeMs (member.networkMs) + " ms" + tr (", buffer ") + wholeMs (member.bufferMs) + " ms"
           + tr (", codec ") + wholeMs (member.codecMs) + " ms";
}

bool mayManage (const juce::String& myRole, const juce::String& theirRole)
{
    if (myRole == "owner")
        return true;
    if (myRole == "moderator")
        return theirRole == "member";
    return false;
}

juce::String roleLabel (const juce::String& role)
{
    if (role == "owner")
        return tr ("Owner");
    if (role == "moderator")
        return tr ("Moderator");
    return {};
}

const OrvixLinkModel::Member* lastLinkEntry (const OrvixLinkModel::State& state, const juce::String& memberId)
{
    const OrvixLinkModel::Member* found = nullptr;
    for (const auto& m : state.members)
        if (m.name == memberId)
            found = &m;
    return found;
}

LabelLook memberLinkStatus (const OrvixLinkModel::Member* entry)
{
    const LabelLook noLink { tr ("No audio link yet"), theme (textDim) };
    if (entry == nullptr)
        return noLink;
    switch (entry->linkState)
    {
        case 1:
        case 2:
        {
            if (entry->relayed || entry->relayedOther)
                return { tr ("Relay (slow path)"), theme (soloYellow) };
            const double rtt = entry->roundTripMs;
            if (! (rtt > 0.0) || ! std::isfinite (rtt))
                return noLink;
            const auto colour = rtt <= 40.0 ? textNormal : rtt <= 100.0 ? soloYellow : muteRed;
            return { "Relay " + generalNumber (rtt) + " ms", theme (colour) };
        }
        case 0:
            return { tr ("Connecting..."), theme (textDim) };
        case 3:
            return { tr ("Couldn't connect"), theme (textDim) };
        default:
            return noLink;
    }
}
} // namespace OrvixLinkUi
