#pragma once

// help::Receiver is the helper's half of the picture path. It paints the customer's
// "T" tiles into one buffer per remote window (at most 8), keeps their window info,
// acknowledges every accepted picture message and lends the whole picture to the
// application (view ... releaseView). It sends the supporter's input, window
// requests and quality choice on "input", pings four times a second to relate the
// two clocks, and measures frame rate, bandwidth, latencies and input round trips.
//
// Threads: the peer's threads (handleVideo, handleInput), the receiver's worker (the
// 250 ms tick), the application's thread (view, releaseView, window requests,
// sendInput, stats, linkInfo, setQuality) and the session's worker (begin, stop,
// setReconnecting). Lock order: the decode lock, then the picture lock, then the
// statistics mutex; the link mutex alone. view returns holding the picture lock until
// releaseView on the same thread. No lock is held while a notice or a send runs.
//
// Each surface has two buffers: the shown one, which the view reads under the picture
// lock, and the one a message is painted into under the decode lock alone, so that no
// decode holds up the view. Once painted, the two change places under the picture lock;
// the buffer now behind is brought up to date (the areas painted since) before the next
// message is painted into it.

#include "net/orvixlink/core/SerialWorker.h"
#include "net/orvixlink/help/Formats.h"
#include "net/orvixlink/help/FrameDecoder.h"
#include "net/orvixlink/help/PictureGeometry.h"

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tamzo::orvixlink::help
{
struct ViewSurface
{
    WindowBox box;
    /** width x height BGRA pixels, valid until releaseView. */
    const uint8_t* pixels = nullptr;
    int32_t stride = 0;
    uint32_t updates = 0;
    bool hasInfo = false, closable = false, movable = false;
    std::string title;
};

struct View
{
    /** Back to front. */
    std::vector<ViewSurface> surfaces;
    Rect bounds;
    bool pointerVisible = false;
    float pointerX = -1.0f, pointerY = -1.0f;
    bool reconnecting = false;
};

struct ReceiverLinkInfo
{
    uint8_t askedMode = 0;
    /** A link-state message arrived and carries the asked mode. */
    bool acknowledged = false;
    /** The last link-state message is less than 3 s old. */
    bool fresh = false;
    LinkState last;
    int32_t kbps = 0;
    int32_t fps = 0;
};

struct ReceiverStats
{
    int32_t fps = 0;
    double pingMs = 0.0;
    int32_t samples = 0;
    double p95Ms = 0.0, p50Ms = 0.0, meanMs = 0.0;
};

class Receiver
{
public:
    static constexpr size_t maxSurfaces = 8;
    static constexpr size_t maxPendingInputs = 200;
    static constexpr size_t maxRoundTrips = 50;
    using SendFn = std::function<bool (const std::vector<uint8_t>&)>;
    using Clock = std::function<int64_t()>;

    /** clock: microseconds of a steady clock (the real one when empty). */
    explicit Receiver (Clock clock = {});
    ~Receiver();

    Receiver (const Receiver&) = delete;
    Receiver& operator= (const Receiver&) = delete;

    void setNotices (std::function<void()> viewWake, std::function<void (const std::string&)> logLine);
    /** The session's send on "input"; empty: none. Clearing with an owner leaves a later
        owner's function alone. */
    void setSendFunction (SendFn send, const void* owner = nullptr);
    void clearSendFunction (const void* owner);

    void begin();
    void stop();
    void setReconnecting (bool reconnecting);
    void setQuality (int mode);
    int quality() const { return askedMode.load(); }

    void handleVideo (const uint8_t* data, size_t size);
    void handleInput (const uint8_t* data, size_t size);

    const View& view();
    void releaseView();
    bool window (int id, uint8_t& flags, std::string& title);
    bool closeWindow (int id);
    bool moveWindow (int id, int x, int y);
    /** Numbers and times the event and sends it; false while reconnecting or without a send. */
    bool sendInput (InputEvent event);
    ReceiverLinkInfo linkInfo();
    ReceiverStats stats();

    /** One step of the 250 ms tick: ping, the quality request again, the statistics line. */
    void tick();

    /** Nearest-rank percentile of sorted samples: p95 takes rank ceil(19n / 20), p50 ceil(n / 2). */
    static double percentile95 (const std::vector<double>& sorted);
    static double percentile50 (const std::vector<double>& sorted);

private:
    /** The buffer a surface's messages are painted into, and its decoder (decodeLock). */
    struct Canvas
    {
        explicit Canvas (Clock clock) : decoder (std::move (clock)) {}
        std::vector<uint8_t> pixels;
        int32_t width = 0, height = 0;
        FrameDecoder decoder;
        /** True when the pixels equal the shown buffer's apart from `stale`. */
        bool matchesShown = false;
        /** Areas painted into the shown buffer since these pixels were. */
        std::vector<Rect> stale;
    };

    /** A remote surface. The map of surfaces changes under both locks and is read under
        either. The shown fields are read under pictureLock and written under both. */
    struct Remote
    {
        explicit Remote (Clock clock) : canvas (std::move (clock)) {}
        std::vector<uint8_t> pixels; // shown
        int32_t width = 0, height = 0; // shown
        WindowBox box; // pictureLock
        uint32_t updates = 0; // pictureLock
        uint8_t flags = 0; // pictureLock
        std::string title; // pictureLock
        Canvas canvas; // decodeLock
    };

    struct Timing
    {
        PictureHeader header;
        int64_t decodedUs = 0;
        uint32_t decodeUs = 0;
        uint64_t bytes = 0;
    };

    /** Samples of the last 1000 ms. */
    struct Window
    {
        std::deque<std::pair<int64_t, double>> samples;
        void add (int64_t nowMs, double v);
        void trim (int64_t nowMs);
        double mean (int64_t nowMs);
        double p95 (int64_t nowMs);
        double sum (int64_t nowMs);
        size_t count (int64_t nowMs);
    };

    int64_t micros() const { return clock(); }
    int64_t millis() const { return clock() / 1000; }
    Remote* find (int id, bool create); // pictureLock held; decodeLock too to create
    /** Makes the canvas equal the shown picture at the announced size (black at a new
        size), ready to paint. decodeLock held. */
    static void prepareCanvas (Remote& r, int32_t width, int32_t height);
    void paintPicture (const PictureMessage& picture, size_t size); // decodeLock held
    void wake();
    bool send (const std::vector<uint8_t>& bytes);
    bool hasSend();
    void qualityRequest (bool force);
    void statisticsText();

    const Clock clock;

    std::mutex noticeMutex;
    std::function<void()> onView; // noticeMutex
    std::function<void (const std::string&)> onLine; // noticeMutex
    SendFn sendFn; // noticeMutex
    const void* sendOwner = nullptr; // noticeMutex

    std::mutex linkMutex;
    std::atomic<int> askedMode { 0 };
    bool acknowledged = false; // linkMutex
    int64_t retryUntilMs = 0; // linkMutex
    LinkState lastState; // linkMutex
    int64_t lastStateMs = 0; // linkMutex
    double receivedKbps = 0.0; // linkMutex
    uint64_t measuredBytes = 0; // linkMutex
    int64_t measuredMs = 0; // linkMutex

    std::mutex decodeLock;
    std::mutex pictureLock;
    std::map<int, std::unique_ptr<Remote>> remotes; // see Remote
    uint32_t decodeFailures = 0; // pictureLock
    std::vector<Timing> timings; // pictureLock
    Pointer pointer; // pictureLock
    ClockOffset clockOffset; // pictureLock
    View current; // pictureLock
    std::atomic<uint64_t> windowBytes { 0 }, totalBytes { 0 };

    std::mutex statsMutex;
    uint32_t inputCounter = 0; // statsMutex
    std::deque<std::pair<uint32_t, int64_t>> pendingInputs; // statsMutex
    std::deque<double> roundTrips; // statsMutex
    double lastRoundTrip = 0.0; // statsMutex
    Window shown, paint, encode, netQueue, decode, decoded, shownLatency, received; // statsMutex
    int64_t lastTextMs = 0; // statsMutex
    int32_t viewWidth = 0, viewHeight = 0; // statsMutex

    std::atomic<bool> changed { false }, reconnecting { false };
    SerialWorker worker;
};
} // namespace tamzo::orvixlink::help
