/*
 * Turns toolbar input and settings into plain values, and drives retrospective playback through
 * the engine's atomics. loadedTake picks what can be played, and the three retro functions depend
 * on it, so without a take they change nothing. A jump writes the same frame to seekRequest and
 * then to mediaPosition. The layout lists are comma-joined text in the settings, which readLayout
 * splits.
 */
#include "mainwindow/ToolbarLogic.h"

#include "engine/media/RecordSourceCodes.h"
#include "ui/look/text/Translation.h"

#include <cmath>
#include <cstdio>
#include <numeric>

bool helpBalloonsEnabled = true;

namespace Toolbar
{
juce::String sampleRateItemText (double hz)
{
    char text[32] {};
    if (hz < 100000.0)
        std::snprintf (text, sizeof (text), "%g", hz / 1000.0);
    else
        std::snprintf (text, sizeof (text), "%.1f", hz / 1000.0);
    return juce::String (text) + tr (" kHz");
}

std::optional<double> parseTypedTempo (const juce::String& text)
{
    const auto kept = text.retainCharacters ("0123456789.,").replaceCharacter (',', '.');
    if (! kept.containsAnyOf ("0123456789"))
        return std::nullopt;
    // The leading number: digits with at most one point.
    juce::String number;
    bool point = false;
    for (auto c : kept)
    {
        if (c == '.')
        {
            if (point)
                break;
            point = true;
        }
        number += juce::String::charToString (c);
    }
    const double value = number.getDoubleValue();
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}

std::optional<double> TapTempo::tap (double ms)
{
    // A time that runs backwards starts a new series, just as a long pause does. A gap of exactly
    // 2000 ms still counts and gives 30 BPM, the lowest tempo.
    if (! taps.empty() && (ms - taps.back() > resetMs || ms < taps.back()))
        taps.clear();
    taps.push_back (ms);
    if ((int) taps.size() > maxTaps)
        taps.erase (taps.begin());
    if (taps.size() < 2)
        return std::nullopt;
    // The inner taps cancel out, so only the first and last matter: taps at 0, 500 and 1020
    // average 510 ms, about 117.6 BPM. Two taps at the same time average 0, which must not reach
    // the division below.
    const double average = (taps.back() - taps.front()) / (double) (taps.size() - 1);
    if (average <= 0.0)
        return std::nullopt;
    return juce::jlimit (minTempo, maxTempo, 60000.0 / average);
}

const juce::StringArray& groupIds()
{
    // The same ids in the same order as ToolbarGroups::table(); a group added there belongs here
    // too.
    static const juce::StringArray ids { "undo", "channels", "scenes", "pads", "meters", "visualiser",
                                         "ducking", "transpose", "cpu", "status", "tempo", "theme" };
    return ids;
}

juce::String defaultOrder()
{
    return "undo,channels,scenes,pads,meters,visualiser,ducking,theme,cpu,transpose,status,tempo";
}

juce::String defaultBottomRow()
{
    return "transpose,status,tempo";
}

namespace
{
juce::StringArray splitList (const juce::String& text)
{
    juce::StringArray list;
    list.addTokens (text, ",", "");
    // Runs backwards so that a removal does not shift the entries still to be checked.
    for (int i = list.size(); --i >= 0;)
        if (list[i].trim().isEmpty())
            list.remove (i);
    return list;
}
} // namespace

Layout readLayout (const juce::PropertiesFile* settings)
{
    Layout layout;
    const auto value = [settings] (const char* key, const juce::String& fallback)
    { return settings != nullptr ? settings->getValue (key, fallback) : fallback; };
    layout.hidden = splitList (value ("toolbarHidden", {}));
    layout.bottom = splitList (value ("toolbarBottom", defaultBottomRow()));
    // A stored order counts whenever it is there: a drag saves the order alone.
    if (settings != nullptr)
        layout.order = splitList (settings->containsKey ("toolbarOrder") ? settings->getValue ("toolbarOrder") : defaultOrder());
    // An order without "visualiser" gets it here: "undo,meters,tempo" becomes undo, meters,
    // visualiser, tempo. Index -1 appends. An empty order, as when there are no settings, stays
    // empty.
    if (! layout.order.isEmpty() && ! layout.order.contains ("visualiser"))
    {
        const int meters = layout.order.indexOf ("meters");
        layout.order.insert (meters >= 0 ? meters + 1 : -1, "visualiser");
    }
    return layout;
}

// Each pointer is loaded once, so the null test and the reads concern the same object. A negative
// stream length is reported as 0.
std::optional<TakeInfo> loadedTake (const AudioEngine& engine)
{
    if (auto* take = engine.takeSource.load())
        return TakeInfo { take->buffer.getNumSamples(), take->rate };
    if (auto* stream = engine.streamSource.load())
        return TakeInfo { std::max<int64_t> (0, stream->length.load()), stream->rate.load() };
    return std::nullopt;
}

void retroPlay (AudioEngine& engine)
{
    const auto take = loadedTake (engine);
    if (! take)
        return;
    // A take of 1000 frames restarts from position 998 on, and the rewind is written before
    // mediaPlaying goes on. An empty take, or one without a positive rate, skips the rewind but is
    // still set playing.
    if (take->length > 0 && engine.mediaPosition.load() >= take->length - 2 && take->rate > 0.0)
    {
        engine.seekRequest.exchange (0);
        engine.mediaPosition.exchange (0);
    }
    engine.mediaPlaying.exchange (true);
}

bool retroStopPlayback (AudioEngine& engine)
{
    if (! engine.mediaPlaying.load() || ! loadedTake (engine))
        return false;
    engine.mediaPlaying.exchange (false);
    return true;
}

void retroStep (AudioEngine& engine, double seconds)
{
    const auto take = loadedTake (engine);
    if (! take)
        return;
    const double r = take->rate;
    // Reckoned in seconds: at a rate of 48000, position 96000 and a step of -5 give -3 s, which
    // the clamp below turns into frame 0.
    const double target = r > 0.0 ? (double) engine.mediaPosition.load() / r + seconds : seconds;
    if (take->length <= 0 || ! (r > 0.0) || ! std::isfinite (target))
        return;
    // The length check above keeps the upper limit from falling below 0. The furthest frame is
    // length - 1, from where retroPlay starts over.
    const auto position = (int64_t) juce::jlimit (0.0, (double) (take->length - 1), target * r);
    engine.seekRequest.exchange (position);
    engine.mediaPosition.exchange (position);
}

std::vector<juce::MidiMessage> panicMessages()
{
    std::vector<juce::MidiMessage> list;
    for (int channel = 1; channel <= 16; ++channel)
    {
        // The sustain pedal (64) goes up before all notes off (123), because an instrument may
        // hold released notes while the pedal is down.
        for (int controller : { 64, 123, 120, 121 })
            list.push_back (juce::MidiMessage::controllerEvent (channel, controller, 0));
        list.push_back (juce::MidiMessage::pitchWheel (channel, 0x2000));
    }
    return list;
}

std::vector<KeyOption> padRecordSources (const std::vector<SourceChannel>& channels,
                                         const std::function<juce::String (int)>& busName)
{
    std::vector<KeyOption> list;
    // A channel of another type, or one whose code comes out as 0, is left out; the others keep
    // the order given.
    for (const auto& c : channels)
        if (c.type >= 0 && c.type <= 2)
            if (const int code = RecordSourceCodes::encodeChannel (c.type, c.index); code != 0)
                list.push_back ({ code, c.name, true });
    for (int bus = 1; bus <= 4; ++bus)
        list.push_back ({ RecordSourceCodes::encodeSumBus (bus),
                          busName != nullptr ? busName (bus) : "Bus " + juce::String (bus), true });
    return list;
}
} // namespace Toolbar
