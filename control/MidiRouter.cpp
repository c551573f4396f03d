/*
 * Takes MIDI messages from the open inputs and hands each one to the routes that match its port
 * and channel. Dispatches read an immutable route table through an atomic pointer, while the owner
 * swaps in new tables and keeps old ones until no dispatch is counted as reading. Refreshing the
 * ports closes and opens inputs to fit the routes and then publishes those routes. The handlers at
 * the end turn messages into pad triggers, learn values, and clock or time code positions, which
 * they leave in shared fields for other code to pick up.
 */
#include "control/MidiRouter.h"

#include <algorithm>
#include <thread>

namespace
{
constexpr uint32_t padCcGuardMs = 80;
// At 24 clocks to a beat these limits stand for 625 and 5 beats per minute; intervals outside them
// do not count towards the tempo.
constexpr double minClockIntervalMs = 4.0, maxClockIntervalMs = 500.0;
constexpr int32_t ticksPerSongPositionStep = 6;
// A learnIndex value outside the pad range: the next hit is learned for the stop control instead
// of a pad.
constexpr int32_t padsLearnStop = 1000;

/** Counts a dispatch as reading a table for as long as it lives (also when a handler throws). */
struct ReaderScope
{
    // The default sequentially consistent order matters: the count must be visible before the
    // table pointer is read, or a table in use could be freed.
    explicit ReaderScope (std::atomic<int32_t>& c) : count (c) { count.fetch_add (1); }
    ~ReaderScope() { count.fetch_sub (1); }
    std::atomic<int32_t>& count;
};

// An identifier, when the route has one, decides alone; the name and its "*" wildcard count only
// without it.
bool routeTakesPort (const MidiRouter::Route& r, const juce::String& identifier, const juce::String& name)
{
    if (r.deviceIdentifier.isNotEmpty())
        return r.deviceIdentifier == identifier;
    return r.deviceName == "*" || r.deviceName == name;
}

double framesPerSecond (int rateCode) noexcept
{
    switch (rateCode & 3)
    {
        case 0:
            return 24.0;
        case 1:
            return 25.0;
        case 2:
            return 29.97;
        default:
            return 30.0;
    }
}

class SystemMidiPorts final : public MidiInputPorts
{
public:
    struct Port final : OpenPort
    {
        // The input runs exactly as long as the Port lives, so erasing a Port is all it takes to
        // close it.
        explicit Port (std::unique_ptr<juce::MidiInput> in) : input (std::move (in)) { input->start(); }
        ~Port() override { input->stop(); }
        std::unique_ptr<juce::MidiInput> input;
    };

    juce::Array<juce::MidiDeviceInfo> availableDevices() override
    {
        // Without the ALSA sequencer every listing fails and the ALSA library prints an error;
        // the routes are rebuilt twice a second, so the list is simply empty then.
        if (! juce::File ("/dev/snd/seq").exists())
            return {};
        return juce::MidiInput::getAvailableDevices();
    }

    std::unique_ptr<OpenPort> open (const juce::String& identifier, juce::MidiInputCallback& callback) override
    {
        auto input = juce::MidiInput::openDevice (identifier, &callback);
        if (input == nullptr)
            return {};
        return std::make_unique<Port> (std::move (input));
    }
};
} // namespace

//==================================================================================================
MidiLearnTable& MidiLearnTable::instance()
{
    static MidiLearnTable table;
    return table;
}

// The value is written before the sequence number rises, so a reader that sees the new number also
// finds a value at least that recent. A key out of range changes nothing.
void MidiLearnTable::store (int key, int newValue) noexcept
{
    if (! juce::isPositiveAndBelow (key, numKeys))
        return;
    value[(size_t) key].store (newValue);
    count[(size_t) key].fetch_add (1);
    lastKey.store (key);
    sequence.fetch_add (1);
}

std::unique_ptr<MidiInputPorts> MidiInputPorts::createSystemPorts()
{
    return std::make_unique<SystemMidiPorts>();
}

//==================================================================================================
MidiRouter::MidiRouter() = default;

