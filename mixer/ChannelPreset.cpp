// A settings record applied to a channel (ChannelPreset.h), in the order a
// view that shows it afterwards expects: the routing first, then the input,
// filters, pan, fader and meter, the insert slots, the sends. Message thread.

#include "mixer/ChannelPreset.h"

#include "document/plist/Plist.h"
#include "mixer/Channel.h"
#include "mixer/ChannelControls.h"
#include "mixer/ChannelModelInternals.h"
#include "mixer/ChannelRouting.h"
#include "mixer/ChannelType.h"
#include "mixer/MixerModel.h"
#include "mixer/RouteNames.h"
#include "platform/PlatformPaths.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Halves away from zero. */
double roundHalfAway (double v)
{
    return v < 0.0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5);
}

/** A level handed on as a float is clamped here: a value past a float's range would reach the
    model as infinite, which it refuses, keeping the channel's own. */
double clampFinite (double v, double lo, double hi, double fallback)
{
    return std::isfinite (v) ? std::clamp (v, lo, hi) : fallback;
}

/** The model's setters clamp to the controls' ranges; a value that is not finite takes the
    fallback. */
double finiteOr (double v, double fallback)
{
    return std::isfinite (v) ? v : fallback;
}

void applyRouting (Channel& channel, const ChannelSettings& s, bool inputCapable, int liveMasters)
{
    const int type = channel.identity().type;
    int in = inputCapable ? (s.inputId < 2 ? 1 : s.inputId) : RouteIds::noInput;
    in = ChannelRouting::allowedInput (type, in);
    if (in <= 0)
        in = RouteIds::inPairId (1);
    int out = ChannelRouting::allowedOutput (type, s.outputId < 2 ? 1 : s.outputId, liveMasters);
    out = out >= 2 ? out : 1;
    auto extras = ChannelRouting::withoutGoneMasters (type, s.outputExtra, liveMasters);
    extras = ChannelRouting::keptExtraOutputs (type, extras, out);

    channel.editIoExtras ([&s, &extras, inputCapable] (ChannelModel::IoExtras& x)
                          {
                      x.outputExtra = extras;
                      if (inputCapable)
                      {
                          x.extraAppHashes = s.extraAppHashes;
                          x.extraInputIds = s.extraInputIds;
                      }
                      else
                      {
                          x.extraAppHashes.fill (-1);
                          x.extraInputIds.fill (0);
                      }
                      x.appMono = inputCapable && s.appMono; });
    ChannelModelInternals::setInputChoice (channel.model(), in);
    ChannelModelInternals::setOutputChoice (channel.model(), out);
}

void applyPan (ChannelModel& model, const ChannelSettings& s)
{
    const bool stereoPan = s.panMode > 0;
    if (stereoPan != (model.settings().panMode > 0))
    {
        ChannelModelInternals::setPanMode (model, stereoPan);
        if (stereoPan)
            ChannelModelInternals::setPanWidth (model, 100.0);
    }
    if (std::isfinite (s.panValue))
        if (const auto pan = std::clamp (roundHalfAway (s.panValue), -100.0, 100.0); pan != model.settings().panValue)
            ChannelModelInternals::setPan (model, pan);
    if (std::isfinite (s.panWidth))
        if (const auto width = std::clamp (roundHalfAway (s.panWidth), 0.0, 100.0); width != model.settings().panWidth)
            ChannelModelInternals::setPanWidth (model, width);
}

void applySends (Channel& channel, const ChannelSettings& s)
{
    auto& model = channel.model();
    const bool master = channel.identity().type == ChannelTypes::Master;
    for (int i = 0; i < ChannelSettings::numSends; ++i)
    {
        const auto k = (size_t) i;
        const int target = std::max (1, s.sendId[k]);
        const auto level = (float) clampFinite (s.sendLevel[k], ChannelModel::sendMinDb, ChannelModel::sendMaxDb, ChannelModel::sendMinDb);
        if (i < ChannelSettings::numShownSlots)
        {
            // A Master sends to no bus.
            ChannelModelInternals::setSendChoice (model, i, master && RouteIds::sendBusOf (target) > 0 ? 1 : target);
            if (! juce::approximatelyEqual (level, (float) model.settings().sendLevel[k]))
                ChannelModelInternals::setSendLevel (model, i, level);
            ChannelModelInternals::setSendPre (model, i, s.sendPre[k]);
            ChannelModelInternals::setSendMuted (model, i, s.sendMuted[k]);
        }
        else
        {
            ChannelModelInternals::setSend (model, i, { target, level, s.sendPre[k], s.sendMuted[k] });
        }
    }
}
} // namespace

