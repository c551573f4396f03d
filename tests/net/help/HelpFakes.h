/*
 * Lets a test stand in for what surrounds a help session. Text the session sends is kept in lists,
 * links are made by a factory that also holds on to them, and time is a number the test moves. The
 * test side reads copies taken under a lock, usually polled through waitFor, so it can look while
 * another thread is still writing. The factory and the clock hand out lambdas that point back at
 * them, so both must outlive whatever holds those lambdas.
 */
#pragma once

// Fakes of the help transport's surroundings: a channel that records what a session
// sends (and can refuse it), a link whose callbacks the test fires by hand, a factory
// that keeps every link it made, and a hand-driven clock. Every read and write of a fake
// is under its own lock; waits poll with a generous deadline.

#include "net/orvixlink/help/Channel.h"
#include "net/orvixlink/help/Link.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace helptest
{
using namespace tamzo::orvixlink::help;

/** Polls until `done` holds or `seconds` pass. */
inline bool waitFor (const std::function<bool()>& done, double seconds = 20.0)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds ((int) (seconds * 1000));
    while (! done())
    {
        // Checked after the condition has failed, so a wait of 0 seconds still tests it once, and
        // a condition that comes true during the last sleep still counts.
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

class FakeChannel : public Channel
{
public:
    bool send (const std::string& text) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Recorded before the refusal, so a refused text is in the attempts while taken, count and
        // has see accepted texts alone.
        attempts.push_back (text);
        if (! up)
            return false;
        sent.push_back (text);
        return true;
    }

    std::vector<std::string> taken()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return sent;
    }

    // Counts texts, not occurrences: "code code" and "code" give 2 for the fragment "code".
    size_t count (const std::string& fragment)
    {
        const std::lock_guard<std::mutex> guard (lock);
        size_t n = 0;
        for (const auto& s : sent)
            n += s.find (fragment) != std::string::npos ? 1 : 0;
        return n;
    }

    bool has (const std::string& text)
    {
        const std::lock_guard<std::mutex> guard (lock);
        for (const auto& s : sent)
            if (s == text)
                return true;
        return false;
    }

    void setUp (bool isUp)
    {
        const std::lock_guard<std::mutex> guard (lock);
        up = isUp;
    }

private:
    std::mutex lock;
    bool up = true;
    std::vector<std::string> sent, attempts;
};

class FakeLink : public Link
{
public:
    FakeLink (LinkRequest s, Callbacks c) : wanted (std::move (s)), callbacks (std::move (c)) {}

    void setRemote (const std::string& sdp) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        remote = sdp;
    }
    // A sink replaces the recording: the message is then not kept and the sink's answer is
    // returned whatever the open flag says. It runs without the lock, so it may call back into
    // this link.
    bool sendVideo (const std::vector<uint8_t>& m) override
    {
        if (videoSink)
            return videoSink (m);
        const std::lock_guard<std::mutex> guard (lock);
        video.push_back (m);
        // The message is kept even when the link is closed and false is returned, so videoSent
        // also lists refused messages.
        return open;
    }
    bool sendInput (const std::vector<uint8_t>& m) override
    {
        if (inputSink)
            return inputSink (m);
        const std::lock_guard<std::mutex> guard (lock);
        input.push_back (m);
        return open;
    }
    size_t videoBuffered() const override { return buffered; }
    bool channelsOpen() const override { return open; }
    // Raises a flag and nothing else: the link still reads as open and no callback fires until the
    // test calls one.
    void dropConnection() override { dropped = true; }
    std::string statusText() const override { return "fake"; }
    std::string relaySummary() const override { return "relay only"; }
    bool localNetworkBlocked() const override { return blocked; }

    std::string remoteText()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return remote;
    }
    std::vector<std::vector<uint8_t>> videoSent()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return video;
    }
    std::vector<std::vector<uint8_t>> inputSent()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return input;
    }
    // Works on the copy from videoSent, which takes the lock itself. Taking it here as well would
    // deadlock, since the mutex is not recursive.
    size_t videoOf (char letter)
    {
        size_t n = 0;
        for (const auto& m : videoSent())
            n += ! m.empty() && m[0] == (uint8_t) letter ? 1 : 0;
        return n;
    }
    size_t inputOf (char letter)
    {
        size_t n = 0;
        for (const auto& m : inputSent())
            n += ! m.empty() && m[0] == (uint8_t) letter ? 1 : 0;
        return n;
    }

    const LinkRequest wanted;
    const Callbacks callbacks;
    std::atomic<bool> open { true };
    std::atomic<size_t> buffered { 0 };
    std::atomic<bool> dropped { false }, blocked { false };
    /** Set before use to forward the channels (a pipe to the other side). */
    std::function<bool (const std::vector<uint8_t>&)> videoSink, inputSink;

private:
    std::mutex lock;
    std::string remote;
    std::vector<std::vector<uint8_t>> video, input;
};

class FakeFactory
{
public:
    LinkFactory factory()
    {
        return [this] (const LinkRequest& wanted, Link::Callbacks callbacks) -> std::shared_ptr<Link>
        {
            auto link = std::make_shared<FakeLink> (wanted, std::move (callbacks));
            const std::lock_guard<std::mutex> guard (lock);
            // The factory shares ownership, so a link can still be inspected after the session has
            // let go of it.
            links.push_back (link);
            return link;
        };
    }

    size_t made()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return links.size();
    }

    // Gives null for a link not made yet, so a test can poll for it.
    std::shared_ptr<FakeLink> link (size_t i)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return i < links.size() ? links[i] : nullptr;
    }

private:
    std::mutex lock;
    std::vector<std::shared_ptr<FakeLink>> links;
};

/** Microseconds that move only when the test says so. */
struct FakeClock
{
    std::atomic<int64_t> us { 1'000'000'000 };
    std::function<int64_t()> fn()
    {
        return [this]
        { return us.load(); };
    }
    void advanceMs (int64_t ms) { us += ms * 1000; }
};
} // namespace helptest