MidiRouter::~MidiRouter()
{
    closeAll();
}

// Must not be called from a route's handler: the wait below would then be for the very dispatch
// that is making the call.
void MidiRouter::closeAll()
{
    // Closing an input stops its thread, so no new dispatch starts from it.
    openInputs.clear();
    // A dispatch that starts after this finds no table and returns; the loop below waits for those
    // that may still hold the old one.
    current.store (nullptr);
    while (readers.load() != 0)
        std::this_thread::yield();
    retired.clear();
    currentOwner.reset();
}

void MidiRouter::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    if (source == nullptr)
        return;
    dispatch (source->getIdentifier(), source->getName(), message);
}

void MidiRouter::dispatch (const juce::String& identifier, const juce::String& name, const juce::MidiMessage& message)
{
    // Inputs deliver on their own threads; the lock lets one message through at a time. It is not
    // re-entrant, so a handler must not call dispatch.
    const juce::SpinLock::ScopedLockType serial (dispatchLock);
    const ReaderScope reading (readers);

    const auto now = juce::Time::getMillisecondCounter();
    // A counter of 0 is stored as 1, so 0 never stands for the time of a message.
    lastMessageTime.store (now == 0 ? 1u : now, std::memory_order_relaxed);

    const auto* table = current.load();
    if (table == nullptr)
        return;

    // Status bytes from 0xF0 up carry no channel. Without this exception a route bound to channel
    // 3 would lose clock and time code.
    const bool systemMessage = message.getRawDataSize() > 0 && message.getRawData()[0] >= 0xF0;
    const int channel = message.getChannel();
    for (const auto& route : table->routes)
    {
        if (route.collector == nullptr && route.handler == nullptr)
            continue;
        if (! routeTakesPort (route, identifier, name))
            continue;
        if (route.channel != 0 && ! systemMessage && channel != route.channel)
            continue;
        // With both targets set the collector gets the message and the handler is not called.
        if (route.collector != nullptr)
            route.collector->addMessageToQueue (message);
        else
            route.handler (message);
    }
}

void MidiRouter::setRoutes (std::vector<Route> routes)
{
    auto fresh = std::make_unique<const RouteTable> (RouteTable { std::move (routes) });
    // The new table is published before the old one is retired. If a dispatch is running, the old
    // table waits in retired for a later call to free it.
    current.store (fresh.get());
    if (currentOwner != nullptr)
        retired.push_back (std::move (currentOwner));
    currentOwner = std::move (fresh);
    freeRetiredTables();
}

void MidiRouter::freeRetiredTables()
{
    // A dispatch counts itself before it loads the table pointer, so once the count is seen at
    // zero after the new pointer was stored, no dispatch still holds an older table.
    if (! retired.empty() && readers.load() == 0)
        retired.clear();
}

// The result tells whether the device list changed, not whether a port was opened or closed. The
// first call gives true even with no devices, and a new name or order counts as a change too.
bool MidiRouter::updatePorts (std::vector<Route> routes, MidiInputPorts& ports, const std::set<juce::String>& disabled)
{
    const auto devices = ports.availableDevices();

    juce::StringArray list;
    for (const auto& d : devices)
        list.add (d.identifier + "\n" + d.name);
    const bool changed = ! deviceListKnown || list != lastDeviceList;
    lastDeviceList = list;
    deviceListKnown = true;

    // A set, so a port taken by several routes is opened once. A disabled port is left out
    // whatever the routes say, which also closes it below if it was open.
    std::set<juce::String> wanted;
    for (const auto& d : devices)
    {
        if (disabled.count (d.identifier) != 0)
            continue;
        for (const auto& r : routes)
            if (routeTakesPort (r, d.identifier, d.name))
                wanted.insert (d.identifier);
    }

    for (auto it = openInputs.begin(); it != openInputs.end();)
        it = wanted.count (it->first) == 0 ? openInputs.erase (it) : std::next (it);

    // Ports already open are left running. One that fails to open is not recorded, so the next
    // call tries it again.
    for (const auto& id : wanted)
        if (openInputs.count (id) == 0)
            if (auto port = ports.open (id, *this))
                openInputs[id] = std::move (port);

    // Moved only here, because the loop above still reads the routes.
    setRoutes (std::move (routes));
    return changed;
}

