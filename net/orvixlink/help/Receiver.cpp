/*
 * Decodes the picture channel's messages into one double-buffered image per remote window and
 * lends the result to a view, while input events and window requests go the other way. handleVideo
 * paints a hidden canvas under decodeLock and swaps it in under pictureLock; view returns with
 * pictureLock still held, and releaseView gives it back and books the frame timings. Where these
 * locks nest, the order is decodeLock, pictureLock, statsMutex. The worker's tick sends pings,
 * repeats an unconfirmed quality request and produces the statistics text. Callbacks are copied
 * under noticeMutex and called after it is released.
 */
#include "net/orvixlink/help/Receiver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tamzo::orvixlink::help
{
namespace
{
int64_t realMicros() { return nowMicros(); }

// Ranks count from 1 and atRank turns them into indexes: for 10 samples rank95 is 209 / 20 = 10,
// the largest value; for 20 it is 399 / 20 = 19, the second largest.
size_t rank95 (size_t n) { return (19 * n + 19) / 20; } // ceil (19n / 20)
size_t rank50 (size_t n) { return (n + 1) / 2; } // ceil (n / 2)

double atRank (const std::vector<double>& sorted, size_t rank)
{
    if (sorted.empty())
        return 0.0;
    return sorted[std::min (std::max<size_t> (rank, 1) - 1, sorted.size() - 1)];
}
} // namespace

double Receiver::percentile95 (const std::vector<double>& sorted) { return atRank (sorted, rank95 (sorted.size())); }
double Receiver::percentile50 (const std::vector<double>& sorted) { return atRank (sorted, rank50 (sorted.size())); }

void Receiver::Window::trim (int64_t nowMs)
{
    // Only the front is examined, so samples have to be added in time order. One exactly 1000 ms
    // old still counts.
    while (! samples.empty() && samples.front().first < nowMs - 1000)
        samples.pop_front();
}

void Receiver::Window::add (int64_t nowMs, double v)
{
    // A single NaN or infinity would spoil the sum while it stays in the window, and a NaN would
    // break the ordering that std::sort needs in p95.
    if (! std::isfinite (v))
        return;
    samples.emplace_back (nowMs, v);
    trim (nowMs);
}

double Receiver::Window::sum (int64_t nowMs)
{
    trim (nowMs);
    double total = 0.0;
    for (const auto& s : samples)
        total += s.second;
    return total;
}

size_t Receiver::Window::count (int64_t nowMs)
{
    trim (nowMs);
    return samples.size();
}

double Receiver::Window::mean (int64_t nowMs)
{
    const size_t n = count (nowMs);
    return n == 0 ? 0.0 : sum (nowMs) / (double) n;
}

double Receiver::Window::p95 (int64_t nowMs)
{
    trim (nowMs);
    std::vector<double> sorted;
    for (const auto& s : samples)
        sorted.push_back (s.second);
    std::sort (sorted.begin(), sorted.end());
    return percentile95 (sorted);
}

Receiver::Receiver (Clock c) : clock (c ? std::move (c) : Clock (realMicros)) {}

Receiver::~Receiver() { worker.stop(); }

void Receiver::setNotices (std::function<void()> viewWake, std::function<void (const std::string&)> logLine)
{
    const std::lock_guard<std::mutex> guard (noticeMutex);
    onView = std::move (viewWake);
    onLine = std::move (logLine);
}

void Receiver::setSendFunction (SendFn s, const void* owner)
{
    const std::lock_guard<std::mutex> guard (noticeMutex);
    sendFn = std::move (s);
    sendOwner = owner;
}

void Receiver::clearSendFunction (const void* owner)
{
    const std::lock_guard<std::mutex> guard (noticeMutex);
    // A sender that was already replaced cannot remove its successor: after A sets, B sets and A
    // clears, B's function stays.
    if (owner != sendOwner)
        return;
    sendFn = nullptr;
    sendOwner = nullptr;
}

bool Receiver::hasSend()
{
    const std::lock_guard<std::mutex> guard (noticeMutex);
    return static_cast<bool> (sendFn);
}

bool Receiver::send (const std::vector<uint8_t>& bytes)
{
    SendFn s;
    {
        const std::lock_guard<std::mutex> guard (noticeMutex);
        s = sendFn;
    }
    return s && s (bytes);
}

void Receiver::wake()
{
    // Collapses bursts: only the first change after view() has cleared the flag calls onView, so
    // ten pictures between two views cause one call. A listener that does not call view() gets no
    // further calls from here.
    if (changed.exchange (true))
        return;
    std::function<void()> w;
    {
        const std::lock_guard<std::mutex> guard (noticeMutex);
        w = onView;
    }
    if (w)
        w();
}

void Receiver::begin()
{
    {
        // Clearing the map takes both locks: paintPicture works on a Remote under decodeLock
        // alone, and a view reads the pixels under pictureLock.
        const std::lock_guard<std::mutex> decoding (decodeLock);
        const std::lock_guard<std::mutex> guard (pictureLock);
        remotes.clear();
        decodeFailures = 0;
        timings.clear();
        pointer = {};
    }
    {
        const std::lock_guard<std::mutex> guard (statsMutex);
        pendingInputs.clear();
        roundTrips.clear();
        lastRoundTrip = 0.0;
    }
    reconnecting = false;
    changed = false;
    {
        const std::lock_guard<std::mutex> guard (linkMutex);
        acknowledged = false;
        lastState = {};
        lastStateMs = 0;
    }
    qualityRequest (true);
    worker.postAfter (250, [this]
                      { tick(); });
    // The view is called directly, not through wake, so that changed stays clear and the next
    // picture is still announced.
    std::function<void()> w;
    {
        const std::lock_guard<std::mutex> guard (noticeMutex);
        w = onView;
    }
    if (w)
        w();
}

// The pictures stay in place, so a view taken after stop still shows the last ones until begin
// clears them.
void Receiver::stop()
{
    worker.postAfter (0, {});
    std::function<void()> w;
    {
        const std::lock_guard<std::mutex> guard (noticeMutex);
        w = onView;
    }
    if (w)
        w();
}

void Receiver::setReconnecting (bool flag)
{
    // While this is set, input, window requests and quality requests are withheld, but pings and
    // acks still go out. It has to change before qualityRequest runs, which would otherwise send
    // nothing.
    reconnecting = flag;
    if (! flag)
        qualityRequest (true);
    std::function<void()> w;
    {
        const std::lock_guard<std::mutex> guard (noticeMutex);
        w = onView;
    }
    if (w)
        w();
}

void Receiver::setQuality (int mode)
{
    askedMode = std::clamp (mode, 0, 2);
    qualityRequest (true);
}

// A forced call forgets the last confirmation and allows repeats for 10 s; the unforced calls from
// tick resend until a link state reports the asked mode. Forced at 5000 ms, the last repeat can go
// out at 15000 ms. The period also starts when nothing can be sent yet, so a later tick delivers
// the request if a send function appears in time.
void Receiver::qualityRequest (bool force)
{
    {
        const std::lock_guard<std::mutex> guard (linkMutex);
        const int64_t now = millis();
        if (force)
        {
            acknowledged = false;
            retryUntilMs = now + 10000;
        }
        else if (acknowledged || now > retryUntilMs)
            return;
    }
    if (reconnecting || ! hasSend())
        return;
    send (writeQualityRequest ({ (uint8_t) askedMode.load(), true }));
}

// The caller holds pictureLock, and decodeLock as well when it may insert. Null means an unknown
// id, or a full map when creating.
Receiver::Remote* Receiver::find (int id, bool create)
{
    if (const auto it = remotes.find (id); it != remotes.end())
        return it->second.get();
    // The sender never shows more than 8 windows: a ninth one is not kept.
    if (! create || remotes.size() >= maxSurfaces)
        return nullptr;
    auto& slot = remotes[id];
    slot = std::make_unique<Remote> (clock);
    slot->box.id = (uint8_t) id;
    return slot.get();
}

void Receiver::handleVideo (const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0)
        return;
    if (const auto state = readLinkState (data, size))
    {
        const std::lock_guard<std::mutex> guard (linkMutex);
        lastState = *state;
        lastStateMs = millis();
        if (state->mode == askedMode.load())
            acknowledged = true;
        return;
    }
    if (const auto info = readWindowInfo (data, size))
    {
        {
            const std::lock_guard<std::mutex> decoding (decodeLock);
            const std::lock_guard<std::mutex> guard (pictureLock);
            windowBytes += size;
            totalBytes += size;
            Remote* r = find (info->surface, true);
            if (r == nullptr)
                return;
            r->flags = info->flags;
            r->title = info->title;
        }
        wake();
        return;
    }
    const auto picture = readPicture (data, size);
    if (! picture)
        return;
    const PictureHeader& h = picture->header;
    windowBytes += size;
    totalBytes += size;
    {
        // Held across find and paintPicture, so that the entry cannot be erased before
        // paintPicture looks it up with at(). pictureLock is released in between, which lets a
        // view go on drawing during the decoding.
        const std::lock_guard<std::mutex> decoding (decodeLock);
        if (h.width != 0 && h.height != 0)
        {
            {
                const std::lock_guard<std::mutex> guard (pictureLock);
                if (find (h.surface, true) == nullptr)
                    return;
            }
            paintPicture (*picture, size);
        }
        else
        {
            // A picture without width or height removes its window; it is acknowledged below like
            // a painted one.
            const std::lock_guard<std::mutex> guard (pictureLock);
            remotes.erase (h.surface);
        }
    }
    const int64_t nowMs = millis();
    {
        const std::lock_guard<std::mutex> guard (statsMutex);
        received.add (nowMs, (double) size);
    }
    wake();
    if (hasSend())
        send (writeAck ({ h.frame }));
}

