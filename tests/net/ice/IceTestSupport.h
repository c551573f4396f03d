#pragma once

// Shared pieces of the ICE and TURN tests: a recorder of transport log lines, an
// injected clock, the test PKI (a CA made per run with the openssl tool, whose file
// is SSL_CERT_FILE for the whole binary) and a loopback TCP listener.

#include "net/orvixlink/turn/TransportLog.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace icetest
{
class LogRecorder
{
public:
    LogRecorder();
    ~LogRecorder();
    std::vector<std::string> lines() const;
    bool contains (const std::string& text) const;
    size_t countOf (const std::string& text) const;
    bool waitFor (const std::string& text, int timeoutMs) const;

private:
    static void handle (void* user, tamzo::orvixlink::turn::LogLevel level, const char* line);
    mutable std::mutex lock;
    std::vector<std::string> recorded;
};

/** A clock the test moves by hand, installed for the fixture's life. */
class ManualClock
{
public:
    ManualClock();
    ~ManualClock();
    void set (int64_t ms) { nowMs.store (ms); }
    void advance (int64_t ms) { nowMs.fetch_add (ms); }

private:
    static int64_t read();
    static std::atomic<int64_t> nowMs;
};

struct Pki
{
    std::string directory;
    std::string caFile;
    /** For "localhost" and IP 127.0.0.1. */
    std::string serverCert;
    std::string serverKey;
    /** For "other.invalid" only. */
    std::string otherCert;
    std::string otherKey;
};

/** Makes the PKI once (before any TLS use) and points SSL_CERT_FILE at its CA. */
const Pki& testPki();
void removeTestPki();

/** A TCP listener on 127.0.0.1 with an ephemeral port. */
struct Listener
{
    Listener();
    ~Listener();
    int accept (int timeoutMs);
    int fd = -1;
    uint16_t port = 0;
};

bool waitUntil (const std::function<bool()>& condition, int timeoutMs);

/** A free UDP/TCP port on 127.0.0.1 (bound and released). */
uint16_t freePort();
/** A peer program run as a child process, spoken to in lines on its standard input and output
    (the interop peers in python). The destructor writes quitLine, closes the input and reaps the
    child, killing it when it has not ended within 5 s. */
class LinePeer
{
public:
    LinePeer (std::vector<std::string> args, std::string quitLine);
    ~LinePeer();
    LinePeer (const LinePeer&) = delete;
    LinePeer& operator= (const LinePeer&) = delete;

    /** True when the child was started. */
    bool started() const { return child > 0; }
    void write (const std::string& line);
    /** The next line; none after timeoutMs or once the child closed its output. */
    std::optional<std::string> nextLine (int timeoutMs);

private:
    pid_t child = -1;
    int input = -1, output = -1;
    std::string buffer, quit;
};
} // namespace icetest
