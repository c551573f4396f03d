// The mixer controller on its own, without a main window: the default mixer
// made for channels of its own, each strip shown and wired once; the strips
// following the model's channels (added, moved, reordered, removed, retired);
// a removal
// under way that passes over a strip taken back; and the delayed steps of a
// removal and of a new-track run doing nothing once the mixer has gone; the
// Sample Pads and Media channels each added once, on their inputs.

#include "mainwindow/mixer/MixerController.h"

#include "document/MixerDocument.h"
#include "document/SceneDocument.h"
#include "engine/core/AudioEngine.h"
#include "engine/core/RoutingIds.h"
#include "tests/document/FakeMixerHost.h"
#include "tests/document/FakeSceneHost.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/strip/SmoothViewport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
/** A strip area of its own: the strips shown are counted, the layouts too. */
struct StripAreaHost : MixerController::Host
{
    juce::Component& window() override { return windowComponent; }
    void showStrip (ChannelStrip& strip) override
    {
        container.addAndMakeVisible (strip);
        ++shown[&strip];
    }
    void layoutStrips (bool full) override { ++(full ? fullLayouts : quickLayouts); }

    juce::Component windowComponent, container;
    std::map<const ChannelStrip*, int> shown;
    int fullLayouts = 0, quickLayouts = 0;
};

struct MixerAlone : ::testing::Test
{
    testkit::TempDataFolder home;
    StripAreaHost host;
    AudioEngine engine;
    SmoothViewport viewport;
    FakeMixerHost documentHost;
    MixerDocument document { documentHost };
    FakeSceneHost sceneHost;
    SceneDocument scenes { document, documentHost, sceneHost };
    juce::OwnedArray<ChannelStrip> strips;
    ZantuMixLookAndFeel lookAndFeel;
    std::unique_ptr<MixerController> mixer = std::make_unique<MixerController> (host, lookAndFeel, sceneHost, engine, viewport, document, scenes, strips);

    ~MixerAlone() override
    {
        if (mixer != nullptr)
            mixer->channels.clear();
    }
};
} // namespace

TEST_F (MixerAlone, theDefaultMixerIsMadeForChannelsOfItsOwnEachStripShownOnceTheMasterOnItsOutput)
{
    mixer->addDefaultChannels (10);

    const std::vector<std::pair<int, int>> expected { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 } };
    ASSERT_EQ (mixer->strips.size(), (int) expected.size());
    std::set<const Channel*> channels;
    for (int k = 0; k < mixer->strips.size(); ++k)
    {
        const auto* strip = mixer->strips[k];
        SCOPED_TRACE (k);
        EXPECT_EQ (strip->channel().identity().type, expected[(size_t) k].first);
        EXPECT_EQ (strip->channel().identity().index, expected[(size_t) k].second);
        EXPECT_EQ (strip->channel().identity().name, ChannelStrip::defaultName (strip->channel().identity().type, strip->channel().identity().index));
        EXPECT_EQ (host.shown[strip], 1) << "shown and wired once";
        EXPECT_TRUE (strip->isVisible());
        channels.insert (&strip->channel());
    }
    EXPECT_EQ (channels.size(), expected.size()) << "a channel for each strip";
    EXPECT_EQ (mixer->strips.getLast()->outputIds()[0], 10);
    EXPECT_EQ (host.quickLayouts, 1);

    // A channel added later is numbered after its type's highest and shown once.
    auto* audio = mixer->stripFor (mixer->addChannel (ChannelStrip::Audio));
    ASSERT_NE (audio, nullptr);
    EXPECT_EQ (audio->channel().identity().index, 5);
    EXPECT_EQ (host.shown[audio], 1);
    EXPECT_TRUE (mixer->strips.contains (audio));
}

