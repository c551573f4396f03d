#pragma once

// Test side of the web remote: a server on 127.0.0.1 at a free port with its
// settings in a temporary folder, a clock the test moves, a peer address the
// test chooses, a fixed list of the machine's addresses (127.0.0.1 and
// 192.168.0.7) and a recorder of the commands it hands over; and a raw TCP
// client that sends exact bytes and reads the whole reply.

#include "control/WebRemote.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

namespace remotetest
{
/** A blocking TCP client of 127.0.0.1, from another loopback address when `from` is given (the
    server caps connections per source address). */
class RawClient
{
public:
    explicit RawClient (int port, const char* from = nullptr)
    {
        fd = ::socket (AF_INET, SOCK_STREAM, 0);
        if (from != nullptr)
        {
            sockaddr_in source {};
            source.sin_family = AF_INET;
            ::inet_pton (AF_INET, from, &source.sin_addr);
            ::bind (fd, (sockaddr*) &source, sizeof (source));
        }
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons ((uint16_t) port);
        addr.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        connected = ::connect (fd, (sockaddr*) &addr, sizeof (addr)) == 0;
    }
    ~RawClient()
    {
        if (fd >= 0)
            ::close (fd);
    }
    RawClient (const RawClient&) = delete;
    RawClient& operator= (const RawClient&) = delete;

    bool send (const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size())
        {
            const auto n = ::send (fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += (size_t) n;
        }
        return true;
    }

    /** Reads what arrives within timeoutMs of the last byte; closed is set when the server
        closed the connection. */
    std::string readFor (int timeoutMs)
    {
        std::string out;
        char chunk[8192];
        for (;;)
        {
            pollfd p { fd, POLLIN, 0 };
            if (::poll (&p, 1, timeoutMs) <= 0)
                return out;
            const auto n = ::recv (fd, chunk, sizeof (chunk), 0);
            if (n <= 0)
            {
                closed = true;
                return out;
            }
            out.append (chunk, (size_t) n);
        }
    }

    /** Reads until at least `bytes` have arrived, the peer closes or timeoutMs pass. */
    std::string readAtLeast (size_t bytes, int timeoutMs)
    {
        std::string out;
        char chunk[8192];
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (out.size() < bytes)
        {
            const int left = (int) (end - juce::Time::getMillisecondCounter());
            pollfd p { fd, POLLIN, 0 };
            if (left <= 0 || ::poll (&p, 1, left) <= 0)
                break;
            const auto n = ::recv (fd, chunk, sizeof (chunk), 0);
            if (n <= 0)
            {
                closed = true;
                break;
            }
            out.append (chunk, (size_t) n);
        }
        return out;
    }

    /** Reads until the server closes (or timeoutMs pass). */
    std::string readAll (int timeoutMs = 10000)
    {
        std::string out;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! closed)
        {
            const int left = (int) (end - juce::Time::getMillisecondCounter());
            if (left <= 0)
                break;
            out += readFor (left);
        }
        return out;
    }

    int fd = -1;
    bool connected = false, closed = false;
};

struct Reply
{
    int status = 0; // 0: closed without a reply
    std::string head, body;
};

inline Reply parseReply (const std::string& raw)
{
    Reply r;
    const auto end = raw.find ("\r\n\r\n");
    if (raw.rfind ("HTTP/1.1 ", 0) != 0 || end == std::string::npos)
        return r;
    r.status = std::atoi (raw.c_str() + 9);
    r.head = raw.substr (0, end);
    r.body = raw.substr (end + 4);
    return r;
}

/** A masked client frame. */
inline std::string clientFrame (int opcode, const std::string& payload, bool masked = true, int firstByte = -1)
{
    std::string f;
    f += (char) (firstByte >= 0 ? firstByte : (0x80 | opcode));
    const char mask = masked ? (char) 0x80 : 0;
    if (payload.size() < 126)
        f += (char) (mask | (char) payload.size());
    else if (payload.size() <= 65535)
    {
        f += (char) (mask | 126);
        f += (char) (payload.size() >> 8);
        f += (char) (payload.size() & 0xff);
    }
    else
    {
        f += (char) (mask | 127);
        for (int k = 7; k >= 0; --k)
            f += (char) ((uint64_t) payload.size() >> (8 * k));
    }
    const unsigned char key[4] = { 0x12, 0x34, 0x56, 0x78 };
    if (masked)
        f.append ((const char*) key, 4);
    for (size_t i = 0; i < payload.size(); ++i)
        f += masked ? (char) (payload[i] ^ (char) key[i & 3]) : payload[i];
    return f;
}

