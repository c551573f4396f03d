#include "tests/net/FakeService.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tamzo::orvixlink::fake
{
namespace
{
const std::string script = std::string (ZANTU_NET_TEST_DIR) + "/fake_service.py";

std::string caFolder()
{
    static const std::string folder = []
    {
        char pattern[] = "/tmp/zantu-net-ca-XXXXXX";
        const char* made = ::mkdtemp (pattern);
        return made != nullptr ? std::string (made) : std::string();
    }();
    return folder;
}

int spawn (const std::vector<std::string>& args, int* in, int* out)
{
    int toChild[2] = { -1, -1 }, fromChild[2] = { -1, -1 };
    if (in != nullptr && ::pipe2 (toChild, O_CLOEXEC) != 0)
        return -1;
    if (out != nullptr && ::pipe2 (fromChild, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    if (in != nullptr)
        posix_spawn_file_actions_adddup2 (&actions, toChild[0], 0);
    if (out != nullptr)
        posix_spawn_file_actions_adddup2 (&actions, fromChild[1], 1);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);
    pid_t pid = -1;
    const int r = ::posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    if (in != nullptr)
    {
        ::close (toChild[0]);
        *in = toChild[1];
    }
    if (out != nullptr)
    {
        ::close (fromChild[1]);
        *out = fromChild[0];
    }
    return r == 0 ? pid : -1;
}
} // namespace

namespace
{
/** The library collects its trust anchors once per process, so the CA is made before any test
    connects, whichever runs first. */
class TestCaEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE (useTestCa()) << "the per-run CA could not be made"; }
};

[[maybe_unused]] ::testing::Environment* const testCa = ::testing::AddGlobalTestEnvironment (new TestCaEnvironment);
} // namespace

bool useTestCa()
{
    static const bool made = []
    {
        const std::string folder = caFolder();
        if (folder.empty())
            return false;
        const int pid = spawn ({ ZANTU_DEBIAN_PYTHON, script, "--make-ca", folder }, nullptr, nullptr);
        int status = 0;
        if (pid < 0 || ::waitpid (pid, &status, 0) != pid || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
            return false;
        ::setenv ("SSL_CERT_FILE", (folder + "/ca.pem").c_str(), 1);
        ::unsetenv ("SSL_CERT_DIR");
        return true;
    }();
    return made;
}

FakeService::FakeService (const std::string& leaf, const std::string& upgrade)
{
    if (! useTestCa())
        return;
    pid = spawn ({ ZANTU_DEBIAN_PYTHON, script, "--ca", caFolder(), "--leaf", leaf, "--upgrade", upgrade, "--lifetime", "90" }, &toChild, &fromChild);
    if (pid < 0)
        return;
    reader = std::thread ([this]
                          { readLoop(); });
    const Json listening = waitEvent ("listening", 0, 15000);
    port = listening.get ("port").intOr (0);
}

FakeService::~FakeService()
{
    if (pid > 0)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }
    if (toChild >= 0)
        ::close (toChild);
    if (reader.joinable())
        reader.join();
    if (fromChild >= 0)
        ::close (fromChild);
}

std::string FakeService::url (const std::string& path) const { return "wss://127.0.0.1:" + std::to_string (port) + path; }

void FakeService::readLoop()
{
    std::string pending;
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = ::read (fromChild, buffer, sizeof (buffer));
        if (got <= 0)
            break;
        pending.append (buffer, (size_t) got);
        size_t end;
        while ((end = pending.find ('\n')) != std::string::npos)
        {
            Json event = json::parse (std::string_view (pending).substr (0, end));
            pending.erase (0, end + 1);
            const std::lock_guard<std::mutex> guard (lock);
            seen.push_back (std::move (event));
            changed.notify_all();
        }
    }
}

void FakeService::command (const Json& cmd)
{
    const std::string line = cmd.write() + "\n";
    size_t done = 0;
    while (done < line.size())
    {
        const ssize_t n = ::write (toChild, line.data() + done, line.size() - done);
        if (n <= 0)
            return;
        done += (size_t) n;
    }
}

namespace
{
std::string hex (const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
    {
        out.push_back (digits[c >> 4]);
        out.push_back (digits[c & 15]);
    }
    return out;
}
} // namespace

void FakeService::send (const std::string& text)
{
    Json cmd = Json::makeObject();
    cmd["do"] = "send";
    cmd["text"] = text;
    command (cmd);
}

void FakeService::raw (const std::string& bytes)
{
    Json cmd = Json::makeObject();
    cmd["do"] = "raw";
    cmd["hex"] = hex (bytes);
    command (cmd);
}

void FakeService::close (int code, const std::string& reason)
{
    Json cmd = Json::makeObject();
    cmd["do"] = "close";
    cmd["code"] = code;
    cmd["reason"] = reason;
    command (cmd);
}

FakeService::Json FakeService::waitFor (const std::function<bool (const Json&)>& test, int timeoutMs, size_t from)
{
    std::unique_lock<std::mutex> guard (lock);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    size_t matched = 0;
    for (;;)
    {
        matched = 0;
        for (const auto& e : seen)
            if (test (e) && matched++ == from)
                return e;
        if (changed.wait_until (guard, deadline) == std::cv_status::timeout)
        {
            matched = 0;
            for (const auto& e : seen)
                if (test (e) && matched++ == from)
                    return e;
            return Json();
        }
    }
}

FakeService::Json FakeService::waitEvent (const std::string& kind, size_t skip, int timeoutMs)
{
    return waitFor ([&kind] (const Json& e)
                    { return e.get ("event").stringOr ("") == kind; },
                    timeoutMs,
                    skip);
}

std::string FakeService::waitMessage (size_t skip, int timeoutMs)
{
    const Json e = waitEvent ("message", skip, timeoutMs);
    return e.get ("text").stringOr ("<none>");
}

std::vector<FakeService::Json> FakeService::events()
{
    const std::lock_guard<std::mutex> guard (lock);
    return seen;
}

std::vector<std::string> FakeService::messages()
{
    std::vector<std::string> out;
    for (const auto& e : events())
        if (e.get ("event").stringOr ("") == "message")
            out.push_back (e.get ("text").stringOr (""));
    return out;
}
} // namespace tamzo::orvixlink::fake
