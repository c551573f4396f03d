#pragma once

// The remote help screens' view of the online client: the customer's and the
// supporter's actions and the records they read. The numbers and texts inside
// the records are the networking library's; the client only copies them.
// Message thread.

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace OrvixLinkHelp
{
struct Status
{
    /** Customer: 0 idle, 1 asking for a code, 2 code shown, 3 a request waits, 6 connecting,
        7 connected, 8 reconnecting, 9 ended. Supporter: 0 idle, 4 joining, 5 waiting for
        approval, 6 connecting, 7 connected, 8 reconnecting, 9 ended. */
    int32_t state = 0;
    int32_t reason = 0; ///< the end reason 1-14 in state 9, else 0
    bool paused = false; ///< customer: remote control paused
    int32_t codeSecondsLeft = 0, answerSecondsLeft = 0, connectedSeconds = 0, reconnectSecondsLeft = 0;
    int32_t requestSecondsLeft = 0; ///< supporter: seconds left for the customer to answer
    juce::String code, helperName, endedReason, refusedReason, detail;
    bool mirror = false; ///< the other party is one of the user's own devices
    juce::String path; ///< "lan", "direct" or "relay"
};

class Actions
{
public:
    virtual ~Actions() = default;
    virtual Status helpStatus() = 0;
    virtual void requestHelp() = 0;
    virtual void accept() = 0;
    virtual void decline() = 0;
    virtual void setPaused (bool paused) = 0;
    virtual void end() = 0;
    virtual void reset() = 0;
};
} // namespace OrvixLinkHelp

namespace OrvixLinkSupport
{
struct WindowInfo
{
    bool known = false, movable = false, closable = false;
    juce::String title;
};

/** The remote picture: its frame, the helper's pointer and a list of at most 8 windows. */
struct View
{
    struct Window
    {
        int32_t id = 0, order = 0;
        int32_t x = 0, y = 0, width = 0, height = 0;
        int32_t stride = 0; ///< bytes per row (width x 4 when the library gives none)
        const unsigned char* pixels = nullptr; ///< valid only inside the withView callback
        int32_t generation = 0; ///< pictures applied to the window: changes whenever the pixels do
        bool known = false, movable = false, closable = false;
        juce::String title;
    };
    std::array<int32_t, 4> frame {};
    bool pointerVisible = false;
    float pointerX = 0, pointerY = 0;
    bool paused = false;
    std::vector<Window> windows;
};

struct LinkInfo
{
    bool valid = false;
    std::array<int32_t, 6> numbers { 0, 0, -1, -1, -1, -1 };
    /** From a link-state message under 3 s old, else -1: the picture level (100 down to 20),
        and 1 when the link holds the picture down (0 when not). */
    int32_t level = -1, limited = -1;
};

/** One input of the supporter, in the customer's window coordinates. */
struct InputEvent
{
    int32_t kind = 0; ///< 1 move, 2 button down, 3 button up, 4 wheel, 5 key
    int32_t window = 0;
    double x = 0, y = 0;
    bool left = false, middle = false, right = false;
    bool shift = false, ctrl = false, alt = false, command = false;
    double wheelX = 0, wheelY = 0;
    bool smooth = false, reversed = false;
    uint8_t keyClass = 0;
    int32_t key = 0;
};

struct Stats
{
    int32_t picturesPerSecond = 0;
    double latencyMs = 0;
};

class Actions
{
public:
    virtual ~Actions() = default;
    virtual OrvixLinkHelp::Status supportStatus() = 0;
    virtual void join (const juce::String& code) = 0;
    virtual void end() = 0;
    virtual void reset() = 0;
    virtual void withView (const std::function<void (const View&)>& callback) = 0;
    virtual void sendInput (const InputEvent& event) = 0;
    virtual Stats stats() = 0;
    virtual bool windowControl() = 0;
    virtual LinkInfo linkInfo() = 0;
    virtual void setQuality (int quality) = 0;
    virtual void closeWindow (int id) = 0;
    virtual void moveWindow (int id, int x, int y) = 0;
};
} // namespace OrvixLinkSupport
