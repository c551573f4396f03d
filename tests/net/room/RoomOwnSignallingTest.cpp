// A room transport that signals on its own: its SignallingClient against the
// scripted service of fake_service.py (wss on 127.0.0.1), while the other
// member signals through the FakeRoom's channel and both relays are the
// FakeRoom's. The service's hello and key reach the transport, its relay
// request is answered with credentials, and a sine crosses from the other
// member.

#include "net/orvixlink/room/RoomTransport.h"

#include "tests/net/FakeService.h"
#include "tests/net/support/FakeRoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tamzo::orvixlink;
using tamzo::orvixlink::fake::FakeService;
using tamzo::orvixlink::testing::FakeRoom;

namespace
{
// Keeps the listener's callbacks as short texts, such as "signalling 1" and "joined alpha-member
// 0", for the test to look up. The lock lets the transport call in from another thread while the
// test polls has().
struct Joins : TransportListener
{
    std::mutex lock;
    std::vector<std::string> seen;
    void onSignalling (Signalling state, const std::string&) override
    {
        std::lock_guard<std::mutex> g (lock);
        seen.push_back ("signalling " + std::to_string ((int) state));
    }
    void onPeerJoined (const PeerInfo& p) override
    {
        std::lock_guard<std::mutex> g (lock);
        seen.push_back ("joined " + p.id + " " + std::to_string (p.index));
    }
    bool has (const std::string& e)
    {
        std::lock_guard<std::mutex> g (lock);
        return std::find (seen.begin(), seen.end(), e) != seen.end();
    }
};

// Polls pred every 5 ms. The deadline is looked at after a failed try, so pred runs at least once
// even with a timeout of 0, and a condition that already holds returns without sleeping.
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

TEST (RoomOwnSignalling, TheTransportsOwnClientCarriesTheRoomsSignalling)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    FakeRoom room ({ "alpha-member", "inst-a" }, { "bravo-member", "inst-b" }, "room-1");

    // What the service answers to the relay request of a transport without a device key.
    const RelayCredentials creds = room.relay (1).credentials (false);
    json::Value answer = json::Value::makeObject();
    answer["type"] = "relay";
    answer["token"] = base64Encode (creds.token.data(), creds.token.size());
    answer["key"] = base64Encode (creds.key.data(), creds.key.size());
    answer["relay"] = creds.relay;
    answer["ttl"] = 900;
    json::Value reply = json::Value::makeObject();
    reply["do"] = "reply";
    // The request is spelled out as text, and its build repeats the userAgent set below. A change
    // of one needs the same change here.
    reply["to"] = R"({"build":"zantu-test/1","rp":2,"type":"relay"})";
    reply["text"] = answer.write();
    // The answer is scripted before the transport starts, so that the request cannot come first.
    service.command (reply);

    Joins joins;
    Config b;
    b.serviceBase = "https://127.0.0.1:" + std::to_string (service.port);
    b.roomId = room.roomId;
    b.selfId = "bravo-member";
    b.userAgent = "zantu-test/1";
    b.displayName = "Bravo";
    // b has no channel, so this transport brings up its own client; its copy a gets the room's
    // channel. joins is declared earlier and so outlives the transport that points to it.
    RoomTransport transportB (b, &joins);
    Config a = b;
    a.selfId = "alpha-member";
    a.channel = room.channel (0);
    RoomTransport transportA (a, nullptr);
    ASSERT_TRUE (transportA.start());
    ASSERT_TRUE (transportB.start());

    ASSERT_FALSE (service.waitEvent ("open").isNull());
    ASSERT_TRUE (waitUntil ([&]
                            { return joins.has ("signalling 1"); },
                            5000));
    // Bytes 0xA0, 0xA1 and so on up to 0xBF. RoomTransportTest builds the FakeRoom's key by the
    // same formula; both members need one key for epoch 0 or B cannot open A's audio.
    std::array<uint8_t, 32> roomKey {};
    for (size_t i = 0; i < roomKey.size(); ++i)
        roomKey[i] = (uint8_t) (0xA0 ^ i);
    service.send (R"({"type":"hello","mke":0,"mk":")" + base64Encode (roomKey.data(), roomKey.size()) + R"(","peers":[{"id":"alpha-member","s":"inst-a"}]})");
    room.welcomeBoth();
    ASSERT_TRUE (waitUntil ([&]
                            { return joins.has ("joined alpha-member 0"); },
                            5000));
    // B's greeting to A must show up at the service, which proves that outgoing messages take the
    // transport's own client as well.
    EXPECT_FALSE (service.waitFor ([] (const FakeService::Json& e)
                                   { return e.get ("text").stringOr ("").find (R"("to":"alpha-member")") != std::string::npos; })
                      .isNull());

    // A's sine reaches B's pull once the relay numbers both.
    constexpr int block = 256;
    std::vector<float> in (2 * block), out (2 * block), got;
    const auto start = std::chrono::steady_clock::now();
    int64_t n = 0;
    // At most 1500 blocks of 256 frames, which is 8 s; the loop ends early once one second of
    // output is collected.
    for (int k = 0; k < 48000 * 8 / block && got.size() < 48000; ++k)
    {
        for (int i = 0; i < block; ++i, ++n)
            in[(size_t) 2 * i] = in[(size_t) 2 * i + 1] = 0.5f * (float) std::sin (2.0 * M_PI * 1000.0 * (double) n / 48000.0);
        transportA.push (in.data(), block);
        transportB.pull (0, out.data(), block);
        // Output counts after 200 received packets, so that the start of the stream is not
        // measured.
        if (transportB.peerStats (0).received > 200)
            for (int i = 0; i < block; ++i)
                got.push_back (out[(size_t) 2 * i]);
        // The deadline is taken from the start, not from the last block, so that sleeping too long
        // once does not add up: block 1 ends at 5333 us, block 3 at 16000 us.
        std::this_thread::sleep_until (start + std::chrono::microseconds (n * 1000000 / 48000));
    }
    ASSERT_GE (got.size(), 24000u);
    // The median 1 kHz correlation of 20 ms windows (see RoomTransportTest).
    std::vector<double> r;
    for (size_t first = 0; first + 960 <= got.size(); first += 960)
    {
        double s = 0, c = 0, e = 0;
        for (size_t i = first; i < first + 960; ++i)
        {
            s += got[i] * std::sin (2.0 * M_PI * 1000.0 * (double) i / 48000.0);
            c += got[i] * std::cos (2.0 * M_PI * 1000.0 * (double) i / 48000.0);
            e += (double) got[i] * got[i];
        }
        // Gives 1 for a pure 1 kHz sine of any phase or level: at amplitude 0.5 the energy e is
        // 120 and (s * s + c * c) / 480 is 120 too. A silent window counts as 0 instead of
        // dividing by zero.
        r.push_back (e > 0 ? std::sqrt ((s * s + c * c) / 480.0 / e) : 0.0);
    }
    std::nth_element (r.begin(), r.begin() + (long) r.size() / 2, r.end());
    EXPECT_GT (r[r.size() / 2], 0.99);
    transportB.stop();
    transportA.stop();
}
