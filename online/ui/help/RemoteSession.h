#pragma once

// The customer's side of a live help session, once per controller tick: the
// helper's input applied to the program's own windows (only through their
// juce::ComponentPeers, so it never reaches another program), the helper's
// window requests, the customer's pointer report, and the capture of the
// main window and at most seven other windows of the program handed to the
// picture sender. Views marked "noRemote" (or inside one) take no remote
// clicks, scrolls or keys; native views are painted over with a notice; file
// choosers are neither captured nor given input. Message thread only.

#include "net/orvixlink/orvixlink.h"
#include "online/ui/help/OrvixLinkHelpCustomer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class OrvixLinkClient;

struct CapturedSurface
{
    int32_t id = 0, layer = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
    std::vector<uint32_t> pixels; ///< w x h, rows packed (stride 4 x w), JUCE ARGB memory layout
    bool changed = false;
    int32_t dirtyX = 0, dirtyY = 0, dirtyW = 0, dirtyH = 0;
};

class RemoteSession
{
public:
    static constexpr int maxExtraWindows = 7;
    static constexpr int maxWindowId = 255;
    static constexpr int maxSurfaceSide = 4096;
    static constexpr int idleFrameMs = 66;

    struct WindowId
    {
        juce::Component::SafePointer<juce::Component> window;
        int id = 0;
    };

    std::vector<CapturedSurface> surfaces;
    std::vector<WindowId> windows;
    bool buttonsHeld = false;
    bool pressOnExcluded = false;
    std::unique_ptr<OrvixLinkHelp::Customer> customer;

    /** One tick of remote work for the main component's window, through the client's handle. */
    void tick (OrvixLinkClient& client, juce::Component& mainComponent);
    /** Forgets the capture history and the press state (a session stopped). */
    void reset();

    /** Applies one input event (kinds 1-5) to the window component target at its point p. */
    void applyRemoteInput (const orvixlink_help_input_event& event, juce::Component& target, juce::Point<float> p);
    /** Delivers a key event to the window's peer; false when it was dropped. */
    static bool applyRemoteKey (const orvixlink_help_input_event& event, juce::ComponentPeer& peer);
    /** The component or one of its parents has the property "noRemote" set true. */
    static bool isNoRemote (const juce::Component* component);
    /** Fills and labels every native-view host inside the window (they cannot be painted). */
    static void paintUnsharedViews (juce::Graphics& g, juce::Component& window);
    /** A file chooser's window (or a window holding a file browser): kept from the helper. */
    static bool isFileChooserWindow (const juce::Component& window);
    /** The JUCE modifier flags of an event's buttons and modifier bits. */
    static juce::ModifierKeys modifiersOf (const orvixlink_help_input_event& event);
    /** The JUCE key code of a special-key index 1-27; 0 outside. */
    static int keyCodeOf (int keyIndex);

    /** Whether another program's window covers a screen point (logical pixels) of the peer,
        from the X server's stacking order. */
    static bool coveredByAnotherProgram (juce::ComponentPeer& peer, juce::Point<int> screenPoint);

private:
    void applyInput (orvixlink* handle, juce::Component& mainWindow, bool& inputApplied);
    void applyWindowRequests (orvixlink* handle, juce::Component& mainWindow);
    /** Captures and sends one frame; false when the library did not take it. */
    bool capture (orvixlink* handle, juce::Component& mainWindow);
    juce::Component* windowOfId (int id, juce::Component& mainWindow) const;
    static void markRemoteInput();
};
