// The room transport: its send ring and member slots, the member table, media
// keys, relay credentials and the bitrate policy through the room message
// handler with a recording channel; then two transports in one process over
// the FakeRoom (a fake service channel and one FakeRelay per member on
// 127.0.0.1) carrying a sine at every quality; bad input on the media and
// signalling paths; and SlotsThreads, the audio thread against joins, leaves,
// starts and stops.

#include "net/orvixlink/room/RoomTransport.h"

#include "net/orvixlink/core/DeviceKey.h"
#include "net/orvixlink/room/AudioFrame.h"
#include "net/orvixlink/room/ControlMessages.h"
#include "tests/net/support/FakeRoom.h"
#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace tamzo::orvixlink;
using tamzo::orvixlink::testing::FakeRoom;

namespace
{
/** Every log line, read and written under one lock. */
struct Log
{
    // Mutable, so that the const readers below can take it.
    mutable std::mutex lock;
    std::vector<std::string> lines;

    // The returned function holds a plain pointer to this Log, so the Log has to outlive whatever
    // was given the sink. The fixtures see to that by declaring their logs before their
    // transports.
    std::function<void (const std::string&)> sink()
    {
        return [this] (const std::string& line)
        {
            std::lock_guard<std::mutex> g (lock);
            lines.push_back (line);
        };
    }
    // Returns a copy, so that a test can walk through the lines while transport threads go on
    // logging.
    std::vector<std::string> all() const
    {
        std::lock_guard<std::mutex> g (lock);
        return lines;
    }
    // Counts lines equal to text as a whole. Lines that carry measured figures are looked up by
    // containsPart instead.
    int count (const std::string& text) const
    {
        std::lock_guard<std::mutex> g (lock);
        return (int) std::count (lines.begin(), lines.end(), text);
    }
    bool containsPart (const std::string& part) const
    {
        std::lock_guard<std::mutex> g (lock);
        return std::any_of (lines.begin(), lines.end(), [&] (const std::string& l)
                            { return l.find (part) != std::string::npos; });
    }
};

/** What the transport told its listener, in order, under one lock. */
struct Events : TransportListener
{
    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> seen;

    // Adds the text and wakes waitFor, which then searches the list again. The tests compare these
    // texts literally, so a change of the format in a callback below changes the expectations too.
    void add (std::string e)
    {
        std::lock_guard<std::mutex> g (lock);
        seen.push_back (std::move (e));
        changed.notify_all();
    }
    void onSignalling (Signalling state, const std::string&) override { add ("signalling " + std::to_string ((int) state)); }
    // The order is id, instance, slot, for example "joined alpha-1 i1 0", with " owner" at the end
    // for the room's owner.
    void onPeerJoined (const PeerInfo& p) override { add ("joined " + p.id + " " + p.instance + " " + std::to_string (p.index) + (p.owner ? " owner" : "")); }
    void onPeerLeft (const std::string& id, int slot) override { add ("left " + id + " " + std::to_string (slot)); }
    void onPeerName (const std::string& id, const std::string& name) override { add ("name " + id + " " + name); }
    void onSettings (const std::string& owner, int room, int mine) override { add ("settings " + owner + " " + std::to_string (room) + " " + std::to_string (mine)); }
    void onLinkState (const std::string& id, int, LinkState s) override { add ("link " + id + " " + std::to_string ((int) s)); }

    std::vector<std::string> all() const
    {
        std::lock_guard<std::mutex> g (lock);
        return seen;
    }
    /** The events that begin with prefix, in order. */
    std::vector<std::string> starting (const std::string& prefix) const
    {
        // rfind at position 0 is a test for a beginning. It compares text, not whole words:
        // "joined member-1" would also match "joined member-16".
        std::lock_guard<std::mutex> g (lock);
        std::vector<std::string> out;
        for (const auto& e : seen)
            if (e.rfind (prefix, 0) == 0)
                out.push_back (e);
        return out;
    }
    bool waitFor (const std::string& event, int timeoutMs)
    {
        // Searches all events so far, so one that came before the call counts as well and returns
        // at once. For the same reason it cannot tell a second event from an earlier one with the
        // same text.
        std::unique_lock<std::mutex> g (lock);
        return changed.wait_for (g, std::chrono::milliseconds (timeoutMs), [&]
                                 { return std::find (seen.begin(), seen.end(), event) != seen.end(); });
    }
};

/** A channel that records what the transport sends and is open. */
struct RecordingChannel : SignallingChannel
{
    mutable std::mutex lock;
    std::vector<std::string> texts;

    // Reports success for whatever is sent, so the transport has no cause to hold back or repeat a
    // message because of the channel.
    bool send (const std::string& text) override
    {
        std::lock_guard<std::mutex> g (lock);
        texts.push_back (text);
        return true;
    }
    bool isOpen() override { return true; }
    // Parses the recorded texts again and returns those of one type in the order they were sent,
    // so tests can check single fields or, through write(), the whole message.
    std::vector<json::Value> sentOfType (const std::string& type) const
    {
        std::lock_guard<std::mutex> g (lock);
        std::vector<json::Value> out;
        for (const auto& t : texts)
        {
            json::Value v = json::parse (t);
            if (v.get ("type").stringOr ("") == type)
                out.push_back (v);
        }
        return out;
    }
    void clear()
    {
        std::lock_guard<std::mutex> g (lock);
        texts.clear();
    }
};

// Text that is not a JSON object fails the test but is still returned, and the test goes on.
// EXPECT is used because gtest's ASSERT needs a function that returns void.
json::Value parseOrDie (const std::string& text)
{
    json::Value v = json::parse (text);
    EXPECT_TRUE (v.isObject()) << text;
    return v;
}

// A 32-byte key made of seed, seed + 1 and so on, wrapping after 255. The same seed gives the same
// key, which is how a Sender and the transport under test come to share one, and another seed
// gives a key that does not match.
std::string keyText (uint8_t seed)
{
    uint8_t k[32];
    for (int i = 0; i < 32; ++i)
        k[i] = (uint8_t) (seed + i);
    return base64Encode (k, 32);
}

// One transport with a recording channel, not started by the fixture itself. Log, events and
// channel are declared before the transport: members are destroyed in reverse order, so what the
// transport writes to is still there while it is destroyed.
struct Fixture
{
    Log log;
    Events events;
    std::shared_ptr<RecordingChannel> channel = std::make_shared<RecordingChannel>();
    std::unique_ptr<RoomTransport> transport;

    explicit Fixture (const std::string& selfId = "self-member", int32_t minRing = 0, bool withChannel = true)
    {
        Config c;
        c.roomId = "room-1";
        c.selfId = selfId;
        c.log = log.sink();
        c.displayName = "Self";
        c.userAgent = "zantu-test/1";
        c.minRingFrames = minRing;
        // Without a channel the transport has to bring up signalling by itself on a further
        // thread, which the lifecycle test needs.
        if (withChannel)
            c.channel = channel;
        transport = std::make_unique<RoomTransport> (c, &events);
    }
    // Calls the handler directly on the test's thread, past the channel, so the effects can be
    // checked as soon as it returns and without start().
    void message (const std::string& text) { transport->handleRoomMessage (parseOrDie (text)); }
    // One text for each present member, as slot, id and instance: "0:alpha-1/i1". A member that
    // came without "s" ends in the slash, as in "2:charlie-3/".
    std::vector<std::string> slotIds()
    {
        std::vector<std::string> ids;
        for (const auto& p : transport->peers())
            ids.push_back (std::to_string (p.index) + ":" + p.id + "/" + p.instance);
        return ids;
    }
};

// Tries pred, then looks at the deadline, then sleeps 5 ms. A pred with side effects, such as one
// that feeds in another frame, therefore runs again on each round.
template <typename Pred>
bool waitUntil (Pred pred, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! pred())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}
} // namespace

// The send ring and the audio entry points -------------------------------------------

TEST (RoomTransportRing, CapacityIsAPowerOfTwoOfAtLeast4096)
{
    // Requests are rounded up to the next power of two, so 4096 stays and 4097 becomes 8192. Zero,
    // small and negative requests end at the minimum of 4096.
    const std::pair<int32_t, uint32_t> cases[] = { { 0, 4096 }, { 100, 4096 }, { 4096, 4096 }, { 4097, 8192 }, { 5000, 8192 }, { -7, 4096 } };
    for (const auto& [asked, expected] : cases)
    {
        Fixture f ("self", asked);
        EXPECT_EQ (f.transport->ringCapacityNow(), expected) << asked;
    }
}

TEST (RoomTransportRing, FullRingAcceptsWhatFitsInBothPushForms)
{
    // All three buffers hold 10000 frames; the interleaved one has two floats per frame. The
    // transports are not started, so nothing empties the ring: the first push gets 4096 frames in
    // and returns that count, and the next finds no room. A negative count is taken as nothing to
    // do.
    std::vector<float> interleaved (20000, 0.25f), left (10000, 0.5f), right (10000, -0.5f);
    {
        Fixture f ("self", 0);
        EXPECT_EQ (f.transport->push (interleaved.data(), 10000), 4096);
        EXPECT_EQ (f.transport->push (interleaved.data(), 10), 0);
        EXPECT_EQ (f.transport->push (interleaved.data(), -3), 0);
    }
    {
        Fixture f ("self", 0);
        EXPECT_EQ (f.transport->push (left.data(), right.data(), 10000), 4096);
        EXPECT_EQ (f.transport->push (left.data(), right.data(), 1), 0);
    }
}

TEST (RoomTransportRing, PullOutsideTheSlotsOrOfAnEmptySlotGivesSilence)
{
    Fixture f;
    // -1, 16 and 1000 lie outside the slots 0 to 15; 0 and 15 are valid slots without a member.
    // The buffer starts at 7.0, so a pull that returned 0 without writing its 32 frames of silence
    // would be noticed.
    for (int member : { -1, 16, 1000, 0, 15 })
    {
        std::vector<float> out (64, 7.0f);
        EXPECT_EQ (f.transport->pull (member, out.data(), 32), 0) << member;
        EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float x)
                                  { return x == 0.0f; }))
            << member;
    }
}

