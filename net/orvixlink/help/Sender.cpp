/*
 * Copies the application's surfaces into packed pictures of its own, encodes what changed on one
 * worker thread and sends it over the current link, while the helper's input and window requests
 * wait in queues for the application to fetch. canSend and sendFrame decide under frameMutex
 * whether a capture may start. sendFrame then hands its records to run, which passes them to
 * encodeAndSend. The flag busy marks that handover: while it is set the worker reads the surface
 * states and no other capture begins. Acknowledgements arriving in handleInput shrink the
 * in-flight list and feed the controller, whose rung the next encode uses.
 */
#include "net/orvixlink/help/Sender.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tamzo::orvixlink::help
{
namespace
{
int64_t realMicros() { return nowMicros(); }

// NaN and both infinities become 0, not the upper limit; finite values are clamped before the
// cast, which drops the fraction, so 59.9 gives 59.
uint16_t clamp16 (double v) { return (uint16_t) std::clamp (std::isfinite (v) ? v : 0.0, 0.0, 65535.0); }

/** Copies the rows of `area` from the caller's picture into the packed copy. */
void copyArea (std::vector<uint8_t>& copy, int width, const uint8_t* source, int stride, const Rect& area)
{
    // Nothing is checked here, so the area must already lie inside both pictures. The copy has no
    // row padding while the source advances by its own stride: at width 100, row 2 and x 5 the
    // target offset is (200 + 5) * 4 = 820 bytes.
    for (int row = area.y; row < area.y + area.h; ++row)
        std::memcpy (copy.data() + ((size_t) row * (size_t) width + (size_t) area.x) * 4,
                     source + (size_t) row * (size_t) stride + (size_t) area.x * 4, (size_t) area.w * 4);
}

// Cuts a rectangle to the picture. The far edges are summed in 64 bits because x + w may exceed 32
// bits. At width 100, x -10 and w 30 give the edges 0 and 20, so w becomes 20; a rectangle wholly
// outside, or one with a negative size, ends with size 0.
Rect clipped (const Rect& r, int width, int height)
{
    const int64_t x0 = std::clamp<int64_t> (r.x, 0, width), y0 = std::clamp<int64_t> (r.y, 0, height);
    const int64_t x1 = std::clamp<int64_t> ((int64_t) r.x + r.w, 0, width);
    const int64_t y1 = std::clamp<int64_t> ((int64_t) r.y + r.h, 0, height);
    return { (int32_t) x0, (int32_t) y0, (int32_t) std::max<int64_t> (0, x1 - x0), (int32_t) std::max<int64_t> (0, y1 - y0) };
}
} // namespace

// The thread is started last in the body, once every member is initialised and the controller
// configured, because run begins to use them at once.
Sender::Sender (int32_t fps, int32_t q, int32_t w, Clock c)
    : maxFps (std::clamp (fps, 1, 60)), quality (std::clamp (q, 30, 95)), workers (std::clamp (w, 1, 8)),
      clock (c ? std::move (c) : Clock (realMicros))
{
    controller.configure (0, false, millis());
    worker = std::thread ([this]
                          { run(); });
}

// reset comes first so that no capture is pending or being encoded; run leaves its loop only when
// stopping is set and nothing is pending. The flag is set under frameMutex, otherwise the worker
// could miss it between its test and its sleep and the join would hang.
Sender::~Sender()
{
    reset();
    {
        const std::lock_guard<std::mutex> guard (frameMutex);
        stopping = true;
    }
    work.notify_all();
    worker.join();
}

// The callers copy a notice under this mutex and run it after unlocking, so a notice copied just
// before the exchange can still run after this method returns.
void Sender::setNotices (std::function<void()> inputWake, std::function<void()> requestWake,
                         std::function<void (const std::string&)> logLine)
{
    const std::lock_guard<std::mutex> guard (noticeMutex);
    onInput = std::move (inputWake);
    onRequest = std::move (requestWake);
    onLine = std::move (logLine);
}

void Sender::reset()
{
    // The link goes first: mayCapture refuses from now on, and an encode that has not yet fetched
    // the link finds none and sends nothing. One that has fetched it keeps its own pointer and is
    // waited out below.
    link.exchange (nullptr).reset();
    // The worker reads the surfaces unlocked while busy: a capture it has not taken is
    // dropped, one it is encoding is waited out, both under the lock that sets busy, so
    // no capture can start between the wait and the clearing.
    std::unique_lock<std::mutex> guard (frameMutex);
    if (pendingCapture.has_value())
    {
        pendingCapture.reset();
        // run clears busy only for a capture it has taken, so a dropped one must be cleared here
        // or the wait below would never end.
        busy = false;
    }
    idle.wait (guard, [this]
               { return ! busy; });
    resetLocked();
}

// The caller holds frameMutex and has made sure the worker is idle. The other mutexes are taken
// one after another, never nested in each other. frameCounter is left alone, so frame numbers go
// on rising across links.
void Sender::resetLocked()
{
    surfaces.clear();
    appliedInput = 0;
    sentInput = 0;
    {
        const std::lock_guard<std::mutex> guard (inFlightMutex);
        inFlight.clear();
        ackedBytes = 0;
    }
    {
        const std::lock_guard<std::mutex> guard (controllerMutex);
        controller = LinkController();
        controller.configure (0, false, millis());
        rungMap.clear();
        helperChose = false;
        lastRefreshMs = 0;
    }
    lastRefusedMs = 0;
    {
        const std::lock_guard<std::mutex> guard (queueMutex);
        inputs.clear();
        requests.clear();
    }
    {
        const std::lock_guard<std::mutex> guard (pointerMutex);
        pointerPending = false;
        // With nothing recorded as sent, the next visible pointer goes out even at its old
        // position, which a new peer has not seen.
        sentVisible = false;
        sentX = sentY = -1.0f;
    }
}

// The new link is published as the last step. Until then mayCapture finds no link, so no capture
// can start from half-cleared state.
void Sender::attach (std::shared_ptr<Link> next)
{
    reset();
    // The encoders belong to the worker thread, so they are not cleared here; run sees the flag
    // before it encodes its next capture.
    resetEncoders = true;
    {
        const std::lock_guard<std::mutex> guard (frameMutex);
        for (auto& [id, s] : surfaces)
            s.sent = false;
        lastCaptureMs = 0;
        lastFullCompareMs = 0;
        const std::lock_guard<std::mutex> flight (inFlightMutex);
        inFlight.clear();
        ackedBytes = 0;
    }
    link.exchange (std::move (next)).reset();
}

// Tells whether the unacknowledged frames fill the link. One frame alone never blocks by its size:
// with a budget of 50000 and a single frame of 80000 the limit is 80001. Add a frame of 10000 and
// the sum 90000 meets the limit 50000 and blocks. An urgent capture leaves out the oldest of
// several frames, so here it counts 10000 and passes; it may also go one frame deeper, to 9
// instead of 8.
bool Sender::inFlightBlocks (bool urgent)
{
    uint32_t budget = 0;
    {
        const std::lock_guard<std::mutex> guard (controllerMutex);
        budget = controller.sendBudget();
    }
    const std::lock_guard<std::mutex> guard (inFlightMutex);
    if (inFlight.empty())
        return false;
    uint64_t sum = 0;
    for (const InFlight& f : inFlight)
        sum += f.bytes;
    const uint64_t newest = inFlight.back().bytes;
    if (urgent && inFlight.size() > 1)
        sum -= inFlight.front().bytes;
    return sum >= std::max<uint64_t> (budget, newest + 1) || inFlight.size() >= (urgent ? 9u : 8u);
}

// frameMutex must be held. canSend passes counting as true and sendFrame as false, so that asking
// first and then sending does not count the same refusal twice.
bool Sender::mayCapture (bool counting)
{
    const std::shared_ptr<Link> l = link.get();
    if (! linkOpen (l))
        return false;
    if (busy)
    {
        if (counting)
            ++skipsBusy;
        return false;
    }
    // An applied input number that the last sent frame did not report makes the capture urgent: it
    // skips the frame interval and gets the wider in-flight limit.
    const bool urgent = appliedInput != sentInput;
    const int64_t now = millis();
    if (! urgent)
    {
        const int interval = 1000 / maxFps;
        // The 5 ms of slack admit a caller whose timer fires slightly early: 60 fps gives 16 - 5 =
        // 11 ms, 30 fps gives 33 - 5 = 28 ms.
        const int wait = interval < 7 ? 1 : interval - 5;
        if (now - lastCaptureMs < wait)
            return false;
    }
    // After a second without a capture, a refusal counts as held back only while frames are still
    // unacknowledged.
    bool eligible = true;
    if (now - lastCaptureMs >= 1000)
    {
        const std::lock_guard<std::mutex> guard (inFlightMutex);
        eligible = ! inFlight.empty();
    }
    int why = 0;
    if (l->videoBuffered() >= videoBufferLimit + 1)
        why = 1;
    else if (inFlightBlocks (urgent))
        why = 2;
    else
        return true;
    // Recorded even when not counting, because refreshStep stays away for a second after a refusal
    // by the link.
    lastRefusedMs = now;
    if (counting)
    {
        ++(why == 1 ? skipsBuffer : skipsInFlight);
        if (eligible)
        {
            const std::lock_guard<std::mutex> guard (controllerMutex);
            ++controller.heldBack;
        }
    }
    return false;
}

// The statistics and the refresh depend on the application polling this method. The steps run
// before frameMutex is taken, since refreshStep locks it itself.
bool Sender::canSend()
{
    pointerStep();
    statisticsStep();
    bool changed = false;
    {
        const std::lock_guard<std::mutex> guard (controllerMutex);
        changed = controller.adapt (millis());
    }
    if (changed && helperChose)
        sendLinkState();
    refreshStep();
    const std::lock_guard<std::mutex> guard (frameMutex);
    return mayCapture (true);
}

// True means the picture was taken over, also when nothing in it needed sending; false means the
// caller should offer it again later. The pixels are copied before returning, so the caller's
// buffers are not needed afterwards.
bool Sender::sendFrame (const std::vector<Surface>& list, int64_t paintMicros)
{
    const int64_t t0 = micros();
    const std::lock_guard<std::mutex> guard (frameMutex);
    if (! mayCapture (false))
        return false;
    const bool urgent = appliedInput != sentInput;
    const int64_t now = millis();
    const int64_t sinceFull = now - lastFullCompareMs;
    // The list must name every live surface. Whatever is still unseen after the loop is treated as
    // removed, including surfaces skipped for a bad id or size or left over once maxSurfaces were
    // accepted.
    for (auto& [id, s] : surfaces)
        s.seen = false;

    std::vector<Record> records;
    size_t accepted = 0;
    for (const Surface& in : list)
    {
        if (accepted >= maxSurfaces)
            break;
        if (in.id < 0 || in.id > 255 || in.width < 1 || in.width > largestSurface || in.height < 1
            || in.height > largestSurface)
            continue;
        const auto found = surfaces.find (in.id);
        const bool known = found != surfaces.end();
        const int stride = in.stride > 0 ? in.stride : in.width * 4;
        const bool usable = in.pixels != nullptr && stride >= in.width * 4;
        // A surface may come without pixels when only its place or window information changed, but
        // only if a copy of the same size is already stored.
        if (! usable
            && ! (known && found->second.width == in.width && found->second.height == in.height
                  && ! found->second.pixels.empty()))
            continue;
        SurfaceState& s = surfaces[in.id];
        s.seen = true;
        Record r;
        r.id = (uint8_t) in.id;
        // These comparisons need the old state, so they must stay ahead of the assignments to s.
        r.changed = ! s.sent || s.x != in.x || s.y != in.y || s.width != in.width || s.height != in.height
                    || s.layer != in.layer;
        r.infoChanged = s.present != in.present || s.closable != in.closable || s.movable != in.movable
                        || s.title != in.title || (! s.sent && in.present);
        s.present = in.present;
        s.closable = in.closable;
        s.movable = in.movable;
        s.title = in.title;
        r.changed = r.changed || r.infoChanged;
        if (usable)
        {
            // Hints describe changes against the stored copy, so a new or resized surface is
            // copied whole whatever they say.
            const bool fresh = ! known || s.width != in.width || s.height != in.height;
            if (fresh || in.hints.empty())
            {
                s.pixels.resize ((size_t) in.width * (size_t) in.height * 4);
                copyArea (s.pixels, in.width, in.pixels, stride, { 0, 0, in.width, in.height });
            }
            else
            {
                for (const Rect& h : in.hints)
                {
                    const Rect c = clipped (h, in.width, in.height);
                    if (c.w > 0 && c.h > 0)
                    {
                        copyArea (s.pixels, in.width, in.pixels, stride, c);
                        if (sinceFull <= 2000)
                            r.hints.push_back (c);
                    }
                }
                // For captures more than 2000 ms after the last full comparison, hints still limit
                // the copying but are not passed on, so the encoder gets the whole copy to
                // compare. Hints that all clip to nothing give an empty list, which is not the
                // same as the null passed without hints.
                r.hasHints = sinceFull <= 2000;
            }
            r.hasPixels = true;
        }
        s.x = in.x;
        s.y = in.y;
        s.width = in.width;
        s.height = in.height;
        s.layer = std::clamp (in.layer, 0, 255);
        r.layer = (uint8_t) s.layer;
        // The casts keep the low 16 bits: -5 becomes 65531 and then -5 again. Positions from
        // -32768 to 32767 keep their value.
        r.x = (int16_t) (uint16_t) (uint32_t) in.x;
        r.y = (int16_t) (uint16_t) (uint32_t) in.y;
        r.width = (uint16_t) in.width;
        r.height = (uint16_t) in.height;
        r.appliedInput = appliedInput;
        r.present = in.present;
        r.closable = in.closable;
        r.movable = in.movable;
        r.title = in.title;
        records.push_back (std::move (r));
        ++accepted;
    }
    for (auto it = surfaces.begin(); it != surfaces.end();)
    {
        if (it->second.seen)
        {
            ++it;
            continue;
        }
        // The helper is told only about surfaces that were once sent; others vanish without a
        // message.
        if (it->second.sent)
        {
            Record r;
            r.id = (uint8_t) it->first;
            r.removed = true;
            records.push_back (std::move (r));
        }
        it = surfaces.erase (it);
    }
    // Set after the loop, so that all surfaces of one capture make the same choice about their
    // hints.
    if (sinceFull > 2000)
        lastFullCompareMs = now;
    knownSurfaces = (int32_t) surfaces.size();

    const bool needed = urgent
                        || std::any_of (records.begin(), records.end(), [] (const Record& r)
                                        { return r.hasPixels || r.changed || r.infoChanged || r.removed; });
    if (! needed)
        return true;
    lastCaptureMs = now;
    const uint32_t frame = ++frameCounter;
    // The time spent here waiting for the lock and copying is added to the caller's own paint
    // time.
    const int64_t paint = std::clamp<int64_t> (paintMicros, 0, UINT32_MAX) + (micros() - t0);
    for (Record& r : records)
    {
        r.frame = frame;
        r.paintUs = (uint32_t) std::clamp<int64_t> (paint, 0, UINT32_MAX);
        // Removed records are passed over because their state is already erased and the index
        // operator would create it again.
        if (! r.removed)
        {
            r.captureUs = (uint64_t) t0;
            surfaces[r.id].sent = true;
        }
    }
    paintUs += (uint64_t) std::max<int64_t> (0, paint);
    ++captures;
    // From here until run clears the flag nobody may change the surface states.
    busy = true;
    pendingCapture = Capture { std::move (records), urgent };
    work.notify_all();
    return true;
}

void Sender::run()
{
    for (;;)
    {
        Capture capture;
        {
            std::unique_lock<std::mutex> hold (frameMutex);
            work.wait (hold, [this]
                       { return pendingCapture.has_value() || stopping; });
            if (stopping && ! pendingCapture.has_value())
                return;
            // A capture that is already pending is still taken when stopping is set; the loop ends
            // on the next round.
            capture = std::move (*pendingCapture);
            pendingCapture.reset();
        }
        if (resetEncoders.exchange (false))
        {
            encoders.clear();
            encodedSizes.clear();
        }
        encodeAndSend (capture);
        {
            // Cleared under the mutex that reset waits with, so its wake-up cannot be lost.
            const std::lock_guard<std::mutex> hold (frameMutex);
            busy = false;
        }
        idle.notify_all();
    }
}

void Sender::encodeAndSend (Capture& capture)
{
    int rung = 2;
    bool half = false;
    {
        // Rung and half resolution are read once, so all surfaces of a frame share the same
        // settings even if an acknowledgement moves the controller meanwhile.
        const std::lock_guard<std::mutex> guard (controllerMutex);
        rung = controller.rung;
        half = controller.halfAllowed;
    }
    EncodeSettings settings = rungSettings (rung);
    if (! half)
        settings.scale = 1;

    // Parallel to the records by index; a record without pixels keeps an empty frame and can still
    // send a move or a removal.
    std::vector<EncodedFrame> frames (capture.records.size());
    for (size_t i = 0; i < capture.records.size(); ++i)
    {
        const Record& r = capture.records[i];
        if (r.removed)
        {
            encoders.erase (r.id);
            encodedSizes.erase (r.id);
            const std::lock_guard<std::mutex> guard (controllerMutex);
            rungMap.erase (r.id);
            continue;
        }
        // Nobody writes the surface states while busy is set, so they are read unlocked.
        const auto state = surfaces.find (r.id);
        if (! r.hasPixels || state == surfaces.end() || state->second.pixels.empty())
            continue;
        auto& encoder = encoders[r.id];
        if (encoder == nullptr)
            encoder = std::make_unique<FrameEncoder> (quality, workers);
        encoder->configure (settings);
        // With its previous picture gone the encoder has nothing to compare against, which is how
        // a refresh sends unchanged areas again.
        if (r.forceFull)
            encoder->clearPrevious();
        const SurfaceState& s = state->second;
        const PixelView picture { s.pixels.data(), s.width, s.height, s.width * 4 };
        auto& size = encodedSizes[r.id];
        // A new entry in encodedSizes starts as 0 x 0 and so differs from any real size: the first
        // picture of a surface counts as full.
        const bool full = r.forceFull || size != std::make_pair (s.width, s.height);
        size = { s.width, s.height };
        frames[i] = encoder->encode (picture, r.hasHints ? &r.hints : nullptr);
        if (frames[i].tiles.empty() && ! full)
            continue;
        const std::lock_guard<std::mutex> guard (controllerMutex);
        const auto entry = rungMap.find (r.id);
        // The map holds the poorest rung, the highest number, still visible in each surface. Sent
        // whole at rung 3 and then partly at rung 1, a surface keeps max(3, 1) = 3 and stays due
        // for a refresh; a full picture at rung 1 sets it to 1.
        if (full || entry == rungMap.end())
            rungMap[r.id] = rung;
        else
            entry->second = std::max (entry->second, rung);
    }

    const std::shared_ptr<Link> l = link.get();
    // The encoders have already moved on to a picture nobody received, one reason why attach has
    // them dropped.
    if (l == nullptr)
        return;
    // Every message is built first, and the frame counts as in flight before its first byte
    // goes: on a fast link its acknowledgement may come back before the last send returns.
    std::vector<Message> out;
    bool anySent = false;
    uint64_t bytes = 0;
    uint32_t lastApplied = 0;
    for (size_t i = 0; i < capture.records.size(); ++i)
    {
        const Record& r = capture.records[i];
        const EncodedFrame& f = frames[i];
        // A record without tiles still goes out if the surface moved or its information changed.
        // In an urgent capture the first record goes out in any case, so that the applied input
        // number reaches the helper.
        const bool sendIt = r.removed || ! f.tiles.empty() || r.changed || (capture.urgent && ! anySent);
        if (! sendIt)
            continue;
        if (r.infoChanged && ! r.removed)
        {
            WindowInfo info;
            info.surface = r.id;
            info.flags = (uint8_t) ((r.present ? WindowInfo::hasWindowInfo : 0) | (r.closable ? WindowInfo::mayClose : 0)
                                    | (r.movable ? WindowInfo::mayMove : 0));
            info.title = cutTitle (r.title);
            out.push_back (writeWindowInfo (info));
            bytes += out.back().size();
        }
        PictureHeader h;
        h.frame = r.frame;
        h.captureUs = r.captureUs;
        h.paintUs = r.paintUs;
        h.encodeUs = f.diffMicros + f.encodeMicros;
        h.surface = r.id;
        h.layer = r.layer;
        h.x = r.x;
        h.y = r.y;
        h.width = r.width;
        h.height = r.height;
        h.appliedInput = r.appliedInput;
        h.total = (uint16_t) std::min<size_t> (f.tiles.size(), 65535);
        for (Message& m : writePictureMessages (h, f.tiles))
        {
            bytes += m.size();
            out.push_back (std::move (m));
        }
        encodeUs += h.encodeUs;
        anySent = true;
        // A removal carries no input number. If it is the last record sent, sentInput becomes 0,
        // and a non-zero appliedInput makes the next capture urgent, which reports the number
        // again.
        lastApplied = r.removed ? 0 : r.appliedInput;
    }
    if (! anySent)
        return;
    {
        const std::lock_guard<std::mutex> guard (inFlightMutex);
        // The acknowledged total at sending is kept with the frame, so that handleInput can tell
        // how much was delivered while it travelled. At least one record was sent here, so front
        // exists.
        inFlight.push_back ({ capture.records.front().frame, bytes, micros(), ackedBytes });
    }
    {
        const std::lock_guard<std::mutex> guard (controllerMutex);
        controller.countFrame();
    }
    sentInput = lastApplied;
    bytesSent += bytes;
    ++framesSent;
    for (const Message& m : out)
        l->sendVideo (m); // a refused send is not retried
}

size_t Sender::framesInFlight()
{
    const std::lock_guard<std::mutex> guard (inFlightMutex);
    return inFlight.size();
}

// Keeps only the newest position. If the last message is too recent, it stays pending and a later
// pointerStep, run from canSend, sends it. A coordinate that is not finite hides the pointer.
void Sender::setPointer (bool visible, float x, float y)
{
    {
        const std::lock_guard<std::mutex> guard (pointerMutex);
        pointerVisible = visible && std::isfinite (x) && std::isfinite (y);
        pointerX = pointerVisible ? x : -1.0f;
        pointerY = pointerVisible ? y : -1.0f;
        pointerPending = true;
    }
    pointerStep();
}

void Sender::pointerStep()
{
    const std::shared_ptr<Link> l = link.get();
    if (! linkOpen (l))
        return;
    Pointer p;
    {
        const std::lock_guard<std::mutex> guard (pointerMutex);
        const int64_t now = millis();
        // At least 33 ms lie between two pointer messages, about 30 a second.
        if (! pointerPending || now - lastPointerMs <= 32)
            return;
        pointerPending = false;
        if ((pointerVisible == sentVisible && ! pointerVisible)
            || (pointerVisible && sentVisible && pointerX == sentX && pointerY == sentY))
            return;
        sentVisible = pointerVisible;
        sentX = pointerX;
        sentY = pointerY;
        lastPointerMs = now;
        p.visible = pointerVisible;
        p.x = pointerVisible ? pointerX : -1.0f;
        p.y = pointerVisible ? pointerY : -1.0f;
    }
    l->sendInput (writePointer (p));
}

// Oldest first; out is untouched when the queue is empty. The notice is given only when an event
// enters an empty queue, so the application has to call this until it returns false.
// nextWindowRequest follows the same rule.
bool Sender::nextInput (InputEvent& out)
{
    const std::lock_guard<std::mutex> guard (queueMutex);
    if (inputs.empty())
        return false;
    out = inputs.front();
    inputs.pop_front();
    return true;
}

bool Sender::nextWindowRequest (WindowRequest& out)
{
    const std::lock_guard<std::mutex> guard (queueMutex);
    if (requests.empty())
        return false;
    out = requests.front();
    requests.pop_front();
    return true;
}

SenderLinkInfo Sender::linkInfo()
{
    SenderLinkInfo i;
    const std::lock_guard<std::mutex> guard (controllerMutex);
    const LinkController& c = controller;
    const EncodeSettings s = rungSettings (c.rung);
    const Rung& r = rungs[std::clamp (c.rung, 0, rungCount - 1)];
    i.mode = c.mode;
    i.helperChose = helperChose;
    i.rung = c.rung;
    i.level = r.level;
    i.quality = s.quality;
    i.chroma444 = s.chroma444;
    // The rung may ask for half resolution, but encodeAndSend uses it only when the helper allowed
    // it, so the same test is made here.
    i.scale = c.halfAllowed ? s.scale : 1;
    i.belowBest = c.rung > modeLadder (c.mode).bestRung;
    i.fps = c.fps;
    i.targetFps = modeLadder (c.mode).targetFps;
    i.sentKbps = sentKbps;
    i.smoothedDelayMs = c.smoothedDelay;
    i.baseDelayMs = c.baseDelay();
    i.linkRate = c.linkRate();
    i.budget = c.sendBudget();
    i.downs[0] = c.downs[0];
    i.downs[1] = c.downs[1];
    i.linkStatesSent = linkStatesSent;
    i.linkStatesFailed = linkStatesFailed;
    return i;
}

// Must be called without controllerMutex, because linkInfo locks it.
void Sender::sendLinkState()
{
    const std::shared_ptr<Link> l = link.get();
    if (! linkOpen (l))
        return;
    const SenderLinkInfo i = linkInfo();
    LinkState s;
    s.mode = i.mode;
    s.rung = (uint8_t) i.rung;
    s.level = (uint8_t) i.level;
    s.quality = (uint8_t) i.quality;
    s.flags = (uint8_t) ((i.chroma444 ? LinkState::chroma444 : 0) | (i.scale == 2 ? LinkState::halfResolution : 0)
                         | (i.belowBest ? LinkState::heldDown : 0));
    s.fps = clamp16 (i.fps);
    s.kbps = (uint32_t) std::max (0, (int) i.sentKbps);
    s.delayMs = clamp16 (i.smoothedDelayMs);
    s.targetFps = clamp16 (i.targetFps);
    ++(l->sendVideo (writeLinkState (s)) ? linkStatesSent : linkStatesFailed);
}

// Pings, acknowledgements and quality requests are answered even while paused; only window
// requests and input events are then dropped.
void Sender::handleInput (const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0)
        return;
    if (const auto ping = readPing (data, size))
    {
        if (const auto l = link.get())
            l->sendInput (writePong ({ ping->sentUs, (uint64_t) micros() }));
        return;
    }
    if (const auto ack = readAck (data, size))
    {
        bool removed = false;
        InFlight last;
        uint64_t ackedNow = 0;
        {
            const std::lock_guard<std::mutex> guard (inFlightMutex);
            for (auto it = inFlight.begin(); it != inFlight.end();)
            {
                // One acknowledgement may cover several frames; last ends as the covered one
                // nearest the end of the list.
                if (covers (ack->frame, it->frame))
                {
                    ackedBytes += it->bytes;
                    last = *it;
                    removed = true;
                    it = inFlight.erase (it);
                }
                else
                    ++it;
            }
            ackedNow = ackedBytes;
        }
        // A repeated acknowledgement removes nothing and must not reach the controller a second
        // time.
        if (! removed)
            return;
        bool changed = false;
        {
            const std::lock_guard<std::mutex> guard (controllerMutex);
            // Frames of 10000 and 20000 bytes sent at a total of 50000 and covered by one
            // acknowledgement raise it to 80000: the controller gets 30000 delivered bytes, with
            // the send time and the 20000 bytes of the later frame.
            controller.addAck (last.sentUs, ackedNow - last.ackedAtSend, micros(), last.bytes);
            changed = controller.adapt (millis());
        }
        if (changed && helperChose)
            sendLinkState();
        return;
    }
    if (const auto q = readQualityRequest (data, size))
    {
        {
            const std::lock_guard<std::mutex> guard (controllerMutex);
            // The helper repeats its request, so one that changes nothing leaves the running
            // controller alone; the link state still goes out as the answer.
            if (! (helperChose && controller.mode == q->mode && controller.halfAllowed == q->halfAllowed))
                controller.configure (q->mode, q->halfAllowed, millis());
            helperChose = true;
        }
        sendLinkState();
        return;
    }
    if (paused)
        return;
    std::function<void()> wake;
    if (const auto request = readWindowRequest (data, size))
    {
        const std::lock_guard<std::mutex> guard (queueMutex);
        if (requests.empty())
        {
            const std::lock_guard<std::mutex> notices (noticeMutex);
            wake = onRequest;
        }
        // A full queue loses its oldest entry, so the latest requests survive; the inputs below
        // are treated alike.
        if (requests.size() >= maxQueued)
            requests.pop_front();
        requests.push_back (*request);
    }
    else if (const auto event = readInputEvent (data, size))
    {
        const std::lock_guard<std::mutex> guard (queueMutex);
        if (inputs.empty())
        {
            const std::lock_guard<std::mutex> notices (noticeMutex);
            wake = onInput;
        }
        if (inputs.size() >= maxQueued)
            inputs.pop_front();
        inputs.push_back (*event);
    }
    // Called with no lock held, since the notice may fetch from the queue at once.
    if (wake)
        wake();
}

