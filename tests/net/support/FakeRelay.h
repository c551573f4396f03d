#pragma once

// FakeRelay: a room relay on 127.0.0.1 for tests and tools. It listens on one
// UDP port and one TCP port (the stream leg, two-byte length before each
// datagram), derives the leg keys from its session secrets itself, welcomes
// HELLOs that carry its token, answers pings, and records what members send.
// Tests steer it: drop UDP, delay, reorder, duplicate or lose what it sends,
// refuse, send policies, member lists, media and raw bytes. One thread of its
// own; every method may be called from any thread.

#include "net/orvixlink/room/MediaKeys.h"
#include "net/orvixlink/room/RelayClient.h"

#include <sys/socket.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tamzo::orvixlink::testing
{
class FakeRelay
{
public:
    struct Hello
    {
        uint64_t nonce = 0;
        uint32_t connectionId = 0;
        int leg = 0; // 1 UDP, 2 stream
        int keyIndex = 0; // which of the relay's secrets opened it
    };

    struct Received
    {
        uint8_t kind = 0, b = 0, c = 0;
        std::vector<uint8_t> payload;
        uint32_t connectionId = 0;
        uint32_t packetNumber = 0;
        int leg = 0;
        int keyIndex = 0;
    };

    /** Binds both ports on 127.0.0.1 (ephemeral) and starts the thread. */
    explicit FakeRelay (const Key32& secret, uint8_t tokenSeed = 0x5A);
    ~FakeRelay();
    FakeRelay (const FakeRelay&) = delete;
    FakeRelay& operator= (const FakeRelay&) = delete;

    /** Credentials for this relay; withStream false leaves the TCP endpoint out. */
    RelayCredentials credentials (bool withStream = true) const;
    /** Adds another session secret (a renewal); HELLOs sealed with it are welcomed with it. */
    void addSecret (const Key32& secret);

    // Behaviour.
    void setDropUdp (bool drop); // UDP is ignored both ways
    void setWelcoming (bool welcome); // false: HELLOs are recorded, not answered
    void setAnswerPings (bool answer);
    void setRefusal (int reason); // the next HELLO is refused with reason (-1: none)
    void setWelcomePolicy (std::vector<uint8_t> tlvs);
    void setSendDelayMs (int ms);
    void setDuplicate (bool duplicate); // every datagram to the member goes twice
    void setReorder (bool reorder); // datagrams to the member swap in pairs
    void setLossEvery (int n); // every nth datagram to the member is lost (0: none)
    /** Called on the relay's thread, without its lock, with every media datagram (kinds 16 and
        17) the member sends; a room of several members forwards them from here. */
    void setOnMedia (std::function<void (const Received&)> handler);

    // Sending to the member (on the leg it was last heard on).
    void send (uint8_t kind, uint8_t b, uint8_t c, const std::vector<uint8_t>& payload);
    /** A datagram sealed for the member with the given packet number and connection id. */
    std::vector<uint8_t> seal (uint8_t kind, uint8_t b, uint8_t c, const std::vector<uint8_t>& payload, uint32_t packetNumber, uint32_t connectionId = 0x11223344) const;
    void sendRawUdp (const std::vector<uint8_t>& datagram);
    void sendRawStream (const std::vector<uint8_t>& bytes);

    // What arrived.
    std::vector<Hello> hellos() const;
    std::vector<Received> received() const;
    int pings() const;
    int streamConnections() const;
    bool streamOpen() const;
    uint16_t clientUdpPort() const;
    uint16_t udpPort() const { return udpPortNumber; }
    uint16_t tcpPort() const { return tcpPortNumber; }
    uint32_t packetNumberUsed() const;

    /** Waits up to timeoutMs for pred (called under the relay's lock); true when it held. */
    bool waitFor (const std::function<bool()>& pred, int timeoutMs = 5000) const;

private:
    struct Outgoing
    {
        std::vector<uint8_t> datagram;
        int leg = 1;
        std::chrono::steady_clock::time_point due;
    };

    void run();
    void handle (uint8_t* data, size_t length, int leg);
    void queue (std::vector<uint8_t> datagram, int leg);
    void transmit (const Outgoing& o);
    std::vector<uint8_t> sealWith (int keyIndex, uint8_t kind, uint8_t b, uint8_t c, const std::vector<uint8_t>& payload, uint32_t packetNumber, uint32_t connectionId) const;

    struct LegKeys
    {
        PacketKeys c2r, r2c;
    };

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<LegKeys> keys;
    std::array<uint8_t, 61> token {};
    Key32 firstSecret {};
    int udpFd = -1, listenFd = -1, streamFd = -1;
    uint16_t udpPortNumber = 0, tcpPortNumber = 0;
    std::atomic<bool> stopping { false };
    std::thread thread;

    bool dropUdp = false, welcoming = true, answerPings = true, duplicate = false, reorder = false;
    int refusal = -1, sendDelayMs = 0, lossEvery = 0, sentCount = 0;
    std::vector<uint8_t> welcomePolicy;
    std::deque<Outgoing> outgoing;
    std::vector<uint8_t> held; // the first of a reordered pair
    int heldLeg = 0;
    std::vector<uint8_t> streamIn;
    sockaddr_storage clientAddress {};
    socklen_t clientAddressLength = 0;
    int lastLeg = 1;
    int replyKey = 0;
    uint32_t connectionCounter = 0x5A000000;
    uint32_t assignedId = 0;
    uint32_t packetNumber = 0;
    std::vector<Hello> helloLog;
    std::vector<Received> receivedLog;
    std::function<void (const Received&)> onMedia;
    std::vector<Received> forwarding;
    int pingCount = 0;
    int streamAccepted = 0;
};
} // namespace tamzo::orvixlink::testing
