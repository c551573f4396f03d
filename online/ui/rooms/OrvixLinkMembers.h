#pragma once

// The pieces of the room card that are not the panel's own: the member level
// meter, the local volume slider, the padlock of the name row, and the texts
// and rules the room view and the member blocks derive from the snapshot
// (status line, mode by delay, a member's link status, who may manage whom).
// The texts and rules are plain functions of the snapshot, so tests read them
// without a panel. The member blocks themselves are built by
// Panel::buildMember (OrvixLinkMembers.cpp), the room card by
// Panel::buildRoom (OrvixLinkRoomView.cpp). Message thread.

#include "online/OrvixLinkModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace OrvixLinkUi
{
/** The shown level of one member: a thin bar in meterBg and meterGreen. Takes no clicks and is
    hidden from accessibility. */
class Level : public juce::Component
{
public:
    Level();

    /** 0 at -60 dBFS and below (and for no peak, NaN included), 1 at 0 dBFS. */
    static float targetFor (float peak);

    /** The level rule of one tick: rises at once to the peak's target, falls by at most
        fallPerTick. Stored and repainted only on a change above minChange; true when it changed. */
    bool showPeak (float peak);

    void paint (juce::Graphics&) override;

    static constexpr float fallPerTick = 0.06f;
    static constexpr float minChange = 0.002f;

    float level = 0.0f; ///< 0..1
};

/** The local volume of one person: 0..1 with 0 dB at 0.8 and 38 dB across, stopping at
    0.5 dB steps counted from 0 dB; the two ends are always reachable. Double-click (or
    Alt-click) returns to 0 dB. */
class Volume : public juce::Slider
{
public:
    explicit Volume (const juce::String& personName);

    static constexpr double zeroDbPosition = 0.8;
    static constexpr double dbAcross = 38.0;
    static constexpr double stepsAcross = 76.0; ///< 0.5 dB each

    /** The stored volume of a slider position: -30.4 dB at the left end, +7.6 dB at the right. */
    static float positionToDb (double position);
    /** The slider position of a stored volume: clamped to the ends, moved to the nearest step. */
    static double dbToPosition (float volumeDb);
    /** The nearest legal position (a 0.5 dB step or one of the ends). */
    static double snapPosition (double position);

    void paint (juce::Graphics&) override;
};

/** The padlock of a locked, password or private room. Takes no clicks. */
class Lock : public juce::Component
{
public:
    Lock();
    void paint (juce::Graphics&) override;
};

/** The room's status line: link - visibility - what happens when it empties. */
juce::String roomStatusText (const OrvixLinkModel::State& state);

/** The playing mode picked from the largest round trip of the members: "-" without figures. */
juce::String roomModeText (const OrvixLinkModel::State& state);

/** The status dot: green while some link carries audio, red when links failed, else dim. */
juce::Colour roomLinkColour (const OrvixLinkModel::State& state);

/** "Network n ms, buffer n ms, codec n ms", figures rounded half to even. */
juce::String linkTooltipText (const OrvixLinkModel::Member& member);

/** Whether the user (of my role) gets the menu of a member of that role. */
bool mayManage (const juce::String& myRole, const juce::String& theirRole);

/** "Owner", "Moderator", or empty for anybody else. */
juce::String roleLabel (const juce::String& role);

/** What the status label of another member shows. */
struct LabelLook
{
    juce::String text;
    juce::Colour colour;
};

/** The status label of a member by its link entry; null: no entry. */
LabelLook memberLinkStatus (const OrvixLinkModel::Member* entry);

/** The last entry of the snapshot's members that belongs to the member id (null: none). */
const OrvixLinkModel::Member* lastLinkEntry (const OrvixLinkModel::State& state, const juce::String& memberId);

/** A whole number of milliseconds, rounded half to even; non-finite figures read 0. */
juce::String wholeMs (double ms);
} // namespace OrvixLinkUi
