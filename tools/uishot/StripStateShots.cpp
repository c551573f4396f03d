// A strip restored from a committed channel document (fixtures/
// channel-strip-restored.json): Stereo Pan, a high-pass following a Sum bus
// with its live marker, a Compressor and a bypassed Reverb, a plug-in still
// loading in slot 3, and three sends (one pre fader, one muted).

#include "mixer/RouteNames.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/LookVariables.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripInternals.h"
#include "ui/strip/StripListQueue.h"

namespace
{
class RestoredStrip : public juce::Component
{
public:
    RestoredStrip()
    {
        // The plug-in never arrives here: the slot keeps its loading look.
        Channel::pluginCreator = [] (int, std::function<void (std::unique_ptr<InsertEffect>, juce::String)>) {};
        InsertsSection::warningBox = nullptr;
        deviceOutputCount = 4;
        strip = std::make_unique<ChannelStrip> (ChannelStrip::Audio, 1);
        addAndMakeVisible (*strip);
        const auto file = juce::File (ZANTU_UISHOT_FIXTURES).getChildFile ("channel-strip-restored.json");
        strip->restoreState (juce::JSON::parse (file.loadFileAsString()));
        strip->channel().engine().hpfSc.liveCutoff.store (260.0f);
        StripInternals::of (*strip).follow.refreshFilterScLive();
        StripInternals::of (*strip).faderSection.meterLevelL = -14.0f;
        StripInternals::of (*strip).faderSection.meterLevelR = -16.0f;
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (stripAreaBg)); }
    void resized() override
    {
        strip->setBounds (getLocalBounds());
        StripListQueue::updateVisibleInsertSlots (strip.get());
        StripListQueue::updateVisibleSendSlots (strip.get());
    }

    std::unique_ptr<ChannelStrip> strip;
};

const uishot::Registration restored ({ "channel-strip-restored", { 100, 800 }, uishot::Placement::fill, []
                                       { return std::make_unique<RestoredStrip>(); } });
} // namespace
