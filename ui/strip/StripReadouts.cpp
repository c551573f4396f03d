// What a sync tick brings back to the strip: the latency readout, the solo-safe
// mark, the bypass and mute marks of the slots, and the meters with the peak
// hold (the fader section follows the channel's meter reading, which the
// channel's tick takes from the engine's taps); and the scroll hints of the
// slot lists, which their viewports renew whenever the view moves or a size
// changes. Every readout builds its value first and sets a text, property or
// tooltip, and repaints, only on a change. No engine field is written here.
// Message thread only.

#include "effects/core/InsertEffect.h"
#include "ui/controls/HelpText.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace
{
constexpr int scrollHintHeight = 14;
constexpr int ticksPerSecond = 30;

juce::String oneDecimal (double v)
{
    return juce::String (v, 1);
}

} // namespace

void StripSync::syncScrollHints()
{
    auto update = [this] (int hint, int& stored, juce::Rectangle<int> area)
    {
        if (hint == stored)
            return;
        stored = hint;
        host.repaintStripWithin (area.withHeight (scrollHintHeight));
    };
    update (inserts.scrollHint(), insertScrollHint, bands.insertArea);
    update (sends.scrollHint(), sendScrollHint, bands.sendsArea);
}

void StripSync::syncLatencyReadout()
{
    const double rate = channel.playingRate();
    if (! (rate > 0.0))
        return;
    const int pdc = channel.engine().pdcDelay.load();
    const auto key = ((juce::int64) channel.engine().insertLatency << 32) ^ ((juce::int64) pdc << 8) ^ (juce::int64) std::llround (rate)
                     ^ ((juce::int64) uiLanguage.load() << 62);
    if (key == readoutKeys.latency)
        return;
    readoutKeys.latency = key;
    const double insMs = channel.engine().insertLatency * 1000.0 / rate;
    const double pdcMs = pdc * 1000.0 / rate;
    const auto text = pdc > 0 ? oneDecimal (insMs) + " +" + oneDecimal (pdcMs) + " ms" : oneDecimal (insMs) + " ms";
    if (text != latencyLabel.getText())
        latencyLabel.setText (text, juce::dontSendNotification);
    // The tooltip is renewed on its own: a help refresh rewrites it without the figures.
    auto tip = helpText ("h.s.latency") + tr ("\nInsert latency: ") + oneDecimal (insMs) + " ms";
    if (pdc > 0)
        tip << tr ("\nPDC delay added: ") << oneDecimal (pdcMs) << " ms";
    if (tip != latencyLabel.getTooltip())
        latencyLabel.setTooltip (tip);
}

void StripSync::syncSoloSafeMark()
{
    const bool safe = channel.model().liveOn (ChannelModel::Live::safe);
    // The sync is the one writer of the mark: what it wrote last is what the button carries.
    if (syncSeen.safeMark == (safe ? 1 : 0))
        return;
    syncSeen.safeMark = safe ? 1 : 0;
    fader.showSoloSafeMark (safe);
}

void StripSync::syncSendRowMarks (int slot)
{
    const auto i = (size_t) slot;
    // The mute button shows the model's mute of the send.
    const bool muted = sends.followMute (slot);
    const int mark = muted && channel.model().liveInt (ChannelModel::Live::sendId, (int) i) >= 2 ? 2 : 0;
    if (std::exchange (syncSeen.sendMark[i], mark) == mark)
        return;
    sends.markRowOff (slot, mark);
}

void StripSync::syncInsertMarks()
{
    for (size_t k = 0; k < 4; ++k)
    {
        const int mark = channel.model().liveOn (ChannelModel::Live::bypass, (int) k) && channel.model().liveInt (ChannelModel::Live::insertId, (int) k) >= 2 ? 1 : 0;
        if (std::exchange (syncSeen.insertMark[k], mark) == mark)
            continue;
        inserts.markSlotOff ((int) k, mark);
    }
}

void StripSync::syncMeters()
{
    // The channel's meter reading of this tick (its tick takes the engine's taps), the fader
    // section's bars and held peak following it.
    const auto& meter = channel.tickState.meter;
    fader.followLevels (meter.tickDb[0], meter.tickDb[1], peakHoldSec > 0 ? peakHoldSec * ticksPerSecond : 0,
                        channel.model().live (ChannelModel::Live::fader));
}
