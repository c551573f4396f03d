// The strip's side of the 30 Hz tick: the mixer model runs the channels'
// processing (MixerModel::runListTick, Channel::runTickAt, which makes, loads
// and retires the insert effects and writes the record's fields) over its
// list, with the VCA heads above a channel and the channels linked to it its
// own answers, and right after each channel's tick its strip shows
// what the tick did (the VCA level and the marks after a
// write of the fields, the filters' live cutoffs while one follows a source)
// and its readouts (StripReadouts.cpp).
//
// An idle strip's tick reads its channel's tick line, its meters' taps and its
// readouts' keys and writes nothing. The fader's, filters', input gain's, pan
// control's, switches', the slots' bypass and the sends' level, pre/post and
// mute gestures call the model's setters, and so do the choosers' picks, as
// the choosers take them (a change of the program's choice calls them where it
// is made). The channel's tick reads the model alone. Message thread only.
//
// The model's tick is the only one: a strip never runs its channel's tick
// itself, and the VCA heads and linked channels it asks about are the
// model's, never the strips'.

#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"

#include <cmath>
#include <vector>

int StripSync::peakHoldSec = 0;

StripSync::StripSync (Channel& channel, InputSection& input, FilterSection& filters, InsertsSection& inserts, SendsSection& sends,
                      OutputSection& output, FaderSection& fader, StripBands& bands, StripPlace& place, StripFollow& follow,
                      PresetComboBox& presetBox, juce::Label& latencyLabel, Host& host)
    : channel (channel), fader (fader), filters (filters), input (input), inserts (inserts), sends (sends), output (output),
      bands (bands), place (place), follow (follow), presetBox (presetBox), latencyLabel (latencyLabel), host (host)
{
}

void StripSync::writePresetToModel()
{
    channel.editExtras ([name = presetBox.getSelectedId() > 0 ? presetBox.getText() : juce::String()] (ChannelModel::Extras& x)
                        { x.presetName = name; });
}

juce::String StripSync::presetNameOf (int id) const
{
    const int index = presetBox.indexOfItemId (id);
    return id > 0 && index >= 0 ? presetBox.getItemText (index) : juce::String();
}

void StripSync::attachSyncedControls()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The fader, the filters, the switches, the phase, the mono monitor and the pan control are
    // the model's: their gestures call its setters and the controls follow it (StripFollow),
    // starting from what it holds.
    fader.startFromModel (channel.model());
    filters.showModel();
    input.startFromModel();
    // The input, output, slot and send choosers' picks are the model's: a pick calls its setter
    // as the chooser takes it, before the tick that follows, and the choosers follow the model
    // (StripFollow), starting at its choices: a strip made over a channel writes nothing to it.
    input.startChoiceInModel();
    output.startChoiceIn (channel);
    // So is the preset chooser's: the model names the preset picked (none for none); the chooser
    // was filled showing the preset the model names.
    presetBox.onPick = [this] (int id)
    { channel.editExtras ([name = presetNameOf (id)] (ChannelModel::Extras& x)
                          { x.presetName = name; }); };
    for (int k = 0; k < 4; ++k)
    {
        inserts.startChoiceInModel (k);
        sends.startChoiceInModel (k);
    }
    // The send levels and mutes are the model's too: their gestures call its setters, and the
    // knobs and their dimmed look follow it (StripFollow), starting from what it holds.
    sends.startFromModel();
}

// Inlined into its callers (the readouts as the tick's view, the readouts alone): an idle tick
// runs it for every strip.
[[gnu::always_inline]] inline void StripSync::syncOwnReadouts()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The latency readout (the scroll hints follow their views as they move, syncScrollHints).
    syncLatencyReadout();

    // What the channel's write of its fields shows on the strip.
    const auto& tick = channel.tickState.tick;
    if (tick.wroteFields)
        showRecordFields();

    // The filters' live cutoffs (only while one follows a source, or after a change), the
    // meters and readouts.
    if (tick.wroteFields || tick.filtersFollow)
        follow.refreshFilterScLive();
    else
        filters.isLiveFeedbackDue();
    syncMeters();
}

// Both inlined into the tick's loop below.
[[gnu::always_inline]] inline void StripSync::Readouts::aheadOf (size_t at) const
{
    // Two strips ahead the sync's line (the channel's address, the readout keys) is asked for;
    // one strip ahead, with that line in hand by then, the lines the readouts read of the
    // channel's record (the model asks for the lines its tick reads).
    const size_t n = strips.size();
    if (at == 0 && n > 1)
        __builtin_prefetch (&StripInternals::of (*strips[1]).sync);
    if (at + 2 < n)
        __builtin_prefetch (&StripInternals::of (*strips[at + 2]).sync);
    if (at + 1 < n)
    {
        const auto& rec = StripInternals::of (*strips[at + 1]).sync.channel.engine();
        __builtin_prefetch (&rec.inputPeakL);
        __builtin_prefetch (&rec.peakR);
        __builtin_prefetch (&rec.insertLatency);
        __builtin_prefetch (&rec.pdcDelay);
    }
}

[[gnu::always_inline]] inline void StripSync::Readouts::channelTicked (size_t at) const
{
    StripInternals::of (*strips[at]).sync.syncOwnReadouts();
}

// The main window's tick: the model's loop with the readouts inlined, each strip's right after
// its channel's tick, so an idle tick reads each strip's lines once.
template void MixerModel::runListTick<StripSync::Readouts> (StripSync::Readouts&, MixerModel::TickSpares) const;

void StripSync::syncAll (std::span<ChannelStrip* const> strips)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const Readouts readouts (strips);
    for (size_t i = 0; i < strips.size(); ++i)
    {
        readouts.aheadOf (i);
        readouts.channelTicked (i);
    }
}

void StripSync::showRecordFields()
{
    const double offset = channel.tickState.vcaLevelDb;
    if (std::abs (place.vcaLevelDb - offset) > 0.05)
    {
        place.vcaLevelDb = offset;
        host.repaintStrip();
    }

    // The marks the record's fields show on the strip: solo safe, the send rows, the insert slots.
    syncSoloSafeMark();
    for (int s = 0; s < ChannelSettings::numShownSlots; ++s)
        syncSendRowMarks (s);
    syncInsertMarks();
}
