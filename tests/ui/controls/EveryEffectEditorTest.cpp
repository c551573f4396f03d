// Every built-in effect gets a working generic editor: built, laid out at its
// natural size and at 1.5 times, painted, and ticked while the effect
// processes noise. Run under the address sanitizer build to catch bad reads.

#include "effects/registry/EffectRegistry.h"
#include "ui/controls/GenericEffectEditor.h"

#include <gtest/gtest.h>

TEST (GenericEditorEveryEffect, buildsLaysOutPaintsAndTicksWhileTheEffectRuns)
{
    constexpr int block = 256;
    constexpr int maxSide = 2048;
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    juce::Random random (22);
    std::vector<float> left (block), right (block);
    int built = 0;

    for (const auto& row : insertEffectTypes())
    {
        if (row.create == nullptr)
            continue;
        std::unique_ptr<InsertEffect> fx;
        row.create (fx);
        if (fx == nullptr)
            continue;
        SCOPED_TRACE (juce::String (row.code) + " " + row.name);

        fx->prepare (48000.0, block);
        // The buffers are allocated before the editor is built and before the first metered block.
        fx->allocateMeteringBuffers();
        GenericEffectEditor editor (*fx);
        ++built;
        EXPECT_EQ (editor.numCells(), fx->numParams());
        EXPECT_GE (editor.getWidth(), 560);
        EXPECT_GE (editor.getHeight(), 105);

        const auto natural = editor.getBounds();
        for (const auto scale : { 1.0, 1.5 })
        {
            editor.setSize ((int) (natural.getWidth() * scale), (int) (natural.getHeight() * scale));
            // The image is capped at 2048 px a side to bound memory; what lies beyond is clipped,
            // though the editor is still laid out at its full size.
            juce::Image image (juce::Image::ARGB, std::min (editor.getWidth(), maxSide), std::min (editor.getHeight(), maxSide), true);
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
            for (auto* section : { &editor.getSections() })
                for (const auto& s : *section)
                    EXPECT_GE (s.bounds.getWidth(), 0);
        }

        // 60 blocks of 256 samples are 15360 samples, or 0.32 s at 48 kHz. The same buffers serve
        // as input and output, so they are refilled with noise between -0.25 and 0.25 each time.
        for (int tick = 0; tick < 60; ++tick)
        {
            for (int i = 0; i < block; ++i)
            {
                left[(size_t) i] = random.nextFloat() * 0.5f - 0.25f;
                right[(size_t) i] = random.nextFloat() * 0.5f - 0.25f;
            }
            fx->processMetered (left.data(), right.data(), left.data(), right.data(), block);
            // Called by hand, because no message loop runs the timer here.
            editor.timerCallback();
        }
        EXPECT_TRUE (std::isfinite (editor.getOutLevel (0)));
        EXPECT_TRUE (std::isfinite (editor.getPeakHold()));
    }
    // Without a lower bound the test would pass on an empty table, as rows that can't be built are
    // skipped.
    EXPECT_GT (built, 50);
}