std::vector<juce::String> MidiRouter::openIdentifiers() const
{
    std::vector<juce::String> ids;
    for (const auto& [id, port] : openInputs)
        ids.push_back (id);
    return ids;
}

size_t MidiRouter::routeCount() const
{
    return currentOwner != nullptr ? currentOwner->routes.size() : 0;
}

//==================================================================================================
void MidiHandlers::pads (SamplePads& kit, const juce::MidiMessage& message, uint32_t nowMs) noexcept
{
    // Releases do not count as hits: neither a note-on with velocity 0 nor a controller at value 0
    // gets past this.
    const bool note = message.isNoteOn (false);
    const bool controller = message.isController() && message.getControllerValue() > 0;
    if (! note && ! controller)
        return;

    const int number = note ? message.getNoteNumber() : message.getControllerNumber();
    float strength = 1.0f;
    if (kit.velocity.load())
        strength = (float) (note ? (int) message.getVelocity() : message.getControllerValue()) / 127.0f;

    const int learning = kit.learnIndex.load();
    if (learning == padsLearnStop || juce::isPositiveAndBelow (learning, SamplePads::numPads))
    {
        if (learning == padsLearnStop)
            (note ? kit.stopNote : kit.stopCc).store (number);
        else
            (note ? kit.pads[(size_t) learning].note : kit.pads[(size_t) learning].cc).store (number);
        // The number is stored before the learn ends and the count rises, so whoever sees the new
        // count finds the result in place. The learned hit itself triggers nothing.
        kit.learnIndex.store (-1);
        kit.learnCount.fetch_add (1);
        return;
    }

    if (controller)
    {
        auto& last = kit.ccLastTime[(size_t) number];
        // Unsigned subtraction stays right when the millisecond counter wraps. After a hit at 1000
        // one at 1050 is ignored and one at 1080 passes. Ignored messages do not move the time, so
        // a steady stream still triggers now and then.
        if (nowMs - (uint32_t) last < padCcGuardMs)
            return;
        last = (int32_t) nowMs;
    }

    if (number == (note ? kit.stopNote : kit.stopCc).load())
        kit.stopAll.store (true);

    // Velocity 1 would give 1 / 127, about 0.008, and is raised to 0.01. Each pad with a sample
    // and this number is triggered, even when the number also stops all.
    const float level = std::max (strength, 0.01f);
    for (auto& pad : kit.pads)
        if (pad.sample.load() != nullptr && (note ? pad.note : pad.cc).load() == number)
            pad.trigger.exchange (level);
}

// Controllers use keys 0 to 127 and notes 128 to 255: note 60 at velocity 100 stores 100 under key
// 188, and its release stores 0 there. A note-on with velocity 0 counts as a release.
void MidiHandlers::learn (MidiLearnTable& table, const juce::MidiMessage& message) noexcept
{
    if (message.isNoteOn (false))
        table.store (128 + message.getNoteNumber(), std::max ((int) message.getVelocity(), 1));
    else if (message.isController())
        table.store (message.getControllerNumber(), message.getControllerValue());
    else if (message.isNoteOff (true))
        table.store (128 + message.getNoteNumber(), 0);
}

