// The strip's side of its settings record: capturing the live strip into a
// ChannelSettings (the controls' values, then what the insert effects hold)
// and reading a partial object over the current settings.
// Slots 5 to 8 (inserts and sends) are the channel's hidden slots; they are
// captured like 1 to 4. The slots' ids and bypass and all eight sends are read
// from the channel model, what the slots' effects hold from the effects.

#include "effects/registry/EffectRegistry.h"
#include "plugins/HostedPluginEffect.h"
#include "ui/strip/ChannelStrip.h"

namespace
{
constexpr int firstHostedCode = 0x40000000;

/** The plug-in's state as a full text, asked of the plug-in now. */
juce::String fullPluginState (HostedPluginEffect& effect)
{
    if (effect.instance == nullptr)
        return {};
    juce::MemoryBlock block;
    effect.instance->getStateInformation (block);
    return block.isEmpty() ? juce::String() : block.toBase64Encoding();
}

/** A remembered state text in the capture's form: a full capture never holds a
    pooled reference (one the pool lost is no state), a pooled capture keeps one. */
juce::String rememberedState (const juce::String& text)
{
    if (capturePluginStateInFull)
        return HostedPluginEffect::resolveParamString (text);
    if (text.startsWith ("#ps:"))
        return text;
    return HostedPluginEffect::poolParamString (text);
}
} // namespace

int ChannelStrip::insertSlotId (int k) const
{
    return k >= 0 && k < ChannelSettings::numInserts ? model.settings().insertId[(size_t) k] : 1;
}

bool ChannelStrip::insertSlotBypassed (int k) const
{
    return k >= 0 && k < ChannelSettings::numInserts && model.settings().insertBypassed[(size_t) k];
}

ChannelSettings ChannelStrip::withControlValues (ChannelSettings s) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    s.inputId = inputBox.getSelectedId();
    s.extraAppHashes = extraAppHashes();
    s.extraInputIds = extraInputIds();
    s.appMono = appMono();
    s.inputGain = gainKnob.getLevel();
    s.midiPort = midiPort();
    s.midiChannel = midiChannel();
    s.phase = invButton.getToggleState();
    s.hpf = hpfKnob.getValue();
    s.lpf = lpfKnob.getValue();
    s.hpfSc = filterSc (0);
    s.lpfSc = filterSc (1);
    s.outputId = outputBox.getSelectedId();
    s.outputExtra = outputExtra();
    s.panValue = panKnob.pan;
    s.panWidth = panKnob.width;
    s.panMode = panKnob.widthMode ? 1 : 0;
    s.fader = fader.getValue();
    s.meterSrc = meterSource();

    // The slots' ids and bypass are the model's; what the effects hold, captureSettings asks them.
    s.insertId = model.settings().insertId;
    s.insertBypassed = model.settings().insertBypassed;

    // The sends are the model's: the shown ones' controls write every change through to it.
    const auto& held = model.settings();
    s.sendId = held.sendId;
    s.sendLevel = held.sendLevel;
    s.sendPre = held.sendPre;
    s.sendMuted = held.sendMuted;
    return s;
}

ChannelSettings ChannelStrip::captureSettings() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto s = withControlValues ({});

    for (int j = 0; j < ChannelSettings::numInserts; ++j)
    {
        const auto i = (size_t) j;
        auto* effect = insertEffects[i].get();
        if (effect != nullptr)
            s.insertPresetName[i] = effect->presetName;

        if (s.insertId[i] >= firstHostedCode)
        {
            if (auto* hosted = dynamic_cast<HostedPluginEffect*> (effect))
            {
                s.insertPluginName[i] = hosted->name();
                if (capturePluginStateInFull)
                {
                    s.insertPluginState[i] = fullPluginState (*hosted);
                }
                else
                {
                    hosted->getStateString();
                    s.insertPluginState[i] = hosted->stateKey;
                }
            }
            else
            {
                s.insertPluginName[i] = absentPluginName[i];
                s.insertPluginState[i] = rememberedState (absentPluginState[i]);
            }
        }

        if (effect != nullptr)
        {
            const int np = effect->numParams();
            s.insertNp[i] = np;
            auto& values = s.insertParams[i];
            for (int p = 0; p < np; ++p)
                values.push_back ((double) effect->getParam (p));
            const int extra = effect->stateValueCount();
            for (int e = 0; e < extra; ++e)
                values.push_back (effect->stateValue (e));
            bool anyKey = false;
            for (auto& k : effect->extraKeySources)
                anyKey = anyKey || k.load() >= 0;
            if (extra == 0 && effect->keyParamIndex() >= 0 && anyKey)
                for (auto& k : effect->extraKeySources)
                    values.push_back ((double) k.load());
        }
    }
    return s;
}

ChannelSettings ChannelStrip::readSettingsOverCurrent (const juce::var& object) const
{
    // The capture only for a partial object: it asks hosted plug-ins for their state.
    return ChannelModel::isPartialSettings (object) ? ChannelModel::readSettingsOver (captureSettings(), object) : readSettings (object);
}
