// Every code with a registered dedicated editor: the editor is built by the factory,
// ticked 120 times while its effect processes noise, painted and destroyed
// (the sanitizer runs read this table). EditorThreads: the same with the
// effect processing on an audio thread of its own while the editor ticks,
// paints, writes parameters and asks the meters to reset on the message thread.

#include "tests/ui/editors/EditorTestKit.h"
#include "tests/ui/editors/FaceTestKit.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/editors/MeterEditor.h"
#include "ui/editors/MeterSuiteEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace editortest;

namespace
{
/** Ticks the editor's own timer by hand (null when it has none). */
juce::Timer* timerOf (juce::Component& editor)
{
    auto* timer = dynamic_cast<juce::Timer*> (&editor);
    if (timer != nullptr)
        timer->stopTimer();
    return timer;
}

bool anyPixelDrawn (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            if (data.getPixelColour (x, y).getAlpha() != 0)
                return true;
    return false;
}
} // namespace

TEST (DedicatedEditorsSmoke, everyDedicatedEditorTicksAndPaintsWhileItsEffectPlays)
{
    installDedicatedEffectEditors();
    // The face layout editors are built from layouts of their own, so that the table does not
    // hang on the compiled-in ones.
    facetest::LayoutFolder layouts;
    for (const auto& [code, name] : faceLayoutEditors())
        layouts.write (name, facetest::layout (R"({"w":500,"h":300})"));
    const auto codes = registeredEffectEditorCodes();
    for (int code : { 3, 12, 13, 14, 17, 20, 28, 31, 33, 37, 42, 43, 44, 45, 46, 57, 68, 72, 73, 74, 80, 81, 106, 115, 116 })
        EXPECT_NE (std::find (codes.begin(), codes.end(), code), codes.end()) << code;
    const auto noise = testkit::pinkNoise (512 * 120, 11, 0.5f);
    for (int code : codes)
    {
        auto fx = makePrepared (code);
        ASSERT_NE (fx, nullptr) << code;
        auto editor = createEffectEditor (*fx);
        ASSERT_NE (editor, nullptr) << code;
        EXPECT_EQ (dynamic_cast<GenericEffectEditor*> (editor.get()), nullptr) << code;
        EXPECT_GT (editor->getWidth(), 0) << code;
        EXPECT_GT (editor->getHeight(), 0) << code;
        auto* timer = timerOf (*editor);
        for (int tick = 0; tick < 120; ++tick)
        {
            feed (*fx, std::vector<float> (noise.begin() + tick * 512, noise.begin() + (tick + 1) * 512));
            if (timer != nullptr)
                timer->timerCallback();
        }
        EXPECT_TRUE (anyPixelDrawn (render (*editor))) << code;
        editor.reset();
    }
}

TEST (EditorThreads, theEqAndMeteringEditorsTickAndPaintWhileTheAudioThreadProcesses)
{
    installDedicatedEffectEditors();
    for (int code : { 3, 33, 13, 115, 44, 28, 17, 20 })
    {
        auto fx = makePrepared (code);
        ASSERT_NE (fx, nullptr);
        auto editor = createEffectEditor (*fx);
        ASSERT_NE (editor, nullptr);
        auto* timer = timerOf (*editor);
        ASSERT_NE (timer, nullptr);

        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 };
        std::thread audio ([&]
                           {
            const auto noise = testkit::pinkNoise (8192, 5, 0.5f);
            std::vector<float> l (256), r (256);
            for (uint32_t at = 0; running.load(); at = (at + 256) % 8192)
            {
                std::copy_n (noise.begin() + at, 256, l.begin());
                std::copy_n (noise.begin() + at, 256, r.begin());
                fx->processMetered (l.data(), r.data(), l.data(), r.data(), 256);
                blocks.fetch_add (1);
            } });

        // The editor writes parameters as the user would while the audio runs. Each tick waits
        // for a block the audio thread processed since the last one, so the two threads overlap
        // however late a loaded machine schedules the audio thread.
        int blocksSeen = 0;
        for (int tick = 0; tick < 60; ++tick)
        {
            if (! awaitBlockAfter (blocks, blocksSeen))
            {
                ADD_FAILURE() << "effect " << code << ": the audio thread processed nothing for 20 s before tick " << tick;
                break;
            }
            fx->setParamClamped (code == 3 ? 12 : code == 115 ? 6
                                              : code == 13    ? 2
                                                              : 7,
                                 (float) (tick % 13) - 6.0f);
            // The meters' resets are asked for while the audio thread measures.
            if (tick % 10 == 0)
            {
                if (auto* meter = dynamic_cast<MeterEditor*> (editor.get()))
                    meter->resetStatistics();
                if (auto* suite = dynamic_cast<MeterSuiteEditor*> (editor.get()))
                {
                    suite->mousePosition = []
                    { return juce::Point<int> (-10000, -10000); };
                    suite->loudnessPart.onClick();
                }
            }
            timer->timerCallback();
            if (tick % 6 == 0)
                render (*editor);
        }
        running.store (false);
        audio.join();
        editor.reset();
    }
}
