// The snapshot built from the library's events, and the event lines of the log.

#include "tests/online/OnlineFixture.h"

namespace
{
using Events = OnlineFixture;
} // namespace

TEST_F (Events, invitations_are_one_per_link_with_the_inviters_name_found_or_a_friend)
{
    // The friends list comes first, because the second invitation is given its name from it.
    lobby (R"({"type":"friends","friends":[{"id":"f1","name":"Ayu"},{"id":"f2","name":"Dewi"}]})");
    lobby (R"({"type":"invite","from":{"id":"x","name":"Budi"},"roomName":"Jam","link":"L1"})");
    // The other shape of the message: a text as the sender, the room's name inside an object, and
    // the link under "invite".
    lobby (R"({"type":"invite","from":"text","friend":"f1","room":{"name":"Latihan"},"invite":"L2"})");
    // Neither the message nor the friends list has a name for this id, so the name falls back to
    // "A friend".
    lobby (R"({"type":"invite","from":{"id":"nobody"},"link":"L3"})");
    lobby (R"({"type":"invite","from":{"id":"f2"},"roomName":"no link"})");
    client->pumpEvents();
    // The clock moves between the two pumps, so the renewed L1 ends 31 s after the start and the
    // other two after 30 s.
    nowMs += 1000;
    lobby (R"({"type":"invite","from":{"id":"x","name":"Budi"},"roomName":"Jam 2","link":"L1"})");
    client->pumpEvents();

    const auto& inv = client->state().invitations;
    ASSERT_EQ (inv.size(), 3u) << "the one without a link is dropped, the repeated link replaced in place";
    EXPECT_EQ (inv[0].key, "L1");
    EXPECT_EQ (inv[0].fromName, "Budi");
    EXPECT_EQ (inv[0].roomName, "Jam 2");
    EXPECT_EQ (inv[0].expiresAt, nowMs + 30000) << "the newer one restarts the 30 s";
    EXPECT_EQ (inv[1].fromName, "Ayu") << "from a text: the message's own friend, named from the friends list";
    EXPECT_EQ (inv[1].roomName, "Latihan");
    EXPECT_EQ (inv[1].link, "L2");
    EXPECT_EQ (inv[2].fromName, "A friend");

    // Expiry: an invitation whose time equals now is gone.
    nowMs = inv[1].expiresAt;
    client->poll();
    ASSERT_EQ (client->state().invitations.size(), 1u);
    EXPECT_EQ (client->state().invitations[0].key, "L1");
}

TEST_F (Events, presence_patches_matching_friends_and_rooms_and_refusals_read_as_given)
{
    lobby (R"({"type":"friends","friends":[{"id":"f1","name":"Ayu","online":false},{"id":"f2","name":"Dewi"}]})");
    // The unknown id must not become a friend: the list still has two entries below, and the one
    // not mentioned keeps its name.
    lobby (R"({"type":"presence","changes":[{"id":"f1","name":"Ayu","online":true},{"id":"ghost","online":true}]})");
    lobby (R"({"type":"room","name":"bare"})");
    // A text that does not parse is passed over and leaves the snapshot as the earlier messages
    // made it.
    lobby ("not json");
    client->pumpEvents();
    const auto& friends = *client->state().friends["friends"].getArray();
    ASSERT_EQ (friends.size(), 2);
    EXPECT_TRUE ((bool) friends[0]["online"]);
    EXPECT_EQ (friends[1]["name"].toString(), "Dewi");
    EXPECT_EQ (client->state().room["name"].toString(), "bare") << "a room message without a room object is the room";

    // Reason, detail and the sentence expected. For an unknown reason the detail is shown as it
    // came, unless it is empty or just repeats the reason.
    const std::vector<std::tuple<const char*, const char*, const char*>> refusals {
        { "full", "", "That room is full." },
        { "password", "", "That password is not right." },
        { "gone", "", "That room is not there any more." },
        { "expired", "", "That room is not there any more." },
        { "odd", "The service says no.", "The service says no." },
        { "odd", "odd", "That did not work." },
        { "odd", "", "That did not work." },
    };
    for (const auto& [reason, detail, text] : refusals)
        EXPECT_EQ (OrvixLinkClient::refusalText (reason, detail), text) << reason << " / " << detail;
}

