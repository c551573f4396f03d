// remoteload: the web remote under load. The real main window on the offline
// device, in a temporary home, serves its remote on 127.0.0.1 with a fresh
// PIN; each client pairs, opens a WebSocket and sends a fader command every
// 50 ms while it counts the state pushes it gets. One line at the end:
//
//   remoteload [--clients N] [--seconds S] [--flood N [--flood-addresses A]]
//   remoteload --serve S      keeps the remote up for S seconds and prints
//                             "listening 127.0.0.1:PORT pin PIN"
//
// --flood N holds N connections open from one address beside the clients (a
// fifth of them trickling a head a byte at a time, the rest idle, each opened
// again a second after the server closed it) while a normal client fetches the
// page every 100 ms from another address; a second line gives that request's
// worst delay and the accept thread's CPU share over the run. With
// --flood-addresses A the flood comes from A loopback addresses, and the normal
// client is a phone that pairs and sends a command every 100 ms (the delay is
// that of both). Each phone connects from a loopback address of its own, as
// phones on a network do.
//
// Run it under a display (xvfb-run -a). Only 127.0.0.1 is ever reached; every
// loop is bounded by the run's seconds.

#include "mainwindow/MainComponent.h"
#include "tools/common/ToolStart.h"

#include <X11/Xlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

/** A connection to 127.0.0.1:port from the loopback address `from` (127.0.0.1 when empty). */
int connectLocal (int port, const std::string& from = {})
{
    const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    if (! from.empty())
    {
        sockaddr_in source {};
        source.sin_family = AF_INET;
        ::inet_pton (AF_INET, from.c_str(), &source.sin_addr);
        ::bind (fd, (sockaddr*) &source, sizeof (source));
    }
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons ((uint16_t) port);
    addr.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    if (::connect (fd, (sockaddr*) &addr, sizeof (addr)) != 0)
    {
        ::close (fd);
        return -1;
    }
    return fd;
}

bool sendAll (int fd, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();)
    {
        const auto n = ::send (fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += (size_t) n;
    }
    return true;
}

/** Reads until the peer closes or timeoutMs pass without data. */
std::string readReply (int fd, int timeoutMs)
{
    std::string out;
    char chunk[4096];
    for (;;)
    {
        pollfd p { fd, POLLIN, 0 };
        if (::poll (&p, 1, timeoutMs) <= 0)
            return out;
        const auto n = ::recv (fd, chunk, sizeof (chunk), 0);
        if (n <= 0)
            return out;
        out.append (chunk, (size_t) n);
        if (out.find ("\r\n\r\n") != std::string::npos && out.rfind ("HTTP/1.1 101", 0) == 0)
            return out;
    }
}

std::string maskedText (const std::string& payload, int opcode = 1)
{
    std::string f;
    f += (char) (0x80 | opcode);
    if (payload.size() < 126)
        f += (char) (0x80 | payload.size());
    else
    {
        f += (char) (0x80 | 126);
        f += (char) (payload.size() >> 8);
        f += (char) (payload.size() & 0xff);
    }
    const char key[4] = { 0x1b, 0x2c, 0x3d, 0x4e };
    f.append (key, 4);
    for (size_t i = 0; i < payload.size(); ++i)
        f += (char) (payload[i] ^ key[i & 3]);
    return f;
}

struct ClientResult
{
    int sent = 0, pushes = 0;
    bool connected = false;
};