/** Server frames parsed from a byte stream: opcode and payload. */
inline std::vector<std::pair<int, std::string>> serverFrames (const std::string& bytes)
{
    std::vector<std::pair<int, std::string>> frames;
    size_t at = 0;
    while (at + 2 <= bytes.size())
    {
        const int op = (uint8_t) bytes[at] & 0x0f;
        uint64_t length = (uint8_t) bytes[at + 1] & 0x7f;
        size_t header = 2;
        if (length == 126)
        {
            if (at + 4 > bytes.size())
                break;
            length = ((uint64_t) (uint8_t) bytes[at + 2] << 8) | (uint8_t) bytes[at + 3];
            header = 4;
        }
        else if (length == 127)
        {
            if (at + 10 > bytes.size())
                break;
            length = 0;
            for (int k = 0; k < 8; ++k)
                length = (length << 8) | (uint8_t) bytes[at + 2 + (size_t) k];
            header = 10;
        }
        if (at + header + length > bytes.size())
            break;
        frames.push_back ({ op, bytes.substr (at + header, (size_t) length) });
        at += header + (size_t) length;
    }
    return frames;
}

/** A loopback source address of its own for the k-th of many clients. */
inline std::string loopbackSource (int k)
{
    return "127.0.1." + std::to_string (1 + k % 250);
}

/** The server under test with its seams filled. */
class RemoteFixture
{
public:
    /** mapped: every peer reads as the address setPeer gave (127.0.0.1 at first); real: the
        peers' own source addresses, for tests that connect from many loopback addresses. */
    enum class Peers
    {
        mapped,
        real
    };

    explicit RemoteFixture (Peers peers = Peers::mapped)
    {
        remote.settingsFileOverride = home.root().getChildFile ("ZantuMixDuvu").getChildFile ("webremote.json");
        remote.bindAddress = "127.0.0.1";
        remote.clock = [this]
        { return now.load(); };
        if (peers == Peers::mapped)
            remote.peerAddress = [this] (const juce::String&)
            {
                const std::lock_guard<std::mutex> sl (peerLock);
                return peer;
            };
        remote.runOnMessageThread = [this] (std::function<void()> fn)
        {
            const std::lock_guard<std::mutex> sl (commandLock);
            pending.push_back (std::move (fn));
        };
        remote.onCommand = [this] (const juce::var& command)
        { commands.push_back (juce::JSON::toString (command, true)); };
        remote.interfaceAddresses = []
        { return juce::StringArray ({ "127.0.0.1", "192.168.0.7", "::1" }); };
        remote.loadSettings();
        remote.pin = "424242";
        // A free port, kept from then on so that a stop and start find the server where it was.
        remote.port = 0;
        remote.start();
        EXPECT_TRUE (remote.isRunning());
        remote.port = remote.listeningPort();
    }

    /** The Host line of a request from the page as the server's own address. */
    std::string hostLine() const { return "Host: 127.0.0.1:" + std::to_string (remote.port) + "\r\n"; }

    /** The stored digests, read under the remote's lock (connection threads write them). */
    juce::StringArray tokens() const
    {
        const juce::ScopedLock sl (remote.lock);
        return remote.tokens;
    }

    void setPeer (const juce::String& address)
    {
        const std::lock_guard<std::mutex> sl (peerLock);
        peer = address;
    }

    /** Runs the commands handed over so far, as the message thread would, and returns all run. */
    std::vector<juce::String> runCommands()
    {
        std::vector<std::function<void()>> work;
        {
            const std::lock_guard<std::mutex> sl (commandLock);
            work.swap (pending);
        }
        for (auto& fn : work)
            fn();
        return commands;
    }

    Reply exchange (const std::string& raw, int timeoutMs = 10000)
    {
        RawClient client (remote.port);
        if (! client.connected || ! client.send (raw))
            return {};
        return parseReply (client.readAll (timeoutMs));
    }

    Reply get (const std::string& path, const std::string& token = {})
    {
        return exchange ("GET " + path + " HTTP/1.1\r\n" + hostLine() + (token.empty() ? "" : "X-Token: " + token + "\r\n") + "\r\n");
    }

    Reply post (const std::string& path, const std::string& body, const std::string& token = {})
    {
        return exchange ("POST " + path + " HTTP/1.1\r\n" + hostLine() + "Content-Type: application/json\r\nContent-Length: "
                         + std::to_string (body.size()) + "\r\n" + (token.empty() ? "" : "X-Token: " + token + "\r\n") + "\r\n" + body);
    }

    /** Pairs with the right PIN and returns the token. */
    std::string pairToken()
    {
        const auto reply = post ("/api/auth", R"({"pin":"424242"})");
        return juce::JSON::parse (juce::String (reply.body))["token"].toString().toStdString();
    }

    std::string upgradeRequest (const std::string& token, const std::string& extra = {}) const
    {
        return "GET /ws?t=" + token + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string (remote.port)
               + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                 "Sec-WebSocket-Version: 13\r\n"
               + extra + "\r\n";
    }

    testkit::TempDataFolder home;
    std::atomic<juce::uint32> now { 1000000 };
    WebRemote remote;

private:
    std::mutex peerLock, commandLock;
    juce::String peer = "127.0.0.1";
    std::vector<std::function<void()>> pending;
    std::vector<juce::String> commands; // touched only by runCommands' thread
};
} // namespace remotetest
