// linkprobe ADDRESS [--token T] [--device NAME] [--seconds N] [--send JSON]
//
// Runs one orvixlink handle against ADDRESS for N seconds (default 10) and
// prints every event as "event KIND PEER NUMBER TEXT" and every log line as
// "log LINE", one per line, in the order they happen. Without --token the
// handle is signed out. --send hands JSON to orvixlink_send_message once the
// service connection is up. Exits 0 after the time, 2 on a bad command line.

#include "net/orvixlink/orvixlink.h"
#include "tools/common/ToolStart.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace
{
struct Probe
{
    std::string token;
    std::mutex lock;
    std::condition_variable woken;
    bool pending = false;
};

int giveToken (void* user, char* buffer, int capacity)
{
    const auto* probe = static_cast<Probe*> (user);
    if (probe->token.empty() || probe->token.size() > (size_t) capacity)
        return 0;
    std::memcpy (buffer, probe->token.data(), probe->token.size());
    return (int) probe->token.size();
}

std::mutex outputLock;

void printLine (const std::string& line)
{
    const std::lock_guard<std::mutex> guard (outputLock);
    std::fwrite (line.data(), 1, line.size(), stdout);
    std::fputc ('\n', stdout);
    std::fflush (stdout);
}

void logLine (void*, const char* line) { printLine (std::string ("log ") + line); }

void wake (void* user)
{
    auto* probe = static_cast<Probe*> (user);
    {
        const std::lock_guard<std::mutex> guard (probe->lock);
        probe->pending = true;
    }
    probe->woken.notify_one();
}

/** Prints the usage to (standard error unless told); the status of a usage error. */
int usage (std::FILE* to = stderr)
{
    std::fprintf (to, "usage: linkprobe ADDRESS [--token T] [--device NAME] [--seconds N] [--send JSON]\n");
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    if (toolstart::asksForHelp (argc, argv))
    {
        usage (stdout);
        return 0;
    }
    if (argc < 2 || argv[1][0] == '-')
        return usage();
    Probe probe;
    std::string address = argv[1], device, toSend;
    double seconds = 10.0;
    for (int i = 2; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return usage();
        const char* value = argv[++i];
        if (option == "--token")
            probe.token = value;
        else if (option == "--device")
            device = value;
        else if (option == "--send")
            toSend = value;
        else if (option == "--seconds")
        {
            char* end = nullptr;
            seconds = std::strtod (value, &end);
            if (end == value || *end != '\0' || ! std::isfinite (seconds) || seconds < 0.0 || seconds > 86400.0)
                return usage();
        }
        else
            return usage();
    }

    orvixlink_config config;
    std::memset (&config, 0, sizeof (config));
    config.size = sizeof (config);
    config.serviceAddress = address.c_str();
    config.token = giveToken;
    config.tokenUser = &probe;
    config.log = logLine;
    config.wake = wake;
    config.wakeUser = &probe;
    config.deviceName = device.empty() ? nullptr : device.c_str();
    config.userAgent = "linkprobe";
    orvixlink* handle = orvixlink_create (&config);
    if (handle == nullptr)
    {
        std::fprintf (stderr, "linkprobe: the handle could not be made\n");
        return 1;
    }

    const auto end = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (seconds));
    bool sent = toSend.empty();
    while (std::chrono::steady_clock::now() < end)
    {
        {
            std::unique_lock<std::mutex> guard (probe.lock);
            probe.woken.wait_until (guard, end, [&probe]
                                    { return probe.pending; });
            probe.pending = false;
        }
        orvixlink_event e;
        while (orvixlink_next_event (handle, &e) == 1)
        {
            printLine ("event " + std::to_string (e.kind) + " " + std::to_string (e.peer) + " " + std::to_string (e.number) + " " + e.text);
            if (! sent && e.kind == ORVIXLINK_SERVICE_STATE && e.number == 4)
            {
                // The socket is flagged connected just after it reports the state.
                for (int tries = 0; tries < 100 && orvixlink_send_message (handle, toSend.c_str()) == 0; ++tries)
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
                sent = true;
            }
        }
    }
    orvixlink_destroy (handle);
    return 0;
}