// Brings the canvas up to date with the shown buffer, so that new tiles land on the current image.
// After a swap at equal size the canvas lacks only the rectangles painted last: for one 64x64
// tile, 64 rows of 256 bytes are copied instead of the whole image. The first picture after a size
// change leaves a canvas of the old size behind, so the next one needs the full copy.
void Receiver::prepareCanvas (Remote& r, int32_t width, int32_t height)
{
    // The shown buffer changes only under the decode lock, held here: reading it races
    // with nothing but the view's own reading.
    Canvas& c = r.canvas;
    const size_t rowBytes = (size_t) width * 4;
    if (r.width != width || r.height != height)
    {
        // A new size starts black.
        c.pixels.assign (rowBytes * (size_t) height, 0);
    }
    else if (c.matchesShown && c.width == width && c.height == height)
    {
        for (const Rect& a : c.stale)
            for (int32_t y = a.y; y < a.y + a.h; ++y)
                std::memcpy (c.pixels.data() + (size_t) y * rowBytes + (size_t) a.x * 4,
                             r.pixels.data() + (size_t) y * rowBytes + (size_t) a.x * 4, (size_t) a.w * 4);
    }
    else
    {
        c.pixels = r.pixels;
    }
    c.width = width;
    c.height = height;
    c.stale.clear();
    // False for a new size, which makes paintPicture swap even when no tile was painted.
    c.matchesShown = r.width == width && r.height == height;
}

