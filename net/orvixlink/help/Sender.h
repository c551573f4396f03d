#pragma once

// help::Sender is the customer's half of the picture path. The application asks
// canSend before each capture and hands the capture over with sendFrame; the sender
// copies the changed pixels, encodes them on its worker thread with one FrameEncoder
// per window and sends "G" and "T" messages on "video". From "input" it answers
// pings, takes acknowledgements for the link controller and quality requests, and
// queues the helper's input events and window requests for the application. It also
// reports the customer's pointer, announces the link state, re-sends windows left at
// a worse rung and writes a statistics line each second.
//
// Threads: the application's thread (canSend, sendFrame, setPointer, the queues,
// linkInfo), the worker (encodes and sends), the peer's threads (handleInput) and the
// session's worker (attach, reset, the statistics and refresh steps). Lock order: the
// frame mutex before the in-flight, controller, queue and pointer mutexes; none is held
// while a notice or a peer send runs. The link is held as a shared pointer; a send
// takes its own copy first.

#include "net/orvixlink/help/Formats.h"
#include "net/orvixlink/help/FrameEncoder.h"
#include "net/orvixlink/help/Link.h"
#include "net/orvixlink/help/LinkController.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tamzo::orvixlink::help
{
/** One shared window of a capture. */
struct Surface
{
    int32_t id = 0; // 0 the main window
    int32_t layer = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    /** BGRA; null when nothing is new for this surface. */
    const uint8_t* pixels = nullptr;
    /** Bytes per row; 0 or less: width x 4. */
    int32_t stride = 0;
    bool present = false, closable = false, movable = false;
    std::string title;
    /** The areas that changed; empty: unknown. */
    std::vector<Rect> hints;
};

struct SenderLinkInfo
{
    uint8_t mode = 0;
    bool helperChose = false;
    int32_t rung = 2;
    int32_t level = 0, quality = 0;
    bool chroma444 = false;
    int32_t scale = 1;
    bool belowBest = false;
    int32_t fps = 0, targetFps = 0, sentKbps = 0;
    double smoothedDelayMs = 0.0, baseDelayMs = 0.0, linkRate = 0.0;
    uint32_t budget = 0;
    uint32_t downs[2] = {};
    int32_t linkStatesSent = 0, linkStatesFailed = 0;
};

class Sender
{
public:
    static constexpr size_t maxQueued = 512;
    static constexpr size_t maxSurfaces = 8;
    static constexpr size_t videoBufferLimit = 98304;
    using Clock = std::function<int64_t()>;

    /** clock: microseconds of a steady clock (the real one when empty). */
    Sender (int32_t maxFps, int32_t quality, int32_t workers, Clock clock = {});
    ~Sender();

    Sender (const Sender&) = delete;
    Sender& operator= (const Sender&) = delete;

    /** The input and window-request wakes (an item arrived into an empty queue) and the
        statistics line; empty functions remove them. */
    void setNotices (std::function<void()> inputWake, std::function<void()> requestWake,
                     std::function<void (const std::string&)> logLine);

    void attach (std::shared_ptr<Link> link);
    void reset();

    bool canSend();
    bool sendFrame (const std::vector<Surface>& surfaces, int64_t paintMicros);
    void setPointer (bool visible, float x, float y);
    bool nextInput (InputEvent& out);
    bool nextWindowRequest (WindowRequest& out);
    void setAppliedInput (uint32_t number) { appliedInput = number; }
    SenderLinkInfo linkInfo();
    void handleInput (const uint8_t* data, size_t size);

    void statisticsStep();
    void refreshStep();

    /** Whether an acknowledgement of frame `ack` covers `frame` (later numbers wrap around). */
    static bool covers (uint32_t ack, uint32_t frame) { return (int32_t) (ack - frame) >= 0; }
    size_t framesInFlight();

    /** Remote control paused by the customer: input and window requests are dropped. */
    std::atomic<bool> paused { false };

    const int32_t maxFps, quality, workers;

private:
    struct SurfaceState
    {
        int32_t x = 0, y = 0, width = 0, height = 0, layer = 0;
        bool present = false, closable = false, movable = false;
        std::string title;
        std::vector<uint8_t> pixels; // width x 4 a row
        bool sent = false, seen = false;
    };

    struct Record
    {
        uint8_t id = 0;
        uint32_t frame = 0;
        uint64_t captureUs = 0;
        uint32_t paintUs = 0;
        uint8_t layer = 0;
        int16_t x = 0, y = 0;
        uint16_t width = 0, height = 0;
        uint32_t appliedInput = 0;
        bool changed = false, removed = false, hasHints = false, hasPixels = false, infoChanged = false,
             forceFull = false;
        bool present = false, closable = false, movable = false;
        std::string title;
        std::vector<Rect> hints;
    };

    struct Capture
    {
        std::vector<Record> records;
        bool urgent = false;
    };

    struct InFlight
    {
        uint32_t frame = 0;
        uint64_t bytes = 0;
        int64_t sentUs = 0;
        uint64_t ackedAtSend = 0;
    };

    int64_t micros() const { return clock(); }
    int64_t millis() const { return clock() / 1000; }
    bool linkOpen (const std::shared_ptr<Link>& link) const { return link != nullptr && link->channelsOpen(); }
    bool mayCapture (bool counting); // frameMutex held
    bool inFlightBlocks (bool urgent);
    void pointerStep();
    void sendLinkState();
    void run();
    void encodeAndSend (Capture& capture);
    void resetLocked(); // frameMutex held

    const Clock clock;

    std::mutex noticeMutex;
    std::function<void()> onInput, onRequest; // noticeMutex
    std::function<void (const std::string&)> onLine; // noticeMutex

    LinkSlot link;

    std::mutex frameMutex;
    std::condition_variable work;
    std::condition_variable idle; // busy turned false (frameMutex)
    std::map<int, SurfaceState> surfaces; // frameMutex; read by the worker while busy
    std::optional<Capture> pendingCapture; // frameMutex
    std::atomic<bool> busy { false }, stopping { false }, resetEncoders { false };
    uint32_t frameCounter = 0; // frameMutex
    int64_t lastCaptureMs = 0, lastFullCompareMs = 0; // frameMutex
    std::map<int, std::unique_ptr<FrameEncoder>> encoders; // worker
    std::map<int, std::pair<int, int>> encodedSizes; // worker: the size each encoder last took

    std::atomic<uint32_t> appliedInput { 0 }, sentInput { 0 };

    std::mutex inFlightMutex;
    std::deque<InFlight> inFlight; // inFlightMutex
    uint64_t ackedBytes = 0; // inFlightMutex

    std::mutex controllerMutex;
    LinkController controller; // controllerMutex
    std::atomic<bool> helperChose { false };
    std::map<int, int> rungMap; // controllerMutex
    int64_t lastRefreshMs = 0; // controllerMutex
    std::atomic<int64_t> lastRefusedMs { 0 };

    std::mutex queueMutex;
    std::deque<InputEvent> inputs; // queueMutex
    std::deque<WindowRequest> requests; // queueMutex

    std::mutex pointerMutex;
    bool pointerVisible = false, pointerPending = false; // pointerMutex
    float pointerX = -1.0f, pointerY = -1.0f; // pointerMutex
    bool sentVisible = false; // pointerMutex
    float sentX = -1.0f, sentY = -1.0f; // pointerMutex
    int64_t lastPointerMs = 0; // pointerMutex

    // Statistics of the current period.
    std::atomic<bool> periodStarted { false };
    std::atomic<int64_t> periodStartMs { 0 };
    std::atomic<int32_t> framesSent { 0 }, captures { 0 }, skipsBusy { 0 }, skipsBuffer { 0 }, skipsInFlight { 0 },
        knownSurfaces { 0 }, linkStatesSent { 0 }, linkStatesFailed { 0 }, sentKbps { 0 };
    std::atomic<uint64_t> bytesSent { 0 }, encodeUs { 0 }, paintUs { 0 };

    std::thread worker;
};
} // namespace tamzo::orvixlink::help
