// The help host in a handle: which roles make one, the role and busy rules,
// the combined states and their events, the status record by size, the view
// and its picture lock, the input checks, the help messages reaching the
// session, and remote control closed while the session is not running or is
// paused. The sessions talk to a recording channel and make fake links.

#include "net/orvixlink/Handle.h"
#include "net/orvixlink/help/FrameEncoder.h"
#include "tests/net/help/HelpFakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

using namespace tamzo::orvixlink;

namespace
{
int someToken (void*, char* buffer, int)
{
    std::memcpy (buffer, "tok", 3);
    return 3;
}

struct HandleFree
{
    void operator() (orvixlink* h) const { orvixlink_destroy (h); }
};
using Handle = std::unique_ptr<orvixlink, HandleFree>;

Handle withRoles (int roles, uint32_t size = sizeof (orvixlink_config), uint32_t quality = 0)
{
    orvixlink_config c;
    std::memset (&c, 0, sizeof (c));
    c.size = size;
    c.token = someToken;
    c.serviceAddress = "wss://127.0.0.1:9/ws";
    c.helpRoles = roles;
    c.helpPictureQuality = quality;
    return Handle (orvixlink_create (&c));
}

/** Events other than the socket's retries (signed out, state 2, is kept), waiting up to timeoutMs for at least n. */
std::vector<std::pair<int, int>> eventsOf (orvixlink* h, size_t n = 0, int timeoutMs = 3000)
{
    std::vector<std::pair<int, int>> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    orvixlink_event e;
    for (;;)
    {
        while (orvixlink_next_event (h, &e) == 1)
            if (e.kind != ORVIXLINK_SERVICE_STATE || e.number == 2)
                seen.emplace_back (e.kind, e.number);
        if (seen.size() >= n || std::chrono::steady_clock::now() > deadline)
            return seen;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

std::string helpEvent (const std::string& state, const std::string& extra = {})
{
    return R"({"type":"help","state":")" + state + "\"" + (extra.empty() ? "" : "," + extra) + "}";
}

const char* const iceList = R"("iceServers":[{"urls":"turn:relay.test:3478","username":"u","credential":"c"}])";

/** A handle whose sessions send into `sent` and make fake links. */
struct Rig
{
    explicit Rig (int roles) : h (withRoles (roles))
    {
        h->help->sendForTesting = [this] (const std::string& text)
        {
            const std::lock_guard<std::mutex> guard (lock);
            sent.push_back (text);
            return true;
        };
        h->help->linksForTesting = links.factory();
    }

    /** The handle goes first: its sessions still send while they end. */
    ~Rig() { h.reset(); }

    int customerState()
    {
        auto* c = h->help->customerForTesting();
        return c != nullptr ? c->status().state : -1;
    }

    bool customerIn (int s)
    {
        return helptest::waitFor ([&]
                                  { return customerState() == s; });
    }

    /** A customer session up to a helper's request (state 3). */
    void toRequest (const std::string& code = "K7Q2")
    {
        ASSERT_EQ (orvixlink_help_request (h.get()), 1);
        ASSERT_TRUE (customerIn (1));
        h->onMessage (helpEvent ("code", "\"code\":\"" + code + "\"," + iceList));
        ASSERT_TRUE (customerIn (2));
        h->onMessage (helpEvent ("request", R"("helper":{"name":"Dana"})"));
        ASSERT_TRUE (customerIn (3));
    }

    /** ... and on to a connected peer (state 5, combined 7). */
    void toConnected (const std::string& code = "K7Q2", int limit = 0)
    {
        toRequest (code);
        ASSERT_EQ (orvixlink_help_accept (h.get()), 1);
        ASSERT_TRUE (customerIn (4));
        h->onMessage (helpEvent ("accepted", "\"limit\":" + std::to_string (limit)));
        ASSERT_TRUE (helptest::waitFor ([&]
                                        { return links.made() == 1; }));
        links.link (0)->callbacks.onOpen();
        ASSERT_TRUE (customerIn (5));
    }

    Handle h;
    helptest::FakeFactory links;
    std::mutex lock;
    std::vector<std::string> sent;
};

void feed (orvixlink* h, const std::vector<uint8_t>& m) { h->help->receiver.handleVideo (m.data(), m.size()); }

/** A picture of surface `id`, w x h of one colour, as its "T" messages. */
std::vector<help::Message> pictureOf (uint8_t id, uint32_t frame, int w, int h, uint8_t value)
{
    std::vector<uint8_t> p ((size_t) w * h * 4, value);
    help::FrameEncoder encoder (85, 1);
    const help::EncodedFrame f = encoder.encode ({ p.data(), w, h, w * 4 }, nullptr);
    help::PictureHeader header;
    header.frame = frame;
    header.surface = id;
    header.layer = 2;
    header.x = 10;
    header.y = 20;
    header.width = (uint16_t) w;
    header.height = (uint16_t) h;
    header.total = (uint16_t) f.tiles.size();
    return help::writePictureMessages (header, f.tiles);
}
} // namespace

TEST (HelpHost, RolesDecideTheHostAndTheCalls)
{
    for (int roles : { 0, 4 })
    {
        Handle h = withRoles (roles);
        EXPECT_EQ (h->help, nullptr) << roles;
        EXPECT_EQ (orvixlink_help_request (h.get()), 0);
    }
    Handle customer = withRoles (1), helper = withRoles (2), both = withRoles (3);
    ASSERT_NE (customer->help, nullptr);
    ASSERT_NE (helper->help, nullptr);
    EXPECT_EQ (both->help->roles, 3u);
    EXPECT_EQ (orvixlink_help_join (customer.get(), "123"), 0);
    EXPECT_EQ (orvixlink_mirror_start (customer.get(), "dev"), 0);
    orvixlink_help_view_record view;
    EXPECT_EQ (orvixlink_help_view (customer.get(), &view), 0);
    EXPECT_EQ (orvixlink_help_request (helper.get()), 0);
    EXPECT_EQ (orvixlink_help_send_frame (helper.get(), nullptr, 0, 0), 0);
    EXPECT_EQ (orvixlink_help_request (customer.get()), 1);
    EXPECT_EQ (orvixlink_mirror_start (helper.get(), ""), 0);

    // The configured picture quality reaches the receiver only from a record that holds it.
    EXPECT_EQ (withRoles (2, 208, 2)->help->receiver.quality(), 2);
    EXPECT_EQ (withRoles (2, 200, 2)->help->receiver.quality(), 0);
    EXPECT_EQ (withRoles (2, 208, 3)->help->receiver.quality(), 0);
}

TEST (HelpHost, CombinedStatesAndTheBusyRule)
{
    const int customerMap[] = { 0, 1, 2, 3, 6, 7, 8, 9, 0 };
    const int helperMap[] = { 0, 4, 5, 6, 7, 8, 9, 0 };
    for (int s = 0; s <= 8; ++s)
        EXPECT_EQ (HelpHost::combinedState (1, s), customerMap[s]) << s;
    for (int s = 0; s <= 7; ++s)
        EXPECT_EQ (HelpHost::combinedState (2, s), helperMap[s]) << s;
    EXPECT_EQ (HelpHost::combinedState (1, -1), 0);

    Rig r (3);
    help::CustomerSession* waiting = r.h->help->customerForTesting();
    ASSERT_NE (waiting, nullptr);
    ASSERT_EQ (orvixlink_help_request (r.h.get()), 1);
    r.h->onMessage (helpEvent ("code", R"("code":"A1")"));
    ASSERT_TRUE (r.customerIn (2));
    EXPECT_EQ (eventsOf (r.h.get(), 2), (std::vector<std::pair<int, int>> { { ORVIXLINK_HELP_STATE, 1 }, { ORVIXLINK_HELP_STATE, 2 } }));
    EXPECT_EQ (orvixlink_help_request (r.h.get()), 0); // busy: kept
    EXPECT_EQ (orvixlink_help_join (r.h.get(), "42"), 0);
    EXPECT_EQ (r.h->help->customerForTesting(), waiting);
    EXPECT_EQ (orvixlink_help_end (r.h.get()), 1);
    ASSERT_TRUE (r.customerIn (7)); // ended: no longer busy
    eventsOf (r.h.get(), 1);
    EXPECT_EQ (orvixlink_help_join (r.h.get(), "42"), 1);
    EXPECT_EQ (r.h->help->customerForTesting(), nullptr);
    ASSERT_NE (r.h->help->helperForTesting(), nullptr);
    EXPECT_EQ (orvixlink_help_accept (r.h.get()), 0); // no customer session now
    EXPECT_EQ (orvixlink_help_reset (r.h.get()), 1);
    EXPECT_EQ (r.h->help->helperForTesting(), nullptr);
    EXPECT_NE (r.h->help->customerForTesting(), nullptr); // an idle customer session again
}

TEST (HelpHost, TheStatusRecordIsWrittenBySize)
{
    Rig r (1);
    alignas (8) unsigned char buffer[1100];
    auto* record = reinterpret_cast<orvixlink_help_status_record*> (buffer);
    // Right after creation: nothing reported, but the size and the text are filled.
    std::memset (buffer, 0xCD, sizeof (buffer));
    record->size = 984;
    EXPECT_EQ (orvixlink_help_status (r.h.get(), record), 0);
    EXPECT_EQ (record->size, 984u);
    EXPECT_EQ (record->lastText[0], '\0');
    EXPECT_EQ (buffer[984], 0xCD);

    r.toConnected ("1234-5678-9012-3456-7", 17);
    r.h->onMessage (helpEvent ("limit", R"("limit":0,"seconds":90)"));
    ASSERT_TRUE (helptest::waitFor ([&]
                                    { return r.h->help->customerForTesting()->status().ending; }));
    const struct
    {
        uint32_t size;
        int result;
        size_t written;
    } cases[] = { { 951, 0, 0 }, { 952, 1, 952 }, { 963, 1, 952 }, { 964, 1, 964 }, { 983, 1, 964 }, { 984, 1, 984 }, { 1000, 1, 984 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        std::memset (buffer, 0xCD, sizeof (buffer));
        record->size = c.size;
        EXPECT_EQ (orvixlink_help_status (r.h.get(), record), c.result);
        EXPECT_EQ (record->size, c.size);
        const size_t zeroedTo = c.result == 0 ? 0 : std::min<size_t> (c.size, 984);
        for (size_t i = std::max<size_t> (c.written, 4); i < zeroedTo; ++i)
            ASSERT_EQ (buffer[i], 0) << "byte " << i;
        for (size_t i = std::max<size_t> (zeroedTo, 4); i < sizeof (buffer); ++i)
            ASSERT_EQ (buffer[i], 0xCD) << "byte " << i;
        if (c.result == 0)
            continue;
        EXPECT_EQ (record->kind, 1);
        EXPECT_EQ (record->state, 7);
        EXPECT_EQ (std::string (record->code), "1234-5678-9012-"); // cut to 15 bytes
        EXPECT_EQ (std::string (record->otherName), "Dana");
        if (c.written >= 964)
        {
            EXPECT_EQ (record->extraNumber, 17);
            EXPECT_EQ (record->extendOpen, 1);
            EXPECT_GE (record->extendLeft, 80);
        }
        if (c.written >= 984)
        {
            EXPECT_EQ (record->extraFlag, 0);
            EXPECT_EQ (std::string (record->extraText2), "relay");
        }
    }
}

TEST (HelpHost, StateAndExtensionEvents)
{
    Rig r (1);
    r.toConnected();
    eventsOf (r.h.get(), 5);
    r.h->onMessage (helpEvent ("limit", R"("seconds":0)"));
    EXPECT_EQ (eventsOf (r.h.get(), 2), (std::vector<std::pair<int, int>> { { ORVIXLINK_HELP_STATE, 7 }, { ORVIXLINK_HELP_EXTEND, 1 } }));
    EXPECT_EQ (orvixlink_help_extend (r.h.get()), 1);
    ASSERT_TRUE (helptest::waitFor ([&]
                                    {
                                        const std::lock_guard<std::mutex> guard (r.lock);
                                        return ! r.sent.empty() && r.sent.back() == R"({"type":"helpExtend"})"; }));
    r.h->onMessage (helpEvent ("extended"));
    EXPECT_EQ (eventsOf (r.h.get(), 2), (std::vector<std::pair<int, int>> { { ORVIXLINK_HELP_STATE, 7 }, { ORVIXLINK_HELP_EXTEND, 0 } }));
    EXPECT_EQ (orvixlink_help_extend (r.h.get()), 0); // the offer is closed

    // The statistics line of the picture link becomes the last text.
    ASSERT_TRUE (helptest::waitFor ([&]
                                    {
                                        orvixlink_help_status_record s;
                                        s.size = sizeof (s);
                                        orvixlink_help_status (r.h.get(), &s);
                                        return std::string (s.lastText).rfind ("customer: sent ", 0) == 0; }));
    bool stats = false;
    for (const auto& e : eventsOf (r.h.get(), 0, 0))
        stats = stats || e.first == ORVIXLINK_HELP_STATS;
    EXPECT_TRUE (stats);
}

TEST (HelpHost, HelpMessagesReachTheSession)
{
    Rig r (1);
    ASSERT_EQ (orvixlink_help_request (r.h.get()), 1);
    ASSERT_TRUE (r.customerIn (1));
    {
        const std::lock_guard<std::mutex> guard (r.lock);
        ASSERT_EQ (r.sent, (std::vector<std::string> { R"({"type":"helpOpen"})" }));
    }
    r.h->onMessage (helpEvent ("code", R"("code":"A1")"));
    r.h->onMessage (R"({"type":"helpSig","data":{"kind":"answer","sdp":"x"}})");
    r.h->onMessage (helpEvent ("request", R"("helper":{"name":"Dana"})"));
    ASSERT_TRUE (r.customerIn (3));
    EXPECT_EQ (r.h->help->customerForTesting()->status().helperName, "Dana");
    for (const auto& e : eventsOf (r.h.get(), 3))
        EXPECT_EQ (e.first, ORVIXLINK_HELP_STATE); // no lobby event for help messages
}

TEST (HelpHost, RemoteControlOnlyWhileRunningAndNotPaused)
{
    Rig r (1);
    help::InputEvent click;
    click.number = 5;
    click.kind = 2;
    click.window = 3;
    click.x = 0.25f;
    click.buttons = 1;
    click.character = 0x1234;
    const help::Message clickMessage = help::writeInputEvent (click);
    const help::Message moveMessage = help::writeWindowRequest ({ 2, 4, -30, 40 });
    const auto arrive = [&r] (const help::Message& m)
    { r.h->help->sender.handleInput (m.data(), m.size()); };
    orvixlink_help_input_event in;
    orvixlink_help_window_request req;

    // Idle session: the events are announced but dropped when popped.
    arrive (clickMessage);
    arrive (clickMessage);
    arrive (moveMessage);
    EXPECT_EQ (eventsOf (r.h.get(), 2), (std::vector<std::pair<int, int>> { { ORVIXLINK_HELP_INPUT, 0 }, { ORVIXLINK_HELP_WINDOW_REQUEST, 0 } }));
    EXPECT_EQ (orvixlink_help_next_input (r.h.get(), &in), 0);
    EXPECT_EQ (orvixlink_help_next_input (r.h.get(), &in), 0); // the second went with the first
    EXPECT_EQ (orvixlink_help_next_window_request (r.h.get(), &req), 0);

    r.toConnected(); // running (combined 7)
    arrive (clickMessage);
    arrive (moveMessage);
    ASSERT_EQ (orvixlink_help_next_input (r.h.get(), &in), 1);
    EXPECT_EQ (in.sequence, 5);
    EXPECT_EQ (in.kind, 2);
    EXPECT_EQ (in.window, 3);
    EXPECT_EQ (in.x, 0.25f);
    EXPECT_EQ (in.key, 0x1234);
    ASSERT_EQ (orvixlink_help_next_window_request (r.h.get(), &req), 1);
    EXPECT_EQ (req.action, 2);
    EXPECT_EQ (req.x, -30);

    // Paused by the customer: nothing reaches the host, whatever the helper's side says.
    EXPECT_EQ (orvixlink_help_set_paused (r.h.get(), 1), 1);
    arrive (clickMessage);
    arrive (moveMessage);
    EXPECT_EQ (orvixlink_help_next_input (r.h.get(), &in), 0);
    EXPECT_EQ (orvixlink_help_next_window_request (r.h.get(), &req), 0);
    EXPECT_EQ (orvixlink_help_set_paused (r.h.get(), 0), 1);
    arrive (clickMessage);
    EXPECT_EQ (orvixlink_help_next_input (r.h.get(), &in), 1);

    // The queues hold 512 entries at most.
    for (int i = 0; i < 600; ++i)
        arrive (clickMessage);
    int popped = 0;
    while (orvixlink_help_next_input (r.h.get(), &in) == 1)
        ++popped;
    EXPECT_EQ (popped, 512);
}

TEST (HelpHost, TheViewHoldsThePictureLockUntilDone)
{
    Handle h = withRoles (2);
    help::WindowInfo info;
    info.surface = 7;
    info.flags = help::WindowInfo::hasWindowInfo | help::WindowInfo::mayClose;
    info.title = "Mixer";
    feed (h.get(), help::writeWindowInfo (info));
    for (const auto& m : pictureOf (7, 1, 16, 8, 0xAB))
        feed (h.get(), m);
    EXPECT_EQ (eventsOf (h.get(), 1), (std::vector<std::pair<int, int>> { { ORVIXLINK_HELP_VIEW, 0 } }));
    for (const auto& m : pictureOf (7, 2, 16, 8, 0xAB))
        feed (h.get(), m); // still marked changed: no second event
    EXPECT_TRUE (eventsOf (h.get(), 0, 50).empty());

    orvixlink_help_view_done (h.get()); // without a view: nothing
    orvixlink_help_view_record view;
    ASSERT_EQ (orvixlink_help_view (h.get(), &view), 1);
    EXPECT_EQ (view.windows[0].id, 7);
    EXPECT_EQ (view.windows[0].updates, 2);
    EXPECT_EQ (view.windows[0].width, 16);
    EXPECT_NEAR (view.windows[0].pixels[0], 0xAB, 4);
    EXPECT_EQ (view.y, 20 - 28); // room for the title strip above a titled window
    EXPECT_EQ (view.paused, 0);
    // A decoded picture waits for the lock while the host holds the view.
    const auto more = pictureOf (7, 3, 16, 8, 0x20);
    auto feeding = std::async (std::launch::async, [&h, &more]
                               {
                                   for (const auto& m : more)
                                       feed (h.get(), m); });
    EXPECT_EQ (feeding.wait_for (std::chrono::milliseconds (100)), std::future_status::timeout);
    orvixlink_help_view_done (h.get());
    EXPECT_EQ (feeding.wait_for (std::chrono::seconds (10)), std::future_status::ready);

    orvixlink_help_window_info_record record;
    ASSERT_EQ (orvixlink_help_window_info (h.get(), 7, &record), 1);
    EXPECT_EQ (record.flagA, 1);
    EXPECT_EQ (record.flagB, 0);
    EXPECT_EQ (std::string (record.title), "Mixer");
    EXPECT_EQ (orvixlink_help_window_info (h.get(), 256, &record), 0);
}

TEST (HelpHost, InputChecksAndGeometry)
{
    Handle h = withRoles (2);
    h->help->receiver.setSendFunction ([] (const std::vector<uint8_t>&)
                                       { return true; });
    help::WindowInfo closable;
    closable.surface = 5;
    closable.flags = help::WindowInfo::hasWindowInfo | help::WindowInfo::mayClose;
    feed (h.get(), help::writeWindowInfo (closable));
    orvixlink_help_input_event e;
    std::memset (&e, 0, sizeof (e));
    e.kind = 1;
    EXPECT_EQ (orvixlink_help_send_input (h.get(), &e), 1);
    const struct
    {
        int kind, window, keyClass;
    } refused[] = { { 0, 0, 0 }, { 6, 0, 0 }, { 1, 256, 0 }, { 1, -1, 0 }, { 5, 0, 28 }, { 5, 0, -1 } };
    for (const auto& r : refused)
    {
        e.kind = r.kind;
        e.window = r.window;
        e.keyClass = r.keyClass;
        EXPECT_EQ (orvixlink_help_send_input (h.get(), &e), 0) << r.kind << " " << r.window << " " << r.keyClass;
    }
    EXPECT_EQ (orvixlink_help_close_window (h.get(), 0), 0);
    EXPECT_EQ (orvixlink_help_close_window (h.get(), 5), 1);
    EXPECT_EQ (orvixlink_help_move_window (h.get(), 5, 1, 1), 0); // not movable
    EXPECT_EQ (orvixlink_help_set_picture_quality (h.get(), 3), 0);
    EXPECT_EQ (orvixlink_help_set_picture_quality (h.get(), 1), 1);
    h->help->receiver.setSendFunction ({});

    orvixlink_help_fit_record fit;
    orvixlink_help_fit (200, 100, 100, 100, 0, &fit);
    EXPECT_EQ (fit.scale, 0.5f);
    EXPECT_EQ (fit.offsetX, 0.0f);
    EXPECT_EQ (fit.offsetY, 25.0f);
    orvixlink_help_fit (50, 50, 100, 100, 0, &fit);
    EXPECT_EQ (fit.scale, 1.0f);
    orvixlink_help_fit (0, 50, 100, 100, 1, &fit);
    EXPECT_EQ (fit.scale, 1.0f);
    EXPECT_EQ (fit.offsetX, 0.0f);

    orvixlink_help_view_record view;
    std::memset (&view, 0, sizeof (view));
    view.count = 2;
    view.windows[0] = { 1, 1, 0, 0, 100, 100, nullptr, 0, 0 };
    view.windows[1] = { 2, 1, 50, 50, 100, 100, nullptr, 0, 0 };
    const orvixlink_help_fit_record unit { 0.0f, 0.0f, 1.0f };
    orvixlink_help_locate_record hit;
    orvixlink_help_locate (&view, &unit, -1, &hit, 75.0f, 75.0f);
    EXPECT_EQ (hit.found, 1);
    EXPECT_EQ (hit.window, 2); // same order: the later entry wins
    EXPECT_EQ (hit.u, 0.25f);
    orvixlink_help_locate (&view, &unit, 1, &hit, 75.0f, 75.0f);
    EXPECT_EQ (hit.window, 1);
    EXPECT_EQ (hit.u, 0.75f);
    const orvixlink_help_fit_record flat { 0.0f, 0.0f, 0.0f };
    orvixlink_help_locate (&view, &flat, -1, &hit, 75.0f, 75.0f);
    EXPECT_EQ (hit.found, 0);
    orvixlink_help_locate (&view, &unit, -1, &hit, 500.0f, 5.0f);
    EXPECT_EQ (hit.found, 0);
}

TEST (HelpHost, TheHelperFlagAndSigningOutInARoom)
{
    Handle h = withRoles (3);
    h->onMessage ("{\"type\":\"account\",\"helper\":true}");
    h->onMessage ("{\"type\":\"account\",\"helper\":true}");
    EXPECT_EQ (eventsOf (h.get(), 3), (std::vector<std::pair<int, int>> { { ORVIXLINK_HELP_ROLE, 1 }, { ORVIXLINK_LOBBY_MESSAGE, 0 }, { ORVIXLINK_LOBBY_MESSAGE, 0 } }));
    EXPECT_EQ (orvixlink_help_is_supporter (h.get()), 1);
    h->onMessage ("{\"type\":\"room\",\"room\":{\"id\":\"r\",\"members\":[{\"id\":\"me\",\"you\":true}]}}");
    eventsOf (h.get(), 3);
    h->onSocketState (ServiceSocket::State::SignedOut, "");
    const auto order = eventsOf (h.get(), 3);
    ASSERT_GE (order.size(), 3u);
    EXPECT_EQ (order[0], (std::pair<int, int> { ORVIXLINK_ROOM_LEFT, 0 }));
    EXPECT_EQ (order[1], (std::pair<int, int> { ORVIXLINK_HELP_ROLE, 0 }));
    EXPECT_EQ (order[2], (std::pair<int, int> { ORVIXLINK_SERVICE_STATE, 2 }));
}