TEST (RoomTransportRing, PushAndPullAllocateNothing)
{
    Fixture f;
    // Puts a member in slot 0 while slot 3 stays empty, so that the count covers both paths of
    // pull.
    f.message (R"({"type":"peer-joined","id":"alpha-1","s":"i1"})");
    std::vector<float> block (512, 0.1f), out (512);
    // The buffers are created before the counting starts. Eight rounds push 2 * 256 frames each,
    // 4096 in all, which just fills the smallest ring, so the pushes are counted while they really
    // store audio.
    const int64_t allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                            {
        for (int i = 0; i < 8; ++i)
        {
            f.transport->push (block.data(), 256);
            f.transport->push (block.data(), block.data() + 256, 256);
            f.transport->pull (0, out.data(), 256);
            f.transport->pull (3, out.data(), 256);
        } });
    EXPECT_EQ (allocations, 0);
}

// Start and stop ---------------------------------------------------------------------

TEST (RoomTransportLifecycle, StartTwiceStopTwiceAndStartAgain)
{
    Fixture f;
    // A second start on a running transport reports success, and a second stop has nothing left to
    // do. After a stop the same object can be started again.
    EXPECT_TRUE (f.transport->start());
    EXPECT_TRUE (f.transport->start());
    f.transport->stop();
    f.transport->stop();
    EXPECT_FALSE (f.transport->isRunning());
    EXPECT_TRUE (f.transport->start());
    EXPECT_TRUE (f.transport->isRunning());
    f.transport->stop();
}

TEST (RoomTransportLifecycle, AFailedThreadStartIsReportedNotThrown)
{
    for (int which : { 1, 2 })
    {
        Fixture f;
        // Makes the start of one thread fail, by number. It works once: the start further down
        // succeeds on the same object without being reset.
        f.transport->failThreadStartForTesting (which);
        // Begins as true, so that the check below passes through a real return of false and not
        // through a value left over from a throw.
        bool started = true;
        EXPECT_NO_THROW (started = f.transport->start());
        EXPECT_FALSE (started) << which;
        EXPECT_FALSE (f.transport->isRunning());
        EXPECT_TRUE (f.log.containsPart ("a transport thread could not be started")) << which;
        // Nothing half-started stays behind: the next start works and stop joins cleanly.
        EXPECT_TRUE (f.transport->start());
        f.transport->stop();
    }
    // Without a channel the third thread is the signalling bring-up.
    Fixture f ("self", 0, false);
    f.transport->failThreadStartForTesting (3);
    EXPECT_FALSE (f.transport->start());
    // The transport is left running here, so the end of the fixture also covers the destruction of
    // a transport without an earlier stop().
    EXPECT_TRUE (f.transport->start());
}

TEST (RoomTransportLifecycle, StopRemovesMembersWithoutTellingTheListener)
{
    Fixture f;
    ASSERT_TRUE (f.transport->start());
    f.message (R"({"type":"hello","peers":[{"id":"alpha-1","s":"a"},{"id":"bravo-2","s":"b"}]})");
    EXPECT_EQ (f.transport->peers().size(), 2u);
    f.transport->stop();
    EXPECT_TRUE (f.transport->peers().empty());
    EXPECT_TRUE (f.events.starting ("left").empty());
    // The member's going is logged although the listener is not told. The log writes the id
    // alpha-1 as "alpha".
    EXPECT_EQ (f.log.count ("peer alpha left"), 1);
}

// Members ----------------------------------------------------------------------------

TEST (RoomTransportMembers, TheJoinAndLeaveRules)
{
    Fixture f ("self-member");
    // Oneself, an empty id and an id that is not text change nothing.
    f.message (R"({"type":"peer-joined","id":"self-member","s":"x"})");
    f.message (R"({"type":"peer-joined","id":"","s":"x"})");
    f.message (R"({"type":"peer-joined","id":42,"s":"x"})");
    f.message (R"({"type":"peer-joined","s":"x"})");
    EXPECT_TRUE (f.slotIds().empty());
    EXPECT_TRUE (f.events.all().empty());

    f.message (R"({"type":"peer-joined","id":"alpha-1","s":"i1"})");
    f.message (R"({"type":"peer-joined","id":"bravo-2","s":"i2"})");
    EXPECT_EQ (f.slotIds(), (std::vector<std::string> { "0:alpha-1/i1", "1:bravo-2/i2" }));

    // The greeting goes to each newcomer.
    const auto greetings = f.channel->sentOfType ("orvix");
    ASSERT_EQ (greetings.size(), 2u);
    // write() gives the keys in alphabetical order, so a message can be compared as one text.
    EXPECT_EQ (greetings[0].write(), R"({"kind":"hi","name":"Self","proto":1,"to":"alpha-1","type":"orvix","v":1})");

    // The same "s" again: nothing; a new "s": the old one leaves, the new one takes the lowest free slot.
    f.message (R"({"type":"peer-joined","id":"alpha-1","s":"i1"})");
    EXPECT_EQ (f.events.starting ("joined").size(), 2u);
    // The old instance leaves before the new one joins, which frees slot 0 in time for it to be
    // the lowest free slot again. Were the order reversed, alpha-1 would land in slot 2.
    f.message (R"({"type":"peer-joined","id":"alpha-1","s":"i9"})");
    EXPECT_EQ (f.slotIds(), (std::vector<std::string> { "0:alpha-1/i9", "1:bravo-2/i2" }));
    EXPECT_EQ (f.events.all(), (std::vector<std::string> { "joined alpha-1 i1 0", "joined bravo-2 i2 1", "left alpha-1 0", "joined alpha-1 i9 0" }));

    // Members missing from a hello are only marked; listed ones join.
    f.message (R"({"type":"hello","peers":[{"id":"bravo-2","s":"i2"},{"id":"charlie-3"},{"s":"no id"}]})");
    EXPECT_EQ (f.slotIds(), (std::vector<std::string> { "0:alpha-1/i9", "1:bravo-2/i2", "2:charlie-3/" }));
    EXPECT_EQ (f.log.count ("peer alpha: not in the room list any more, kept while the relay still has them"), 1);

    // A hello without peers marks every member and removes none.
    f.message (R"({"type":"hello"})");
    EXPECT_EQ (f.slotIds().size(), 3u);
    EXPECT_EQ (f.log.count ("peer bravo: not in the room list any more, kept while the relay still has them"), 1);
}

TEST (RoomTransportMembers, ASeventeenthMemberGetsNoSlotAndNoEvent)
{
    Fixture f;
    // Members 0 to 15 fill the 16 slots and member-16 finds none. It is also not greeted, so the
    // count of greetings has to match the count of members.
    for (int i = 0; i < 17; ++i)
        f.message (R"({"type":"peer-joined","id":"member-)" + std::to_string (i) + R"(","s":"s"})");
    EXPECT_EQ (f.transport->peers().size(), 16u);
    EXPECT_EQ (f.events.starting ("joined").size(), 16u);
    EXPECT_EQ (f.channel->sentOfType ("orvix").size(), 16u);
    EXPECT_TRUE (f.events.starting ("joined member-16").empty());
}

TEST (RoomTransportMembers, UnlistedMembersLeaveOnceTheRelayNoLongerCarriesThem)
{
    Fixture f;
    // The removal comes from a periodic round of the running transport, not from the message, so
    // the transport has to be started and the event waited for.
    ASSERT_TRUE (f.transport->start());
    f.message (R"({"type":"peer-joined","id":"alpha-1","s":"a"})");
    f.message (R"({"type":"peer-left","id":"alpha-1"})");
    // Never numbered by the relay: the next statistics round removes it, with the event.
    EXPECT_TRUE (f.events.waitFor ("left alpha-1 0", 3000));
    EXPECT_TRUE (f.transport->peers().empty());
    // A peer-left for a stranger changes nothing.
    f.message (R"({"type":"peer-left","id":"nobody"})");
    EXPECT_EQ (f.events.starting ("left").size(), 1u);
    f.transport->stop();
}

TEST (RoomTransportMembers, NamesAreKeptForPresentMembersOnly)
{
    Fixture f;
    f.message (R"({"type":"peer-joined","id":"alpha-1","s":"a"})");
    const std::string longName (100, 'n');
    // A name of 100 characters reaches the listener cut to 64.
    f.message (R"({"type":"orvix","v":1,"kind":"hi","from":"alpha-1","name":")" + longName + R"("})");
    // The number 1.5 is read as version 1 and accepted, while the text "1" further down is not a
    // number and is refused.
    f.message (R"({"type":"orvix","v":1.5,"kind":"hi","from":"alpha-1","name":"truncated v"})");
    // Not counted: another version, another kind, a stranger (whose name must not reach the host).
    f.message (R"({"type":"orvix","v":2,"kind":"hi","from":"alpha-1","name":"two"})");
    f.message (R"({"type":"orvix","v":1,"kind":"bye","from":"alpha-1","name":"bye"})");
    f.message (R"({"type":"orvix","v":"1","kind":"hi","from":"alpha-1","name":"text v"})");
    f.message (R"({"type":"orvix","v":1,"kind":"hi","from":"stranger","name":"who"})");
    EXPECT_EQ (f.events.starting ("name"), (std::vector<std::string> { "name alpha-1 " + std::string (64, 'n'), "name alpha-1 truncated v" }));
}

TEST (RoomTransportMembers, SettingsReachTheListenerAndThePolicy)
{
    Fixture f ("self-member");
    f.message (R"({"type":"peer-joined","id":"alpha-1","s":"a"})");
    // The value under "per" for our own id wins over the room's: 64, not 128. A 0 there means no
    // value of our own, so the second message gives the room's 96.
    f.message (R"({"type":"settings","owner":"alpha-1","room":128,"per":{"self-member":64}})");
    f.message (R"({"type":"settings","owner":"alpha-1","room":96,"per":{"self-member":0}})");
    // Fields of the wrong type read as empty or 0 and the event still comes. The empty owner is
    // why the expected text has two spaces in a row.
    f.message (R"({"type":"settings","owner":7,"room":"x","per":[1]})");
    EXPECT_EQ (f.events.starting ("settings"), (std::vector<std::string> { "settings alpha-1 128 64", "settings alpha-1 96 96", "settings  0 0" }));
}

// Media keys ---------------------------------------------------------------------------

