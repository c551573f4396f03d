// The room card and its member blocks: the texts and rules derived from the
// snapshot, the local volume and mute as they reach the engine's peer gains
// through a real client on the fake library, the level meter, the room and
// person menus and the two confirmations.

#include "online/ui/rooms/OrvixLinkMembers.h"

#include "engine/core/RoomBridge.h"
#include "tests/online/OnlineFixture.h"
#include "ui/look/LookVariables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
OrvixLinkModel::Member entry (const char* id, int linkState, double roundTripMs = 0.0)
{
    OrvixLinkModel::Member m;
    m.name = id;
    m.linkState = linkState;
    m.roundTripMs = roundTripMs;
    return m;
}

juce::var json (const juce::String& text) { return juce::JSON::parse (text); }
} // namespace

TEST (RoomTexts, status_line_reads_link_visibility_and_keep)
{
    struct Case
    {
        std::vector<int> links;
        const char* room;
        const char* expected;
    };
    const Case cases[] = {
        { { 3, 1 }, R"({"visibility":"friends"})", "Live - Friends - ends when empty" },
        { { 2 }, R"({"visibility":"private","keep":true})", "Live - Private - stays when empty" },
        { { 3, 0 }, R"({"kind":"saved","keep":false})", "Connecting... - Public - stays when empty" },
        { { 3 }, R"({"visibility":"everyone"})", "Couldn't connect - Public - ends when empty" },
        { { 4 }, R"({})", "No audio link yet - Public - ends when empty" },
        { {}, R"(null)", "No audio link yet - Public - ends when empty" },
    };
    for (const auto& c : cases)
    {
        OrvixLinkModel::State s;
        s.room = json (c.room);
        for (int link : c.links)
            s.members.push_back (entry ("x", link));
        EXPECT_EQ (OrvixLinkUi::roomStatusText (s), c.expected) << c.room;
    }
}

TEST (RoomTexts, status_dot_follows_the_best_link)
{
    const std::pair<std::vector<int>, juce::uint32> cases[] = {
        { { 3, 1 }, meterGreen }, { { 3 }, muteRed }, { { 4 }, textDim }, { {}, textDim }, { { 0, 3 }, muteRed },
    };
    for (const auto& [links, colour] : cases)
    {
        OrvixLinkModel::State s;
        for (int link : links)
            s.members.push_back (entry ("x", link));
        EXPECT_EQ (OrvixLinkUi::roomLinkColour (s), juce::Colour (colour)) << links.size();
    }
}

TEST (RoomTexts, mode_is_picked_from_the_largest_round_trip)
{
    const std::pair<std::vector<double>, const char*> cases[] = {
        { { 38.0, 41.0 }, "Relaxed" },
        { { 40.0 }, "Real-time" },
        { { 12.0, 40.0 }, "Real-time" },
        { { 100.0 }, "Relaxed" },
        { { 100.5, 3.0 }, "Leader-follower" },
        { { 0.0, 0.0 }, "-" },
        { {}, "-" },
        { { std::nan (""), 20.0 }, "Real-time" },
    };
    for (const auto& [trips, expected] : cases)
    {
        OrvixLinkModel::State s;
        for (double t : trips)
            s.members.push_back (entry ("x", 1, t));
        EXPECT_EQ (OrvixLinkUi::roomModeText (s), expected) << trips.size();
    }
}

TEST (MemberTexts, link_status_label_by_state_and_delay)
{
    struct Case
    {
        int link;
        double rtt;
        bool relayed, relayedOther;
        const char* text;
        juce::uint32 colour;
    };
    const Case cases[] = {
        { 1, 40.0, false, false, "Relay 40 ms", textNormal },
        { 2, 40.5, false, false, "Relay 40.5 ms", soloYellow },
        { 1, 100.0, false, false, "Relay 100 ms", soloYellow },
        { 1, 100.5, false, false, "Relay 100.5 ms", muteRed },
        { 1, 12.3456789, false, false, "Relay 12.3457 ms", textNormal },
        { 1, 250.0, true, false, "Relay (slow path)", soloYellow },
        { 2, 0.0, false, true, "Relay (slow path)", soloYellow },
        { 1, 0.0, false, false, "No audio link yet", textDim },
        { 0, 30.0, false, false, "Connecting...", textDim },
        { 3, 30.0, false, false, "Couldn't connect", textDim },
        { 4, 30.0, false, false, "No audio link yet", textDim },
        { 9, 30.0, false, false, "No audio link yet", textDim },
    };
    for (const auto& c : cases)
    {
        auto m = entry ("x", c.link, c.rtt);
        m.relayed = c.relayed;
        m.relayedOther = c.relayedOther;
        const auto look = OrvixLinkUi::memberLinkStatus (&m);
        EXPECT_EQ (look.text, c.text) << c.link << " " << c.rtt;
        EXPECT_EQ (look.colour, juce::Colour (c.colour)) << c.text;
    }
    EXPECT_EQ (OrvixLinkUi::memberLinkStatus (nullptr).text, "No audio link yet");
}