/** One phone: opens the socket, sends a fader command every 50 ms, counts the pushes. */
ClientResult runClient (int port, const std::string& token, int type, int index, int clientNumber, double endMs)
{
    ClientResult result;
    const int fd = connectLocal (port, "127.0.1." + std::to_string (1 + clientNumber));
    if (fd < 0)
        return result;
    sendAll (fd, "GET /ws?t=" + token + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string (port)
                     + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: cmVtb3RlbG9hZA==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    auto buffer = readReply (fd, 3000);
    const auto headEnd = buffer.find ("\r\n\r\n");
    result.connected = buffer.rfind ("HTTP/1.1 101", 0) == 0 && headEnd != std::string::npos;
    if (! result.connected)
    {
        ::close (fd);
        return result;
    }
    buffer.erase (0, headEnd + 4);

    double nextSend = nowMs();
    char chunk[65536];
    while (nowMs() < endMs)
    {
        if (nowMs() >= nextSend)
        {
            const double db = -30.0 + (double) ((result.sent * 7 + clientNumber * 3) % 300) / 10.0;
            const auto command = juce::String::formatted ("{\"c\":\"fader\",\"t\":%d,\"i\":%d,\"db\":%.1f,\"ts\":%.3f}", type, index, db, nowMs());
            if (! sendAll (fd, maskedText (command.toStdString())))
                break;
            ++result.sent;
            nextSend += 50.0;
        }
        pollfd p { fd, POLLIN, 0 };
        if (::poll (&p, 1, juce::jmax (1, (int) (nextSend - nowMs()))) > 0)
        {
            const auto n = ::recv (fd, chunk, sizeof (chunk), 0);
            if (n <= 0)
                break;
            buffer.append (chunk, (size_t) n);
        }
        // Count the whole frames that arrived; answer pings.
        for (;;)
        {
            if (buffer.size() < 2)
                break;
            const int op = (uint8_t) buffer[0] & 0x0f;
            uint64_t length = (uint8_t) buffer[1] & 0x7f;
            size_t header = 2;
            if (length == 126)
            {
                if (buffer.size() < 4)
                    break;
                length = ((uint64_t) (uint8_t) buffer[2] << 8) | (uint8_t) buffer[3];
                header = 4;
            }
            else if (length == 127)
            {
                if (buffer.size() < 10)
                    break;
                length = 0;
                for (int k = 0; k < 8; ++k)
                    length = (length << 8) | (uint8_t) buffer[2 + (size_t) k];
                header = 10;
            }
            if (buffer.size() < header + length)
                break;
            if (op == 1)
                ++result.pushes;
            else if (op == 9)
                sendAll (fd, maskedText (buffer.substr (header, (size_t) length), 10));
            buffer.erase (0, header + (size_t) length);
        }
    }
    sendAll (fd, maskedText ({}, 8));
    ::close (fd);
    return result;
}

std::string pairToken (int port, const juce::String& pin)
{
    const int fd = connectLocal (port);
    if (fd < 0)
        return {};
    const std::string body = "{\"pin\":\"" + pin.toStdString() + "\"}";
    sendAll (fd, "POST /api/auth HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string (port) + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string (body.size()) + "\r\n\r\n" + body);
    const auto reply = readReply (fd, 3000);
    ::close (fd);
    const auto at = reply.find ("\r\n\r\n");
    if (at == std::string::npos)
        return {};
    return juce::JSON::parse (juce::String (reply.substr (at + 4)))["token"].toString().toStdString();
}

struct FloodResult
{
    int requests = 0, answered = 0, commands = 0;
    double worstMs = 0.0, acceptCpuPercent = 0.0;
};

/** CPU time of the thread named name (as /proc shows it, 15 characters at most) in clock ticks;
    -1 when there is none. */
long long threadTicks (const juce::String& name)
{
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        if (task.getChildFile ("comm").loadFileAsString().trim() != name.substring (0, 15))
            continue;
        // Fields 14 and 15 after the command, which ends with the last ")".
        const auto stat = task.getChildFile ("stat").loadFileAsString().fromLastOccurrenceOf (")", false, false);
        juce::StringArray fields;
        fields.addTokens (stat, " ", {});
        fields.removeEmptyStrings();
        return fields[11].getLargeIntValue() + fields[12].getLargeIntValue();
    }
    return -1;
}

/** The flood's source address for connection i spread over `addresses` (127.0.0.1 for one). */
std::string floodSource (size_t i, int addresses)
{
    if (addresses <= 1)
        return {};
    const auto k = (int) (i % (size_t) addresses);
    return "127.0." + std::to_string (200 + k / 250) + "." + std::to_string (1 + k % 250);
}

/** Sends one request and returns the reply's status (0: closed without one). */
int requestStatus (int port, const std::string& from, const std::string& request, std::string* body = nullptr)
{
    const int fd = connectLocal (port, from);
    if (fd < 0)
        return 0;
    sendAll (fd, request);
    const auto reply = readReply (fd, 5000);
    ::close (fd);
    const auto at = reply.find ("\r\n\r\n");
    if (reply.rfind ("HTTP/1.1 ", 0) != 0 || at == std::string::npos)
        return 0;
    if (body != nullptr)
        *body = reply.substr (at + 4);
    return std::atoi (reply.c_str() + 9);
}

/** Holds `count` connections from `addresses` loopback addresses open until endMs, while a
    normal client from 127.0.0.2 fetches the page every 100 ms (from many addresses: pairs and
    sends a fader command of strip type/index); the accept thread's CPU share is measured. */
FloodResult runFlood (int port, int count, int addresses, const juce::String& pin, int type, int index, double endMs)
{
    FloodResult result;
    std::atomic<bool> done { false };
    std::thread flooder ([&]
                         {
                             const int slow = count / 5;
                             std::vector<int> fds ((size_t) count, -1);
                             std::vector<size_t> sent ((size_t) count, 0);
                             std::vector<double> closedAt ((size_t) count, 0.0);
                             const std::string head = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string (port) + "\r\nX-Slow: ";
                             double nextTrickle = nowMs();
                             while (! done.load())
                             {
                                 for (size_t i = 0; i < fds.size() && ! done.load(); ++i)
                                 {
                                     if (fds[i] >= 0)
                                     {
                                         // Opened again a second after the server closed it.
                                         pollfd p { fds[i], POLLIN, 0 };
                                         char byte;
                                         if (::poll (&p, 1, 0) > 0 && ::recv (fds[i], &byte, 1, MSG_DONTWAIT) <= 0)
                                         {
                                             ::close (fds[i]);
                                             fds[i] = -1;
                                             closedAt[i] = nowMs();
                                         }
                                     }
                                     if (fds[i] < 0 && nowMs() - closedAt[i] > 1000.0)
                                     {
                                         fds[i] = connectLocal (port, floodSource (i, addresses));
                                         sent[i] = 0;
                                     }
                                 }
                                 if (nowMs() >= nextTrickle)
                                 {
                                     for (int i = 0; i < slow; ++i)
                                         if (fds[(size_t) i] >= 0 && sendAll (fds[(size_t) i], head.substr (sent[(size_t) i] % head.size(), 1)))
                                             ++sent[(size_t) i];
                                     nextTrickle = nowMs() + 500.0;
                                 }
                                 std::this_thread::sleep_for (std::chrono::milliseconds (20));
                             }
                             for (const int fd : fds)
                                 if (fd >= 0)
                                     ::close (fd); });

    // The flood takes a moment to build up before the normal client measures.
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    const auto ticksBefore = threadTicks (WebRemote::systemThreadName);
    const double measuredFrom = nowMs();
    while (nowMs() < endMs)
    {
        const double start = nowMs();
        const auto host = "Host: 127.0.0.1:" + std::to_string (port) + "\r\n";
        ++result.requests;
        if (addresses <= 1)
        {
            if (requestStatus (port, "127.0.0.2", "GET / HTTP/1.1\r\n" + host + "\r\n") == 200)
                ++result.answered;
        }
        else
        {
            const std::string pairBody = "{\"pin\":\"" + pin.toStdString() + "\"}";
            std::string reply;
            const int paired = requestStatus (port, "127.0.0.2", "POST /api/auth HTTP/1.1\r\n" + host + "Content-Type: application/json\r\nContent-Length: " + std::to_string (pairBody.size()) + "\r\n\r\n" + pairBody, &reply);
            const auto token = juce::JSON::parse (juce::String (reply))["token"].toString().toStdString();
            const auto command = juce::String::formatted ("{\"c\":\"fader\",\"t\":%d,\"i\":%d,\"db\":-12.0,\"ts\":%.3f}", type, index, nowMs()).toStdString();
            if (paired == 200
                && requestStatus (port, "127.0.0.2", "POST /api/cmd HTTP/1.1\r\n" + host + "Content-Type: application/json\r\nX-Token: " + token + "\r\nContent-Length: " + std::to_string (command.size()) + "\r\n\r\n" + command) == 200)
            {
                ++result.answered;
                ++result.commands;
            }
        }
        result.worstMs = juce::jmax (result.worstMs, nowMs() - start);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    const auto ticksAfter = threadTicks (WebRemote::systemThreadName);
    const double elapsedS = (nowMs() - measuredFrom) / 1000.0;
    result.acceptCpuPercent = -1.0; // no such thread
    if (ticksBefore >= 0 && ticksAfter >= ticksBefore && elapsedS > 0.0)
        result.acceptCpuPercent = 100.0 * (double) (ticksAfter - ticksBefore) / (double) ::sysconf (_SC_CLK_TCK) / elapsedS;
    done.store (true);
    flooder.join();
    return result;
}

int argValue (const juce::StringArray& args, const char* name, int fallback, int lo, int hi)
{
    const int k = args.indexOf (name);
    if (k < 0 || k + 1 >= args.size())
        return fallback;
    return juce::jlimit (lo, hi, args[k + 1].getIntValue());
}
} // namespace

int main (int argc, char** argv)
{
    constexpr const char* usageText = "usage: remoteload [--clients N] [--seconds S] [--flood N [--flood-addresses A]] | --serve S\n";
    if (toolstart::asksForHelp (argc, argv))
    {
        std::fputs (usageText, stdout);
        return 0;
    }
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    // Every option takes a whole number: an unknown one, or one without its number, is refused.
    const juce::StringArray options { "--clients", "--seconds", "--serve", "--flood", "--flood-addresses" };
    for (int i = 0; i < args.size(); i += 2)
        if (! options.contains (args[i]) || i + 1 >= args.size() || args[i + 1].isEmpty() || ! args[i + 1].containsOnly ("0123456789"))
        {
            std::fprintf (stderr, "remoteload: unknown option or missing number: %s\n%s", args[i].toRawUTF8(), usageText);
            return 2;
        }
    if (! toolstart::hasOwnDisplay ("remoteload"))
        return 1;
    const int clients = argValue (args, "--clients", 12, 1, WebRemote::maxSessions);
    const int seconds = argValue (args, "--seconds", 10, 1, 600);
    const int serveSeconds = argValue (args, "--serve", 0, 0, 86400);
    const int flood = argValue (args, "--flood", 0, 0, 20000);
    const int floodAddresses = argValue (args, "--flood-addresses", 1, 1, 10000);

    XInitThreads();
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("remoteload", {});
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    setenv ("ZANTU_AUDIO_DEVICES", "offline", 1);
    WebRemote::ignoreBrokenPipes();

    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        auto main = std::make_unique<MainComponent>();
        auto& remote = *main->webRemoteControl.server();
        remote.stop();
        remote.bindAddress = "127.0.0.1";
        const auto pin = WebRemote::makePin();
        {
            const juce::ScopedLock sl (remote.lock);
            remote.pin = pin;
        }
        remote.port = 0; // a free port
        remote.start();
        remote.port = remote.listeningPort();
        if (! remote.isRunning())
        {
            std::fprintf (stderr, "remoteload: no free port\n");
            status = 1;
        }
        else if (serveSeconds > 0)
        {
            std::printf ("listening 127.0.0.1:%d pin %s\n", remote.port, pin.toRawUTF8());
            std::fflush (stdout);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (serveSeconds * 1000);
        }
        else
        {
            if (main->mixer.strips.isEmpty())
                main->mixer.addChannel (ChannelStrip::Audio);
            const int type = (int) main->mixer.strips.getFirst()->channel().identity().type, index = main->mixer.strips.getFirst()->channel().identity().index;

            // Counts every command the main window runs, and how long it took to get there.
            std::atomic<int> applied { 0 };
            double worstDelayMs = 0.0;
            auto handler = remote.onCommand;
            remote.onCommand = [&, handler] (const juce::var& command)
            {
                const double sentAt = command["ts"];
                worstDelayMs = juce::jmax (worstDelayMs, nowMs() - sentAt);
                ++applied;
                handler (command);
            };
            // The device's first blocks are not the load's.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
            const auto dropoutsBefore = main->engine.dropoutCount.load() + (uint64_t) main->engine.overrunCount.load();

            const auto token = pairToken (remote.port, pin);
            std::vector<ClientResult> results ((size_t) clients);
            std::vector<std::thread> threads;
            const double start = nowMs(), end = start + seconds * 1000.0;
            for (int c = 0; c < clients; ++c)
                threads.emplace_back ([&, c]
                                      { results[(size_t) c] = runClient (remote.port, token, type, index, c, end); });
            FloodResult flooded;
            if (flood > 0)
                threads.emplace_back ([&]
                                      { flooded = runFlood (remote.port, flood, floodAddresses, pin, type, index, end); });
            while (nowMs() < end + 100.0)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            for (auto& t : threads)
                t.join();
            // The last commands still on their way.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

            int sent = 0, pushes = 0, connected = 0;
            for (const auto& r : results)
            {
                sent += r.sent;
                pushes += r.pushes;
                connected += r.connected ? 1 : 0;
            }
            const auto dropouts = main->engine.dropoutCount.load() + (uint64_t) main->engine.overrunCount.load() - dropoutsBefore;
            std::printf ("clients %d (%d connected), %d s: commands sent %.1f/s, applied %.1f/s, state pushes %.2f/s per client, "
                         "worst command delay %.1f ms, engine dropouts %llu\n",
                         clients,
                         connected,
                         seconds,
                         sent / (double) seconds,
                         applied.load() / (double) seconds,
                         connected > 0 ? pushes / (double) seconds / connected : 0.0,
                         worstDelayMs,
                         (unsigned long long) dropouts);
            status = connected == clients && applied.load() == sent + flooded.commands ? 0 : 1;
            if (flood > 0)
            {
                std::printf ("flood %d connections from %d address%s: %s worst delay %.1f ms (%d of %d answered), accept thread CPU %.1f %%, "
                             "connections closed at once %d, closed as idle %d\n",
                             flood,
                             floodAddresses,
                             floodAddresses == 1 ? "" : "es",
                             floodAddresses == 1 ? "normal request" : "a phone's pairing and command",
                             flooded.worstMs,
                             flooded.answered,
                             flooded.requests,
                             flooded.acceptCpuPercent,
                             remote.refusedConnections.load(),
                             remote.evictedConnections.load());
                status = flooded.answered == flooded.requests ? status : 1;
            }
            remote.onCommand = handler;
        }
        remote.stop();
        main.reset();
    }
    home.deleteRecursively();
    return status;
}
