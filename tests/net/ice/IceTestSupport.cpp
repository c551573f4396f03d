/*
 * Gives the ICE and TURN tests their surroundings: captured log lines, a clock moved by hand,
 * certificates, loopback sockets and child processes. LogRecorder and ManualClock install a
 * process-wide hook of the transport code in their constructor and clear it in their destructor,
 * so two of the same kind must not overlap. testPki() runs the openssl tool on its first call and
 * sets SSL_CERT_FILE, which has to happen before TLS reads that variable. waitFor() and LinePeer's
 * destructor wait through waitUntil(), which goes by the steady clock and so ignores ManualClock.
 */
#include "tests/net/ice/IceTestSupport.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace icetest
{
using tamzo::orvixlink::turn::LogLevel;

LogRecorder::LogRecorder()
{
    tamzo::orvixlink::turn::setLogHandler (&LogRecorder::handle, this);
}

LogRecorder::~LogRecorder()
{
    tamzo::orvixlink::turn::setLogHandler (nullptr, nullptr);
}

void LogRecorder::handle (void* user, LogLevel, const char* line)
{
    auto* self = static_cast<LogRecorder*> (user);
    // Lines may be logged from another thread than the one reading them, so the handler takes the
    // same mutex as lines() and countOf().
    const std::lock_guard<std::mutex> guard (self->lock);
    self->recorded.emplace_back (line);
}

std::vector<std::string> LogRecorder::lines() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return recorded;
}

bool LogRecorder::contains (const std::string& text) const
{
    return countOf (text) > 0;
}

// Counts matching lines, not matches: a line that holds the text twice adds one.
size_t LogRecorder::countOf (const std::string& text) const
{
    const std::lock_guard<std::mutex> guard (lock);
    size_t n = 0;
    for (const auto& l : recorded)
        if (l.find (text) != std::string::npos)
            ++n;
    return n;
}

bool LogRecorder::waitFor (const std::string& text, int timeoutMs) const
{
    // The mutex is taken anew for each check and is free during the sleeps between, so the handler
    // can add the awaited line.
    return waitUntil ([&]
                      { return contains (text); },
                      timeoutMs);
}

// Static because the clock hook is a plain function pointer without a user argument.
std::atomic<int64_t> ManualClock::nowMs { 0 };

ManualClock::ManualClock()
{
    // Stored before the hook goes in, so the first read through it already sees this fixture's
    // start and not the time an earlier test left behind.
    nowMs.store (1000000);
    tamzo::orvixlink::turn::setClockForTesting (&ManualClock::read);
}

ManualClock::~ManualClock()
{
    tamzo::orvixlink::turn::setClockForTesting (nullptr);
}

int64_t ManualClock::read()
{
    return nowMs.load();
}

namespace
{
bool run (const std::string& command)
{
    return std::system ((command + " >/dev/null 2>&1").c_str()) == 0;
}

Pki makePki()
{
    Pki pki;
    // mkdtemp() writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/zantu-ice-pki-XXXXXX";
    const char* made = ::mkdtemp (pattern);
    pki.directory = made != nullptr ? made : "/tmp";
    const std::string d = pki.directory;
    pki.caFile = d + "/ca.pem";
    pki.serverCert = d + "/server.pem";
    pki.serverKey = d + "/server.key";
    pki.otherCert = d + "/other.pem";
    pki.otherKey = d + "/other.key";
    run ("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=ZantuTestCA -keyout " + d + "/ca.key -out " + pki.caFile);
    const auto leaf = [&] (const std::string& name, const std::string& subject, const std::string& altNames)
    {
        run ("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=" + subject + " -keyout " + d + "/" + name + ".key -out " + d + "/" + name + ".csr");
        // The temporary stream closes at the end of this statement, so the extension file is
        // complete before openssl reads it on the next line.
        std::ofstream (d + "/" + name + ".ext") << "subjectAltName=" << altNames << "\nbasicConstraints=CA:FALSE\n";
        run ("openssl x509 -req -in " + d + "/" + name + ".csr -CA " + pki.caFile + " -CAkey " + d + "/ca.key -CAcreateserial -days 2 -extfile " + d + "/" + name + ".ext -out " + d + "/" + name + ".pem");
    };
    leaf ("server", "localhost", "DNS:localhost,IP:127.0.0.1");
    leaf ("other", "other.invalid", "DNS:other.invalid");
    ::setenv ("SSL_CERT_FILE", pki.caFile.c_str(), 1);
    ::unsetenv ("SSL_CERT_DIR");
    return pki;
}
} // namespace

void removeTestPki()
{
    std::error_code ignored;
    std::filesystem::remove_all (testPki().directory, ignored);
}