void Sender::statisticsStep()
{
    const int64_t now = millis();
    int64_t start = periodStartMs;
    if (! periodStarted.exchange (true))
    {
        periodStartMs = now;
        return;
    }
    // When two threads arrive together, the exchange lets only one of them close the period.
    if (now - start < 1000 || ! periodStartMs.compare_exchange_strong (start, now))
        return;
    // The real length is used, as the step may run late: 125000 bytes in 1.25 s are 800 kbit/s.
    const double period = (double) (now - start) / 1000.0;
    // Each counter is read and zeroed in one step, so whatever the worker adds meanwhile falls
    // into the next period.
    const int32_t frames = framesSent.exchange (0), taken = captures.exchange (0);
    const uint64_t bytes = bytesSent.exchange (0), encoded = encodeUs.exchange (0), painted = paintUs.exchange (0);
    const int32_t busySkips = skipsBusy.exchange (0), bufferSkips = skipsBuffer.exchange (0),
                  flightSkips = skipsInFlight.exchange (0);
    sentKbps = (int32_t) std::lround ((double) bytes * 8.0 / 1000.0 / period);
    const SenderLinkInfo i = linkInfo();
    char line[480];
    std::snprintf (line, sizeof (line),
                   "customer: sent %d fps, %.0f kbit/s, paint-to-image %.2f ms, diff+jpeg %.2f ms, skipped (encoder "
                   "busy %d, send buffer %d, frames in flight %d), %d surfaces; picture %s%s: rung %d (q%d %s %s), "
                   "queue %.0f ms, rtt %.0f ms, line %.0f kbit/s, window %zu kB",
                   (int) ((double) frames / period), (double) bytes * 8.0 / 1000.0 / period,
                   taken > 0 ? (double) painted / 1000.0 / taken : 0.0,
                   frames > 0 ? (double) encoded / 1000.0 / frames : 0.0, busySkips, bufferSkips, flightSkips,
                   (int) knownSurfaces, modeLadder (i.mode).name, i.helperChose ? "" : " (helper did not choose)",
                   i.rung, i.quality, i.chroma444 ? "444" : "420", i.scale == 2 ? "half" : "full", i.smoothedDelayMs,
                   i.baseDelayMs, i.linkRate, (size_t) (i.budget / 1024));
    if (i.helperChose)
        sendLinkState();
    std::function<void (const std::string&)> out;
    {
        const std::lock_guard<std::mutex> guard (noticeMutex);
        out = onLine;
    }
    if (out)
        out (line);
}

