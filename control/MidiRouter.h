#pragma once

// control (library zantu_control): the remote-control layer without a GUI:
// the MIDI router and learn table (this header), the web remote's server side
// (WebRemote.h), the key command table (KeyCommandTable.h) and the learned
// application actions (LearnActions.h). Services layer: it may link the
// engine, plug-in hosting, the shell's data folders, the texts and platform,
// never a GUI library; the views above ask it and answer it through host
// interfaces. Threads as each class says.
//
// MidiRouter: the program's one MIDI input callback. It owns the open MIDI
// inputs and a table of routes, and hands every incoming message, on the MIDI
// input thread, to each route whose port and MIDI channel match: a route feeds
// an instrument plug-in's collector or calls a handler (Sample Pads, MIDI
// learn, the tempo sync follower). The main timer builds the routes twice a
// second and brings the open ports in line with them (updatePorts).
//
// Threads: dispatch runs on the MIDI input threads; everything else on the
// message thread. The handlers write only atomics (pad triggers, the learn
// table, the engine's sync fields) plus state that only the MIDI side uses.
//
// Design note
// -----------
// A route table is never changed in place: the message thread publishes a
// new immutable table with one atomic pointer store, and a dispatch reads
// whichever table is current without waiting for the message thread, so a
// swap never drops a message (a dropped note-off hangs a note, a dropped
// clock tick skews the tempo). A replaced table is kept until no dispatch is
// inside one (a reader count) and freed on the message thread, never on a
// MIDI thread. Dispatches from several ports are serialised among themselves
// by a spin lock that only MIDI threads take, because the handlers' working
// state (the clock's interval ring, the pads' controller times) is plain.

#include "engine/core/AudioEngine.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

/** The process-wide table of the last value and message count per MIDI control: controller n at
    key n, note n at key 128 + n. Every field is atomic; the learn handler writes, the main timer
    reads. */
struct MidiLearnTable
{
    static constexpr int numKeys = 256;

    std::array<std::atomic<int32_t>, numKeys> value {};
    std::array<std::atomic<int32_t>, numKeys> count {};
    std::atomic<int32_t> lastKey { -1 };
    std::atomic<int32_t> sequence { 0 };

    /** The one table, made zeroed on first use. */
    static MidiLearnTable& instance();

    /** Stores one message's value under its key (0..255; others are ignored). */
    void store (int key, int newValue) noexcept;
};

/** The MIDI inputs of the system as the router sees them: the device list and an opener. The
    real one wraps the framework's MIDI inputs; tests use a fake. Message thread. */
class MidiInputPorts
{
public:
    /** An open, started input; destroying it stops and closes the port. */
    class OpenPort
    {
    public:
        virtual ~OpenPort() = default;
    };

    virtual ~MidiInputPorts() = default;
    virtual juce::Array<juce::MidiDeviceInfo> availableDevices() = 0;
    /** Opens and starts the input with callback as its callback; null when it cannot be opened. */
    virtual std::unique_ptr<OpenPort> open (const juce::String& identifier, juce::MidiInputCallback& callback) = 0;

    /** The framework's MIDI inputs. */
    static std::unique_ptr<MidiInputPorts> createSystemPorts();
};

class MidiRouter : public juce::MidiInputCallback
{
public:
    using Handler = std::function<void (const juce::MidiMessage&)>;

    struct Route
    {
        /** The port name to match, or "*" for every port. */
        juce::String deviceName;
        /** When not empty, the port's identifier must equal it instead (the sync source menu
            stores an identifier, which stays distinct where names repeat). */
        juce::String deviceIdentifier;
        /** 0 for any channel, else 1..16; system messages pass any channel. */
        int channel = 0;
        std::shared_ptr<juce::MidiMessageCollector> collector;
        Handler handler;
    };

    MidiRouter();
    /** Closes every input first, then drops the routes, so no callback reaches a dead route. */
    ~MidiRouter() override;

    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    /** The dispatch itself, for a port of this identifier and name. MIDI threads; allocates
        nothing and never waits for the message thread. */
    void dispatch (const juce::String& identifier, const juce::String& name, const juce::MidiMessage& message);

    /** Message thread: publishes a new route table. Old tables are freed here once no dispatch
        can still be reading them. */
    void setRoutes (std::vector<Route> routes);

    /** Message thread: opens the ports the routes need (never a disabled one), closes the
        others, then publishes the routes. True when the device list differs from the previous
        call's (the first call counts as a change). */
    bool updatePorts (std::vector<Route> routes, MidiInputPorts& ports, const std::set<juce::String>& disabled);

    /** Message thread: closes every input and drops the routes. */
    void closeAll();

    /** Identifiers of the open inputs. */
    std::vector<juce::String> openIdentifiers() const;
    /** The number of routes in the current table. */
    size_t routeCount() const;

    /** The millisecond counter at the last message taken (0 = none yet). */
    uint32_t lastMessageMs() const noexcept { return lastMessageTime.load (std::memory_order_relaxed); }

private:
    struct RouteTable
    {
        std::vector<Route> routes;
    };

    void freeRetiredTables();

    std::map<juce::String, std::unique_ptr<MidiInputPorts::OpenPort>> openInputs;
    juce::SpinLock dispatchLock;
    std::atomic<const RouteTable*> current { nullptr };
    std::atomic<int32_t> readers { 0 };
    std::unique_ptr<const RouteTable> currentOwner;
    std::vector<std::unique_ptr<const RouteTable>> retired;
    std::atomic<uint32_t> lastMessageTime { 0 };
    juce::StringArray lastDeviceList;
    bool deviceListKnown = false;
};

namespace MidiHandlers
{
/** Sample Pads from MIDI: learning a pad's note or controller, the stop control and triggers.
    nowMs is the millisecond counter (the 80 ms guard of repeated controllers). */
void pads (SamplePads& pads, const juce::MidiMessage& message, uint32_t nowMs) noexcept;

/** MIDI learn: notes at key 128 + note, controllers at their number, into the table. */
void learn (MidiLearnTable& table, const juce::MidiMessage& message) noexcept;

/** MIDI clock or MIDI time code into the engine's sync fields; nowMs is the engine's clock. */
void clock (AudioEngine& engine, const juce::MidiMessage& message, double nowMs) noexcept;
} // namespace MidiHandlers
