/*
 * Implements the library's C functions on one shared, lock-guarded state that the tests script and
 * read back. Tests set answers and queue events through the FakeOrvixLink functions; the client
 * then calls the C functions, which generally go through record(), where the call is noted and the
 * handle checked for being live. orvixlink_create adds a handle to the live set and
 * orvixlink_destroy takes it out, but its memory stays. The state outlasts a test, so reset() has
 * to run before each one, ahead of the first create.
 */
#include "tests/online/FakeOrvixLink.h"

#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>

// A handle holds nothing but its event text. Whether it is live is kept in Fake::live, so the
// question needs no look at the handle itself.
class orvixlink
{
public:
    std::string text; ///< the last event's text, valid until the next call
};

namespace
{
// The text is kept beside the record because the record's own pointer can only be set once the
// text has its lasting place, in the handle that takes the event.
struct Event
{
    orvixlink_event record {};
    std::string text;
};

struct Fake
{
    // Recursive because a pull function runs with the lock held and may call back into the fake on
    // the same thread.
    std::recursive_mutex lock;
    std::vector<FakeOrvixLink::Call> calls;
    std::deque<Event> events;
    std::vector<orvixlink_peer> peers;
    std::vector<orvixlink_device> devices;
    // Reported as it stands, whatever the length of devices, so a test can claim more devices than
    // it lists.
    int deviceTotal = 0;
    std::map<int, orvixlink_help_status_record> status;
    orvixlink_help_view_record view {};
    int viewResult = 0;
    std::map<int, orvixlink_help_window_info_record> windowInfo;
    orvixlink_help_link_info_record linkInfo {};
    int linkInfoResult = 0;
    orvixlink_help_helper_stats_record stats {};
    int statsResult = 0;
    bool mirrorAccepted = false, createFails = false;
    FakeOrvixLink::SeenConfig config;
    std::function<int (int, float*, int, double)> pull;
    std::vector<float> pushed;
    orvixlink_help_input_event input {};
    // Handles created and not yet destroyed. Since made never frees one, a new handle can't get a
    // destroyed one's address and pass for live.
    std::set<orvixlink*> live;
    /** Every handle ever made, kept to the end: a call on a destroyed one is counted, not a crash. */
    std::vector<std::unique_ptr<orvixlink>> made;
    std::atomic<int> afterDestroy { 0 };
};

Fake& fake()
{
    static Fake f;
    return f;
}

// Building a std::string from a null pointer is undefined, so null gets a marker that also stays
// apart from an empty text.
std::string arg (const char* text) { return text != nullptr ? std::string (text) : std::string ("<null>"); }

/** Records the call; false for a null or destroyed handle (the call then does nothing). */
bool record (orvixlink* h, const char* name, std::vector<std::string> args = {})
{
    auto& f = fake();
    const std::lock_guard<std::recursive_mutex> held (f.lock);
    // A null handle was never created, so it is refused below but not counted here.
    if (h != nullptr && f.live.count (h) == 0)
        ++f.afterDestroy;
    // Noted whatever the state of the handle, so refused calls show up in calls() too.
    f.calls.push_back ({ name, std::move (args) });
    return h != nullptr && f.live.count (h) != 0;
}
} // namespace

