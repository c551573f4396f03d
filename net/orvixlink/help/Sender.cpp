#include "net/orvixlink/help/Sender.h"

#include <algorithm>
#include <cmath>

namespace tamzo::orvixlink::help
{
Sender::Sender (int32_t maxPicturesPerSecond, int32_t jpegQuality, int32_t setting)
    : minFrameGapMs (1000 / std::max (1, maxPicturesPerSecond)), startQuality (jpegQuality), encoderSetting (setting)
{
}

void Sender::setNotices (std::function<void()> inputWaiting, std::function<void()> windowRequestWaiting, std::function<void (const std::string&)> text)
{
    const std::lock_guard<std::mutex> guard (lock);
    onInput = std::move (inputWaiting);
    onRequest = std::move (windowRequestWaiting);
    onText = std::move (text);
}

bool Sender::canSend() { return false; } // no picture link yet

bool Sender::sendFrame (const std::vector<Surface>&, int64_t) { return false; }

void Sender::setPointer (bool visible, float x, float y)
{
    const std::lock_guard<std::mutex> guard (lock);
    pointerVisible = visible;
    pointerX = std::isfinite (x) ? x : 0.0f;
    pointerY = std::isfinite (y) ? y : 0.0f;
}

bool Sender::nextInput (InputEvent& out)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (inputs.empty())
        return false;
    out = inputs.front();
    inputs.pop_front();
    return true;
}

bool Sender::nextWindowRequest (WindowRequest& out)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (requests.empty())
        return false;
    out = requests.front();
    requests.pop_front();
    return true;
}

SenderLink Sender::linkInfo() { return {}; }

bool Sender::inputFromLink (const InputEvent& event)
{
    std::function<void()> notice;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (inputs.size() >= maxQueued)
            return false;
        if (inputs.empty())
            notice = onInput;
        inputs.push_back (event);
    }
    if (notice)
        notice();
    return true;
}

bool Sender::windowRequestFromLink (const WindowRequest& request)
{
    std::function<void()> notice;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (requests.size() >= maxQueued)
            return false;
        if (requests.empty())
            notice = onRequest;
        requests.push_back (request);
    }
    if (notice)
        notice();
    return true;
}

void Sender::textFromLink (const std::string& text)
{
    std::function<void (const std::string&)> notice;
    {
        const std::lock_guard<std::mutex> guard (lock);
        notice = onText;
    }
    if (notice)
        notice (text);
}

void Receiver::setNotices (std::function<void()> viewChanged, std::function<void (const std::string&)> text)
{
    const std::lock_guard<std::mutex> guard (lock);
    onViewChanged = std::move (viewChanged);
    onText = std::move (text);
}

const View& Receiver::view()
{
    pictureLock.lock();
    changedMark = false;
    return current;
}

void Receiver::releaseView() { pictureLock.unlock(); }

bool Receiver::window (int id, bool& flagA, bool& flagB, std::string& title)
{
    const std::lock_guard<std::mutex> guard (pictureLock);
    for (const ViewWindow& w : current.windows)
        if (w.id == id)
        {
            flagA = w.flagA;
            flagB = w.flagB;
            title = w.title;
            return true;
        }
    return false;
}

// No input channel to the customer yet: every request finds no peer.
bool Receiver::closeWindow (int) { return peerConnected.load(); }
bool Receiver::moveWindow (int, int, int) { return peerConnected.load(); }
bool Receiver::sendInput (const InputEvent&) { return peerConnected.load(); }

ReceiverStats Receiver::stats()
{
    ReceiverStats s;
    std::vector<double> sorted;
    {
        const std::lock_guard<std::mutex> guard (lock);
        sorted = roundTrips;
    }
    if (sorted.empty())
        return s;
    std::sort (sorted.begin(), sorted.end());
    const auto at = [&sorted] (double share)
    {
        const auto n = (double) sorted.size();
        const auto index = (size_t) std::max (0.0, std::ceil (n * share) - 1.0);
        return sorted[std::min (index, sorted.size() - 1)];
    };
    s.samples = (int32_t) sorted.size();
    s.medianMs = at (0.5);
    s.p95Ms = at (0.95);
    double sum = 0.0;
    for (double v : sorted)
        sum += v;
    s.meanMs = sum / (double) sorted.size();
    return s;
}

void Receiver::setQuality (int32_t quality)
{
    pictureQuality = quality;
    qualityDue = true;
}

ReceiverLink Receiver::linkInfo()
{
    ReceiverLink l;
    l.connected = peerConnected.load();
    return l;
}

void Receiver::viewFromLink (View next)
{
    {
        const std::lock_guard<std::mutex> guard (pictureLock);
        current = std::move (next);
    }
    if (changedMark.exchange (true))
        return;
    std::function<void()> notice;
    {
        const std::lock_guard<std::mutex> guard (lock);
        notice = onViewChanged;
    }
    if (notice)
        notice();
}

void Receiver::roundTripFromLink (double ms)
{
    if (! std::isfinite (ms) || ms < 0.0)
        return;
    const std::lock_guard<std::mutex> guard (lock);
    roundTrips.push_back (ms);
    if (roundTrips.size() > 256)
        roundTrips.erase (roundTrips.begin());
}

void Receiver::textFromLink (const std::string& text)
{
    std::function<void (const std::string&)> notice;
    {
        const std::lock_guard<std::mutex> guard (lock);
        notice = onText;
    }
    if (notice)
        notice (text);
}
} // namespace tamzo::orvixlink::help
