/*
 * Joins two members through an in-process signalling channel and one FakeRelay each. Text a member
 * sends is handled on its own thread by received, which logs it and queues any answer;
 * signallingLoop delivers the queue and repeats the member list. Media takes another path: a
 * relay's handler calls forward, which applies loss and jitter, and mediaLoop sends the result
 * through the other member's relay. Signalling state and media state have separate mutexes, and
 * each loop releases its own before calling out.
 */
#include "tests/net/support/FakeRoom.h"

#include "net/orvixlink/room/ControlMessages.h"

#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

namespace tamzo::orvixlink::testing
{
bool verifyP256 (const std::vector<uint8_t>& point, const std::vector<uint8_t>& signature, const std::string& text)
{
    // Expects an uncompressed point (a leading byte and two 32-byte coordinates) and a raw
    // signature, r then s, 32 bytes each. Other sizes fail before OpenSSL is used.
    if (point.size() != 65 || signature.size() != 64)
        return false;
    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_utf8_string (build, OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
    OSSL_PARAM_BLD_push_octet_string (build, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size());
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param (build);
    EVP_PKEY_CTX* fromData = EVP_PKEY_CTX_new_from_name (nullptr, "EC", nullptr);
    EVP_PKEY* key = nullptr;
    bool ok = fromData != nullptr && EVP_PKEY_fromdata_init (fromData) > 0 && EVP_PKEY_fromdata (fromData, &key, EVP_PKEY_PUBLIC_KEY, params) > 0;
    EVP_PKEY_CTX_free (fromData);
    OSSL_PARAM_free (params);
    OSSL_PARAM_BLD_free (build);

    ECDSA_SIG* sig = ECDSA_SIG_new();
    // EVP_DigestVerify wants the signature in DER, so r and s are wrapped and re-encoded. set0
    // hands both numbers to sig, which frees them.
    ECDSA_SIG_set0 (sig, BN_bin2bn (signature.data(), 32, nullptr), BN_bin2bn (signature.data() + 32, 32, nullptr));
    unsigned char* der = nullptr;
    const int derLength = i2d_ECDSA_SIG (sig, &der);
    ECDSA_SIG_free (sig);
    if (ok && derLength > 0)
    {
        // Reached only when the key was imported, so key is not null here. The digest is taken
        // over the text's exact bytes, newlines included.
        EVP_MD_CTX* md = EVP_MD_CTX_new();
        ok = EVP_DigestVerifyInit (md, nullptr, EVP_sha256(), nullptr, key) > 0
             && EVP_DigestVerify (md, der, (size_t) derLength, reinterpret_cast<const unsigned char*> (text.data()), text.size()) == 1;
        EVP_MD_CTX_free (md);
    }
    else
        ok = false;
    OPENSSL_free (der);
    EVP_PKEY_free (key);
    return ok;
}

class FakeRoom::Channel : public SignallingChannel
{
public:
    Channel (FakeRoom& roomToUse, int memberToUse) : room (roomToUse), member (memberToUse) {}
    bool send (const std::string& text) override
    {
        // Runs on the caller's thread. Answers are queued for the signalling thread, so none
        // arrives inside send. The channel keeps a plain reference, so the room must outlive its
        // use.
        room.received (member, text);
        return true;
    }
    bool isOpen() override { return true; }

private:
    FakeRoom& room;
    const int member;
};

namespace
{
Key32 relaySecret (uint8_t seed)
{
    Key32 k;
    // Wraps at 256: seed 1 gives 7, 20, 33 and seed 2 gives 14, 27, 40, so the two relays hold
    // different secrets.
    for (size_t i = 0; i < k.size(); ++i)
        k[i] = (uint8_t) (seed * 7 + i * 13);
    return k;
}

std::vector<uint8_t> memberList (const std::array<FakeRoom::Member, 2>& members)
{
    // A count, then five bytes per member: its index and the hash of its id, low byte first, 11
    // bytes in all. The index is the number forward writes into b, which ties media to a member.
    std::vector<uint8_t> list { 2 };
    for (size_t i = 0; i < members.size(); ++i)
    {
        const uint32_t h = fnv1a32 (members[i].id);
        list.insert (list.end(), { (uint8_t) i, (uint8_t) h, (uint8_t) (h >> 8), (uint8_t) (h >> 16), (uint8_t) (h >> 24) });
    }
    return list;
}
} // namespace

FakeRoom::FakeRoom (Member a, Member b, std::string room)
    : roomId (std::move (room)), members { std::move (a), std::move (b) }
{
    for (int m = 0; m < 2; ++m)
    {
        channels[(size_t) m] = std::make_shared<Channel> (*this, m);
        relays[(size_t) m] = std::make_unique<FakeRelay> (relaySecret ((uint8_t) (m + 1)), (uint8_t) (0x40 + m));
        relays[(size_t) m]->setOnMedia ([this, m] (const FakeRelay::Received& r)
                                        { forward (m, r); });
    }
    for (size_t i = 0; i < roomKey.size(); ++i)
        roomKey[i] = (uint8_t) (0xA0 ^ i);
    // The loops start after the channels, relays and room key are in place, since they use them
    // without further checks.
    signallingThread = std::thread ([this]
                                    { signallingLoop(); });
    mediaThread = std::thread ([this]
                               { mediaLoop(); });
}

FakeRoom::~FakeRoom()
{
    stopping = true;
    {
        // Taking the lock before notifying means a loop either sees stopping or is already
        // waiting; without it the wake-up could fall between its check and its wait.
        std::lock_guard<std::mutex> g (lock);
        changed.notify_all();
    }
    {
        std::lock_guard<std::mutex> g (mediaLock);
        mediaChanged.notify_all();
    }
    signallingThread.join();
    mediaThread.join();
    for (auto& r : relays)
        r->setOnMedia ({});
}

std::shared_ptr<SignallingChannel> FakeRoom::channel (int m) const
{
    return channels[(size_t) m];
}

json::Value FakeRoom::withKey (json::Value message) const
{
    // Reads the key and epoch, so callers hold the lock. The message came by value, and the
    // caller's own is not altered.
    message["mk"] = base64Encode (roomKey.data(), roomKey.size());
    message["mke"] = roomEpoch;
    return message;
}

void FakeRoom::welcomeBoth()
{
    for (int m = 0; m < 2; ++m)
    {
        json::Value hello = json::Value::makeObject();
        hello["type"] = "hello";
        json::Value peers = json::Value::makeArray();
        json::Value other = json::Value::makeObject();
        // 1 - m is the other member: 0 is told about 1, and 1 about 0.
        other["id"] = members[(size_t) (1 - m)].id;
        other["s"] = members[(size_t) (1 - m)].instance;
        peers.push (other);
        hello["peers"] = peers;
        std::lock_guard<std::mutex> g (lock);
        deliverText (m, withKey (hello).write());
    }
}

void FakeRoom::deliver (int m, const json::Value& message)
{
    std::lock_guard<std::mutex> g (lock);
    deliverText (m, message.write());
}

void FakeRoom::deliverText (int m, const std::string& text)
{
    // Callers hold the lock or call from a test thread; the queue itself needs it.
    outbox.emplace_back (m, text);
    changed.notify_all();
}

void FakeRoom::setRoomKey (const std::array<uint8_t, 32>& key, int epoch)
{
    std::lock_guard<std::mutex> g (lock);
    // Announces nothing by itself. The new key goes out with the next hello or key answer.
    roomKey = key;
    roomEpoch = epoch;
}

void FakeRoom::setRelayAnswer (const std::string& answer, int ttl)
{
    std::lock_guard<std::mutex> g (lock);
    // "ok" makes the relay answer carry credentials and ttl; any other text is sent back as the
    // error.
    relayAnswer = answer;
    relayTtl = ttl;
}

void FakeRoom::setLink (double loss, double jitter, uint32_t seed)
{
    std::lock_guard<std::mutex> g (mediaLock);
    // loss is a percentage and jitter the longest extra delay in milliseconds. Both directions
    // draw from the one generator seeded here.
    lossPct = loss;
    jitterMs = jitter;
    random.seed (seed);
}

std::vector<std::string> FakeRoom::sent (int m) const
{
    std::lock_guard<std::mutex> g (lock);
    return sentLog[(size_t) m];
}

int FakeRoom::proofsVerified() const
{
    std::lock_guard<std::mutex> g (lock);
    return verified;
}

int FakeRoom::proofsMissing() const
{
    std::lock_guard<std::mutex> g (lock);
    return missing;
}

int FakeRoom::proofsBad() const
{
    std::lock_guard<std::mutex> g (lock);
    return bad;
}

bool FakeRoom::waitFor (const std::function<bool()>& pred, int timeoutMs) const
{
    std::unique_lock<std::mutex> g (lock);
    return changed.wait_for (g, std::chrono::milliseconds (timeoutMs), pred);
}

void FakeRoom::received (int m, const std::string& text)
{
    const json::Value message = json::parse (text);
    const std::string type = message.get ("type").stringOr ("");
    std::lock_guard<std::mutex> g (lock);
    sentLog[(size_t) m].push_back (text);
    if (type == "relay")
    {
        const std::string chal = message.get ("chal").stringOr ("");
        if (chal.empty())
            ++missing;
        else
        {
            std::vector<uint8_t> pub, sig;
            // The signer must build these same bytes: four parts joined by newlines, with none at
            // the end. A missing build counts as an empty last part.
            const std::string proved = "orvixlink-relay-pop-v1\n" + chal + "\n" + roomId + "\n" + message.get ("build").stringOr ("");
            // A pub or sig that is absent or fails to decode counts as bad, not missing. The
            // result only moves the counters; the answer below depends on relayAnswer alone.
            const bool good = base64Decode (message.get ("pub").stringOr (""), pub) && base64Decode (message.get ("sig").stringOr (""), sig)
                              && verifyP256 (pub, sig, proved);
            good ? ++verified : ++bad;
        }
        json::Value answer = json::Value::makeObject();
        answer["type"] = "relay";
        if (relayAnswer != "ok")
            answer["error"] = relayAnswer;
        else
        {
            // Passing false leaves out the TCP endpoint, so members are offered UDP only.
            const RelayCredentials c = relays[(size_t) m]->credentials (false);
            answer["token"] = base64Encode (c.token.data(), c.token.size());
            answer["key"] = base64Encode (c.key.data(), c.key.size());
            answer["relay"] = c.relay;
            answer["ttl"] = relayTtl;
        }
        deliverText (m, answer.write());
    }
    else if (type == "key")
    {
        json::Value answer = json::Value::makeObject();
        answer["type"] = "key";
        deliverText (m, withKey (answer).write());
    }
    else if (type == "orvix")
    {
        for (int other = 0; other < 2; ++other)
            if (members[(size_t) other].id == message.get ("to").stringOr (""))
            {
                json::Value copy = message;
                // The room writes the sender's id itself, replacing any "from" in the message. If
                // "to" matches no member the message is logged but not delivered.
                copy["from"] = members[(size_t) m].id;
                copy.members.erase ("to");
                deliverText (other, copy.write());
            }
    }
    changed.notify_all();
}

void FakeRoom::signallingLoop()
{
    auto nextList = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> g (lock);
    while (! stopping.load())
    {
        changed.wait_for (g, std::chrono::milliseconds (20), [this]
                          { return stopping.load() || ! outbox.empty(); });
        while (! outbox.empty())
        {
            auto [m, text] = outbox.front();
            outbox.pop_front();
            // Released because the member may answer from inside deliverMessage, and that send
            // comes back to received, which takes this lock. The entry is copied and popped first,
            // as the queue may change meanwhile.
            g.unlock();
            channels[(size_t) m]->deliverMessage (text);
            g.lock();
        }
        if (std::chrono::steady_clock::now() >= nextList)
        {
            // The relay's member list, again every half second as a relay repeats it.
            nextList = std::chrono::steady_clock::now() + std::chrono::milliseconds (500);
            g.unlock();
            const auto list = memberList (members);
            // A relay that has had no HELLO is skipped, as it has no connection to send on.
            for (auto& r : relays)
                if (! r->hellos().empty())
                    r->send (11, 0, 0, list);
            g.lock();
        }
        // Wakes waitFor at least about every 20 ms, so conditions that depend on state outside the
        // room are checked again too.
        changed.notify_all();
    }
}

void FakeRoom::forward (int from, const FakeRelay::Received& r)
{
    std::lock_guard<std::mutex> g (mediaLock);
    // Runs on the sending member's relay thread. The draw is from 0 up to 100, so a loss of 100
    // drops everything.
    if (lossPct > 0.0 && std::uniform_real_distribution<double> (0.0, 100.0) (random) < lossPct)
        return;
    const double extraMs = jitterMs > 0.0 ? std::uniform_real_distribution<double> (0.0, jitterMs) (random) : 0.0;
    Pending p;
    p.due = std::chrono::steady_clock::now() + std::chrono::microseconds ((int64_t) (extraMs * 1000.0));
    p.to = 1 - from;
    p.datagram = r;
    // The receiver sees the sender's index here, whatever the sender put in b.
    p.datagram.b = (uint8_t) from;
    // Kept in order of due time, so jitter may reorder what it delays.
    auto at = inFlight.end();
    // Searches from the back and passes only later entries, so equal due times keep their arrival
    // order. With 10 and 14 waiting, 12 goes between them.
    while (at != inFlight.begin() && std::prev (at)->due > p.due)
        --at;
    inFlight.insert (at, std::move (p));
    mediaChanged.notify_all();
}

void FakeRoom::mediaLoop()
{
    std::unique_lock<std::mutex> g (mediaLock);
    while (! stopping.load())
    {
        if (inFlight.empty())
        {
            mediaChanged.wait_for (g, std::chrono::milliseconds (20));
            continue;
        }
        const auto due = inFlight.front().due;
        if (due > std::chrono::steady_clock::now())
        {
            // forward may insert something due sooner and notify, so the loop starts over and
            // looks at the front again instead of sending what it first saw.
            mediaChanged.wait_until (g, due);
            continue;
        }
        Pending p = std::move (inFlight.front());
        inFlight.pop_front();
        g.unlock();
        // Sent without mediaLock, so forward can keep queueing meanwhile. The payload is passed on
        // unchanged, and the receiver's relay seals it with its own key and packet number.
        relays[(size_t) p.to]->send (p.datagram.kind, p.datagram.b, 0, p.datagram.payload);
        g.lock();
    }
}
} // namespace tamzo::orvixlink::testing