void Receiver::paintPicture (const PictureMessage& picture, size_t size)
{
    const PictureHeader& h = picture.header;
    Remote& r = *remotes.at (h.surface);
    prepareCanvas (r, h.width, h.height);
    Canvas& c = r.canvas;
    std::vector<Rect> painted;
    const auto frame = c.decoder.apply (picture, size, c.pixels.data(), c.width * 4, c.width, c.height, &painted);
    uint32_t failures = 0;
    for (const auto& [id, other] : remotes)
        failures += other->canvas.decoder.failureCount();
    // Taken before waiting for pictureLock, so that the time a view holds the lock does not count
    // as decoding latency.
    const int64_t decodedUs = micros();
    // A message that painted nothing leaves the canvas equal to the shown buffer, which then
    // stays in place unless the size changed.
    const bool exchange = ! painted.empty() || ! c.matchesShown;
    const std::lock_guard<std::mutex> guard (pictureLock);
    if (exchange)
    {
        std::swap (r.pixels, c.pixels);
        std::swap (r.width, c.width);
        std::swap (r.height, c.height);
        c.matchesShown = c.width == r.width && c.height == r.height;
        // What was just painted is exactly where the former shown buffer, now the canvas, is out
        // of date.
        c.stale = std::move (painted);
    }
    // Place and layer are taken even when no tile was painted, so a window can move without new
    // pixels.
    r.box = { h.surface, h.layer, h.x, h.y, h.width, h.height, 0 };
    ++r.updates;
    decodeFailures = failures;
    if (frame)
    {
        // Kept until the next view is given back; bounded while nobody takes one.
        if (timings.size() >= 256)
            timings.erase (timings.begin());
        timings.push_back ({ frame->header, decodedUs, frame->decodeMicros, frame->bytes });
    }
}

