// A strip as it reads live: an Audio strip and its Master on the offline
// device, 30 sync ticks of a 1 kHz tone at -12 dBFS rendered through the
// engine, so the meter, the peak hold and the readouts come from the engine's
// own taps. The strip has a bypassed insert, a muted send, solo safe on, and
// an insert latency with delay compensation added.

#include "engine/core/AudioEngine.h"
#include "engine/core/OfflineAudioDevice.h"
#include "engine/core/ProgramFlags.h"
#include "mixer/MixerModel.h"
#include "mixer/RouteNames.h"
#include "plugins/ui/PluginHostStates.h"
#include "tests/support/StripControls.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/LookVariables.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"
#include "ui/strip/StripListQueue.h"

#include <cmath>
#include <numbers>

namespace
{
using uishot::Placement;

class LiveStrips : public juce::Component
{
public:
    LiveStrips() : device (2, 4, 48000.0, 256)
    {
        stripWidth = 100;
        engine.retro.enabled.store (false);
        model.playOn (engine);
        model.loadPluginsThrough (pluginHostLoading(), pluginHostStates());
        deviceOutputCount = 4;
        engine.audioDeviceAboutToStart (&device);

        audio = std::make_unique<ChannelStrip> (ChannelStrip::Audio, 1);
        model.append (audio->channelHolder);
        master = std::make_unique<ChannelStrip> (ChannelStrip::Master, 1);
        model.append (master->channelHolder);
        audio->setChannelName ("Lead Vocal");
        // The two strips of one mixer, as the strip area makes them.
        for (auto* s : { audio.get(), master.get() })
        {
            s->place.joinMixer (model, [this] (const Channel& channel) -> ChannelStrip*
                                { return &audio->channel() == &channel ? audio.get() : &master->channel() == &channel ? master.get()
                                                                                                                      : nullptr; });
            addAndMakeVisible (*s);
        }
        setSize (200, 800);

        auto& s = *audio;
        s.refreshRoutingChoices (1, 1, false);
        master->refreshRoutingChoices (-1, 10, false);
        for (const auto& [slot, code] : { std::pair { 0, 4 }, std::pair { 1, 5 } }) // Compressor, Reverb
        {
            StripInternals::of (s).insertsSection.ensureInsertSlotItem (slot, code, {});
            StripInternals::of (s).insertsSection.setInsertSlotChoice (slot, code, slot == 1);
        }
        StripInternals::of (s).insertsSection.suppressEditorOpen.fill (true);
        StripView::mixerInsertRows = 2;
        StripInternals::of (s).sends.refreshSendChoices (nullptr, false);
        StripControls::sendBox (s, 0).setSelectedId (3, juce::dontSendNotification);
        s.channel().runEdit (ChannelEdit::set ("send", 3, 0, ChannelEdit::Reach::alone));
        StripInternals::of (s).sends.setSendLevel (0, -10.0f);
        s.channel().runEdit (ChannelEdit::set ("sendMute", 1.0, 0, ChannelEdit::Reach::alone));
        s.channel().runEdit (ChannelEdit::set ("safe", 1.0, 0, ChannelEdit::Reach::alone));
        s.channel().runEdit (ChannelEdit::set ("fader", -3.0, 0, ChannelEdit::Reach::alone));
        StripListQueue::updateVisibleInsertSlots (&s);
        StripListQueue::updateVisibleSendSlots (&s);

        run (30);
        // The delay compensation's figures as a plug-in with latency would leave them.
        s.channel().engine().insertLatency = 128;
        s.channel().engine().pdcDelay.store (256);
        tickMixer();
    }

    ~LiveStrips() override
    {
        model.remove (audio->channel());
        model.remove (master->channel());
        audio.reset();
        master.reset();
        engine.audioDeviceStopped();
        StripView::mixerInsertRows = 1;
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (stripAreaBg)); }

    void resized() override
    {
        audio->setBounds (0, 0, 100, getHeight());
        master->setBounds (100, 0, 100, getHeight());
    }

private:
    /** The mixer model's tick over its list, then the strips' readouts, as the main window's. */
    void tickMixer()
    {
        model.runListTick();
        ChannelStrip* const shown[] = { audio.get(), master.get() };
        StripSync::syncAll (shown);
    }

    void run (int ticks)
    {
        std::vector<float> in1 (256), in2 (256, 0.0f);
        std::array<std::vector<float>, 4> outs;
        for (auto& o : outs)
            o.assign (256, 0.0f);
        const float* ins[2] = { in1.data(), in2.data() };
        float* outPtrs[4] = { outs[0].data(), outs[1].data(), outs[2].data(), outs[3].data() };
        const double amplitude = std::pow (10.0, -12.0 / 20.0);
        double phase = 0.0;
        juce::int64 rendered = 0;
        for (int tick = 0; tick < ticks; ++tick)
        {
            tickMixer();
            engine.updateOrder();
            engine.updatePdc();
            const auto due = (juce::int64) (tick + 1) * 48000 / 30;
            for (; rendered < due; rendered += 256)
            {
                for (auto& x : in1)
                {
                    x = (float) (amplitude * std::sin (phase));
                    phase = std::fmod (phase + 2.0 * std::numbers::pi * 1000.0 / 48000.0, 2.0 * std::numbers::pi);
                }
                engine.audioDeviceIOCallbackWithContext (ins, 2, outPtrs, 4, 256, {});
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
    }

    AudioEngine engine;
    OfflineAudioDevice device;
    MixerModel model;
    std::unique_ptr<ChannelStrip> audio, master;
};

const uishot::Registration live ({ "channel-strip-live", { 200, 800 }, Placement::fill, []
                                   { return std::make_unique<LiveStrips>(); } });
} // namespace
