#pragma once

// The scripted service of fake_service.py, started and killed by a test: wss
// on 127.0.0.1 with a certificate from the CA made once per test process
// (useTestCa sets SSL_CERT_FILE to it before the library's first connection).
// Events arrive as parsed JSON lines on a reader thread; tests wait for them
// with a time limit.

#include "net/orvixlink/core/Json.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tamzo::orvixlink::fake
{
/** Makes the per-run CA (once) and points SSL_CERT_FILE at it; false when that failed. */
bool useTestCa();

class FakeService
{
public:
    using Json = json::Value;

    /** leaf: "trusted", "othername" or "untrusted"; upgrade: "normal", "refuse", "badaccept", "silent". */
    explicit FakeService (const std::string& leaf = "trusted", const std::string& upgrade = "normal");
    ~FakeService();

    bool running() const { return port > 0; }
    std::string url (const std::string& path = "/ws") const;

    /** Sends one command object (its "do" and members). */
    void command (const Json& cmd);
    void send (const std::string& text);
    void raw (const std::string& bytes);
    void close (int code, const std::string& reason);

    /** Waits until an event satisfies the test; returns it (null on time-out). Events are
        kept, so a later wait sees them too; from skips that many earlier ones. */
    Json waitFor (const std::function<bool (const Json&)>& test, int timeoutMs = 5000, size_t from = 0);
    /** The next message text of connection n (any when 0) after the first `skip` ones. */
    std::string waitMessage (size_t skip = 0, int timeoutMs = 5000);
    Json waitEvent (const std::string& kind, size_t skip = 0, int timeoutMs = 5000);
    std::vector<Json> events();
    std::vector<std::string> messages();

    int port = 0;

private:
    void readLoop();

    int pid = -1;
    int toChild = -1, fromChild = -1;
    std::thread reader;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Json> seen;
};
} // namespace tamzo::orvixlink::fake
