#pragma once

#include "../FxChainTestSupport.h"

#include "effects/fxchain/ui/StripContent.h"
#include "platform/A11y.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace fxchaintest
{
/** A real FX Chain effect, prepared, with an editor over it and a recording announcement sink. */
struct EditorFixture : ::testing::Test
{
    testkit::TempDataFolder home;
    A11y::RecordingSink sink;
    A11y::Sink* previousSink = A11y::setSink (&sink);
    std::unique_ptr<ChannelStrip::Effect> fx = makeChain();

    ~EditorFixture() override { A11y::setSink (previousSink); }

    void setSlots (std::initializer_list<int> kinds)
    {
        int s = 0;
        for (int k : kinds)
            fx->setParamClamped (s++, (float) (k + 1));
    }
    /** Runs a block so the chain takes its slot parameters, then creates what they ask for. */
    void settle()
    {
        std::vector<float> l (64, 0.0f), r (64, 0.0f);
        fx->process (l.data(), r.data(), 64);
        fx->messageThreadTick();
        fx->process (l.data(), r.data(), 64);
    }
    std::unique_ptr<ChannelStrip::StripContent> makeEditor()
    {
        auto editor = ChannelStrip::makeChannelStripEffectEditor (*fx);
        return std::unique_ptr<ChannelStrip::StripContent> (static_cast<ChannelStrip::StripContent*> (editor.release()));
    }
    juce::String lastAnnouncement() const { return sink.entries.empty() ? juce::String() : sink.entries.back().text; }
};
} // namespace fxchaintest