namespace FakeOrvixLink
{
// Puts the scripted answers back to their refusing or empty defaults. live and made stay, so a
// client that still holds a handle can go on using it and liveHandles() still counts it.
void reset()
{
    auto& f = fake();
    const std::lock_guard<std::recursive_mutex> held (f.lock);
    f.calls.clear();
    f.events.clear();
    f.peers.clear();
    f.devices.clear();
    f.deviceTotal = 0;
    f.status.clear();
    f.view = {};
    f.viewResult = 0;
    f.windowInfo.clear();
    f.linkInfo = {};
    f.linkInfoResult = 0;
    f.stats = {};
    f.statsResult = 0;
    f.mirrorAccepted = f.createFails = false;
    f.config = {};
    f.pull = nullptr;
    f.pushed.clear();
    f.input = {};
    f.afterDestroy = 0;
}

std::vector<Call> calls()
{
    const std::lock_guard<std::recursive_mutex> held (fake().lock);
    return fake().calls;
}

std::vector<Call> callsNamed (const std::string& name)
{
    std::vector<Call> out;
    for (auto& c : calls())
        if (c.name == name)
            out.push_back (c);
    return out;
}

void clearCalls()
{
    const std::lock_guard<std::recursive_mutex> held (fake().lock);
    fake().calls.clear();
}

void queueEvent (int kind, int peer, int value, const std::string& text, const void* payload, size_t payloadBytes)
{
    Event e;
    e.record.kind = kind;
    e.record.peer = peer;
    e.record.number = value;
    e.text = text;
    // A payload longer than the field is cut to it; after a shorter one the rest stays zero, as
    // the record starts zeroed.
    if (payload != nullptr)
        std::memcpy (e.record.payload, payload, std::min (payloadBytes, sizeof (e.record.payload)));
    const std::lock_guard<std::recursive_mutex> held (fake().lock);
    fake().events.push_back (e);
}

void setPeers (std::vector<orvixlink_peer> peers)
{
    const std::lock_guard<std::recursive_mutex> held (fake().lock);
    fake().peers = std::move (peers);
}

void setDevices (std::vector<orvixlink_device> devices, int total)
{
    const std::lock_guard<std::recursive_mutex> held (fake().lock);
    fake().devices = std::move (devices);
    fake().deviceTotal = total;
}

void setHelpStatus (const orvixlink_help_status_record& r)
{
    const std::lock_guard<std::recursive_mutex> held (fake().lock);
    // Filed under the record's own kind: a second record of that kind replaces the first, while
    // kinds 1 and 2 can stand side by side.
    fake().status[r.kind] = r;
}

void clearHelpStatus()
{
    const std::lock_guard<std::recursive_mutex> held (fake().lock);
    fake().status.clear();
}

void setView (const orvixlink_help_view_record& r, int result)
{
    const std::lock_guard<std::recursive_mutex> held (fake().lock);
    fake().view = r;
    fake().viewResult = result;
}

void setWindowInfo (int id, const orvixlink_help_window_info_record& r)
{
    const std::lock_guard<std::recursive_mutex> held (fake().lock);
    fake().windowInfo[id] = r;
}

void setLinkInfo (const orvixlink_help_link_info_record& r, int result)
{
    const std::lock_guard<std::recursive_mutex> held (fake().lock);
    fake().linkInfo = r;
    fake().linkInfoResult = result;
}

void setHelperStats (const orvixlink_help_helper_stats_record& r, int result)
{
    const std::lock_guard<std::recursive_mutex> held (fake().lock);
    fake().stats = r;
    fake().statsResult = result;
}

void setMirrorAccepted (bool accepted) { fake().mirrorAccepted = accepted; }
void setCreateFails (bool fails) { fake().createFails = fails; }

// Pointers inside the returned record may point at texts their owner has since released; the four
// strings beside it are copies and stay readable.
SeenConfig lastConfig()
{
    const std::lock_guard<std::recursive_mutex> held (fake().lock);
    return fake().config;
}

void setPull (std::function<int (int, float*, int, double)> fn)
{
    // The lock keeps the function from being swapped while another thread's pull is running it.
    const std::lock_guard<std::recursive_mutex> held (fake().lock);
    fake().pull = std::move (fn);
}

std::vector<float> lastPush()
{
    const std::lock_guard<std::recursive_mutex> held (fake().lock);
    return fake().pushed;
}

orvixlink_help_input_event lastInput()
{
    const std::lock_guard<std::recursive_mutex> held (fake().lock);
    return fake().input;
}

int liveHandles()
{
    const std::lock_guard<std::recursive_mutex> held (fake().lock);
    return (int) fake().live.size();
}

int callsAfterDestroy() { return fake().afterDestroy.load(); }
} // namespace FakeOrvixLink