TEST (MemberTexts, tooltip_rounds_halves_to_even_and_the_last_entry_wins)
{
    OrvixLinkModel::Member m;
    m.networkMs = 12.5;
    m.bufferMs = 13.5;
    m.codecMs = std::numeric_limits<double>::infinity();
    EXPECT_EQ (OrvixLinkUi::linkTooltipText (m), "Network 12 ms, buffer 14 ms, codec 0 ms");

    OrvixLinkModel::State s;
    s.members = { entry ("ayu", 0), entry ("budi", 1), entry ("ayu", 3) };
    ASSERT_NE (OrvixLinkUi::lastLinkEntry (s, "ayu"), nullptr);
    EXPECT_EQ (OrvixLinkUi::lastLinkEntry (s, "ayu")->linkState, 3);
    EXPECT_EQ (OrvixLinkUi::lastLinkEntry (s, "Ayu"), nullptr) << "ids compare exactly";
}

TEST (MemberTexts, who_may_manage_whom)
{
    struct Case
    {
        const char *mine, *theirs;
        bool may;
    };
    const Case cases[] = {
        { "owner", "moderator", true }, { "owner", "member", true }, { "owner", "", true },
        { "moderator", "member", true }, { "moderator", "owner", false }, { "moderator", "moderator", false },
        { "moderator", "", false }, { "member", "member", false }, { "", "member", false }, { "Owner", "member", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (OrvixLinkUi::mayManage (c.mine, c.theirs), c.may) << c.mine << " / " << c.theirs;
}

TEST (MemberLevel, rises_at_once_and_falls_to_empty_in_17_ticks)
{
    OrvixLinkUi::Level level;
    EXPECT_TRUE (level.showPeak (1.0f));
    EXPECT_FLOAT_EQ (level.level, 1.0f);
    for (int tick = 1; tick <= 16; ++tick)
        level.showPeak (0.0f);
    EXPECT_GT (level.level, 0.0f) << "16 ticks leave a sliver";
    level.showPeak (0.0f);
    EXPECT_EQ (level.level, 0.0f);
    EXPECT_FALSE (level.showPeak (0.0f)) << "nothing changes at rest";

    EXPECT_NEAR (OrvixLinkUi::Level::targetFor (0.1f), 2.0f / 3.0f, 1e-5) << "-20 dBFS";
    EXPECT_EQ (OrvixLinkUi::Level::targetFor (0.0005f), 0.0f) << "below -60 dBFS";
    EXPECT_EQ (OrvixLinkUi::Level::targetFor (std::nanf ("")), 0.0f);
    EXPECT_EQ (OrvixLinkUi::Level::targetFor (4.0f), 1.0f);

    level.level = 0.5f;
    EXPECT_FALSE (level.showPeak (std::pow (10.0f, (0.5f * 60.0f - 60.0f + 0.06f) / 20.0f))) << "a change of 0.001 is not shown";
    EXPECT_EQ (level.level, 0.5f);
}

TEST (MemberVolume, positions_steps_and_ends)
{
    using V = OrvixLinkUi::Volume;
    EXPECT_EQ (V::dbToPosition (0.0f), 0.8);
    EXPECT_EQ (V::positionToDb (0.8), 0.0f);
    EXPECT_EQ (V::dbToPosition (-30.4f), 0.0);
    EXPECT_EQ (V::dbToPosition (-100.0f), 0.0);
    EXPECT_EQ (V::dbToPosition (7.6f), 1.0);
    EXPECT_EQ (V::dbToPosition (50.0f), 1.0);
    EXPECT_EQ (V::dbToPosition (std::nanf ("")), 0.8);
    EXPECT_FLOAT_EQ (V::positionToDb (0.0), -30.4f);
    EXPECT_FLOAT_EQ (V::positionToDb (-0.5), -30.4f);
    EXPECT_FLOAT_EQ (V::positionToDb (1.0), 7.6f);
    EXPECT_NEAR (V::positionToDb (V::dbToPosition (-6.2f)), -6.0f, 1e-5) << "-6.2 dB moves to the nearest 0.5 dB step";
    EXPECT_NEAR (V::positionToDb (V::snapPosition (0.5)), -11.5f, 1e-5);
    EXPECT_NEAR (V::positionToDb (V::snapPosition (0.995)), 7.5f, 1e-5) << "the last step before the right end";
    EXPECT_EQ (V::snapPosition (0.999), 1.0) << "the right end stays reachable";
    EXPECT_EQ (V::snapPosition (0.004), 0.0) << "the left end stays reachable";
    EXPECT_NEAR (V::positionToDb (V::snapPosition (0.007)), -30.0f, 1e-5) << "the first step after the left end";

    V slider ("Budi");
    slider.setValue (0.3, juce::dontSendNotification);
    EXPECT_NEAR (V::positionToDb (slider.getValue()), -19.0f, 1e-5) << "the slider itself snaps";
    EXPECT_EQ (slider.getTextFromValue (0.8), "0.0 dB");
    EXPECT_EQ (slider.getTextFromValue (0.0), "-30.4 dB");
    EXPECT_EQ (slider.getTitle(), "Volume of Budi");
}