void Receiver::handleInput (const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0)
        return;
    if (const auto p = readPointer (data, size))
    {
        {
            const std::lock_guard<std::mutex> guard (pictureLock);
            pointer = *p;
            pointer.window = 0;
        }
        wake();
        return;
    }
    if (const auto pong = readPong (data, size))
    {
        const std::lock_guard<std::mutex> guard (pictureLock);
        clockOffset.add ((int64_t) pong->pingUs, (int64_t) pong->answeredUs, micros());
    }
}

// Returns with pictureLock held. The same thread has to call releaseView once afterwards and must
// not call window, closeWindow, moveWindow, stats or anything else taking this lock before that,
// or it blocks on itself; sendInput does not take it. The pixel pointers hold until the release,
// and a painter waits at its swap meanwhile.
const View& Receiver::view()
{
    pictureLock.lock();
    // Painters publish under the lock and wake afterwards, so a change that misses this view finds
    // the flag clear and notifies again.
    changed = false;
    current.surfaces.clear();
    for (const auto& [id, r] : remotes)
    {
        if (r->width <= 0)
            continue;
        ViewSurface s;
        s.box = r->box;
        // A window with info, other than surface 0, gets 28 rows above y. unionBounds counts them:
        // y = 100 puts the top at 72.
        s.box.above = (r->flags & WindowInfo::hasWindowInfo) != 0 && id != 0 ? 28 : 0;
        s.pixels = r->pixels.data();
        s.stride = r->width * 4;
        s.updates = r->updates;
        s.hasInfo = (r->flags & WindowInfo::hasWindowInfo) != 0;
        s.closable = (r->flags & WindowInfo::mayClose) != 0;
        s.movable = (r->flags & WindowInfo::mayMove) != 0;
        s.title = r->title;
        current.surfaces.push_back (std::move (s));
    }
    // Back to front, so that drawing in list order leaves higher layers on top; the id settles
    // ties the same way in every view.
    std::stable_sort (current.surfaces.begin(), current.surfaces.end(), [] (const ViewSurface& a, const ViewSurface& b)
                      { return a.box.layer != b.box.layer ? a.box.layer < b.box.layer : a.box.id < b.box.id; });
    std::vector<WindowBox> boxes;
    for (const ViewSurface& s : current.surfaces)
        boxes.push_back (s.box);
    current.bounds = unionBounds (boxes);
    current.pointerVisible = pointer.visible;
    current.pointerX = pointer.x;
    current.pointerY = pointer.y;
    current.reconnecting = reconnecting;
    {
        const std::lock_guard<std::mutex> guard (statsMutex);
        viewWidth = current.bounds.w;
        viewHeight = current.bounds.h;
    }
    return current;
}

void Receiver::releaseView()
{
    std::vector<Timing> done;
    done.swap (timings);
    const bool hasOffset = clockOffset.hasSamples();
    const int64_t offset = clockOffset.offset();
    pictureLock.unlock();

    const std::lock_guard<std::mutex> guard (statsMutex);
    const int64_t now = micros();
    const int64_t nowMs = now / 1000;
    for (const Timing& t : done)
    {
        const double paintMs = t.header.paintUs / 1000.0, encodeMs = t.header.encodeUs / 1000.0,
                     decodeMs = t.decodeUs / 1000.0;
        if (hasOffset)
        {
            // The offset is the sender's clock minus this one. With offset 5000000, captureUs
            // 7000000 becomes 2000000 here; decoded at 2040000, that is 40 ms. If painting,
            // encoding and decoding took 3, 8 and 5 ms, the other 24 ms go to netQueue.
            const int64_t captured = (int64_t) t.header.captureUs - offset;
            const double decodedMs = (double) (t.decodedUs - captured) / 1000.0;
            decoded.add (nowMs, decodedMs);
            netQueue.add (nowMs, decodedMs - (t.header.paintUs + t.header.encodeUs + t.decodeUs) / 1000.0);
            shownLatency.add (nowMs, (double) (now - captured) / 1000.0);
        }
        paint.add (nowMs, paintMs);
        encode.add (nowMs, encodeMs);
        decode.add (nowMs, decodeMs);
        shown.add (nowMs, 1.0);
        // One frame can settle several inputs: with 7, 8 and 9 pending and appliedInput 8, the
        // first two are booked and 9 waits. This relies on the queue being in number order.
        while (! pendingInputs.empty() && pendingInputs.front().first <= t.header.appliedInput)
        {
            lastRoundTrip = (double) (now - pendingInputs.front().second) / 1000.0;
            roundTrips.push_back (lastRoundTrip);
            if (roundTrips.size() > maxRoundTrips)
                roundTrips.pop_front();
            pendingInputs.pop_front();
        }
    }
}