//==================================================================================================
extern "C"
{
    const char* orvixlink_version (void) { return "1.0.18"; }
    int orvixlink_help_protocol_version (void) { return 4; }

    orvixlink* orvixlink_create (const orvixlink_config* config)
    {
        auto& f = fake();
        const std::lock_guard<std::recursive_mutex> held (f.lock);
        f.calls.push_back ({ "create", {} });
        // Returns before the configuration is noted, so lastConfig() keeps what an earlier create
        // gave.
        if (config == nullptr)
            return nullptr;
        // Noted ahead of the refusals below, so a test can see what a failing create was given.
        f.config.seen = true;
        f.config.config = *config;
        // Copied now, because the caller's texts need not outlive this call.
        f.config.keyPath = arg (config->deviceKeyFile);
        f.config.userAgent = arg (config->userAgent);
        f.config.deviceName = arg (config->deviceName);
        f.config.serviceAddress = arg (config->serviceAddress);
        if (f.createFails || config->token == nullptr)
            return nullptr;
        f.made.push_back (std::make_unique<orvixlink>());
        auto* h = f.made.back().get();
        f.live.insert (h);
        return h;
    }

    // Ends the handle's life by taking it out of live; the object stays in made, so a later call
    // on the pointer can be counted without touching freed memory.
    void orvixlink_destroy (orvixlink* h)
    {
        auto& f = fake();
        const std::lock_guard<std::recursive_mutex> held (f.lock);
        f.calls.push_back ({ "destroy", {} });
        if (h != nullptr)
            f.live.erase (h);
    }

    void orvixlink_wake (orvixlink* h) { record (h, "wake"); }

    // Events leave in the order they were queued, and each goes to whichever live handle asks
    // first. Polling adds nothing to calls().
    int orvixlink_next_event (orvixlink* h, orvixlink_event* out)
    {
        auto& f = fake();
        const std::lock_guard<std::recursive_mutex> held (f.lock);
        if (h == nullptr || out == nullptr || f.live.count (h) == 0)
            return 0;
        if (f.events.empty())
            return 0;
        auto e = f.events.front();
        f.events.pop_front();
        // The handle keeps the text, so the pointer given out stays good until the next event
        // overwrites it.
        h->text = e.text;
        *out = e.record;
        // Set after the record is copied, because that copy brings along the queued record's null
        // pointer.
        out->text = h->text.c_str();
        return 1;
    }

    int orvixlink_devices (orvixlink* h, orvixlink_device* out, int capacity)
    {
        if (! record (h, "devices"))
            return 0;
        auto& f = fake();
        const std::lock_guard<std::recursive_mutex> held (f.lock);
        // Fills what fits, while the answer is the total set by the test: two devices, a total of
        // 5 and room for one give one entry and 5.
        for (int i = 0; i < capacity && i < (int) f.devices.size(); ++i)
            out[i] = f.devices[(size_t) i];
        return f.deviceTotal;
    }

    int orvixlink_peers (orvixlink* h, orvixlink_peer* out, int capacity)
    {
        auto& f = fake();
        const std::lock_guard<std::recursive_mutex> held (f.lock);
        if (h == nullptr || f.live.count (h) == 0)
        {
            if (h != nullptr)
                ++f.afterDestroy;
            return 0;
        }
        // Counts the entries written, not those present: three peers and room for two give 2, a
        // null array gives 0.
        int n = 0;
        for (; out != nullptr && n < capacity && n < (int) f.peers.size(); ++n)
            out[n] = f.peers[(size_t) n];
        return n;
    }

    int orvixlink_push_audio (orvixlink* h, const float* samples, int frames, double)
    {
        auto& f = fake();
        const std::lock_guard<std::recursive_mutex> held (f.lock);
        if (h != nullptr && f.live.count (h) == 0)
            ++f.afterDestroy;
        if (h == nullptr || samples == nullptr || frames < 1)
            return 0;
        // Two floats per frame, so 480 frames keep 960 samples; each push replaces the one before.
        f.pushed.assign (samples, samples + 2 * frames);
        return frames;
    }

    int orvixlink_pull_audio (orvixlink* h, int peer, float* out, int frames, double rate)
    {
        auto& f = fake();
        const std::lock_guard<std::recursive_mutex> held (f.lock);
        if (h != nullptr && f.live.count (h) == 0)
            ++f.afterDestroy;
        if (out == nullptr || frames < 1)
            return 0;
        // Silence is written before the refusals below, so a caller who ignores a 0 still plays no
        // stale samples.
        std::fill (out, out + 2 * frames, 0.0f);
        if (h == nullptr || f.live.count (h) == 0 || peer < 0 || peer > 15 || f.pull == nullptr)
            return 0;
        return f.pull (peer, out, frames, rate);
    }

    // This and the similar one-liners answer 1 for a live handle and 0 for a null or destroyed
    // one; beyond the note in calls() they change nothing.
    int orvixlink_list_rooms (orvixlink* h, const char* filter) { return record (h, "list_rooms", { arg (filter) }) ? 1 : 0; }
    int orvixlink_create_room (orvixlink* h, const char* json) { return record (h, "create_room", { arg (json) }) ? 1 : 0; }
    int orvixlink_join (orvixlink* h, const char* room, const char* password) { return record (h, "join", { arg (room), arg (password) }) ? 1 : 0; }
    int orvixlink_join_invite (orvixlink* h, const char* link) { return record (h, "join_invite", { arg (link) }) ? 1 : 0; }
    int orvixlink_leave (orvixlink* h) { return record (h, "leave") ? 1 : 0; }
    int orvixlink_set_quality (orvixlink* h, const char* q, const char* s) { return record (h, "set_quality", { arg (q), arg (s) }) ? 1 : 0; }
    int orvixlink_continue (orvixlink* h) { return record (h, "continue") ? 1 : 0; }
    int orvixlink_end_room (orvixlink* h) { return record (h, "end_room") ? 1 : 0; }
    int orvixlink_set_private (orvixlink* h, int on) { return record (h, "set_private", { std::to_string (on) }) ? 1 : 0; }
    int orvixlink_mirror_revoke (orvixlink* h, const char* d) { return record (h, "mirror_revoke", { arg (d) }) ? 1 : 0; }
    int orvixlink_send_message (orvixlink* h, const char* json) { return record (h, "send_message", { arg (json) }) ? 1 : 0; }
    int orvixlink_invite (orvixlink* h, const char* friendId, const char* room) { return record (h, "invite", { arg (friendId), arg (room) }) ? 1 : 0; }
    // The call is noted first and only then refused unless the test accepted it, so a refused
    // start still shows in calls(). The && binds tighter than the conditional.
    int orvixlink_mirror_start (orvixlink* h, const char* d) { return record (h, "mirror_start", { arg (d) }) && fake().mirrorAccepted ? 1 : 0; }

    int orvixlink_help_status (orvixlink* h, orvixlink_help_status_record* out)
    {
        if (! record (h, "help_status") || out == nullptr)
            return 0;
        auto& f = fake();
        const std::lock_guard<std::recursive_mutex> held (f.lock);
        // The library answers with whichever session exists: the helper's when there is one.
        for (int kind : { 2, 1 })
            if (auto it = f.status.find (kind); it != f.status.end())
            {
                *out = it->second;
                return 1;
            }
        return 0;
    }

    int orvixlink_help_is_supporter (orvixlink* h) { return record (h, "help_is_supporter") ? 1 : 0; }
    int orvixlink_help_request (orvixlink* h) { return record (h, "help_request") ? 1 : 0; }
    int orvixlink_help_accept (orvixlink* h) { return record (h, "help_accept") ? 1 : 0; }
    int orvixlink_help_decline (orvixlink* h) { return record (h, "help_decline") ? 1 : 0; }
    int orvixlink_help_set_paused (orvixlink* h, int paused) { return record (h, "help_set_paused", { std::to_string (paused) }) ? 1 : 0; }
    int orvixlink_help_end (orvixlink* h) { return record (h, "help_end") ? 1 : 0; }
    int orvixlink_help_reset (orvixlink* h) { return record (h, "help_reset") ? 1 : 0; }
    int orvixlink_help_join (orvixlink* h, const char* code) { return record (h, "help_join", { arg (code) }) ? 1 : 0; }

    int orvixlink_help_view (orvixlink* h, orvixlink_help_view_record* out)
    {
        if (! record (h, "help_view") || out == nullptr)
            return 0;
        const std::lock_guard<std::recursive_mutex> held (fake().lock);
        *out = fake().view;
        return fake().viewResult;
    }

    // Leaves the view as set, so the next orvixlink_help_view hands out the same record again.
    void orvixlink_help_view_done (orvixlink* h) { record (h, "help_view_done"); }

    int orvixlink_help_window_info (orvixlink* h, int id, orvixlink_help_window_info_record* out)
    {
        // Cleared before anything can fail, so an unknown id or a dead handle leaves zeros and not
        // the last window's values.
        if (out != nullptr)
            *out = {};
        if (! record (h, "help_window_info", { std::to_string (id) }) || out == nullptr)
            return 0;
        const std::lock_guard<std::recursive_mutex> held (fake().lock);
        auto it = fake().windowInfo.find (id);
        if (it == fake().windowInfo.end())
            return 0;
        *out = it->second;
        return 1;
    }

    int orvixlink_help_close_window (orvixlink* h, int id) { return record (h, "help_close_window", { std::to_string (id) }) ? 1 : 0; }
    int orvixlink_help_move_window (orvixlink* h, int id, int x, int y)
    {
        return record (h, "help_move_window", { std::to_string (id), std::to_string (x), std::to_string (y) }) ? 1 : 0;
    }

    int orvixlink_help_send_input (orvixlink* h, const orvixlink_help_input_event* e)
    {
        if (! record (h, "help_send_input") || e == nullptr)
            return 0;
        const std::lock_guard<std::recursive_mutex> held (fake().lock);
        fake().input = *e;
        return 1;
    }

    int orvixlink_help_set_picture_quality (orvixlink* h, int q) { return record (h, "help_set_picture_quality", { std::to_string (q) }) ? 1 : 0; }

    int orvixlink_help_helper_stats (orvixlink* h, orvixlink_help_helper_stats_record* out)
    {
        if (! record (h, "help_helper_stats") || out == nullptr)
            return 0;
        const std::lock_guard<std::recursive_mutex> held (fake().lock);
        *out = fake().stats;
        return fake().statsResult;
    }

    int orvixlink_help_helper_connected (orvixlink* h) { return record (h, "help_helper_connected") ? 7 : 0; }

    int orvixlink_help_link_info (orvixlink* h, orvixlink_help_link_info_record* out)
    {
        if (! record (h, "help_link_info") || out == nullptr)
            return 0;
        const std::lock_guard<std::recursive_mutex> held (fake().lock);
        // The size is the caller's to set, so it is carried over the copy: a caller who set 64
        // reads 64 back, whatever the test's record held.
        const auto size = out->size;
        *out = fake().linkInfo;
        out->size = size;
        return fake().linkInfoResult;
    }
}