const Pki& testPki()
{
    // The static local makes the PKI once, on the first call, even when several threads call at
    // the same time; later calls return the same paths.
    static const Pki pki = makePki();
    return pki;
}

Listener::Listener()
{
    fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    ::bind (fd, reinterpret_cast<sockaddr*> (&a), sizeof (a));
    ::listen (fd, 8);
    socklen_t length = sizeof (a);
    ::getsockname (fd, reinterpret_cast<sockaddr*> (&a), &length);
    // The port was left at 0 for bind(), so the system chose one; getsockname() has just written
    // it into the address.
    port = ntohs (a.sin_port);
}

Listener::~Listener()
{
    if (fd >= 0)
        ::close (fd);
}

// Returns a blocking socket that the caller must close, or -1 when no client came in time.
int Listener::accept (int timeoutMs)
{
    pollfd p { fd, POLLIN, 0 };
    if (::poll (&p, 1, timeoutMs) != 1)
        return -1;
    return ::accept4 (fd, nullptr, nullptr, SOCK_CLOEXEC);
}

bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (std::chrono::steady_clock::now() < end)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    // One last check after the time is up, so a timeout of 0 still tests the condition once.
    return condition();
}

uint16_t freePort()
{
    // A port free for UDP and for TCP alike (a server listens on both): the system's choice for
    // UDP, kept when a TCP socket can bind it too.
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        const int udp = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        ::bind (udp, reinterpret_cast<sockaddr*> (&a), sizeof (a));
        socklen_t length = sizeof (a);
        ::getsockname (udp, reinterpret_cast<sockaddr*> (&a), &length);
        const int tcp = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool both = ::bind (tcp, reinterpret_cast<sockaddr*> (&a), sizeof (a)) == 0;
        ::close (tcp);
        ::close (udp);
        if (both)
            return ntohs (a.sin_port);
    }
    return 0;
}
LinePeer::LinePeer (std::vector<std::string> args, std::string quitLine)
    : quit (std::move (quitLine))
{
    // Index 0 is the reading end and 1 the writing end. Both pipes are close-on-exec; the dup2()
    // copies are not, so the peer program inherits just its standard streams and sees end of file
    // once the parent closes its input.
    int toChild[2], fromChild[2];
    if (::pipe2 (toChild, O_CLOEXEC) != 0)
        return;
    if (::pipe2 (fromChild, O_CLOEXEC) != 0)
    {
        ::close (toChild[0]);
        ::close (toChild[1]);
        return;
    }
    child = ::fork();
    if (child == 0)
    {
        ::dup2 (toChild[0], STDIN_FILENO);
        ::dup2 (fromChild[1], STDOUT_FILENO);
        std::vector<char*> argv;
        // execv() does not search PATH, so the first argument has to be the program's path.
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        ::execv (argv[0], argv.data());
        ::_exit (127);
    }
    ::close (toChild[0]);
    ::close (fromChild[1]);
    input = toChild[1];
    output = fromChild[0];
}

LinePeer::~LinePeer()
{
    if (input >= 0)
    {
        write (quit);
        ::close (input);
    }
    if (child > 0)
    {
        int status = 0;
        if (! waitUntil ([&]
                         { return ::waitpid (child, &status, WNOHANG) == child; },
                         5000))
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, &status, 0);
        }
    }
    if (output >= 0)
        ::close (output);
}

void LinePeer::write (const std::string& line)
{
    const std::string text = line + "\n";
    size_t done = 0;
    // A pipe may take part of the text, so the rest is sent in further turns; an error drops what
    // is left.
    while (input >= 0 && done < text.size())
    {
        const auto n = ::write (input, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += (size_t) n;
    }
}

std::optional<std::string> LinePeer::nextLine (int timeoutMs)
{
    // Fixed once, so a peer that sends its line in small pieces cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        // Looks in the buffer before reading, as one read may bring several lines: from "a\nb\nc"
        // this returns "a" and keeps "b\nc" for later calls.
        const auto newline = buffer.find ('\n');
        if (newline != std::string::npos)
        {
            const auto line = buffer.substr (0, newline);
            buffer.erase (0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || output < 0)
            return std::nullopt;
        pollfd p { output, POLLIN, 0 };
        if (::poll (&p, 1, (int) left) <= 0)
            continue;
        char chunk[65536];
        const auto n = ::read (output, chunk, sizeof chunk);
        // At end of file an unfinished last line stays in the buffer and is not returned.
        if (n <= 0)
            return std::nullopt;
        buffer.append (chunk, (size_t) n);
    }
}
} // namespace icetest