TEST_F (Events, leaving_the_room_gives_its_sentence_and_clears_the_room)
{
    const std::vector<std::pair<const char*, const char*>> table {
        { "timeout", "You left the room after 5 hours." },
        { "idle", "The room closed because nobody played for 15 minutes." },
        { "ended", "The room was ended for everyone." },
        { "kicked", "You were removed from the room." },
        { "banned", "You were removed from the room." },
        { "replaced", "You joined this room from another place." },
    };
    for (const auto& [reason, sentence] : table)
    {
        // Cleared on each round, so that announced() holds nothing from the reasons before.
        sink.entries.clear();
        FakeOrvixLink::setPeers ({ peer (0, "p0", "Ayu") });
        FakeOrvixLink::queueEvent (ORVIXLINK_ROOM_JOINED, -1, 0, "");
        // A value of 1 turns private mode on. It is checked before leaving, so that finding it off
        // afterwards proves it was cleared.
        FakeOrvixLink::queueEvent (ORVIXLINK_ROOM_STATE, -1, 1, "");
        client->pumpEvents();
        ASSERT_TRUE (client->state().inRoom && client->state().privateMode);
        ASSERT_EQ (client->state().members.size(), 1u);
        // The reason for leaving travels as the event's text.
        FakeOrvixLink::queueEvent (ORVIXLINK_ROOM_LEFT, -1, 0, reason);
        client->pumpEvents();
        const auto& s = client->state();
        EXPECT_FALSE (s.inRoom || s.privateMode);
        EXPECT_TRUE (s.members.empty());
        EXPECT_TRUE (s.room.isVoid());
        EXPECT_EQ (s.notice, sentence) << reason;
        // The sentence takes the place of "You left the room", and private mode going off is not
        // announced separately.
        EXPECT_EQ (announced().joinIntoString ("|"), juce::String ("You are in the room|Private mode is on|") + sentence);
    }
    // An unknown reason keeps the notice (none here: "You left the room").
    client->mutableState().notice.clear();
    sink.entries.clear();
    FakeOrvixLink::queueEvent (ORVIXLINK_ROOM_LEFT, -1, 0, "whatever");
    client->pumpEvents();
    EXPECT_EQ (announced().joinIntoString ("|"), "You left the room");
}

TEST_F (Events, the_still_here_deadline_is_at_least_a_second_ahead_and_never_overflows)
{
    // Seconds in the event against milliseconds ahead of the clock. 3,000,000 s are 3,000,000,000
    // ms, more than the 2,147,483,647 a signed 32-bit difference can hold.
    const std::vector<std::pair<int, uint32_t>> table {
        { 0, 1000 },
        { -5, 1000 },
        { 30, 30000 },
        { 3000000, 0x7ffffffeu }, // 3,000,000 s would overflow 32 bits: clamped below 2^31 ms
    };
    for (const auto& [seconds, ahead] : table)
    {
        FakeOrvixLink::queueEvent (ORVIXLINK_ROOM_CHECK, -1, seconds, "");
        client->pumpEvents();
        const uint32_t deadline = client->state().stillHereDeadline;
        // Unsigned subtraction gives the distance even when the deadline has wrapped past zero.
        EXPECT_EQ (deadline - nowMs, ahead) << seconds;
        EXPECT_GT ((int32_t) (deadline - nowMs), 0) << "still in the future by 32-bit difference";
    }
    // A deadline that wraps to exactly 0 reads as 1 (0 means no question).
    nowMs = 0u - 1000u;
    FakeOrvixLink::queueEvent (ORVIXLINK_ROOM_CHECK, -1, 1, "");
    client->pumpEvents();
    EXPECT_EQ (client->state().stillHereDeadline, 1u);
    // The answer takes the question away and tells the library once.
    client->stillHere();
    EXPECT_EQ (client->state().stillHereDeadline, 0u);
    EXPECT_EQ (FakeOrvixLink::callsNamed ("continue").size(), 1u);
}

TEST_F (Events, room_warnings_announce_seconds_a_minute_or_nothing)
{
    // 44 and 45 are the two sides of the border: below 45 the seconds are named, and 45 already
    // counts as a minute.
    const std::vector<std::pair<int, const char*>> table {
        { 44, "Room closes in 44 seconds because nobody is playing." },
        { 45, "Room closes in 1 minute because nobody is playing." },
        { 0, "" },
        { -3, "" },
    };
    for (const auto& [seconds, text] : table)
    {
        sink.entries.clear();
        FakeOrvixLink::queueEvent (ORVIXLINK_ROOM_WARNING, -1, seconds, "");
        client->pumpEvents();
        // Zero and negative times are both stored as 0, and neither is announced.
        EXPECT_EQ (client->state().roomClosesIn, std::max (seconds, 0));
        EXPECT_EQ (announced().joinIntoString ("|"), text) << seconds;
    }
}