// Sends surfaces again in full once the controller stands at a better rung than the one they were
// last shown at. It waits for a quiet link: nothing in flight or buffered, 500 ms since the last
// capture, 1000 ms since a refusal and 3000 ms since the last refresh.
void Sender::refreshStep()
{
    const std::shared_ptr<Link> l = link.get();
    if (! linkOpen (l) || busy)
        return;
    std::vector<int> ids;
    {
        const std::lock_guard<std::mutex> guard (controllerMutex);
        for (const auto& [id, r] : rungMap)
            if (r > controller.rung)
                ids.push_back (id);
    }
    if (ids.empty())
        return;
    {
        const std::lock_guard<std::mutex> guard (inFlightMutex);
        if (! inFlight.empty())
            return;
    }
    const std::lock_guard<std::mutex> guard (frameMutex);
    // Tested again because a capture may have started between the first, unlocked test and this
    // lock.
    if (busy)
        return;
    const int64_t now = millis();
    {
        const std::lock_guard<std::mutex> c (controllerMutex);
        if (now - lastRefreshMs <= 2999)
            return;
    }
    if (now - lastCaptureMs <= 499 || now - lastRefusedMs <= 999 || l->videoBuffered() != 0)
        return;
    std::vector<Record> records;
    // The number is taken into frameCounter only once there is a record to send, so an empty
    // attempt uses up none.
    const uint32_t frame = frameCounter + 1;
    for (const int id : ids)
    {
        const auto s = surfaces.find (id);
        if (s == surfaces.end() || s->second.pixels.empty() || ! s->second.sent)
            continue;
        Record r;
        r.id = (uint8_t) id;
        r.hasPixels = true;
        r.forceFull = true;
        r.frame = frame;
        r.captureUs = (uint64_t) micros();
        r.layer = (uint8_t) s->second.layer;
        r.x = (int16_t) (uint16_t) (uint32_t) s->second.x;
        r.y = (int16_t) (uint16_t) (uint32_t) s->second.y;
        r.width = (uint16_t) s->second.width;
        r.height = (uint16_t) s->second.height;
        // Repeats the number already reported, so an input applied since then still counts as
        // unreported and makes the next capture urgent.
        r.appliedInput = sentInput;
        records.push_back (std::move (r));
    }
    if (records.empty())
        return;
    frameCounter = frame;
    {
        const std::lock_guard<std::mutex> c (controllerMutex);
        lastRefreshMs = now;
    }
    busy = true;
    pendingCapture = Capture { std::move (records), false };
    work.notify_all();
}
} // namespace tamzo::orvixlink::help