// False also for a window known only by its info, with no picture yet; flags and title are then
// left unchanged.
bool Receiver::window (int id, uint8_t& flags, std::string& title)
{
    const std::lock_guard<std::mutex> guard (pictureLock);
    const auto it = remotes.find (id);
    if (it == remotes.end() || it->second->width <= 0)
        return false;
    flags = it->second->flags;
    title = it->second->title;
    return true;
}

bool Receiver::closeWindow (int id)
{
    {
        const std::lock_guard<std::mutex> guard (pictureLock);
        const auto it = remotes.find (id);
        if (id == 0 || it == remotes.end() || (it->second->flags & WindowInfo::hasWindowInfo) == 0
            || (it->second->flags & WindowInfo::mayClose) == 0)
            return false;
    }
    if (reconnecting || ! hasSend())
        return false;
    return send (writeWindowRequest ({ WindowRequest::close, (uint8_t) id, 0, 0 }));
}

bool Receiver::moveWindow (int id, int x, int y)
{
    {
        const std::lock_guard<std::mutex> guard (pictureLock);
        const auto it = remotes.find (id);
        if (id == 0 || it == remotes.end() || (it->second->flags & WindowInfo::hasWindowInfo) == 0
            || (it->second->flags & WindowInfo::mayMove) == 0)
            return false;
    }
    if (reconnecting || ! hasSend())
        return false;
    // The clamp keeps the values within 16 bits: 40000 is sent as 30000, where a bare cast would
    // give -25536.
    return send (writeWindowRequest ({ WindowRequest::move, (uint8_t) id, (int16_t) std::clamp (x, -30000, 30000),
                                       (int16_t) std::clamp (y, -30000, 30000) }));
}

bool Receiver::sendInput (InputEvent event)
{
    if (reconnecting || ! hasSend())
        return false;
    {
        const std::lock_guard<std::mutex> guard (statsMutex);
        // A refused send still uses up a number. The gap does no harm, because releaseView
        // compares with <= and not for equality.
        event.number = ++inputCounter;
        event.sentUs = (uint64_t) micros();
    }
    const bool queued = send (writeInputEvent (event));
    // Moves are not timed, and a refused event is not queued since no frame would report it as
    // applied.
    if (queued && event.kind != InputEvent::move)
    {
        const std::lock_guard<std::mutex> guard (statsMutex);
        pendingInputs.emplace_back (event.number, (int64_t) event.sentUs);
        if (pendingInputs.size() > maxPendingInputs)
            pendingInputs.pop_front();
    }
    return queued;
}

ReceiverLinkInfo Receiver::linkInfo()
{
    ReceiverLinkInfo i;
    i.askedMode = (uint8_t) askedMode.load();
    {
        const std::lock_guard<std::mutex> guard (linkMutex);
        // Judged from the last state itself, not from the acknowledged member, which a forced
        // request clears even when the mode is unchanged. A lastStateMs of 0 means no state has
        // arrived since begin.
        i.acknowledged = lastStateMs != 0 && lastState.mode == i.askedMode;
        i.fresh = lastStateMs != 0 && millis() - lastStateMs < 3000;
        i.last = lastState;
        i.kbps = (int32_t) std::lround (receivedKbps);
    }
    const std::lock_guard<std::mutex> guard (statsMutex);
    i.fps = (int32_t) shown.count (millis());
    return i;
}

ReceiverStats Receiver::stats()
{
    ReceiverStats s;
    {
        const std::lock_guard<std::mutex> guard (pictureLock);
        s.pingMs = (double) clockOffset.lastRoundTrip() / 1000.0;
    }
    const std::lock_guard<std::mutex> guard (statsMutex);
    s.fps = (int32_t) shown.count (millis());
    // Covers the last maxRoundTrips inputs however old they are, unlike fps, which looks at one
    // second.
    std::vector<double> sorted (roundTrips.begin(), roundTrips.end());
    std::sort (sorted.begin(), sorted.end());
    s.samples = (int32_t) sorted.size();
    s.p95Ms = percentile95 (sorted);
    s.p50Ms = percentile50 (sorted);
    double sum = 0.0;
    for (double v : sorted)
        sum += v;
    s.meanMs = sorted.empty() ? 0.0 : sum / (double) sorted.size();
    return s;
}