TEST_F (Events, service_state_two_clears_the_account_only_when_signed_out)
{
    // Fills the parts of the snapshot that state 2 may clear; it runs once for each half of the
    // test. An ASSERT in here leaves the lambda alone, not the test.
    auto fill = [this]
    {
        lobby (R"({"type":"account","name":"Ayu"})");
        lobby (R"({"type":"rooms","rooms":[]})");
        lobby (R"({"type":"invite","from":{"name":"B"},"link":"L"})");
        FakeOrvixLink::queueEvent (ORVIXLINK_SERVICE_STATE, -1, 4, "Ayu A.");
        client->pumpEvents();
        client->mutableState().notice = "kept?";
        ASSERT_EQ (client->state().accountLabel, "Ayu A.");
    };
    session->setToken ("refresh-1");
    fill();
    // The event has no text, so the account label goes even though the token keeps the rest.
    FakeOrvixLink::queueEvent (ORVIXLINK_SERVICE_STATE, -1, 2, "");
    client->pumpEvents();
    EXPECT_TRUE (client->state().signedIn);
    EXPECT_TRUE (client->state().accountLabel.isEmpty());
    EXPECT_EQ (client->state().account["name"].toString(), "Ayu") << "a token is held: the snapshot stays";
    EXPECT_EQ (client->state().invitations.size(), 1u);

    // Without a token the same event means signed out. The snapshot is filled again, because the
    // first event had already removed the label.
    session->setToken ({});
    fill();
    FakeOrvixLink::queueEvent (ORVIXLINK_SERVICE_STATE, -1, 2, "");
    client->pumpEvents();
    const auto& s = client->state();
    EXPECT_FALSE (s.signedIn);
    EXPECT_EQ (s.serviceState, 2);
    EXPECT_TRUE (s.account.isVoid() && s.rooms.isVoid() && s.friends.isVoid() && s.room.isVoid());
    EXPECT_TRUE (s.invitations.empty() && s.devices.empty() && s.notice.isEmpty());
}

TEST_F (Events, devices_are_copied_up_to_sixteen)
{
    std::vector<orvixlink_device> devices (20);
    for (int i = 0; i < 20; ++i)
    {
        std::snprintf (devices[(size_t) i].id, sizeof (devices[0].id), "d%d", i);
        std::snprintf (devices[(size_t) i].name, sizeof (devices[0].name), "Laptop %d", i);
        // Just the second device is marked, so a flag copied from the wrong entry shows.
        devices[(size_t) i].thisDevice = i == 1;
        // -1 must come through as a number; turned into a yes or no it would read as 1.
        devices[(size_t) i].sameNetwork = -1;
    }
    FakeOrvixLink::setDevices (devices, 20);
    // The event carries no device data; it makes the client read the list from the library.
    FakeOrvixLink::queueEvent (ORVIXLINK_DEVICES_CHANGED, -1, 0, "");
    client->pumpEvents();
    const auto& d = client->state().devices;
    ASSERT_EQ (d.size(), 16u);
    // The first sixteen are kept in order, so the last entry is number 15 and devices 16 to 19 are
    // left out.
    EXPECT_EQ (d[15].name, "Laptop 15");
    EXPECT_TRUE (d[1].isThis);
    EXPECT_FALSE (d[0].isThis);
    EXPECT_EQ (d[2].sameNetwork, -1);
}

