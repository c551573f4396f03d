// The insert slots' capture with no plug-in host linked: a hosted slot's name
// and state come through the host's answers (HostedPluginStates), in full or
// pooled as the capture mode says; a slot whose plug-in is not there captures
// what it remembers in the capture's form; with no host nothing counts as a
// hosted plug-in.

#include "mixer/ChannelInserts.h"
#include "tests/mixer/StandInEffect.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
constexpr int hostedCode = 0x40000005;

/** A host that knows one effect as "Far Synth", asked for its state as "live" (full) or
    "#ps:live" (pooled), and whose pool holds "#ps:kept" as "kept text". */
class FakeHost final : public HostedPluginStates
{
public:
    const InsertEffect* hosted = nullptr;
    mutable int stateQueries = 0;

    std::optional<juce::String> hostedName (const InsertEffect& effect) const override
    {
        return &effect == hosted ? std::optional<juce::String> ("Far Synth") : std::nullopt;
    }
    juce::String hostedState (InsertEffect&, bool full) const override
    {
        ++stateQueries;
        return full ? "live" : "#ps:live";
    }
    juce::String resolvePooled (const juce::String& text) const override { return text == "#ps:kept" ? "kept text" : text.startsWith ("#ps:") ? ""
                                                                                                                                              : text; }
    juce::String pool (const juce::String& text) const override { return "#ps:" + text; }
};
} // namespace

TEST (ChannelInserts, hostedSlotsAreCapturedThroughThePluginHostsAnswers)
{
    struct Case
    {
        const char* what;
        bool withHost, effectThere, full;
        juce::String remembered;
        juce::String name, state;
    };
    const Case cases[] = {
        { "running plug-in, full", true, true, true, "", "Far Synth", "live" },
        { "running plug-in, pooled", true, true, false, "", "Far Synth", "#ps:live" },
        { "absent, pooled reference resolved in full", true, false, true, "#ps:kept", "Remembered", "kept text" },
        { "absent, lost reference in full is no state", true, false, true, "#ps:gone", "Remembered", "" },
        { "absent, full text pooled", true, false, false, "plain", "Remembered", "#ps:plain" },
        { "absent, reference kept when pooled", true, false, false, "#ps:kept", "Remembered", "#ps:kept" },
        { "no host: the effect is no hosted plug-in", false, true, true, "#ps:kept", "Remembered", "#ps:kept" },
        { "no host, absent: the text as it is", false, false, false, "plain", "Remembered", "plain" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FakeHost host;
        ChannelInserts inserts;
        inserts.setHostedStates (c.withHost ? &host : nullptr);
        if (c.effectThere)
        {
            inserts.exchangeEffect (2, std::make_unique<StandInEffect> (hostedCode));
            host.hosted = inserts.effects()[2].get();
        }
        inserts.rememberAbsent (2, inserts.absentPluginId (2), "Remembered", inserts.absentPresetName (2), c.remembered);

        ChannelSettings settings;
        settings.insertId[2] = hostedCode;
        const ScopedPluginCaptureMode mode (c.full);
        inserts.capture (settings);
        EXPECT_EQ (settings.insertPluginName[2], c.name);
        EXPECT_EQ (settings.insertPluginState[2], c.state);
        // The other slots, holding no hosted code, ask the host nothing.
        EXPECT_EQ (host.stateQueries, c.withHost && c.effectThere ? 1 : 0);
        EXPECT_TRUE (settings.insertPluginName[0].isEmpty());
    }
}