void ChannelPreset::apply (Channel& channel, const ChannelSettings& given, int liveMasters)
{
    // The model's own settings, when given, are read from a copy: each value is written as it
    // is taken.
    const ChannelSettings s = given;
    const int type = channel.identity().type;
    const bool inputCapable = type == ChannelTypes::Audio || type == ChannelTypes::Aux;
    auto& model = channel.model();

    applyRouting (channel, s, inputCapable, liveMasters);

    const auto gain = (float) ChannelControls::onLaw (*ChannelControls::byId ("inputGain"), s.inputGain, inputCapable);
    if (! juce::approximatelyEqual (gain, (float) model.settings().inputGain))
        ChannelModelInternals::setInputGain (model, gain);
    if (type == ChannelTypes::Instrument)
        model.setMidiInput (s.midiPort, s.midiChannel);
    ChannelModelInternals::setPhase (model, inputCapable && s.phase);
    ChannelModelInternals::setFilters (model, finiteOr (s.hpf, ChannelModel::filterMinHz), finiteOr (s.lpf, ChannelModel::filterMaxHz));
    // The sidechain following is clamped by the model; its source is kept as it is.
    model.setFilterSidechain (0, s.hpfSc);
    model.setFilterSidechain (1, s.lpfSc);

    applyPan (model, s);
    ChannelModelInternals::setFader (model, finiteOr (s.fader, channel.settings().fader));
    ChannelModelInternals::setMeterSource (model, s.meterSrc);

    // Each slot's choice and bypass, then its effect, made, prepared and loaded by the channel.
    for (int k = 0; k < ChannelSettings::numInserts; ++k)
    {
        const auto slot = (size_t) k;
        const int id = std::max (s.insertId[slot], 1);
        if (k < ChannelSettings::numShownSlots)
        {
            ChannelModelInternals::setInsertChoice (model, k, id);
            ChannelModelInternals::setInsertBypassed (model, k, s.insertBypassed[slot]);
        }
        else
        {
            ChannelModelInternals::setInsertSlot (model, k, id, s.insertBypassed[slot]);
        }
        if (k < EngineChannel::numInserts)
            channel.storeInsertBypass (k, s.insertBypassed[slot]);
        channel.restoreInsertEffect (k, s);
    }

    applySends (channel, s);

    // The values taken are the sync's new reference, not edits to spread.
    channel.forgetLastSeenInserts();
}

//==================================================================================================
juce::File ChannelPreset::folder (bool instrument)
{
    return platform::PlatformPaths::music ("ZantuMix-Duvu").getChildFile (instrument ? "InstrumentPresets" : "Presets");
}

juce::File ChannelPreset::file (const juce::File& presetFolder, const juce::String& presetName)
{
    return presetFolder.getChildFile (juce::File::createLegalFileName (presetName) + ".plist");
}

std::optional<ChannelSettings> ChannelPreset::read (const Channel& channel, const juce::String& presetName)
{
    if (presetName.isEmpty())
        return std::nullopt;
    const int type = channel.identity().type;
    if (const auto preset = file (folder (type == ChannelTypes::Instrument), presetName); preset.existsAsFile())
    {
        const auto object = readPlistFile (preset);
        if (! object.isObject())
            return std::nullopt;
        return channel.readSettingsOverCapture (object);
    }
    if (presetName != "Default")
        return std::nullopt;
    ChannelSettings defaults;
    defaults.inputId = type >= ChannelTypes::Instrument && type <= ChannelTypes::Master ? RouteIds::noInput : 1;
    return defaults;
}

std::vector<Channel*> ChannelPreset::loadIntoLinked (const MixerModel& mixer, const Channel& from, const juce::String& presetName)
{
    std::vector<Channel*> loaded;
    for (auto* c : mixer.linkedChannels (from))
        if (const auto settings = read (*c, presetName))
        {
            apply (*c, *settings, ChannelRouting::liveMasters (&mixer, *c));
            c->model().setPresetName (presetName);
            loaded.push_back (c);
        }
    return loaded;
}
