#pragma once

// The customer-side picture calls of the networking library, faked beside
// tests/online/FakeOrvixLink: input events and window requests the test
// queues, whether the sender takes a frame, and copies of every frame,
// window registration, pointer report and acknowledgement. Message thread.

#include "net/orvixlink/orvixlink.h"

#include <optional>
#include <string>
#include <vector>

namespace FakeHelpCustomer
{
struct Surface
{
    int id = 0, order = 0, x = 0, y = 0, width = 0, height = 0, stride = 0;
    bool hasPixels = false;
    std::vector<orvixlink_help_rect> changed;
    /** The pixel at (width / 2, height / 2) when pixels were given, else 0. */
    uint32_t centre = 0;
    std::vector<uint32_t> pixels;
};

struct Frame
{
    std::vector<Surface> surfaces;
    int captureMs = 0;
};

struct WindowCall
{
    int id = 0;
    std::optional<std::string> title;
    int flags = 0;
};

void reset();
void queueInput (const orvixlink_help_input_event& event);
void queueWindowRequest (const orvixlink_help_window_request& request);
void setCanSend (bool can);
void setSendResult (int result);
const std::vector<Frame>& frames();
const std::vector<WindowCall>& windowCalls();
const std::vector<int>& applied();
struct PointerReport
{
    int visible = 0;
    float x = 0, y = 0;
    int calls = 0;
};
PointerReport pointer();
size_t queuedInputs();
} // namespace FakeHelpCustomer