void Receiver::tick()
{
    if (hasSend())
        send (writePing ({ (uint64_t) micros() }));
    qualityRequest (false);
    const int64_t now = millis();
    {
        const std::lock_guard<std::mutex> guard (statsMutex);
        // Pings and quality repeats above run on every tick; the measurement and the text below at
        // most once a second.
        if (now - lastTextMs < 1000)
            return;
        lastTextMs = now;
    }
    {
        const std::lock_guard<std::mutex> guard (linkMutex);
        const uint64_t bytes = totalBytes;
        // Bytes times 8 over milliseconds is kbit/s: 250000 bytes in 1000 ms give 2000. The first
        // pass only sets the starting point.
        if (measuredMs != 0 && now > measuredMs)
            receivedKbps = (double) (bytes - measuredBytes) * 8.0 / (double) (now - measuredMs);
        measuredBytes = bytes;
        measuredMs = now;
    }
    statisticsText();
}

void Receiver::statisticsText()
{
    int surfaces = 0;
    uint32_t failures = 0;
    double offsetSeconds = 0.0, pingMs = 0.0, bestMs = 0.0;
    {
        const std::lock_guard<std::mutex> guard (pictureLock);
        for (const auto& [id, r] : remotes)
            surfaces += r->width > 0 ? 1 : 0;
        failures = decodeFailures;
        offsetSeconds = (double) clockOffset.offset() / 1e6;
        pingMs = (double) clockOffset.lastRoundTrip() / 1000.0;
        bestMs = (double) clockOffset.bestRoundTrip() / 1000.0;
    }
    char text[4 * 480];
    size_t used = 0;
    // Adds one line, cut at 479 characters, with newlines turned into spaces so that the report
    // reaches the log as a single line. Four such lines take at most 1916 characters, which fits
    // the 1920 of text with its terminator.
    const auto append = [&text, &used] (const char* format, auto... values)
    {
        char line[480]; // each line at most 479 characters
        std::snprintf (line, sizeof (line), format, values...);
        for (const char* c = line; *c != '\0' && used + 1 < sizeof (text); ++c)
            text[used++] = *c == '\n' ? ' ' : *c;
        text[used] = '\0';
    };
    {
        const std::lock_guard<std::mutex> guard (statsMutex);
        const int64_t now = millis();
        append ("helper: view %dx%d, %d surfaces, decode errors %d\n", viewWidth, viewHeight, surfaces, (int) failures);
        append ("fps %3d   bandwidth %7.0f kbit/s   clock: offset %+.3f s, ping rtt %.2f ms (best %.2f)\n",
                (int) shown.count (now), received.sum (now) * 8.0 / 1000.0, offsetSeconds, pingMs, bestMs);
        append ("frame latency ms (mean/p95, last 1 s): paint-to-image %.2f/%.2f  encode %.2f/%.2f  net+queue "
                "%.2f/%.2f  decode %.2f/%.2f  = decoded %.2f/%.2f  shown %.2f/%.2f\n",
                paint.mean (now), paint.p95 (now), encode.mean (now), encode.p95 (now), netQueue.mean (now),
                netQueue.p95 (now), decode.mean (now), decode.p95 (now), decoded.mean (now), decoded.p95 (now),
                shownLatency.mean (now), shownLatency.p95 (now));
        std::vector<double> sorted (roundTrips.begin(), roundTrips.end());
        std::sort (sorted.begin(), sorted.end());
        double sum = 0.0;
        for (double v : sorted)
            sum += v;
        append ("input round trip ms (click/key/wheel -> applied there -> first frame with it painted here): last %.1f  "
                "mean %.1f  p50 %.1f  p95 %.1f  (n=%d)",
                lastRoundTrip, sorted.empty() ? 0.0 : sum / (double) sorted.size(), percentile50 (sorted),
                percentile95 (sorted), (int) sorted.size());
    }
    std::function<void (const std::string&)> out;
    {
        const std::lock_guard<std::mutex> n (noticeMutex);
        out = onLine;
    }
    if (out)
        out (text);
}
} // namespace tamzo::orvixlink::help
