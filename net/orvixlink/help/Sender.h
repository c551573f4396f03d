#pragma once

// The customer side's picture sender and input queue, and the helper side's
// picture receiver and input sender, as the library's help host uses them.
// This is their first form: the queues, the notices, the picture lock and
// the settings are real; no picture link is made yet, so a Sender never has a
// peer to send to and a Receiver never has one to send input to. The feed
// operations ("...FromLink") are where the link puts what arrives; tests call
// them directly. Every operation is safe from any thread; notices are called
// with no lock of the object held.

#include "net/orvixlink/help/Picture.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tamzo::orvixlink::help
{
/** One input event of the helper, as the customer's host applies it. */
struct InputEvent
{
    int32_t sequence = 0;
    uint8_t kind = 0; // 1 move, 2 button down, 3 button up, 4 wheel, 5 key
    uint8_t window = 0;
    float x = 0.0f, y = 0.0f;
    uint8_t buttons = 0;
    uint8_t modifiers = 0;
    float wheelX = 0.0f, wheelY = 0.0f;
    bool smooth = false, reversed = false;
    uint8_t keyClass = 0;
    uint16_t key = 0;
};

/** A move or close request for one shared window. */
struct WindowRequest
{
    uint8_t kind = 0; // 1 close, otherwise move
    uint8_t window = 0;
    int16_t x = 0, y = 0;
};

/** One shared window as the customer's host captured it. */
struct Surface
{
    uint8_t id = 0;
    uint8_t order = 0;
    Rect rect;
    const uint8_t* pixels = nullptr;
    int32_t stride = 0;
    std::vector<Rect> changed;
    bool present = false, flagA = false, flagB = false;
    std::string title;
};

struct SenderLink
{
    int32_t preference = 0; // 0 balance, 1 quality, 2 speed
    bool chosenByHelper = false;
    int32_t rung = 0;
    Rung rungInUse = rungs[2];
    bool beyondLimit = false;
    int32_t figure = 0;
    int32_t preferenceSetting = 0;
    int32_t kbps = 0;
    double queueMs = 0.0;
};

class Sender
{
public:
    static constexpr size_t maxQueued = 512;

    Sender (int32_t maxPicturesPerSecond, int32_t jpegQuality, int32_t encoderSetting);

    /** The three notices; set by the owner (empty functions remove them). */
    void setNotices (std::function<void()> inputWaiting, std::function<void()> windowRequestWaiting, std::function<void (const std::string&)> text);

    bool canSend();
    bool sendFrame (const std::vector<Surface>& surfaces, int64_t captureMs);
    void setPointer (bool visible, float x, float y);
    bool nextInput (InputEvent& out);
    bool nextWindowRequest (WindowRequest& out);
    void setAppliedInput (int32_t sequence) { appliedInput = sequence; }
    int32_t appliedInputNow() const { return appliedInput.load(); }
    SenderLink linkInfo();

    /** What arrives from the helper; false when the queue is full (the event is dropped). The
        input-waiting (or request-waiting) notice fires when the queue was empty. */
    bool inputFromLink (const InputEvent& event);
    bool windowRequestFromLink (const WindowRequest& request);
    void textFromLink (const std::string& text);

    const int32_t minFrameGapMs;
    const int32_t startQuality;
    const int32_t encoderSetting;

private:
    std::mutex lock;
    std::deque<InputEvent> inputs; // lock
    std::deque<WindowRequest> requests; // lock
    std::function<void()> onInput, onRequest; // lock
    std::function<void (const std::string&)> onText; // lock
    bool pointerVisible = false; // lock
    float pointerX = 0.0f, pointerY = 0.0f; // lock
    std::atomic<int32_t> appliedInput { 0 };
};

struct ViewWindow
{
    uint8_t id = 0;
    uint8_t order = 0;
    Rect rect;
    std::vector<uint8_t> pixels;
    int32_t stride = 0;
    int32_t updates = 0;
    bool flagA = false, flagB = false;
    std::string title;
};

struct View
{
    std::vector<ViewWindow> windows;
    Rect bounds;
    bool pointerVisible = false;
    float pointerX = 0.0f, pointerY = 0.0f;
    bool paused = false;
};

struct ReceiverStats
{
    int32_t picturesPerSecond = 0;
    double latencyMs = 0.0;
    int32_t samples = 0;
    double medianMs = 0.0, p95Ms = 0.0, meanMs = 0.0;
};

struct ReceiverLink
{
    bool connected = false;
    uint8_t second = 0;
    bool fresh = false;
    uint8_t path[5] = { 0, 0, 0, 0, 0 };
    int32_t figureA = -1, figureB = -1;
    int32_t picturesPerSecond = 0;
    int32_t rate = 0;
};

class Receiver
{
public:
    Receiver() = default;

    void setNotices (std::function<void()> viewChanged, std::function<void (const std::string&)> text);

    /** Takes the picture lock (held until releaseView, on the same thread), clears the changed
        mark and gives the view. */
    const View& view();
    void releaseView();
    /** The window's flags and title; false when no such window. */
    bool window (int id, bool& flagA, bool& flagB, std::string& title);
    bool closeWindow (int id);
    bool moveWindow (int id, int x, int y);
    bool sendInput (const InputEvent& event);
    ReceiverStats stats();
    void setQuality (int32_t quality);
    int32_t quality() const { return pictureQuality.load(); }
    ReceiverLink linkInfo();
    bool connected() const { return peerConnected.load(); }

    /** A new view from the link (waits for the picture lock); the view-changed notice fires
        when the view was not already marked changed. */
    void viewFromLink (View next);
    /** Round-trip samples (ms) of input events, as the link measures them. */
    void roundTripFromLink (double ms);
    void textFromLink (const std::string& text);
    void connectedFromLink (bool connected) { peerConnected = connected; }

private:
    std::mutex pictureLock;
    View current; // pictureLock
    std::atomic<bool> changedMark { false };
    std::mutex lock;
    std::function<void()> onViewChanged; // lock
    std::function<void (const std::string&)> onText; // lock
    std::vector<double> roundTrips; // lock
    std::atomic<int32_t> pictureQuality { 0 };
    std::atomic<bool> qualityDue { false };
    std::atomic<bool> peerConnected { false };
};
} // namespace tamzo::orvixlink::help