TEST (RoomTransportKeys, EpochsBecomeCurrentOrAreKeptForLateAudio)
{
    struct Step
    {
        const char* type;
        int epoch;
        int currentAfter;
        const char* line; // nullptr: no line
    };
    // The steps build on each other, since one transport goes through them all. An older epoch in
    // a peer-left is kept beside the current one, but the same epoch 5 in a "key" message takes
    // over, as does 250 in a hello. An epoch is one byte: 300 becomes 300 - 256 = 44. Naming the
    // current epoch again with the same key logs nothing.
    const Step steps[] = {
        { "peer-joined", 5, 5, "media key: epoch 5 is current (was none)" },
        { "peer-joined", 6, 6, "media key: epoch 6 is current (was 5)" },
        { "peer-left", 5, 6, "media key: epoch 5 kept for late audio (current 6)" },
        { "peer-joined", 6, 6, nullptr },
        { "key", 5, 5, "media key: epoch 5 is current (was 6)" },
        { "hello", 250, 250, "media key: epoch 250 is current (was 5)" },
        { "peer-joined", 3, 3, "media key: epoch 3 is current (was 250)" },
        { "peer-joined", 300, 44, "media key: epoch 44 is current (was 3)" },
    };
    Fixture f;
    for (const auto& s : steps)
    {
        // Marks where this step's lines begin, so that a line from an earlier step cannot satisfy
        // the check.
        const size_t before = f.log.all().size();
        f.message (std::string (R"({"type":")") + s.type + R"(","id":"alpha-1","s":"a","mk":")" + keyText ((uint8_t) s.epoch) + R"(","mke":)"
                   + std::to_string (s.epoch) + "}");
        EXPECT_EQ (f.transport->currentEpochNow(), s.currentAfter) << s.type << " " << s.epoch;
        const auto lines = f.log.all();
        const bool logged = std::any_of (lines.begin() + (long) before, lines.end(), [&] (const std::string& l)
                                         { return s.line != nullptr && l == s.line; });
        // Looks for lines about keys in general. For the step without an expected line this makes
        // sure that no other wording was logged either.
        const bool anyKeyLine = std::any_of (lines.begin() + (long) before, lines.end(), [] (const std::string& l)
                                             { return l.rfind ("media key:", 0) == 0; });
        EXPECT_EQ (logged, s.line != nullptr) << s.type << " " << s.epoch;
        EXPECT_EQ (anyKeyLine, s.line != nullptr) << s.type << " " << s.epoch;
    }
}

TEST (RoomTransportKeys, ABadKeyIsIgnoredAndTheRestOfTheMessageHandled)
{
    const char* badKeys[] = { "not base64!", "AAAA", "", R"(AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8g)" /* 33 bytes */ };
    for (const char* mk : badKeys)
    {
        Fixture f;
        f.message (std::string (R"({"type":"peer-joined","id":"alpha-1","s":"a","mke":1,"mk":")") + mk + R"("})");
        // -1 stands for no key held. The member has joined all the same, because a bad key costs
        // the message only its key.
        EXPECT_EQ (f.transport->currentEpochNow(), -1) << mk;
        EXPECT_EQ (f.slotIds().size(), 1u) << mk;
    }
    Fixture f;
    // The number in "mk" is ignored, so the key that counts is the one from the next message.
    f.message (R"({"type":"peer-joined","id":"alpha-1","s":"a","mk":5})");
    f.message (R"({"type":"key","mk":")" + keyText (1) + R"("})");
    EXPECT_EQ (f.transport->currentEpochNow(), 0); // "mke" missing reads as 0
}

// Relay credentials ----------------------------------------------------------------------

std::string credentialsMessage (const std::string& extra)
{
    // A token of 61 bytes and a key of 32 are the lengths the handler takes;
    // MalformedCredentialsAreLoggedAndNotUsed has one byte less of each refused. extra goes in
    // before the closing brace, so it is either empty or begins with a comma.
    uint8_t token[61] = {};
    uint8_t key[32] = {};
    return R"({"type":"relay","token":")" + base64Encode (token, 61) + R"(","key":")" + base64Encode (key, 32) + R"(","relay":"127.0.0.1:9")" + extra + "}";
}

TEST (RoomTransportCredentials, RenewalFollowsTheTtl)
{
    struct Case
    {
        std::string extra;
        int64_t renewSeconds;
        int64_t ttl;
    };
    // Renewal is due 300 s before the end, but no sooner than 30 s from now: 3600 gives 3300, 601
    // gives 301, and 61 would give a negative time and so gives 30. A lifetime below 60 is raised
    // to 60. If "ttl" is missing or is text, 900 holds, which gives 600.
    const Case cases[] = {
        { R"(,"ttl":30)", 30, 60 },
        { "", 600, 900 },
        { R"(,"ttl":"600")", 600, 900 },
        { R"(,"ttl":601)", 301, 601 },
        { R"(,"ttl":3600)", 3300, 3600 },
        { R"(,"ttl":61)", 30, 61 },
    };
    for (const auto& c : cases)
    {
        Fixture f;
        // Read before the message is handled, so the expiry cannot lie below this time plus the
        // lifetime. The two seconds allowed above it cover a clock that moves on in between.
        const int64_t wallBefore = (int64_t) std::time (nullptr);
        f.message (credentialsMessage (c.extra));
        const int64_t renew = f.transport->relayRenewInMicros();
        // Some time passes between the message and the question, so the remaining time may be up
        // to one second short but not above the full value.
        EXPECT_GT (renew, (c.renewSeconds - 1) * 1000000) << c.extra;
        EXPECT_LE (renew, c.renewSeconds * 1000000) << c.extra;
        EXPECT_GE (f.transport->credentialsExpiryNow(), wallBefore + c.ttl) << c.extra;
        EXPECT_LE (f.transport->credentialsExpiryNow(), wallBefore + c.ttl + 2) << c.extra;
    }
}

TEST (RoomTransportCredentials, ErrorsDelayTheNextRequest)
{
    // "device" and "version" are errors that a quick repeat would not cure, and they wait 300 s.
    // Others, the empty text among them, wait 30 s.
    const std::pair<const char*, int64_t> cases[] = { { "device", 300 }, { "version", 300 }, { "busy", 30 }, { "", 30 } };
    for (const auto& [error, seconds] : cases)
    {
        Fixture f;
        f.message (std::string (R"({"type":"relay","error":")") + error + R"("})");
        const int64_t renew = f.transport->relayRenewInMicros();
        EXPECT_GT (renew, (seconds - 1) * 1000000) << error;
        EXPECT_LE (renew, seconds * 1000000) << error;
        EXPECT_EQ (f.log.count (std::string ("relay: the service refused credentials (") + error + ")"), 1);
    }
}

TEST (RoomTransportCredentials, MalformedCredentialsAreLoggedAndNotUsed)
{
    uint8_t bytes[64] = {};
    const std::string token61 = base64Encode (bytes, 61), key32 = base64Encode (bytes, 32);
    // Each case spoils one field and keeps the other two valid, so a failure points at the check
    // for that field: a token one byte short, a key one byte short, an empty and a numeric relay,
    // a numeric token, and a token that is not base64.
    const std::string cases[] = {
        R"({"type":"relay","token":")" + base64Encode (bytes, 60) + R"(","key":")" + key32 + R"(","relay":"127.0.0.1:9"})",
        R"({"type":"relay","token":")" + token61 + R"(","key":")" + base64Encode (bytes, 31) + R"(","relay":"127.0.0.1:9"})",
        R"({"type":"relay","token":")" + token61 + R"(","key":")" + key32 + R"(","relay":""})",
        R"({"type":"relay","token":")" + token61 + R"(","key":")" + key32 + R"(","relay":9})",
        R"({"type":"relay","token":7,"key":")" + key32 + R"(","relay":"127.0.0.1:9"})",
        R"({"type":"relay","token":"%%%","key":")" + key32 + R"(","relay":"127.0.0.1:9"})",
    };
    for (const auto& text : cases)
    {
        Fixture f;
        f.message (text);
        EXPECT_EQ (f.log.count ("relay: credentials malformed"), 1) << text;
        // An expiry of 0 means that no credentials were taken over.
        EXPECT_EQ (f.transport->credentialsExpiryNow(), 0) << text;
    }
}

TEST (RoomTransportCredentials, TheRequestCarriesAProofOnlyWithAChallengeAndAKey)
{
    // The process id in the name keeps test processes that run at the same time out of each
    // other's key files.
    const auto dir = std::filesystem::temp_directory_path() / ("room-key-" + std::to_string (::getpid()));
    std::filesystem::create_directories (dir);
    // The key's sink points to this log, so it is declared outside the block that holds the key
    // and the transport.
    Log keyLog;
    {
        Log log;
        auto channel = std::make_shared<RecordingChannel>();
        Config c;
        c.roomId = "room-1";
        c.selfId = "self";
        c.userAgent = "zantu-test/1";
        c.deviceKey = makeFileKey ((dir / "device.pem").string(), keyLog.sink());
        c.channel = channel;
        c.log = log.sink();
        RoomTransport t (c, nullptr);
        t.handleRoomMessage (parseOrDie (R"({"type":"relayChal","chal":"c-123"})"));
        const auto requests = channel->sentOfType ("relay");
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (requests[0].get ("chal").stringOr (""), "c-123");
        EXPECT_EQ (requests[0].get ("rp").intOr (0), 2);
        EXPECT_EQ (requests[0].get ("build").stringOr (""), "zantu-test/1");
        std::vector<uint8_t> pub, sig;
        ASSERT_TRUE (base64Decode (requests[0].get ("pub").stringOr (""), pub));
        ASSERT_TRUE (base64Decode (requests[0].get ("sig").stringOr (""), sig));
        // The signed text is a fixed tag, the challenge, the room id and the build, joined by
        // newlines. Whoever checks the proof has to build the same text byte for byte.
        EXPECT_TRUE (tamzo::orvixlink::testing::verifyP256 (pub, sig, "orvixlink-relay-pop-v1\nc-123\nroom-1\nzantu-test/1"));
        // The same signature against c-124 has to fail, which shows that the challenge is part of
        // what is signed and that a proof does not fit another challenge.
        EXPECT_FALSE (tamzo::orvixlink::testing::verifyP256 (pub, sig, "orvixlink-relay-pop-v1\nc-124\nroom-1\nzantu-test/1"));
        // The signature must not turn up in any log line of this transport.
        for (const auto& line : log.all())
            EXPECT_EQ (line.find (requests[0].get ("sig").text), std::string::npos) << line;
    }
    // Without a device key the request goes out bare, after its line.
    Fixture bare;
    bare.message (R"({"type":"relayChal","chal":"c-1"})");
    const auto requests = bare.channel->sentOfType ("relay");
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_TRUE (requests[0].get ("sig").isNull());
    EXPECT_TRUE (requests[0].get ("chal").isNull());
    EXPECT_EQ (bare.log.count ("relay: no device key, relay access is not possible"), 1);
    std::filesystem::remove_all (dir);
}

TEST (RoomTransportCredentials, RelayRefusalsAreLoggedAndSomeAskForNewCredentials)
{
    struct Case
    {
        // The number with which the relay refuses, the line expected for it, and whether the
        // transport then asks the service for new credentials.
        int reason;
        const char* line;
        bool asksAgain;
    };
    const Case cases[] = {
        { 3, "relay: credentials expired, asking for new ones", true },
        { 2, "relay: credentials refused, asking for new ones", true },
        { 4, "relay: the room is full", false },
        { 5, "relay: the relay does not speak this version", false },
        { 7, "relay: this room continues on another device", false },
    };
    for (const auto& c : cases)
    {
        Key32 secret;
        // Gives each case a relay secret of its own.
        secret.fill ((uint8_t) (0x30 + c.reason));
        tamzo::orvixlink::testing::FakeRelay relay (secret);
        relay.setRefusal (c.reason);
        Fixture f;
        const RelayCredentials creds = relay.credentials (false);
        json::Value m = json::Value::makeObject();
        m["type"] = "relay";
        m["token"] = base64Encode (creds.token.data(), creds.token.size());
        m["key"] = base64Encode (creds.key.data(), creds.key.size());
        m["relay"] = creds.relay;
        // Credentials valid for long enough first, so that starting asks for none.
        f.transport->handleRoomMessage (m);
        ASSERT_TRUE (f.transport->start());
        EXPECT_TRUE (waitUntil ([&]
                                { return f.log.count (c.line) == 1; },
                                5000))
            << c.line;
        // Expired or refused credentials can be replaced, so exactly one new request is expected.
        // For a full room, another version or another device new credentials would not help.
        if (c.asksAgain)
            EXPECT_TRUE (waitUntil ([&]
                                    { return f.channel->sentOfType ("relay").size() == 1; },
                                    3000))
                << c.line;
        else
        {
            // That nothing is sent can only be watched for a while: a wrong request has 400 ms to
            // appear after the refusal was logged.
            std::this_thread::sleep_for (std::chrono::milliseconds (400));
            EXPECT_TRUE (f.channel->sentOfType ("relay").empty()) << c.line;
        }
        f.transport->stop();
    }
}

// The bitrate policy ---------------------------------------------------------------------

TEST (RoomTransportPolicy, SendPolicyDecidesCodecAndLine)
{
    struct Case
    {
        // mode is what the user chose; cap, frameMicros, reason and receiver are what the relay
        // asks for; the rest is what has to come of them. A receiver of 255 names no single
        // member.
        CodecMode mode;
        int cap;
        int frameMicros;
        int reason;
        int receiver;
        int expectMode;
        int expectKbps;
        double expectFrameMs;
        const char* lastLine;
    };
    const char* queueing = "send: 96 kbps at 2.50 ms frames (the relay asked for less: our uplink is queueing)";
    // A cap of 0 sets no limit, and a frame length of 0 keeps the chosen 2.5 ms. For Opus at 128
    // kbps a cap of 96 lowers the rate, while 200 changes neither the rate nor the line. The PCM
    // modes cannot follow a rate, so a cap moves them to Opus at the cap itself, even at 300.
    const Case cases[] = {
        { Opus, 0, 0, 0, 255, Opus, 128, 2.5, "send: 128 kbps at 2.50 ms frames" },
        { Opus, 96, 0, 1, 255, Opus, 96, 2.5, queueing },
        { Opus, 96, 0, 0, 255, Opus, 96, 2.5, queueing }, // reason 0 is shown as queueing
        { Opus, 64, 0, 2, 255, Opus, 64, 2.5, "send: 64 kbps at 2.50 ms frames (the relay asked for less: our uplink is losing packets)" },
        { Opus, 48, 0, 3, 4, Opus, 48, 2.5, "send: 48 kbps at 2.50 ms frames (the relay asked for less: receiver 4 lose our audio)" },
        { Opus, 40, 0, 3, 255, Opus, 40, 2.5, "send: 40 kbps at 2.50 ms frames (the relay asked for less: several receivers lose our audio)" },
        { Opus, 32, 0, 9, 255, Opus, 32, 2.5, "send: 32 kbps at 2.50 ms frames (the relay asked for less, reason 9)" },
        { Opus, 24, 0, 4, 255, Opus, 24, 2.5, "send: 24 kbps at 2.50 ms frames" }, // reason 4 limits without a text
        { Opus, 200, 20000, 1, 255, Opus, 128, 20.0, "send: 128 kbps at 20.0 ms frames" }, // a cap above the rate is no limit
        { Opus, 0, 10000, 0, 255, Opus, 128, 10.0, "send: 128 kbps at 10.0 ms frames" },
        { Pcm24, 0, 0, 0, 255, Pcm24, 128, 2.5, "send: lossless at 2.50 ms frames" },
        { Pcm24, 300, 0, 1, 255, Opus, 300, 2.5, "send: 300 kbps at 2.50 ms frames (the relay asked for less: our uplink is queueing)" },
        { Pcm16, 96, 0, 2, 255, Opus, 96, 2.5, "send: 96 kbps at 2.50 ms frames (the relay asked for less: our uplink is losing packets)" },
    };
    for (const auto& c : cases)
    {
        Fixture f;
        CodecSettings s;
        s.mode = c.mode;
        s.kbps = 128;
        s.frameMs = 2.5;
        s.lowDelay = 1;
        s.redundancy = 0;
        f.transport->setCodec (s);
        relay::Policy p;
        p.kbpsCap = c.cap;
        p.frameMicros = c.frameMicros;
        p.limitReason = c.reason;
        p.limitReceiver = c.receiver;
        f.transport->relayPolicyForTesting (p);
        const CodecSettings used = f.transport->codecInUse();
        EXPECT_EQ (used.mode, c.expectMode) << c.lastLine;
        EXPECT_EQ (used.kbps, c.expectKbps) << c.lastLine;
        EXPECT_DOUBLE_EQ (used.frameMs, c.expectFrameMs) << c.lastLine;
        // Samples at 48 kHz: 2.5 ms are 120 and 20 ms are 960.
        EXPECT_EQ (f.transport->frameSamplesNow(), (int) std::lround (c.expectFrameMs * 48)) << c.lastLine;
        // setCodec may already have logged a line of its own, so the last "send:" line counts, the
        // one after the policy.
        std::string last;
        for (const auto& line : f.log.all())
            if (line.rfind ("send:", 0) == 0)
                last = line;
        EXPECT_EQ (last, c.lastLine);
        // An unknown member gives an empty record instead of an error, in which an age of -1
        // stands for no sample yet.
        const PeerStats empty = f.transport->peerStats ("nobody");
        EXPECT_EQ (empty.clockSampleAgeMs, -1.0);
    }
}

TEST (RoomTransportPolicy, RepeatedPolicyLogsOnce)
{
    Fixture f;
    relay::Policy p;
    p.kbpsCap = 80;
    p.limitReason = 2;
    // The line marks a change of the sending, so the same policy a second and third time stays
    // silent.
    for (int i = 0; i < 3; ++i)
        f.transport->relayPolicyForTesting (p);
    EXPECT_EQ (f.log.count ("send: 80 kbps at 2.50 ms frames (the relay asked for less: our uplink is losing packets)"), 1);
}

TEST (RoomTransportPolicy, RoomSettingsSetTheRateWhenFollowed)
{
    Fixture f ("self-member");
    // Our own entry sets 64. The next message has no "per", and the rate goes to the room's 128:
    // the earlier entry does not live on.
    f.message (R"({"type":"settings","owner":"x","room":128,"per":{"self-member":64}})");
    EXPECT_EQ (f.transport->codecInUse().kbps, 64);
    f.message (R"({"type":"settings","owner":"x","room":128})");
    EXPECT_EQ (f.transport->codecInUse().kbps, 128);
}

TEST (RoomTransportPolicy, QualityAndBufferSettings)
{
    Fixture f;
    // The pairs sit on both sides of the borders: up to 96 is standard, 97 to 256 is high, and
    // anything above is lossless.
    const std::pair<int, const char*> qualities[] = { { 96, "standard" }, { 97, "high" }, { 256, "high" }, { 257, "lossless" } };
    for (const auto& [kbps, quality] : qualities)
    {
        // Clears the record, so that exactly one message belongs to this call.
        f.channel->clear();
        f.transport->setQuality (kbps);
        const auto sent = f.channel->sentOfType ("set");
        ASSERT_EQ (sent.size(), 1u);
        EXPECT_EQ (sent[0].write(), std::string (R"({"quality":")") + quality + R"(","scope":"room","type":"set"})");
    }
    f.channel->clear();
    // A quality for one member is no setting of the room, so no "set" message goes out.
    f.transport->setPeerQuality ("alpha-1", 128);
    EXPECT_TRUE (f.channel->sentOfType ("set").empty());

    // The buffer is held between 0 and 48000 samples, which is one second at 48 kHz.
    f.transport->setBufferSamples (-5);
    EXPECT_EQ (f.transport->defaultBufferSamplesNow(), 0);
    f.transport->setBufferSamples (60000);
    EXPECT_EQ (f.transport->defaultBufferSamplesNow(), 48000);

    relay::Policy none;
    // Without a wish from the relay the local setting counts, in samples at 48 kHz: 2400 gives 50
    // ms and 48000 gives 1000 ms, while 0 is raised to the least value of 2 ms.
    EXPECT_FLOAT_EQ (memberBufferMs (none, 0, 0), 2.0f);
    EXPECT_FLOAT_EQ (memberBufferMs (none, 0, 48000), 1000.0f);
    EXPECT_FLOAT_EQ (memberBufferMs (none, -1, 2400), 50.0f);
    relay::Policy p;
    // The member's own value comes first, then the room's, then the local setting. The relay's
    // values are held between 2 and 150 ms, so 1 becomes 2 and 200 becomes 150. Slots -1 and 16
    // lie outside the table and fall back to the room's 40 instead of being looked up.
    p.peerBufferMs[3] = 1;
    p.peerBufferMs[4] = 200;
    p.roomBufferMs = 40;
    EXPECT_FLOAT_EQ (memberBufferMs (p, 3, 2400), 2.0f);
    EXPECT_FLOAT_EQ (memberBufferMs (p, 4, 2400), 150.0f);
    EXPECT_FLOAT_EQ (memberBufferMs (p, 5, 2400), 40.0f);
    EXPECT_FLOAT_EQ (memberBufferMs (p, -1, 2400), 40.0f);
    EXPECT_FLOAT_EQ (memberBufferMs (p, 16, 2400), 40.0f);
}

// Keys and bad input on the media path -------------------------------------------------

namespace
{
/** A transport used only to seal media as member id would, under the key of seed and epoch. */
struct Sender
{
    Fixture f;
    AudioSender audio { normalizeCodecSettings (CodecSettings { Opus, 96, 2.5, 1, 0 }) };
    // One stereo frame of 2.5 ms at 48 kHz: 120 samples for each of two channels.
    std::vector<float> block = std::vector<float> (2 * 120, 0.0f);
    int64_t position = 0;

    // The transport's own id is the id of the member it seals for, and the key message gives it
    // the key and epoch to seal with. To be heard, the receiving transport needs the same seed and
    // epoch.
    Sender (const std::string& id, uint8_t keySeed, int epoch) : f (id)
    {
        f.message (R"({"type":"key","mk":")" + keyText (keySeed) + R"(","mke":)" + std::to_string (epoch) + "}");
    }
    std::vector<uint8_t> frame()
    {
        // position runs on from frame to frame, so that the sine has no jump between them.
        for (int i = 0; i < audio.frameSamples(); ++i, ++position)
            block[(size_t) 2 * i] = block[(size_t) 2 * i + 1] = 0.5f * (float) std::sin (2.0 * M_PI * 1000.0 * (double) position / 48000.0);
        uint8_t bytes[1416];
        const int n = audio.encode (block.data(), bytes, (int) sizeof (bytes));
        return f.transport->sealForTesting (bytes, n);
    }
    std::vector<uint8_t> seal (const uint8_t* message, int n) { return f.transport->sealForTesting (message, n); }
};

// Hands a payload to the transport as if the relay had delivered it for the member numbered index.
// In these tests kind 16 carries audio frames and 17 carries probe replies and reports.
void media (RoomTransport& t, uint8_t kind, uint8_t index, const std::vector<uint8_t>& payload)
{
    t.relayMediaForTesting (kind, index, 0, payload.data(), payload.size());
}
} // namespace

TEST (RoomTransportKeys, UnknownEpochAsksForTheKeyAtMostOnceASecond)
{
    Fixture f;
    f.message (R"({"type":"peer-joined","id":"sender-x","s":"a","mk":")" + keyText (1) + R"(","mke":0})");
    // Tells the transport which member the relay means by index 2. Members are matched by a hash
    // of their id, so the id here has to be the one that joined.
    f.transport->relayMembersForTesting ({ { 2, fnv1a32 ("sender-x") } });
    // Seals under epoch 7 with another key, while the receiver holds only epoch 0.
    Sender sender ("sender-x", 9, 7);
    // All five arrive before the start, so the first round finds them together and one line
    // reports the sum.
    for (int i = 0; i < 5; ++i)
        media (*f.transport, 16, 2, sender.frame());
    ASSERT_TRUE (f.transport->start());
    ASSERT_TRUE (waitUntil ([&]
                            { return f.channel->sentOfType ("key").size() == 1; },
                            3000));
    EXPECT_EQ (f.log.count ("media key: 5 frames under unknown epoch 7 (we hold 0), asking for the room's key"), 1);
    // Frames keep coming: no second request within the second, one after it.
    const auto first = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - first < std::chrono::milliseconds (700))
    {
        media (*f.transport, 16, 2, sender.frame());
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    EXPECT_EQ (f.channel->sentOfType ("key").size(), 1u);
    EXPECT_TRUE (waitUntil ([&]
                            {
                                // Feeds in a frame on each try, because a request answers frames
                                // under an unknown epoch and would not come from waiting alone.
                                media (*f.transport, 16, 2, sender.frame());
                                return f.channel->sentOfType ("key").size() == 2; },
                            5000));
    // first is taken a little after the request went out, so less than the full second may lie
    // between. 800 ms leaves room for that and still rules out a request that ignores the limit.
    EXPECT_GE (std::chrono::steady_clock::now() - first, std::chrono::milliseconds (800));
    f.transport->stop();
}

TEST (RoomTransportBadInput, ForgedTruncatedAndMisroutedMediaIsDropped)
{
    Fixture f;
    const std::string key = keyText (1);
    f.message (R"({"type":"hello","mk":")" + key + R"(","mke":0,"peers":[{"id":"member-one","s":"a"},{"id":"member-two","s":"b"}]})");
    f.transport->relayMembersForTesting ({ { 1, fnv1a32 ("member-one") }, { 2, fnv1a32 ("member-two") } });
    // forger has member one's id and epoch but another key, so its frames differ from real ones
    // just in what the seal is checked with.
    Sender one ("member-one", 1, 0), two ("member-two", 1, 0), forger ("member-one", 77, 0);

    int good = 0;
    // The buffers take in what arrived when the audio thread pulls.
    const auto receivedOf = [&] (const char* id)
    {
        // Pulls four blocks from both slots before reading the statistics. Without the pulls the
        // arrived frames would not have been counted yet.
        std::vector<float> out (512);
        for (int i = 0; i < 4; ++i)
            for (int slot = 0; slot < 2; ++slot)
                f.transport->pull (slot, out.data(), 256);
        return f.transport->peerStats (std::string (id)).received;
    };
    for (int i = 0; i < 20; ++i)
    {
        media (*f.transport, 16, 2, two.frame());
        ++good;
        std::vector<uint8_t> forged = forger.frame(); // the right epoch under another key
        media (*f.transport, 16, 1, forged);
        std::vector<uint8_t> frame = one.frame();
        // The first two cuts take 1 and 16 bytes off the end; the last two leave 29 and 5 bytes of
        // the frame, too little to hold a sealed frame.
        for (size_t cut : { (size_t) 1, (size_t) 16, frame.size() - 29, frame.size() - 5 })
            media (*f.transport, 16, 1, std::vector<uint8_t> (frame.begin(), frame.end() - (long) cut));
        // The frame is genuine and under the right key, yet has to be dropped: the seal is bound
        // to the member who made it, so one member cannot speak as another.
        media (*f.transport, 16, 1, two.frame()); // member two's frame claiming member one's index
        media (*f.transport, 16, 9, frame); // an index nobody holds
        // One changed bit in the middle has to be enough for the seal to fail.
        std::vector<uint8_t> flipped = frame;
        flipped[flipped.size() / 2] ^= 0x40;
        media (*f.transport, 16, 1, flipped);
    }
    EXPECT_EQ (receivedOf ("member-one"), 0u);
    // All of member two's own frames arrived, so the bad input did not disturb the other member,
    // and the zero above is not due to a path that lets nothing through.
    EXPECT_EQ (receivedOf ("member-two"), (uint64_t) good);
    EXPECT_EQ (f.log.count ("media key: 0 frames"), 0);

    // Replayed and out-of-order frames reach the buffer, which sorts them out.
    const auto a = one.frame(), b = one.frame(), c = one.frame();
    // Three different frames in five deliveries, two of them repeats. The buffer accounts for all
    // five as received or duplicate, whatever their order.
    for (const auto* frame : { &a, &c, &b, &a, &b })
        media (*f.transport, 16, 1, *frame);
    // Called for its pulls; the count itself is read below together with the duplicates.
    receivedOf ("member-one");
    const PeerStats s = f.transport->peerStats (std::string ("member-one"));
    EXPECT_EQ (s.received + s.duplicates, 5u);
    EXPECT_GE (s.duplicates, 1u);
    EXPECT_EQ (receivedOf ("member-two"), (uint64_t) good);
}

TEST (RoomTransportBadInput, ProbeRepliesOutsideTheRoundTripWindowAreIgnored)
{
    Fixture f;
    f.message (R"({"type":"peer-joined","id":"member-one","s":"a","mk":")" + keyText (1) + R"(","mke":0})");
    f.transport->relayMembersForTesting ({ { 1, fnv1a32 ("member-one") } });
    Sender one ("member-one", 1, 0);
    // Builds the reply that member one would send to a probe sent at t1, and seals it. Unless
    // given, it came in at t1 + 1000 and went back at t1 + 1100 microseconds, so a t1 of 20 ms ago
    // is a plausible round trip.
    const auto replyFor = [&] (int64_t t1, std::optional<int64_t> t2 = {}, std::optional<int64_t> t3 = {})
    {
        uint8_t probe[probeBytes], reply[probeReplyBytes];
        buildProbe (probe, 1, t1);
        const int n = buildProbeReply (reply, probe, probeBytes, t2.value_or (t1 + 1000), t3.value_or (t1 + 1100));
        return one.seal (reply, n);
    };
    const int64_t now = nowMicros();
    constexpr auto lowest = std::numeric_limits<int64_t>::min();
    media (*f.transport, 17, 1, replyFor (now + 1000000)); // negative round trip
    media (*f.transport, 17, 1, replyFor (now - 6000000)); // 6 s
    // Times no clock shows: differences of them would overflow (the sanitizer build checks).
    media (*f.transport, 17, 1, replyFor (lowest));
    media (*f.transport, 17, 1, replyFor (now - 20000, lowest, 0));
    media (*f.transport, 17, 1, replyFor (now - 20000, now, now - 1)); // sent back before it came
    // None of the five was taken into the statistics.
    EXPECT_EQ (f.transport->peerStats (0).probes, 0);
    // A reply with sensible times takes the same path and counts, so the others were turned down
    // for their times and not for their seal or index.
    media (*f.transport, 17, 1, replyFor (nowMicros() - 20000));
    EXPECT_EQ (f.transport->peerStats (0).probes, 1);
}

TEST (RoomTransportBadInput, AForgedReportIsReadWithinItsRanges)
{
    Fixture f;
    f.message (R"({"type":"peer-joined","id":"member-one","s":"a","mk":")" + keyText (1) + R"(","mke":0})");
    f.transport->relayMembersForTesting ({ { 1, fnv1a32 ("member-one") } });
    Sender one ("member-one", 1, 0);
    uint8_t bytes[reportBytes];
    ReceiverReport forged;
    const int n = buildReport (bytes, forged);
    // Every byte after the kind at its highest: 65535 per mille and a jitter that reads as a
    // negative number.
    std::fill (bytes + 1, bytes + n, (uint8_t) 0xff);
    ReceiverReport wide;
    ASSERT_TRUE (parseReport (bytes, n, wide));
    // Parsing passes the raw value on, so the limits checked below have to come from the
    // transport's handling of the report.
    ASSERT_EQ (wide.lossPermille, 65535);
    media (*f.transport, 17, 1, one.seal (bytes, n));
    // Loss and lateness are shares in a thousand, so values above 1000 or below 0 would mislead
    // whatever adapts to them.
    const auto stats = f.transport->peerStats (0);
    EXPECT_GE (stats.peerLossPermille, 0);
    EXPECT_LE (stats.peerLossPermille, 1000);
    EXPECT_GE (stats.peerLatePermille, 0);
    EXPECT_LE (stats.peerLatePermille, 1000);
    EXPECT_GE (stats.peerJitterMs, 0.0);
    EXPECT_LE (stats.peerLossSmoothed, 1000);
}

TEST (RoomTransportBadInput, MalformedRoomMessagesChangeNothing)
{
    Fixture f;
    ASSERT_TRUE (f.transport->start());
    // Goes through the channel as text, unlike Fixture::message, so that texts which are not JSON
    // are covered on the same path as the rest.
    f.channel->deliverMessage (R"({"type":"peer-joined","id":"member-one","s":"a"})");
    // Carried by the relay, so that a hello which lists nobody only marks it.
    f.transport->relayMembersForTesting ({ { 1, fnv1a32 ("member-one") } });
    ASSERT_EQ (f.slotIds().size(), 1u);
    const char* texts[] = {
        "",
        "{",
        "[]",
        "null",
        "\"hello\"",
        R"({"type":5})",
        R"({"type":["hello"]})",
        R"({"type":"hello","peers":7})",
        R"({"type":"hello","peers":[1,null,{"id":3},{"id":{}}]})",
        R"({"type":"peer-joined","id":null})",
        R"({"type":"peer-joined","id":["x"]})",
        R"({"type":"peer-left","id":5})",
        R"({"type":"key","mk":[1,2]})",
        R"({"type":"key","mk":"AAAA","mke":"x"})",
        R"({"type":"settings","owner":[],"room":{},"per":"x"})",
        R"({"type":"settings","room":1e300})",
        R"({"type":"relay","token":[],"key":{},"relay":false,"ttl":"x"})",
        R"({"type":"relay","error":5})",
        R"({"type":"relayChal","chal":7})",
        R"({"type":"orvix","v":null,"kind":"hi"})",
        R"({"type":"orvix","v":1,"kind":"hi","from":5,"name":7})",
        R"({"type":"unknown"})",
    };
    for (const char* t : texts)
        f.channel->deliverMessage (t);
    // The one member is still there with its slot and instance, no key was taken over and no
    // credentials were stored.
    EXPECT_EQ (f.slotIds(), (std::vector<std::string> { "0:member-one/a" }));
    EXPECT_EQ (f.transport->currentEpochNow(), -1);
    EXPECT_EQ (f.transport->credentialsExpiryNow(), 0);
    f.transport->stop();
}

// Two transports over the fake room ------------------------------------------------------

namespace
{
/** The correlation of x (at rate) with a 1 kHz sine at its best phase, over whole periods from
    first to first + length. */
double sineCorrelationAt (const std::vector<float>& x, double rate, size_t first, size_t length)
{
    // s and c compare x with sine and cosine, e is the energy of x, and ss, cc and sc describe the
    // two reference waves over the same samples. They are summed up rather than assumed, so the
    // fit also holds when the range is cut short by the end of x.
    double s = 0, c = 0, e = 0, ss = 0, cc = 0, sc = 0;
    for (size_t i = first; i < first + length && i < x.size(); ++i)
    {
        const double w = 2.0 * M_PI * 1000.0 * (double) i / rate;
        const double sn = std::sin (w), cs = std::cos (w);
        s += x[i] * sn;
        c += x[i] * cs;
        e += (double) x[i] * x[i];
        ss += sn * sn;
        cc += cs * cs;
        sc += sn * cs;
    }
    // Least squares fit a sin + b cos; the correlation is the fitted energy's share.
    const double det = ss * cc - sc * sc;
    // Silence has no correlation to give, and too few samples leave the fit undetermined; both
    // count as 0 instead of dividing by zero.
    if (e <= 0 || det <= 0)
        return 0;
    const double a = (s * cc - c * sc) / det, b = (c * ss - s * sc) / det;
    // For a pure sine of amplitude 0.5 over 960 samples, a is 0.5, s is 240 and e is 120, so the
    // result is 1. The max keeps a rounding error below zero out of the root.
    return std::sqrt (std::max (0.0, (a * s + b * c) / e));
}

/** The 1 kHz correlation of x over 20 ms windows: the median, and the mean. A receive buffer
    that follows its sender drops or repeats audio now and then, more often on a loaded machine
    (where the mean tells little), which disturbs some windows; a fault of the coding or the
    resampling disturbs them all. */
std::pair<double, double> sineCorrelation (const std::vector<float>& x, double rate)
{
    // 960 samples at 48 kHz and 882 at 44.1 kHz, in both cases 20 whole periods. A remainder
    // shorter than a window is left out.
    const auto window = (size_t) std::lround (rate * 0.02);
    std::vector<double> r;
    for (size_t first = 0; first + window <= x.size(); first += window)
        r.push_back (sineCorrelationAt (x, rate, first, window));
    // Too little audio for one window gives 0, which fails the tests' limit of 0.99 rather than
    // passing unnoticed.
    if (r.empty())
        return { 0.0, 0.0 };
    double mean = 0;
    for (double v : r)
        mean += v / (double) r.size();
    // Puts the middle value in its place without sorting the rest; with an even count it is the
    // upper of the two.
    std::nth_element (r.begin(), r.begin() + (long) r.size() / 2, r.end());
    return { r[r.size() / 2], mean };
}

// Two running transports in one room: t[0] is alpha-member and sends, t[1] is bravo-member and
// listens. Room, logs and events come before the transports, so that they are destroyed after
// them. rate is the host's rate, which need not be 48 kHz.
struct Pair
{
    FakeRoom room { { "alpha-member", "inst-a" }, { "bravo-member", "inst-b" }, "room-1" };
    Log logs[2];
    Events events[2];
    std::unique_ptr<RoomTransport> t[2];
    double rate;

    Pair (double hostRate, const CodecSettings& codec, std::shared_ptr<DeviceKey> key = {}) : rate (hostRate)
    {
        for (int m = 0; m < 2; ++m)
        {
            Config c;
            c.roomId = room.roomId;
            c.selfId = room.members[(size_t) m].id;
            c.log = logs[m].sink();
            c.displayName = m == 0 ? "Alpha" : "Bravo";
            c.userAgent = "zantu-test/1";
            c.codec = codec;
            c.channel = room.channel (m);
            c.deviceKey = key;
            c.hostRate = hostRate;
            t[m] = std::make_unique<RoomTransport> (c, &events[m]);
        }
        // EXPECT rather than ASSERT, which gtest does not allow in a constructor. A failed start
        // shows again when flowing() finds no audio.
        EXPECT_TRUE (t[0]->start());
        EXPECT_TRUE (t[1]->start());
        room.welcomeBoth();
    }
    // Stops both ends while the room is still there. A test may have stopped one already, which a
    // second stop() allows.
    ~Pair()
    {
        t[0]->stop();
        t[1]->stop();
    }

    /** Runs the audio thread for seconds: A pushes a 1 kHz sine, B pulls slot 0; returns what B
        pulled (left channel) after skip seconds. */
    std::vector<float> run (double seconds, double skip = 0.0, const std::function<void (double)>& during = {})
    {
        constexpr int block = 256;
        std::vector<float> in (2 * block), out (2 * block), got;
        const auto start = std::chrono::steady_clock::now();
        // Whole blocks only: 0.05 s at 48 kHz are 9.375 blocks, so 9 are run.
        const int blocks = (int) (seconds * rate / block);
        int64_t n = 0;
        for (int k = 0; k < blocks; ++k)
        {
            // phase belongs to the Pair and goes on from one run to the next, so that repeated
            // calls give one unbroken sine.
            for (int i = 0; i < block; ++i, ++phase)
                in[(size_t) 2 * i] = in[(size_t) 2 * i + 1] = 0.5f * (float) std::sin (2.0 * M_PI * 1000.0 * (double) phase / rate);
            t[0]->push (in.data(), block);
            t[1]->pull (0, out.data(), block);
            // Called on the audio thread after the block's push and pull, with the time at which
            // the block began. What it spends comes out of the time before the next block.
            if (during)
                during ((double) k * block / rate);
            if ((double) k * block / rate >= skip)
                for (int i = 0; i < block; ++i)
                    got.push_back (out[(size_t) 2 * i]);
            n += block;
            // The deadline is counted from the start of the run, so that late wake-ups do not add
            // up and the mean rate stays that of the host.
            std::this_thread::sleep_until (start + std::chrono::microseconds ((int64_t) ((double) n * 1e6 / rate)));
        }
        return got;
    }
    bool flowing()
    {
        // The audio thread runs on while waiting, as a host's would.
        for (int i = 0; i < 160; ++i)
        {
            run (0.05);
            if (t[1]->peerStats (std::string ("alpha-member")).received > 50)
                return true;
        }
        return false;
    }
    int64_t phase = 0;
};
} // namespace

TEST (RoomTransportPair, ASineCrossesAtEveryQualityAndRate)
{
    struct Quality
    {
        const char* name;
        CodecSettings codec;
    };
    // The three steps of quality with their codecs. Opus runs with redundancy, the lossless mode
    // without it.
    const Quality qualities[] = {
        { "standard", { Opus, 96, 2.5, 1, 1 } },
        { "high", { Opus, 256, 2.5, 1, 1 } },
        { "lossless", { Pcm24, 510, 2.5, 1, 0 } },
    };
    for (double rate : { 44100.0, 48000.0 })
        for (const auto& q : qualities)
        {
            Pair pair (rate, q.codec);
            ASSERT_TRUE (pair.flowing()) << q.name << " " << rate;
            // The first of the two seconds is left out, so that the buffer has settled before the
            // sound is judged.
            const std::vector<float> got = pair.run (2.0, 1.0);
            const auto [median, mean] = sineCorrelation (got, rate);
            EXPECT_GT (median, 0.99) << q.name << " at " << rate;
            (void) mean;
            // The correlation does not depend on the level, so the peak is checked separately: a
            // sine sent at 0.5 has to come out between 0.4 and 0.6.
            double peak = 0;
            for (float x : got)
                peak = std::max (peak, (double) std::abs (x));
            EXPECT_GT (peak, 0.4) << q.name << " at " << rate;
            EXPECT_LT (peak, 0.6) << q.name << " at " << rate;
            // The mode is still the chosen one, so the sound judged above was not that of a codec
            // the relay had asked for instead.
            EXPECT_EQ (pair.t[0]->codecInUse().mode, q.codec.mode);
        }
}

TEST (RoomTransportPair, MutedMembersGiveZerosAndTheirJoinsAndLeavesArriveInOrder)
{
    Pair pair (48000.0, { Opus, 128, 2.5, 1, 1 });
    ASSERT_TRUE (pair.flowing());
    pair.t[1]->setMuted ("alpha-member", true);
    // Begins right after muting and has to be zero from its first sample: muting acts on the next
    // pull and does not wait for the buffer to run out.
    const auto muted = pair.run (0.3);
    EXPECT_TRUE (std::all_of (muted.begin(), muted.end(), [] (float x)
                              { return x == 0.0f; }));
    pair.t[1]->setMuted ("alpha-member", false);
    // Skips 0.3 s after unmuting before the sine is judged.
    EXPECT_GT (sineCorrelation (pair.run (0.6, 0.3), 48000.0).first, 0.99);

    // A leaves: the room list drops it and its audio stops; B removes it with the event.
    json::Value left = json::Value::makeObject();
    left["type"] = "peer-left";
    left["id"] = "alpha-member";
    // Both steps are needed. The message to B only marks the member as unlisted, and B removes it
    // once the relay no longer carries it, which is what stopping A brings about.
    pair.room.deliver (1, left);
    pair.t[0]->stop();
    EXPECT_TRUE (pair.events[1].waitFor ("left alpha-member 0", 8000));
    // It comes back as a new instance.
    json::Value joined = json::Value::makeObject();
    joined["type"] = "peer-joined";
    joined["id"] = "alpha-member";
    joined["s"] = "inst-a2";
    pair.room.deliver (1, joined);
    EXPECT_TRUE (pair.events[1].waitFor ("joined alpha-member inst-a2 0", 3000));
    const auto order = pair.events[1].all();
    // Link and name events may fall in between, so the order is checked on joins and leaves alone.
    // The returning member gets slot 0 again.
    std::vector<std::string> membership;
    for (const auto& e : order)
        if (e.rfind ("joined", 0) == 0 || e.rfind ("left", 0) == 0)
            membership.push_back (e);
    EXPECT_EQ (membership, (std::vector<std::string> { "joined alpha-member inst-a 0", "left alpha-member 0", "joined alpha-member inst-a2 0" }));
    EXPECT_FALSE (pair.events[1].starting ("link alpha-member 1").empty());
}

TEST (RoomTransportPair, AnEpochChangeMidStreamLosesNoMoreThanConcealmentCovers)
{
    Pair pair (48000.0, { Opus, 128, 2.5, 1, 1 });
    ASSERT_TRUE (pair.flowing());
    // The counters run from the start of the link, so the difference to this record shows what the
    // change of key cost.
    const PeerStats before = pair.t[1]->peerStats (std::string ("alpha-member"));
    std::array<uint8_t, 32> next {};
    next.fill (0x3C);
    bool changed = false;
    const auto got = pair.run (1.0, 0.0, [&] (double at)
                               {
        // Acts once, on the first block at or after 0.3 s; the flag keeps later blocks from
        // changing the key again.
        if (changed || at < 0.3)
            return;
        changed = true;
        pair.room.setRoomKey (next, 1);
        json::Value key = json::Value::makeObject();
        key["type"] = "key";
        key["mk"] = base64Encode (next.data(), next.size());
        key["mke"] = 1;
        // The sender changes first; the receiver learns the key a little later.
        pair.t[0]->handleRoomMessage (key);
        // For these 15 ms A seals under epoch 1 while B holds only epoch 0: about 6 frames of 2.5
        // ms that B cannot open yet.
        std::this_thread::sleep_for (std::chrono::milliseconds (15));
        pair.room.deliver (1, key); });
    EXPECT_EQ (pair.t[0]->currentEpochNow(), 1);
    EXPECT_TRUE (waitUntil ([&]
                            { return pair.t[1]->currentEpochNow() == 1; },
                            2000));
    const PeerStats after = pair.t[1]->peerStats (std::string ("alpha-member"));
    // 15 ms of frames at 2.5 ms, with room for a late delivery; concealment fills the gap.
    EXPECT_LT (after.concealedFrames - before.concealedFrames, 40u);
    EXPECT_GT (sineCorrelation (got, 48000.0).first, 0.99);
    // The longest run of silence in what B played stays short.
    int run = 0, longest = 0;
    // Leaves out the first 4800 samples, 0.1 s. A sine passes through zero too, but for single
    // samples, so a run of near-zero values means a gap.
    for (size_t i = 4800; i < got.size(); ++i)
    {
        run = std::abs (got[i]) < 1e-4f ? run + 1 : 0;
        longest = std::max (longest, run);
    }
    // 240 samples, which is 5 ms at 48 kHz.
    EXPECT_LT (longest, 48 * 5);
}

TEST (RoomTransportPair, TwoCallbacksBackToBackWhileDecodingAheadIsHeldOffPlayNoSilence)
{
    // Decoding ahead is only a saving: every 20th callback comes 0.9 of a block late and the
    // next on time, right after it, while the receive side decodes nothing ahead; the pulls of
    // both decode for themselves and neither plays a silent block.
    Pair pair (48000.0, { Opus, 256, 2.5, 1, 1 });
    ASSERT_TRUE (pair.flowing());
    constexpr int block = 256;
    const auto got = pair.run (2.0, 0.0, [&] (double at)
                               {
        // Turns the time back into the block number: at is k * 256 / 48000, and rounding removes
        // the error of the division.
        const int k = (int) std::lround (at * pair.rate / block);
        // The hold is set after the pull of block 10 and lifted after that of block 12 in each
        // group of 20, so blocks 11 and 12 are the two pulled while nothing is decoded ahead.
        // Those are the blocks the loop below looks at.
        if (k % 20 == 10)
        {
            pair.t[1]->holdDecodingAheadForTesting (true);
            std::this_thread::sleep_for (std::chrono::microseconds ((int64_t) (0.9 * block * 1e6 / pair.rate)));
        }
        else if (k % 20 == 12)
            pair.t[1]->holdDecodingAheadForTesting (false); });
    int closePairs = 0;
    // Starts at the second group. A run of 2 s has 375 blocks, so the last pair looked at is 371
    // and 372.
    for (size_t k = 20; (k + 3) * block <= got.size(); ++k)
    {
        if (k % 20 != 11 && k % 20 != 12)
            continue;
        float peak = 0.0f;
        for (size_t i = k * block; i < (k + 1) * block; ++i)
            peak = std::max (peak, std::abs (got[i]));
        EXPECT_GT (peak, 0.1f) << "block " << k;
        closePairs += k % 20 == 12 ? 1 : 0;
    }
    // Makes sure that the loop really looked at pairs; a short recording would otherwise pass
    // without a check.
    EXPECT_GE (closePairs, 10);
    EXPECT_GT (sineCorrelation (got, 48000.0).first, 0.99);
    // Away from the held blocks the pulls do use what was decoded ahead, so the test compares two
    // different ways and not one with itself.
    EXPECT_GT (pair.t[1]->framesTakenDecodedNow ("alpha-member"), 200u) << "the other pulls took frames decoded ahead";
}

TEST (RoomTransportPair, ProofsAreVerifiedAndTheLogKeepsNoSecrets)
{
    const auto dir = std::filesystem::temp_directory_path() / ("room-pair-key-" + std::to_string (::getpid()));
    std::filesystem::create_directories (dir);
    // Declared outside the inner block, since the key's sink points to it and the key outlives the
    // pair.
    Log keyLog;
    auto key = makeFileKey ((dir / "device.pem").string(), keyLog.sink());
    {
        Pair pair (48000.0, { Opus, 128, 2.5, 1, 1 }, key);
        ASSERT_TRUE (pair.flowing());
        json::Value chal = json::Value::makeObject();
        chal["type"] = "relayChal";
        chal["chal"] = "challenge-1";
        pair.room.deliver (0, chal);
        // Waits for either outcome, so that a bad proof shows in the counts below at once instead
        // of as a timeout.
        ASSERT_TRUE (waitUntil ([&]
                                { return pair.room.proofsVerified() + pair.room.proofsBad() >= 1; },
                                5000));
        EXPECT_EQ (pair.room.proofsVerified(), 1);
        EXPECT_EQ (pair.room.proofsBad(), 0);
        pair.run (0.5);

        // Gathers what must not be logged: both members' relay tokens and keys, the signatures
        // that A sent, and the room key.
        std::vector<std::string> secrets;
        for (int m = 0; m < 2; ++m)
        {
            const RelayCredentials c = pair.room.relay (m).credentials (false);
            secrets.push_back (base64Encode (c.token.data(), c.token.size()));
            secrets.push_back (base64Encode (c.key.data(), c.key.size()));
        }
        for (const auto& text : pair.room.sent (0))
        {
            const json::Value v = json::parse (text);
            if (! v.get ("sig").isNull())
                secrets.push_back (v.get ("sig").text);
        }
        // The FakeRoom's key, built by the same formula as in RoomOwnSignallingTest.
        std::array<uint8_t, 32> roomKey {};
        for (size_t i = 0; i < roomKey.size(); ++i)
            roomKey[i] = (uint8_t) (0xA0 ^ i);
        secrets.push_back (base64Encode (roomKey.data(), roomKey.size()));
        for (int m = 0; m < 2; ++m)
            for (const auto& line : pair.logs[m].all())
            {
                EXPECT_EQ (line.find ("\"mk\""), std::string::npos) << line;
                // Looks for the first 16 characters, so that a secret which was logged shortened
                // is found too.
                for (const auto& secret : secrets)
                    EXPECT_EQ (line.find (secret.substr (0, 16)), std::string::npos) << line;
            }
    }
    std::filesystem::remove_all (dir);
}

TEST (RoomTransportPair, ProbesReportsAndStatisticsLinesFillTheMembersRecord)
{
    Pair pair (48000.0, { Opus, 128, 2.5, 1, 1 });
    ASSERT_TRUE (pair.flowing());
    // The first value travels to the other member in B's reports and is looked for at the end of
    // the test; the second stays here and is read back as localLatencyMs.
    pair.t[1]->setLatencies (12.5, 7.0);
    // The statistics lines come every 10 s. The audio thread runs on while a late one is
    // awaited, as a host's would, so that the record read below is that of a flowing link:
    // with the pushes stopped the receive rate halves every round and the link falls back to
    // connecting after 3 s.
    pair.run (10.5);
    // Gives a late line up to about 3 s more, with the audio going on meanwhile.
    for (int i = 0; i < 60 && ! pair.logs[1].containsPart ("peer alpha: clock offset "); ++i)
        pair.run (0.05);
    ASSERT_TRUE (pair.logs[1].containsPart ("peer alpha: clock offset "));
    EXPECT_TRUE (pair.logs[1].containsPart ("peer alpha: relay udp, rtt "));
    EXPECT_TRUE (pair.logs[1].containsPart (", send 128 kbps at 2.5 ms, skipped 0"));
    EXPECT_FALSE (pair.events[1].starting ("link alpha-member 1").empty());

    const PeerStats s = pair.t[1]->peerStats (std::string ("alpha-member"));
    // Audio arrives, so the link is connected; it reads degraded only after a 2-s window with
    // 5 % of its frames concealed, which a loaded machine causes on a clean loopback when a
    // thread is held off for 100 ms or more. Degraded is right then, and only then.
    ASSERT_TRUE (s.linkState == 1 || s.linkState == 2) << s.linkState;
    if (s.linkState == 2)
    {
        // 5 % of the 800 frames of 2.5 ms in 2 s, so at least 40 concealed frames.
        EXPECT_GE (s.concealedFrames, (uint64_t) (0.05 * 2000.0 / 2.5)) << "degraded without the concealment that allows it";
    }
    EXPECT_EQ (s.inRelay, 1);
    EXPECT_EQ (s.relayLeg, 1);
    // How long a round trip takes depends on the machine's load. The base is the low tenth of
    // the recent round trips and the spike their highest; the smoothed round trip may fall
    // below the base after a run of quick ones.
    EXPECT_GT (s.rttMs, 0.0);
    EXPECT_GT (s.rttBaseMs, 0.0);
    EXPECT_GE (s.rttSpikeMs, s.rttBaseMs);
    EXPECT_GT (s.clockReplies, 7);
    EXPECT_TRUE (s.clockReady);
    EXPECT_LT (std::abs (s.clockOffsetMs), 5.0); // one process, one clock
    // A report came during the run, not only at its start.
    EXPECT_GE (s.reportAgeMs, 0.0);
    EXPECT_LT (s.reportAgeMs, 10500.0);
    EXPECT_EQ (s.sendKbps, 128);
    EXPECT_EQ (s.sentPackets, 0u); // B sends nothing: only A pushes
    EXPECT_GT (s.rxKbps, 50.0);
    EXPECT_GT (s.latencyMs, s.targetMs);
    EXPECT_DOUBLE_EQ (s.localLatencyMs, 7.0);
    // A's reports of our audio carry the latency we gave: 12.5 ms at 48 kHz.
    const PeerStats back = pair.t[0]->peerStats (std::string ("bravo-member"));
    EXPECT_GE (back.reportAgeMs, 0.0);
    EXPECT_GT (back.sentPackets, 1000u);
    // 12.5 can be held exactly in a double, so comparing for equality is sound. The wait leaves
    // time for one more report.
    EXPECT_TRUE (waitUntil ([&]
                            { return pair.t[0]->peerStats (std::string ("bravo-member")).peerLatencyMs == 12.5; },
                            2000));
}

TEST (RoomTransportPair, TheEncoderIsToldTheCappedLossItsPeerReports)
{
    // Pins the transport's use of the loss policy: B's reports of the 20 % of A's media that
    // the link loses reach A, whose encoder is told the capped expected loss
    // (encoderExpectedLossPercent), not the measured share.
    Pair pair (48000.0, { Opus, 64, 10.0, 1, 1 });
    ASSERT_TRUE (pair.flowing());
    pair.run (1.5);
    // The base line: without loss the encoder is told 0, so the value at the end comes from the
    // loss set next.
    EXPECT_EQ (pair.t[0]->encoderExpectedLossNow(), 0);
    pair.room.setLink (20.0, 0.0, 3);
    int32_t measuredPermille = 0;
    // Reports are smoothed and take time to rise. The loop runs for up to about 10 s and ends at
    // 120 per mille, well on the way to the 200 that the link loses.
    for (int i = 0; i < 200 && measuredPermille < 120; ++i)
    {
        pair.run (0.05);
        measuredPermille = pair.t[0]->peerStats (std::string ("bravo-member")).peerLossSmoothed;
    }
    ASSERT_GE (measuredPermille, 120) << "no report of the loss reached the sender";
    // Lets the sender run a little longer, so that the last report has reached the encoder before
    // it is asked.
    pair.run (0.1);
    EXPECT_EQ (pair.t[0]->encoderExpectedLossNow(), largestMusicLayerLossPercent);
}

// The audio thread against the member table --------------------------------------------------

TEST (RoomTransportSlotsThreads, PushAndPullStayLockFreeWhileMembersComeAndGo)
{
    Fixture f;
    const std::string key = keyText (3);
    f.message (R"({"type":"key","mk":")" + key + R"(","mke":0})");
    // Numbers 20 members although there are 16 slots, so that joins also meet a full table during
    // the run. The key is set first, so that the frames of the relay thread can be opened.
    std::vector<std::pair<uint8_t, uint32_t>> roster;
    for (int i = 0; i < 20; ++i)
        roster.emplace_back ((uint8_t) i, fnv1a32 ("member-" + std::to_string (i)));
    f.transport->relayMembersForTesting (roster);

    std::atomic<bool> done { false };
    std::atomic<int64_t> audioAllocations { 0 };
    std::atomic<int64_t> blocks { 0 };
    std::thread audio ([&]
                       {
        std::vector<float> in (512, 0.25f), out (512);
        while (! done.load())
        {
            // A new guard for each block covers the push and the pulls of all 16 slots. The
            // buffers are created before the loop and do not count.
            testkit::AllocationGuard guard;
            f.transport->push (in.data(), 256);
            for (int slot = 0; slot < 16; ++slot)
                f.transport->pull (slot, out.data(), 256);
            audioAllocations += guard.count();
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        } });
    // Plays the part of the relay's thread: members 0 to 3 deliver a frame about every 2.5 ms,
    // whether or not they hold a slot at that moment. The senders use the seed and epoch of the
    // key above, so that their frames are opened and reach the buffers.
    std::thread relayThread ([&]
                             {
        std::vector<std::unique_ptr<Sender>> senders;
        for (int i = 0; i < 4; ++i)
            senders.push_back (std::make_unique<Sender> ("member-" + std::to_string (i), 3, 0));
        while (! done.load())
        {
            for (int i = 0; i < 4; ++i)
                media (*f.transport, 16, (uint8_t) i, senders[(size_t) i]->frame());
            std::this_thread::sleep_for (std::chrono::microseconds (2500));
        } });

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    int round = 0;
    while (std::chrono::steady_clock::now() < until)
    {
        ++round;
        const int m = round % 20;
        // The member repeats every 20 rounds and the instance every 3. A member that comes round
        // again therefore has another instance, so one that is still present is replaced, not
        // ignored.
        f.message (R"({"type":"peer-joined","id":"member-)" + std::to_string (m) + R"(","s":"i)" + std::to_string (round % 3) + R"("})");
        // Picks a member other than the one that just joined: in round 5 it is member 12.
        if (round % 5 == 0)
            f.message (R"({"type":"peer-left","id":"member-)" + std::to_string ((m + 7) % 20) + R"("})");
        // Stops in rounds 40, 80 and so on, and starts in rounds 20, 60 and so on. For about half
        // the time the transport is stopped, while joins, media and audio blocks go on.
        if (round % 40 == 0)
            f.transport->stop();
        if (round % 40 == 20)
        {
            EXPECT_TRUE (f.transport->start());
        }
        // Reads a record from this thread while the audio thread uses the same slots; the result
        // does not matter.
        if (round % 13 == 0)
            f.transport->peerStats ("member-" + std::to_string (m));
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    // Both threads end on this flag and are joined before the last stop, so nothing touches the
    // transport when the fixture goes.
    done = true;
    audio.join();
    relayThread.join();
    f.transport->stop();
    EXPECT_EQ (audioAllocations.load(), 0);
    // Without this an audio thread that hardly ran would also show no allocations.
    EXPECT_GT (blocks.load(), 1000);
}