// The mode picks one of two readings: time code or beat clock. Messages of the other kind are
// ignored. nowMs must come from the same clock on each call, since intervals are taken between
// calls.
void MidiHandlers::clock (AudioEngine& engine, const juce::MidiMessage& message, double nowMs) noexcept
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();
    if (size <= 0)
        return;

    if (engine.mtcMode.load())
    {
        if (data[0] == 0xF0 && size >= 10 && data[1] == 0x7F && data[3] == 0x01 && data[4] == 0x01)
        {
            // The byte holds the hours in its low five bits and the rate above them: 0x61 is hour
            // 1 with rate code 3, 30 frames per second.
            const int hours = data[5] & 0x1F;
            const double fps = framesPerSecond ((data[5] >> 5) & 3);
            engine.mtcSeconds.store (hours * 3600.0 + (data[6] & 0x7F) * 60.0 + (data[7] & 0x7F) + (data[8] & 0x7F) / fps);
            engine.mtcStampMs.store (nowMs);
        }
        else if (message.isQuarterFrame())
        {
            auto& q = engine.mtcQuarterFrames;
            const int piece = message.getQuarterFrameSequenceNumber() & 7;
            q[(size_t) piece] = message.getQuarterFrameValue() & 0x0F;
            engine.lastClockMs.store (nowMs);
            // Each quarter frame brings four bits, so a position is worked out only at the last of
            // the eight pieces. Low halves come first: q[0] = 2 and q[1] = 1 make frame 18.
            if (piece == 7)
            {
                const int frames = q[1] << 4 | q[0];
                const int seconds = q[3] << 4 | q[2];
                const int minutes = q[5] << 4 | q[4];
                const int hours = (q[7] & 1) << 4 | q[6];
                const double fps = framesPerSecond ((q[7] >> 1) & 3);
                // Eight quarter frames take two frames to arrive and describe the moment the first
                // was sent, hence the + 2.
                engine.mtcSeconds.store (hours * 3600.0 + minutes * 60.0 + seconds + (frames + 2) / fps);
                engine.mtcStampMs.store (nowMs);
            }
        }
        return;
    }

    switch (data[0])
    {
        case 0xF2:
            // The low seven bits come first: data bytes 16 and 1 give step 144, which is 864
            // ticks.
            if (size >= 3)
                engine.clockTicks.store ((int64_t) ((data[1] & 0x7F) + 128 * (data[2] & 0x7F)) * ticksPerSongPositionStep);
            break;
        case 0xF8:
        {
            const double last = engine.lastClockMs.load();
            const double d = nowMs - last;
            // The first clock has no predecessor, and the gap after a pause is no tempo, so
            // neither enters the ring.
            if (last > 0.0 && d > minClockIntervalMs && d < maxClockIntervalMs)
            {
                auto& ring = engine.clockIntervals;
                const auto ringSize = (int32_t) ring.size();
                auto pos = std::clamp (engine.clockIntervalPos, 0, ringSize - 1);
                ring[(size_t) pos] = d;
                engine.clockIntervalPos = (pos + 1) % ringSize;
                // Capped one below the ring size so that count tops out at the ring size once the
                // ring is full.
                const int32_t before = std::clamp (engine.clockIntervalCount, 0, ringSize - 1);
                const int32_t count = before + 1;
                engine.clockIntervalCount = count;
                // The tempo waits for twelve intervals, half a beat, so that single late clocks
                // weigh less.
                if (before >= 11)
                {
                    double sum = 0.0;
                    // Walks back from the newest entry at pos; adding ringSize keeps the remainder
                    // from going negative.
                    for (int32_t i = 1; i <= count; ++i)
                        sum += ring[(size_t) ((pos + 1 - i + ringSize) % ringSize)];
                    const double mean = sum / count;
                    // A mean of 25 ms gives 60000 / (25 * 24) = 100 beats per minute.
                    engine.clockBpm.store ((float) (60000.0 / (mean * 24.0)));
                }
            }
            engine.lastClockMs.store (nowMs);
            // The tempo is measured while stopped as well, but the position moves only while
            // running.
            if (engine.clockRunning.load())
                engine.clockTicks.fetch_add (1);
            break;
        }
        case 0xFA:
            engine.clockTicks.store (0);
            engine.clockRunning.store (true);
            break;
        // Continue leaves clockTicks alone, so the count goes on from where stop or a song
        // position left it.
        case 0xFB:
            engine.clockRunning.store (true);
            break;
        case 0xFC:
            engine.clockRunning.store (false);
            break;
        default:
            break;
    }
}