TEST_F (MixerAlone, theStripsFollowTheModelsChannelsAndARetiredStripLivesUntilTheNextTurn)
{
    mixer->addDefaultChannels (10);
    const auto sameOrder = [this]
    {
        if (mixer->strips.size() != mixer->channels.size())
            return false;
        for (int k = 0; k < mixer->channels.size(); ++k)
            if (&mixer->strips[k]->channel() != &mixer->channels[k])
                return false;
        return true;
    };
    ASSERT_TRUE (sameOrder());

    // Added at a position, moved, moved to the end, reordered and removed, all through the model.
    const auto added = mixer->channels.insert (MixerController::newChannel (0, 9), 2);
    EXPECT_EQ (mixer->strips[added]->channel().identity().index, 9);
    mixer->channels.move (0, 5);
    mixer->channels.move (3, -1);
    std::vector<Channel*> reversed;
    for (auto it = mixer->channels.all().rbegin(); it != mixer->channels.all().rend(); ++it)
        reversed.push_back (it->get());
    mixer->channels.reorder (reversed);
    EXPECT_TRUE (sameOrder());
    juce::Component::SafePointer<ChannelStrip> removed (mixer->strips[4]);
    EXPECT_TRUE (mixer->channels.remove (removed->channel()));
    EXPECT_EQ (removed, nullptr) << "the strip goes with its channel";
    EXPECT_TRUE (sameOrder());

    // A retired strip leaves the list with its channel at once and is deleted on a later turn,
    // its channel alive till then.
    juce::Component::SafePointer<ChannelStrip> retired (mixer->strips[1]);
    const std::weak_ptr<Channel> retiredChannel = mixer->channels.holder (1);
    mixer->retireStrip (retired);
    EXPECT_NE (retired, nullptr);
    EXPECT_FALSE (mixer->channels.contains (retiredChannel.lock().get()));
    EXPECT_TRUE (sameOrder());
    EXPECT_TRUE (testkit::pumpUntil ([&retired]
                                     { return retired == nullptr; }));
    EXPECT_TRUE (retiredChannel.expired());
}

TEST_F (MixerAlone, aRemovalPassesOverAStripTakenBackAndItsDelayedStepsDoNothingOnceTheMixerHasGone)
{
    mixer->addDefaultChannels (10);
    auto* first = mixer->strips[0];
    auto* second = mixer->strips[1];
    int ends = 0;
    mixer->fadeOutThenRemove ({ first, second }, [&ends]
                              { ++ends; });
    EXPECT_FALSE (first->isVisible());
    EXPECT_TRUE (first->channel().engine().removing.load());
    mixer->takeBackStrip (*second);
    ASSERT_TRUE (testkit::pumpUntil ([&ends]
                                     { return ends > 0; }));
    EXPECT_EQ (ends, 1);
    EXPECT_FALSE (mixer->strips.contains (first));
    ASSERT_TRUE (mixer->strips.contains (second));
    EXPECT_TRUE (second->isVisible());
    EXPECT_FALSE (second->channel().engine().removing.load());

    // A removal and a new-track run still under way when the mixer goes: their next steps find
    // no mixer and stop.
    mixer->fadeOutThenRemove ({ mixer->strips[0] }, [&ends]
                              { ++ends; });
    const int before = mixer->strips.size();
    mixer->createNewChannels ({ NewTrackRequest { 0, 20 } });
    EXPECT_EQ (mixer->strips.size(), before + 8) << "8 strips in the first turn";
    mixer->channels.clear();
    mixer.reset();
    EXPECT_TRUE (testkit::pumpPastTimers (60));
    EXPECT_EQ (ends, 1);
}

TEST_F (MixerAlone, theSamplePadsAndMediaChannelsAreEachAddedOnceOnTheirInputsAndTheAskedOneSelected)
{
    mixer->addDefaultChannels (10);
    const int before = mixer->strips.size();
    mixer->ensureSamplePadsChannel();
    mixer->ensureSamplePadsChannel();
    ASSERT_EQ (mixer->selectionStrips().size(), 1u);
    auto* selectedPads = mixer->selectionStrips()[0];
    mixer->ensureMediaChannel();
    mixer->ensureMediaChannel();
    ASSERT_EQ (mixer->strips.size(), before + 2) << "one Sample Pad and one Media channel";

    ChannelStrip *pads = nullptr, *media = nullptr;
    for (auto* strip : mixer->strips)
    {
        const auto kind = RoutingIds::decodeInput (strip->channel().engine().inputId.load()).kind;
        if (kind == RoutingIds::InputKind::pads)
            pads = strip;
        else if (kind == RoutingIds::InputKind::media)
            media = strip;
    }
    ASSERT_NE (pads, nullptr);
    ASSERT_NE (media, nullptr);
    EXPECT_TRUE (pads->channel().links().padsChannel);
    EXPECT_EQ (pads->channel().identity().name, "Sample Pad");
    EXPECT_EQ (media->channel().identity().name, "Media");
    EXPECT_EQ (selectedPads, pads) << "the Sample Pad channel, selected alone";

    // A learned media action finds the Media channel already there and selects it alone.
    EXPECT_EQ (mixer->ensureMediaChannel (true), media);
    EXPECT_EQ (mixer->strips.size(), before + 2);
    EXPECT_EQ (mixer->selectionStrips(), std::vector<ChannelStrip*> { media });
}
