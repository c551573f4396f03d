// The C interface of orvixlink.h over the handle (the service requests are in
// Requests.cpp). The room calls go through the transport host, the remote-help
// calls through the help host; without a help host they answer 0, with
// zero-filled records where the interface says so.

#include "net/orvixlink/Handle.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

using namespace tamzo::orvixlink;

namespace
{
/** Copies text into a fixed field, cut to capacity - 1 bytes and NUL-terminated. */
void copyText (char* field, size_t capacity, const std::string& text)
{
    // capacity must be at least 1, since 0 - 1 would wrap to a huge size. A 10-byte text in an
    // 8-byte field leaves 7 bytes and the NUL.
    const size_t n = std::min (text.size(), capacity - 1);
    std::memcpy (field, text.data(), n);
    field[n] = '\0';
}

// A frame is two floats, so 256 frames clear 512 of them. The cast comes before the product, which
// keeps it from overflowing an int.
void zeroAudio (float* out, int frames) { std::fill (out, out + 2 * (size_t) frames, 0.0f); }
} // namespace

extern "C"
{
    const char* orvixlink_version (void) { return libraryVersion; }

    int orvixlink_max_peers (void) { return maxPeers; }

    int orvixlink_help_protocol_version (void) { return 4; }

    orvixlink* orvixlink_create (const orvixlink_config* config)
    {
        // size is the caller's own idea of the struct's length and must be set before the call;
        // without a token no handle is made.
        if (config == nullptr || config->token == nullptr || config->size < 64)
            return nullptr;
        orvixlink_config copy;
        // Zeroed first, so that fields beyond a shorter caller's struct read as 0. A caller with
        // size 64 has 64 bytes copied and the rest left zero; a longer struct is cut to the length
        // known here.
        std::memset (&copy, 0, sizeof (copy));
        std::memcpy (&copy, config, std::min<size_t> (config->size, sizeof (copy)));
        try
        {
            // A C caller cannot handle a C++ exception, so whatever the constructor throws is
            // turned into a null handle.
            return new orvixlink (copy);
        }
        catch (...)
        {
            return nullptr;
        }
    }

    // Deleting a null handle does nothing, so the result of a failed create may be passed in.
    void orvixlink_destroy (orvixlink* handle) { delete handle; }

    void orvixlink_wake (orvixlink* handle)
    {
        if (handle != nullptr)
            handle->socket->wake();
    }

    int orvixlink_next_event (orvixlink* handle, orvixlink_event* out)
    {
        if (handle == nullptr || out == nullptr)
            return 0;
        return handle->nextEvent (*out) ? 1 : 0;
    }

    // Returns how many devices there are, not how many were written. A call with a null out or
    // capacity 0 therefore asks for the size; with 5 devices and capacity 3, three records are
    // filled and 5 comes back. The list can change between two calls, so the second count has to
    // be read again.
    int orvixlink_devices (orvixlink* handle, orvixlink_device* out, int capacity)
    {
        if (handle == nullptr)
            return 0;
        // Held until the return, so the count and the copied records belong to the same state of
        // the list.
        const std::lock_guard<std::mutex> guard (handle->devicesMutex);
        const auto& list = handle->mirrorDevices;
        if (out != nullptr && capacity > 0)
        {
            const size_t n = std::min (list.size(), (size_t) capacity);
            for (size_t i = 0; i < n; ++i)
            {
                orvixlink_device& d = out[i];
                // Clears the bytes after each text's NUL too, so nothing of the caller's old
                // record remains.
                std::memset (&d, 0, sizeof (d));
                copyText (d.id, sizeof (d.id), list[i].id);
                copyText (d.name, sizeof (d.name), list[i].name);
                d.thisDevice = list[i].thisDevice ? 1 : 0;
                d.online = list[i].online ? 1 : 0;
                d.canControl = list[i].canControl ? 1 : 0;
                d.controlsMe = list[i].controlsMe ? 1 : 0;
                d.sameNetwork = list[i].sameNetwork;
            }
        }
        return (int) std::min<size_t> (list.size(), 0x7fffffff);
    }

    int orvixlink_peers (orvixlink* handle, orvixlink_peer* out, int capacity)
    {
        if (handle == nullptr)
            return 0;
        return handle->peerSnapshot (out, capacity);
    }

    // Returns the full length without the NUL, whatever was copied. A result equal to or above
    // size means the text was cut: 300 bytes of JSON into a 256-byte buffer write 255 and the NUL
    // and return 300.
    size_t orvixlink_room_json (orvixlink* handle, char* buffer, size_t size)
    {
        if (handle == nullptr)
            return 0;
        const std::lock_guard<std::mutex> guard (handle->roomMutex);
        if (buffer != nullptr && size > 0)
            copyText (buffer, size, handle->roomJson);
        return handle->roomJson.size();
    }

    // A steady clock does not jump when the system time is set. Its zero point is arbitrary, so
    // only differences between readings mean anything. The tempo call reads its current time here
    // as well.
    int64_t orvixlink_now_us (void)
    {
        using namespace std::chrono;
        return duration_cast<microseconds> (steady_clock::now().time_since_epoch()).count();
    }

    int orvixlink_push_audio (orvixlink* handle, const float* samples, int frames, double rate)
    {
        if (frames < 1 || samples == nullptr || handle == nullptr)
            return 0;
        handle->noteAudioRate (rate);
        // While silenced, the frames are reported as taken although nothing is sent, so the caller
        // sees no shortfall. The rate has been noted by then, silenced or not.
        if (handle->selfSilenced.load())
            return frames;
        return handle->transports->push (samples, frames);
    }

    // Returns the transport's result for an audible peer. For a null handle, a peer out of range
    // or a silenced peer it fills out with silence and returns 0, so the buffer can be played in
    // those cases too.
    int orvixlink_pull_audio (orvixlink* handle, int peer, float* out, int frames, double rate)
    {
        if (out == nullptr || frames <= 0)
            return 0;
        // As unsigned, a negative peer becomes a very large number, so one comparison checks both
        // ends. The shift by peer further down relies on this range.
        if (handle != nullptr && (unsigned) peer < (unsigned) maxPeers)
        {
            handle->noteAudioRate (rate);
            const int32_t result = handle->transports->pull (peer, out, frames);
            // A silenced peer's buffer is still drained, so that it does not pile up.
            if ((handle->silencedPeers.load() & (1u << peer)) == 0)
                return result;
        }
        zeroAudio (out, frames);
        return 0;
    }

    int orvixlink_tempo (orvixlink* handle, orvixlink_tempo_record* out)
    {
        if (handle == nullptr || out == nullptr)
            return 0;
        std::memset (out, 0, sizeof (*out));
        // Read once and used for the query and both beat positions, so that they all describe the
        // same instant.
        const int64_t now = orvixlink_now_us();
        const TempoView v = handle->transports->tempoAt (now);
        out->valid = v.valid ? 1 : 0;
        out->grade = v.clockState;
        out->revision = (int32_t) v.rev;
        out->beatsPerBar = v.meter;
        out->bpm = v.bpm;
        out->anchorBeat = v.anchorBeat;
        // Beats since the anchor are microseconds times bpm over 60 million. At 120 bpm, 500000
        // microseconds after anchor beat 8, this gives 8 + 1 = 9.
        out->beatNow = v.valid ? (double) v.anchorBeat + (double) (now - v.anchorUs) * v.bpm / 60.0e6 : 0.0;
        out->clockError = v.errorUs;
        // Without an announced change the next fields keep the zeros from the clearing above, and
        // hasNext tells the two cases apart.
        if (v.hasNext)
        {
            out->hasNext = 1;
            out->nextBeatsPerBar = v.nextMeter;
            out->nextBpm = v.nextBpm;
            out->nextAnchorBeat = v.nextAnchorBeat;
            out->nextBeatNow = (double) v.nextAnchorBeat + (double) (now - v.nextAnchorUs) * v.nextBpm / 60.0e6;
            out->nextAnchorBar = (uint32_t) v.nextAnchorBar;
        }
        copyText (out->clockOf, sizeof (out->clockOf), v.clockOf);
        // The result says whether there is a revision at all, while out->valid says whether the
        // tempo holds; a caller needs to look at both.
        return v.rev != 0 ? 1 : 0;
    }

    // ---- Remote help: the help host when the configuration asks for a role.

    int orvixlink_help_status (orvixlink* handle, orvixlink_help_status_record* out)
    {
        // The caller must fill in size before the call. A record below 952 bytes is refused and
        // left as it was.
        if (handle == nullptr || out == nullptr || out->size < 952)
            return 0;
        if (handle->help != nullptr)
            return handle->help->status (out);
        // Kept aside because the clearing wipes the field along with the rest. The clearing covers
        // no more than the caller's own size, and the field is then put back for the next call.
        const uint32_t size = out->size;
        std::memset (out, 0, std::min<size_t> (size, sizeof (*out)));
        out->size = size;
        return 0;
    }

    int orvixlink_help_is_supporter (orvixlink* handle)
    {
        // Two conditions must hold at once: the help host runs in the helper role, and the
        // handle's helperAllowed flag, read anew on each call, is set.
        return handle != nullptr && handle->help != nullptr && handle->help->helperRole() && handle->helperAllowed.load() ? 1 : 0;
    }

    int orvixlink_help_request (orvixlink* handle) { return handle != nullptr && handle->help != nullptr ? handle->help->requestHelp() : 0; }
    int orvixlink_help_accept (orvixlink* handle) { return handle != nullptr && handle->help != nullptr ? handle->help->accept() : 0; }
    int orvixlink_help_decline (orvixlink* handle) { return handle != nullptr && handle->help != nullptr ? handle->help->decline() : 0; }
    int orvixlink_help_set_paused (orvixlink* handle, int paused) { return handle != nullptr && handle->help != nullptr ? handle->help->setPaused (paused != 0) : 0; }
    int orvixlink_help_extend (orvixlink* handle) { return handle != nullptr && handle->help != nullptr ? handle->help->extend() : 0; }
    int orvixlink_help_end (orvixlink* handle) { return handle != nullptr && handle->help != nullptr ? handle->help->end() : 0; }
    int orvixlink_help_reset (orvixlink* handle) { return handle != nullptr && handle->help != nullptr ? handle->help->reset() : 0; }

    int orvixlink_help_join (orvixlink* handle, const char* code)
    {
        if (handle == nullptr || code == nullptr || handle->help == nullptr)
            return 0;
        return handle->help->join (code);
    }

    int orvixlink_mirror_start (orvixlink* handle, const char* device)
    {
        if (handle == nullptr || device == nullptr || handle->help == nullptr)
            return 0;
        return handle->help->mirrorStart (device);
    }

    int orvixlink_help_can_send (orvixlink* handle)
    {
        // The role is tested before sender is touched, and the sender then has its own say on
        // whether a picture can go out now.
        return handle != nullptr && handle->help != nullptr && handle->help->customerRole() && handle->help->sender.canSend() ? 1 : 0;
    }

    // The time is held to 0..2000000 ms because 2000000 x 1000 = 2000000000 still fits a 32-bit
    // int; a larger value could overflow in the product.
    int orvixlink_help_send_frame (orvixlink* handle, const orvixlink_help_surface* surfaces, int count, int captureMs)
    {
        // The caller measures its capture in milliseconds; the picture header carries microseconds.
        const int captureMicros = std::clamp (captureMs, 0, 2000000) * 1000;
        return handle != nullptr && handle->help != nullptr ? handle->help->sendFrame (surfaces, count, captureMicros) : 0;
    }

    void orvixlink_help_set_pointer (orvixlink* handle, int visible, float x, float y)
    {
        // Outside the customer role the position is dropped without notice, as the call has no
        // result to report it with.
        if (handle != nullptr && handle->help != nullptr && handle->help->customerRole())
            handle->help->sender.setPointer (visible != 0, x, y);
    }

    int orvixlink_help_next_input (orvixlink* handle, orvixlink_help_input_event* out)
    {
        return handle != nullptr && handle->help != nullptr ? handle->help->nextInput (out) : 0;
    }

    void orvixlink_help_input_applied (orvixlink* handle, int sequence)
    {
        if (handle != nullptr && handle->help != nullptr && handle->help->customerRole())
            handle->help->sender.setAppliedInput (sequence);
    }

    int orvixlink_help_set_window (orvixlink* handle, int id, const char* title, int flags)
    {
        return handle != nullptr && handle->help != nullptr ? handle->help->setWindow (id, title, flags) : 0;
    }

    int orvixlink_help_next_window_request (orvixlink* handle, orvixlink_help_window_request* out)
    {
        return handle != nullptr && handle->help != nullptr ? handle->help->nextWindowRequest (out) : 0;
    }

    int orvixlink_help_view (orvixlink* handle, orvixlink_help_view_record* out)
    {
        if (handle == nullptr || out == nullptr)
            return 0;
        if (handle->help == nullptr)
        {
            // Cleared so that a caller that ignores the result reads an empty view and not
            // leftovers of an earlier one.
            std::memset (out, 0, sizeof (*out));
            return 0;
        }
        return handle->help->view (out);
    }

    void orvixlink_help_view_done (orvixlink* handle)
    {
        if (handle != nullptr && handle->help != nullptr)
            handle->help->viewDone();
    }

    int orvixlink_help_window_info (orvixlink* handle, int id, orvixlink_help_window_info_record* out)
    {
        if (handle == nullptr || out == nullptr)
            return 0;
        if (handle->help == nullptr)
        {
            std::memset (out, 0, sizeof (*out));
            return 0;
        }
        return handle->help->windowInfo (id, out);
    }

    int orvixlink_help_close_window (orvixlink* handle, int id)
    {
        // Window ids run from 1 to 255, so 0 and negative ids are turned away before the receiver
        // sees them.
        if (handle == nullptr || handle->help == nullptr || ! handle->help->helperRole() || id < 1 || id > 255)
            return 0;
        return handle->help->receiver.closeWindow (id) ? 1 : 0;
    }

    int orvixlink_help_move_window (orvixlink* handle, int id, int x, int y)
    {
        if (handle == nullptr || handle->help == nullptr || ! handle->help->helperRole() || id < 1 || id > 255)
            return 0;
        return handle->help->receiver.moveWindow (id, x, y) ? 1 : 0;
    }

    int orvixlink_help_send_input (orvixlink* handle, const orvixlink_help_input_event* event)
    {
        return handle != nullptr && handle->help != nullptr ? handle->help->sendInput (event) : 0;
    }

    int orvixlink_help_set_picture_quality (orvixlink* handle, int quality)
    {
        // The unsigned comparison admits 0, 1 and 2 and rejects negative values along with larger
        // ones.
        if (handle == nullptr || handle->help == nullptr || ! handle->help->helperRole() || (unsigned) quality > 2u)
            return 0;
        handle->help->receiver.setQuality (quality);
        return 1;
    }

    int orvixlink_help_helper_stats (orvixlink* handle, orvixlink_help_helper_stats_record* out)
    {
        // On refusal out is left untouched, unlike in the view and window info calls, so the
        // record may be read only after a result of 1.
        if (handle == nullptr || out == nullptr || handle->help == nullptr || ! handle->help->helperRole())
            return 0;
        const auto s = handle->help->receiver.stats();
        std::memset (out, 0, sizeof (*out));
        out->picturesPerSecond = s.fps;
        out->samples = s.samples;
        out->latencyMs = s.pingMs;
        out->medianMs = s.p50Ms;
        out->p95Ms = s.p95Ms;
        out->meanMs = s.meanMs;
        return 1;
    }

    int orvixlink_help_helper_connected (orvixlink* handle)
    {
        return handle != nullptr && handle->help != nullptr && handle->help->helperRole() && handle->help->helperConnected() ? 1 : 0;
    }

    int orvixlink_help_link_info (orvixlink* handle, orvixlink_help_link_info_record* out)
    {
        if (handle == nullptr || out == nullptr || out->size < 56)
            return 0;
        if (handle->help != nullptr)
            return handle->help->linkInfo (out);
        const uint32_t size = out->size;
        std::memset (out, 0, sizeof (*out));
        out->size = size;
        return 0;
    }

    void orvixlink_help_fit (int pw, int ph, int vw, int vh, int enlarge, orvixlink_help_fit_record* out)
    {
        if (out == nullptr)
            return;
        *out = { 0.0f, 0.0f, 1.0f };
        // An empty picture or view keeps the offsets of 0 and scale of 1 just written, which also
        // avoids a division by zero.
        if (pw <= 0 || ph <= 0 || vw <= 0 || vh <= 0)
            return;
        // The smaller ratio makes the whole picture fit. For 1920 x 1080 in a 960 x 600 view the
        // ratios are 0.5 across and about 0.556 down, so the scale is 0.5, the picture is 960 x
        // 540 and offsetY is 30.
        float scale = std::min ((float) vh / (float) ph, (float) vw / (float) pw);
        // Without enlarging, a small picture keeps its size and is centred: 400 x 300 in 800 x 600
        // has scale 1 and offsets 200 and 150.
        if (enlarge == 0)
            scale = std::min (scale, 1.0f);
        *out = { ((float) vw - (float) pw * scale) / 2.0f, ((float) vh - (float) ph * scale) / 2.0f, scale };
    }

    // Turns a point of the view back into a window and a position within it, undoing the scale and
    // offsets of orvixlink_help_fit. A window of 0 or more asks for that id, a negative one for
    // the topmost window under the point.
    void orvixlink_help_locate (const orvixlink_help_view_record* view, const orvixlink_help_fit_record* fit, int window, orvixlink_help_locate_record* out, float x, float y)
    {
        if (out == nullptr)
            return;
        std::memset (out, 0, sizeof (*out));
        // Written as a negation so that a NaN scale is refused together with 0 and negative ones,
        // before the divisions below.
        if (view == nullptr || fit == nullptr || ! (fit->scale > 0.0f))
            return;
        // With scale 0.5 and offsetY 30, a y of 300 lies (300 - 30) / 0.5 = 540 below the view's
        // top edge.
        const float px = (float) view->x + (x - fit->offsetX) / fit->scale;
        const float py = (float) view->y + (y - fit->offsetY) / fit->scale;
        const int count = std::clamp (view->count, 0, 8);
        const orvixlink_help_window_entry* chosen = nullptr;
        for (int i = 0; i < count; ++i)
        {
            const auto& w = view->windows[i];
            if (window >= 0)
            {
                // The id alone decides, even when the point lies outside the window, so a drag
                // that leaves it can still be followed; u and v then fall outside 0 to 1.
                if (w.id == window)
                {
                    chosen = &w;
                    break;
                }
                continue;
            }
            // The left and top edges belong to the window, the right and bottom ones do not, so of
            // two windows side by side just one claims the shared edge.
            const bool inside = px >= (float) w.x && py >= (float) w.y && px < (float) w.x + (float) w.width && py < (float) w.y + (float) w.height;
            // The highest order wins, and on a tie the later entry does, because of the >=.
            if (inside && (chosen == nullptr || w.order >= chosen->order))
                chosen = &w;
        }
        // A window chosen by id has not passed the inside test and may have no area, which would
        // make the divisions below fail; found stays 0 for it.
        if (chosen == nullptr || chosen->width <= 0 || chosen->height <= 0)
            return;
        out->found = 1;
        out->window = chosen->id;
        // A fraction of the window's width, independent of the scale: px 300 in a window at x 100
        // and 400 wide gives 0.5.
        out->u = (px - (float) chosen->x) / (float) chosen->width;
        out->v = (py - (float) chosen->y) / (float) chosen->height;
    }
}