TEST_F (Events, log_lines_per_kind_leave_out_help_texts_and_the_input_kinds)
{
    orvixlink_link_stats stats {};
    stats.linkState = 2;
    stats.inRelay = 1;
    stats.latencyGrade = 3;
    // Several of the figures have more than one decimal, to show the rounding: 12.34 is written as
    // 12.3, 1.26 as 1.3 and 30.06 as 30.1.
    stats.rttBaseMs = 12.34;
    stats.jitterMs = 1.26;
    stats.concealedPct = 0.5;
    stats.latencyMs = 20.0;
    stats.bufferMs = 30.06;
    stats.sendKbps = 256;
    stats.rxKbps = 300.44;
    // The text here is the account's name. The log says "(signed in)" in its place, and nothing
    // when the text is empty.
    FakeOrvixLink::queueEvent (ORVIXLINK_SERVICE_STATE, -1, 4, "Ayu");
    FakeOrvixLink::queueEvent (ORVIXLINK_SERVICE_STATE, -1, 1, "");
    lobby (R"({"type":"rooms"})");
    // Valid JSON but not an object, so there is no type to name and the line ends in "?".
    lobby ("[1]");
    FakeOrvixLink::queueEvent (ORVIXLINK_LINK_STATE, 3, 1, "");
    FakeOrvixLink::queueEvent (ORVIXLINK_LINK_STATS, 3, 0, "", &stats, sizeof (stats));
    FakeOrvixLink::queueEvent (ORVIXLINK_REFUSED, -1, 0, "full");
    // The help events carry codes, typed text and a name. State, stats and role are logged without
    // their text; input and view leave no line at all.
    FakeOrvixLink::queueEvent (ORVIXLINK_HELP_STATE, -1, 5, "code 123456");
    FakeOrvixLink::queueEvent (ORVIXLINK_HELP_INPUT, -1, 0, "typed secret");
    FakeOrvixLink::queueEvent (ORVIXLINK_HELP_VIEW, -1, 0, "");
    FakeOrvixLink::queueEvent (ORVIXLINK_HELP_STATS, -1, 0, "helper Budi");
    FakeOrvixLink::queueEvent (ORVIXLINK_HELP_ROLE, -1, 2, "code 654321");
    // A link state without a name is written as its number in the brackets.
    FakeOrvixLink::queueEvent (ORVIXLINK_LINK_STATE, 1, 9, "");
    // A kind without a name is logged by its number, with its text if there is one. The devices
    // event after it takes the same form, without a text.
    FakeOrvixLink::queueEvent (99, 2, 7, "odd");
    FakeOrvixLink::queueEvent (ORVIXLINK_DEVICES_CHANGED, -1, 0, "");
    client->pumpEvents();

    // Fifteen events give thirteen lines. The whole log is compared at once, so an extra line or a
    // changed order fails too.
    EXPECT_EQ (logLines().joinIntoString ("\n"),
               "event SERVICE_STATE peer -1 value 4 (signed in)\n"
               "event SERVICE_STATE peer -1 value 1\n"
               "event LOBBY_MESSAGE peer -1 value 0 type rooms\n"
               "event LOBBY_MESSAGE peer -1 value 0 type ?\n"
               "event LINK_STATE peer 3 value 1 (CONNECTED)\n"
               "event LINK_STATS peer 3 value 0 | state DEGRADED path 1 verdict 3 rtt 12.3 jitter 1.3 loss% 0.5 oneway 20.0 "
               "buffer 30.1 send kbps 256.0 recv kbps 300.4\n"
               "event REFUSED peer -1 value 0 text full\n"
               "event HELP_STATE peer -1 value 5\n"
               "event HELP_STATS peer -1 value 0\n"
               "event HELP_ROLE peer -1 value 2\n"
               "event LINK_STATE peer 1 value 9 (9)\n"
               "EVENT 99 peer 2 value 7 text odd\n"
               "EVENT 30 peer -1 value 0");
}

TEST_F (Events, the_audio_summary_is_written_at_most_every_five_seconds_while_in_a_room)
{
    auto summaries = [this]
    {
        int n = 0;
        for (const auto& l : logLines())
            n += l.startsWith ("audio last ~5 s") ? 1 : 0;
        return n;
    };
    client->pumpEvents();
    EXPECT_EQ (summaries(), 0) << "not in a room";
    FakeOrvixLink::setPeers ({ peer (0, "a", "A"), peer (1, "b", "B") });
    FakeOrvixLink::queueEvent (ORVIXLINK_ROOM_JOINED, -1, 0, "");
    // The counters are set by hand, as the audio hooks would leave them after some blocks.
    client->pushCalls = 7;
    client->pullsWithAudio = 3;
    client->lastBlockFrames = 256;
    client->lastRateHz = 48000;
    // The first pump in the room writes a summary at once, without waiting for five seconds to
    // pass.
    client->pumpEvents();
    ASSERT_EQ (summaries(), 1);
    EXPECT_TRUE (logLines().contains ("audio last ~5 s: push calls 7, block 256 frames @ 48000 Hz, pulls with audio 3, peers 2"));
    // One millisecond short of the interval writes nothing; the one added below makes it exactly
    // 5000, which is enough.
    nowMs += 4999;
    client->pumpEvents();
    EXPECT_EQ (summaries(), 1);
    nowMs += 1;
    client->pumpEvents();
    EXPECT_EQ (summaries(), 2);
    // The two counts start again from 0, while the block size and the rate are the last values
    // seen and stay.
    EXPECT_TRUE (logLines().contains ("audio last ~5 s: push calls 0, block 256 frames @ 48000 Hz, pulls with audio 0, peers 2"))
        << "the counters were reset by the first summary";
}

TEST_F (Events, a_pump_posted_before_the_client_went_does_nothing)
{
    int changes = 0;
    client->onChange = [&changes]
    { ++changes; };
    // Posts a pump for later instead of running it, so the client can be destroyed while the pump
    // is still waiting.
    OrvixLinkClient::wakeFn (client.get());
    client.reset();
    // The waiting pump runs here, after the client has gone. It has to notice that by itself: no
    // change is reported and the library is not called.
    EXPECT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (FakeOrvixLink::callsAfterDestroy(), 0);
}
