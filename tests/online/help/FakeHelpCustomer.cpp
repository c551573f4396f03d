/*
 * Stands in for the library's C entry points with one state object that the tests and the calling
 * code share. A test fills queues and sets answers through the namespace functions; the code under
 * test then drains the queues through the extern "C" functions and leaves records for the test to
 * read. Frames are copied out of the caller's memory, so they can be inspected after its buffers
 * are gone. The state outlives a single test, so reset() has to run before a test that relies on
 * the defaults.
 */
#include "tests/online/help/FakeHelpCustomer.h"

#include <cstring>
#include <deque>

namespace FakeHelpCustomer
{
namespace
{
struct State
{
    std::deque<orvixlink_help_input_event> inputs;
    std::deque<orvixlink_help_window_request> requests;
    bool canSend = true;
    int sendResult = 1;
    std::vector<Frame> frames;
    std::vector<WindowCall> windowCalls;
    std::vector<int> applied;
    PointerReport pointer;
};

State& state()
{
    // Built on first use and kept until the program exits, so nothing left by one test goes away
    // by itself.
    static State s;
    return s;
}
} // namespace

// Assigning a fresh State empties the queues and records and brings back canSend true and
// sendResult 1. References to elements of the old vectors must not be used afterwards.
void reset() { state() = State(); }
void queueInput (const orvixlink_help_input_event& e) { state().inputs.push_back (e); }
void queueWindowRequest (const orvixlink_help_window_request& r) { state().requests.push_back (r); }
void setCanSend (bool can) { state().canSend = can; }
void setSendResult (int result) { state().sendResult = result; }
const std::vector<Frame>& frames() { return state().frames; }
const std::vector<WindowCall>& windowCalls() { return state().windowCalls; }
const std::vector<int>& applied() { return state().applied; }
PointerReport pointer() { return state().pointer; }
size_t queuedInputs() { return state().inputs.size(); }
} // namespace FakeHelpCustomer

//==================================================================================================
extern "C"
{
    int orvixlink_help_can_send (orvixlink* h) { return h != nullptr && FakeHelpCustomer::state().canSend ? 1 : 0; }

    int orvixlink_help_send_frame (orvixlink* h, const orvixlink_help_surface* surfaces, int count, int captureMs)
    {
        // A count of 0 passes even with null surfaces and is recorded as a frame without surfaces;
        // a rejected call records nothing.
        if (h == nullptr || count < 0 || (count > 0 && surfaces == nullptr))
            return 0;
        FakeHelpCustomer::Frame frame;
        frame.captureMs = captureMs;
        for (int i = 0; i < count; ++i)
        {
            const auto& d = surfaces[i];
            FakeHelpCustomer::Surface s;
            s.id = d.id;
            s.order = d.order;
            s.x = d.x;
            s.y = d.y;
            s.width = d.width;
            s.height = d.height;
            s.stride = d.stride;
            s.hasPixels = d.pixels != nullptr;
            if (d.changed != nullptr)
                s.changed.assign (d.changed, d.changed + d.changedCount);
            if (d.pixels != nullptr && d.width > 0 && d.height > 0)
            {
                // Rows are packed: the source steps by stride, the copy by width, so padding is
                // dropped. A 3 x 2 surface stores six pixels and its second row starts at index 3.
                s.pixels.resize ((size_t) d.width * (size_t) d.height);
                for (int row = 0; row < d.height; ++row)
                    std::memcpy (s.pixels.data() + (size_t) row * (size_t) d.width, d.pixels + (size_t) row * (size_t) d.stride, (size_t) d.width * 4);
                // Integer halves choose the pixel: for 4 x 2 that is row 1, column 2, index 6.
                s.centre = s.pixels[(size_t) (d.height / 2) * (size_t) d.width + (size_t) (d.width / 2)];
            }
            frame.surfaces.push_back (std::move (s));
        }
        FakeHelpCustomer::state().frames.push_back (std::move (frame));
        // The frame is already recorded here, so a test that sets a failing result still sees what
        // was offered. canSend plays no part in this call.
        return FakeHelpCustomer::state().sendResult;
    }

    void orvixlink_help_set_pointer (orvixlink*, int visible, float x, float y)
    {
        auto& p = FakeHelpCustomer::state().pointer;
        p.visible = visible;
        p.x = x;
        p.y = y;
        ++p.calls;
    }

    int orvixlink_help_next_input (orvixlink* h, orvixlink_help_input_event* out)
    {
        auto& q = FakeHelpCustomer::state().inputs;
        // Returning 0 leaves both *out and the queue as they were.
        if (h == nullptr || out == nullptr || q.empty())
            return 0;
        *out = q.front();
        q.pop_front();
        return 1;
    }

    void orvixlink_help_input_applied (orvixlink*, int sequence) { FakeHelpCustomer::state().applied.push_back (sequence); }

    int orvixlink_help_set_window (orvixlink* h, int id, const char* title, int flags)
    {
        if (h == nullptr || id < 1 || id > 255)
            return 0;
        // A null title becomes nullopt, which a test can tell apart from an empty title.
        FakeHelpCustomer::state().windowCalls.push_back ({ id, title != nullptr ? std::optional<std::string> (title) : std::nullopt, flags });
        return 1;
    }

    int orvixlink_help_next_window_request (orvixlink* h, orvixlink_help_window_request* out)
    {
        auto& q = FakeHelpCustomer::state().requests;
        if (h == nullptr || out == nullptr || q.empty())
            return 0;
        *out = q.front();
        q.pop_front();
        return 1;
    }

    // Not used by these tests; here so the real library's C layer is never linked in beside
    // the fake.
    int orvixlink_help_extend (orvixlink*) { return 0; }
    void orvixlink_help_fit (int, int, int, int, int, orvixlink_help_fit_record* out)
    {
        if (out != nullptr)
            *out = {};
    }
    void orvixlink_help_locate (const orvixlink_help_view_record*, const orvixlink_help_fit_record*, int, orvixlink_help_locate_record* out, float, float)
    {
        if (out != nullptr)
            *out = {};
    }
    int orvixlink_max_peers (void) { return 16; }
    size_t orvixlink_room_json (orvixlink*, char* buffer, size_t size)
    {
        if (buffer != nullptr && size > 0)
            buffer[0] = 0;
        return 0;
    }
    int orvixlink_tempo (orvixlink*, orvixlink_tempo_record* out)
    {
        if (out != nullptr)
            *out = {};
        return 0;
    }
}
