/*
 * Builds a fresh route list from the strips and the engine's present settings. Nothing is kept
 * between calls, so a changed port, channel or plug-in counts only after another build. Strip
 * routes carry a MIDI collector and no handler; the others carry a handler and no collector.
 */
#include "mainwindow/MidiRoutes.h"

#include "plugins/HostedPluginEffect.h"
#include "ui/strip/ChannelStrip.h"

std::vector<MidiRouter::Route> buildMidiRoutes (const std::vector<ChannelStrip*>& strips, AudioEngine& engine)
{
    std::vector<MidiRouter::Route> routes;
    for (auto* strip : strips)
    {
        if (strip == nullptr || strip->channel().identity().type != ChannelTypes::Instrument || strip->midiPort().isEmpty())
            continue;
        auto* hosted = dynamic_cast<HostedPluginEffect*> (strip->channel().effects()[0].get());
        if (hosted == nullptr || ! hosted->isInstrument || hosted->midiCollector == nullptr)
            continue;
        // Out-of-range channels are pulled to the nearest end: -1 becomes 0 and 20 becomes 16.
        const int channel = juce::jlimit (0, 16, strip->midiChannel());
        routes.push_back ({ strip->midiPort(), {}, channel, hosted->midiCollector, {} });
    }

    // The handlers keep this plain pointer, so the engine must outlive the routes.
    auto* e = &engine;
    routes.push_back ({ engine.pads.midiPort.isEmpty() ? juce::String ("*") : engine.pads.midiPort, {}, engine.pads.midiChannel, nullptr, [e] (const juce::MidiMessage& m)
                        { MidiHandlers::pads (e->pads, m, juce::Time::getMillisecondCounter()); } });
    routes.push_back ({ "*", {}, 0, nullptr, [] (const juce::MidiMessage& m)
                        { MidiHandlers::learn (MidiLearnTable::instance(), m); } });
    const auto syncPort = *engine.syncPort.load();
    if (engine.externalSync.load() && syncPort.isNotEmpty())
        routes.push_back ({ {}, syncPort, 0, nullptr, [e] (const juce::MidiMessage& m)
                            { MidiHandlers::clock (*e, m, e->clockNowMs()); } });
    return routes;
}
