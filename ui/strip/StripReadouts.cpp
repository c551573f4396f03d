// What a sync tick brings back to the strip: the latency readout, the solo-safe
// mark, the bypass and mute marks of the slots, and the meters with the peak
// hold (the taps are read here, the fader section follows the levels); and the
// scroll hints of the slot lists, which their viewports renew whenever the view
// moves or a size changes. Every readout builds its value
// first and sets a text, property or tooltip, and repaints, only on a change.
// The engine's peak taps are the only engine fields touched: each is taken
// with one exchange against 0 (after a read finds it raised), so no peak
// raised between two ticks is lost.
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

/** Empties a peak tap: read first, so a silent tap is not written (the audio thread's line
    stays its own). A peak raised after the read is taken on the next tick. */
float takePeak (std::atomic<float>& tap)
{
    return tap.load (std::memory_order_relaxed) != 0.0f ? tap.exchange (0.0f) : 0.0f;
}

/** A peak tap's level in dB, -100 for silence. */
float takePeakDb (std::atomic<float>& tap)
{
    const float v = takePeak (tap);
    return v > 0.00001f && std::isfinite (v) ? std::max (-100.0f, 20.0f * std::log10 (v)) : -100.0f;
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
    // The fader section and the channel held in registers across the calls below (the members
    // would be read again after each): the meters run on every tick of every strip.
    auto& fader = this->fader;
    auto& channel = this->channel;
    auto& rec = channel.engine();
    const int source = channel.settings().meterSrc;
    const int tap = source == 0 ? 0 : source == 1 ? 1
                                                  : 2;
    std::atomic<float>* taps[3][2] = { { &rec.inputPeakL, &rec.inputPeakR },
                                       { &rec.preFaderPeakL, &rec.preFaderPeakR },
                                       { &rec.peakL, &rec.peakR } };
    float db[2] = { takePeakDb (*taps[tap][0]), takePeakDb (*taps[tap][1]) };
    if (channel.links().vcaHead)
        for (const auto& member : place.vcaMembers)
            if (auto* s = member.getComponent(); s != nullptr && &s->channel() != &channel)
            {
                const auto levels = s->meterLevels();
                db[0] = std::max (db[0], levels[0]);
                db[1] = std::max (db[1], levels[1]);
            }
    for (int t = 0; t < 3; ++t)
        if (t != tap)
        {
            takePeak (*taps[t][0]);
            takePeak (*taps[t][1]);
        }
    fader.followLevels (db[0], db[1], peakHoldSec > 0 ? peakHoldSec * ticksPerSecond : 0,
                        channel.model().live (ChannelModel::Live::fader));
}
