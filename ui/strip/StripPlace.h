#pragma once

// ui/strip: where a strip sits among the others. The main window's relink and
// layout set it (its number and the count, its stack levels and description,
// its instrument-outputs and VCA group roles, the VCA head it follows and the
// members a head leads, its width under the focused zoom); the strip's paint,
// menus, titles and engine sync read it. It holds the way to the strip's mixer
// (the model and the strip area's strip for a channel) and shows the mixer's
// selection on the strip. Also the walks over it: the VCA heads above the
// strip and the strips beside it, the mixer's channels in order with the
// strips the strip area shows for them (never its parent's children); the
// channels a change on it reaches are the mixer model's question
// (MixerModel::linkedChannels). The strip holds one; it reaches back to the
// strip it was made for. Message thread.

#include "mixer/ChannelSelection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

class Channel;
class ChannelStrip;
class MixerModel;

class StripPlace : private ChannelSelection::Listener
{
public:
    explicit StripPlace (ChannelStrip& owner) : strip (owner) {}
    ~StripPlace() override { leaveMixer(); }
    StripPlace (const StripPlace&) = delete;
    StripPlace& operator= (const StripPlace&) = delete;

    struct StackLevel
    {
        int stackId = 0;
        bool opens = false;
        bool closes = false;
    };

    int stripNumber = 0, stripCount = 0;
    int extraOutAuxCount = 0;
    std::vector<StackLevel> stackLevels;
    int outsGroupRole = 0, outsGroupOwner = 0;
    int vcaGroupRole = 0, vcaMemberCount = 0;
    /** On a VCA head: the strips that follow it, in display order (renewed by the relink). */
    std::vector<juce::Component::SafePointer<ChannelStrip>> vcaMembers;
    /** The last VCA look the relink saw: head 1, follows a head 2, folder head 4; -1 none yet. */
    int vcaLook = -1;
    /** VCA level applied to this member in dB; 1000 = none. */
    double vcaLevelDb = 1000.0;
    /** Width while the focused channel zoom widens this strip; 0 = the common width. */
    int focusWidth = 0;
    /** The stack description the layout gave (ChannelStripRouting.cpp). */
    juce::String stackDescription;

    /** The strips shown for the mixer's channels in the mixer's order; just this strip while it
        has no mixer. */
    std::vector<ChannelStrip*> stripsBeside();
    /** The strips of the mixer, in the mixer's order, that the strip area shows in the same
        component as this strip (this one among them); just this strip while it has no mixer,
        none while it has no parent. */
    std::vector<ChannelStrip*> stripsInRow() const;
    /** The VCA masters above this strip, nearest first, following the vcaMaster links (renewed
        by the main window's relink); a loop in the links ends the walk. */
    std::vector<ChannelStrip*> collectVcaMasters() const;
    /** The longest chain of VCA heads a strip follows. */
    static constexpr int maxVcaDepth = 8;
    /** As collectVcaMasters, into a fixed list (nothing allocated); returns how many. */
    int collectVcaMasters (std::array<ChannelStrip*, maxVcaDepth>& masters) const noexcept;
    /** The head this strip follows (vcaNum == vcaOf), set by the main window's relink: the
        neighbour the strips draw; the tick asks the mixer model for the heads. */
    juce::Component::SafePointer<ChannelStrip> vcaMaster;

    /** Hands the strip the mixer model its channel is in and the way to the strip the strip area
        shows for a channel of it (the model outlives the strip or the leave); the strip's look
        follows the mixer's selection from then on. */
    void joinMixer (MixerModel& model, std::function<ChannelStrip*(const Channel&)> finder);
    /** Forgets the mixer (its owner goes first). */
    void leaveMixer();

    /** The mixer model the strip's channel is in (joinMixer); null for a strip made alone. */
    MixerModel* mixer = nullptr;
    /** The strip the strip area shows for a channel of that mixer (null for none), handed with
        it. */
    std::function<ChannelStrip*(const Channel&)> stripFor;

private:
    void channelSelected (Channel& channel, bool selected) override;

    ChannelStrip& strip;
};
