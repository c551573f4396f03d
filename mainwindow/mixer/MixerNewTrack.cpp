// The new-track flow: the wizard's callbacks and the creation run that turns
// its requests into strips, at most 8 per message-loop turn (1 ms apart), so
// that the engine lock is held briefly and the interface keeps drawing. A run
// holds the mixer by weak reference and its strips by SafePointer; it ends on
// its own when the mixer goes with its window.

#include "mainwindow/mixer/MixerController.h"

#include "document/ui/NewTrackModel.h"
#include "engine/core/RoutingIds.h"
#include "mainwindow/NewTrack.h"
#include "mixer/RouteNames.h"
#include "ui/strip/SmoothViewport.h"
#include "ui/strip/StripGlobals.h"

namespace
{
constexpr int stripsPerStep = 8;
constexpr int stepGapMs = 1;
// Audio, Instrument and Aux channels: at most this many in one go.
constexpr int perRequest = 128;
} // namespace

struct MixerController::NewTrackRun
{
    std::vector<NewTrackRequest> requests;
    size_t request = 0;
    int made = 0;
    std::vector<juce::Component::SafePointer<ChannelStrip>> created;
};

int MixerController::channelCapacity (int type) const
{
    int count = 0;
    for (auto& c : channels.all())
        if (c->identity().type == type)
            ++count;
    if (type == ChannelTypes::Group)
        return juce::jmax (0, RoutingIds::numGroups - count);
    if (type == ChannelTypes::Master)
        return juce::jmax (0, RoutingIds::numMasters - count);
    return perRequest;
}

int MixerController::nextChannelNumber (int type) const
{
    int highest = 0;
    for (auto& c : channels.all())
        if (c->identity().type == type)
            highest = juce::jmax (highest, c->identity().index);
    return highest + 1;
}

void MixerController::showNewTrackWizard()
{
    juce::WeakReference<MixerController> safe (this);
    openNewTrackWizard (
        &host.window(), [this] (int type)
        { return channelCapacity (type); },
        [this] (int type)
        { return nextChannelNumber (type); },
        [safe] (const std::vector<NewTrackRequest>& requests)
        {
            if (safe != nullptr)
                safe->createNewChannels (requests);
        });
}

void MixerController::createNewChannels (const std::vector<NewTrackRequest>& requests)
{
    auto run = std::make_shared<NewTrackRun>();
    run->requests = requests;
    newTrackStep (this, run);
}

void MixerController::newTrackStep (juce::WeakReference<MixerController> safe, std::shared_ptr<NewTrackRun> run)
{
    auto* self = safe.get();
    if (self == nullptr)
        return;
    // The port counts the wizard's preview used.
    const int inputs = deviceInputCount, outputs = deviceOutputCount;

    auto skipDone = [&run]
    {
        while (run->request < run->requests.size() && run->made >= run->requests[run->request].count)
        {
            ++run->request;
            run->made = 0;
        }
    };

    for (int step = 0; step < stripsPerStep;)
    {
        skipDone();
        if (run->request >= run->requests.size())
            break;
        const auto& r = run->requests[run->request];
        const int type = juce::jlimit (0, 4, r.type);
        auto* strip = self->stripFor (self->addChannel ((ChannelType) type));
        // Later channels of a run stand after the earlier ones, in the order they were made.
        for (auto it = run->created.rbegin(); it != run->created.rend(); ++it)
            if (auto* previous = it->getComponent(); previous != nullptr && previous->channel().identity().type == type && type != ChannelTypes::Master)
            {
                const int from = self->channels.indexOf (&strip->channel());
                const int after = self->channels.indexOf (&previous->channel());
                self->channels.move (from, from < after ? after : after + 1);
                break;
            }
        run->created.emplace_back (strip);
        if (type != ChannelTypes::Master)
        {
            int input = r.inputAscending ? consecutiveInput (r.input, run->made, inputs) : r.input;
            if (type == ChannelTypes::Aux)
                input = NewTrack::auxInput (input);
            listInputSources (*strip, input, -1);
            const int output = r.outputAscending ? consecutiveOutput (r.output, run->made, outputs) : r.output;
            listInputSources (*strip, -1, output);
        }
        ++run->made;
        ++step;
    }
    self->host.layoutStrips (false);

    skipDone();
    if (run->request < run->requests.size())
    {
        juce::Timer::callAfterDelay (stepGapMs, [safe, run]
                                     { newTrackStep (safe, run); });
        return;
    }

    StripSelection::clearSelection (self->channels);
    ChannelStrip* first = nullptr;
    for (auto& s : run->created)
        if (s != nullptr)
        {
            s->setSelected (true);
            if (first == nullptr)
                first = s.getComponent();
        }
    if (first != nullptr)
        self->stripViewport.setViewPosition (first->getX(), self->stripViewport.getViewPositionY());
}
