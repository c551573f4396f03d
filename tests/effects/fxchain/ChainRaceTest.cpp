// The FX Chain's message-thread work (the timer creating inner effects, model
// edits, key settings and state values) against the audio thread's blocks.
// Meant for the ThreadSanitizer build (-DZANTU_SANITIZE=thread), where any
// unsynchronised access between the two is reported; in other builds it checks
// that the output stays finite while kinds appear.

#include "FxChainTestSupport.h"

#include "effects/fxchain/FxModel.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <atomic>
#include <barrier>
#include <gtest/gtest.h>
#include <thread>

using namespace ChannelStrip;
using namespace fxchaintest;

TEST (FxChainRace, timerEnsureAndModelEditsRaceNothingWithTheAudioThread)
{
    auto fx = makeChain();
    FxModel model (*fx);
    fx->setParamClamped (paramLive, 0.0f);
    fx->prepare (48000.0, 256);

    std::barrier start (2);
    std::atomic<bool> done { false };
    std::atomic<bool> finite { true };

    std::thread audio ([&]
                       {
                           auto noise = testkit::whiteNoise (256, 3, 0.3f);
                           std::vector<float> l (256), r (256);
                           start.arrive_and_wait();
                           int blocks = 0;
                           while (! done.load() || blocks < 50)
                           {
                               l = noise;
                               r = noise;
                               fx->setInnerKeyBuffers (blocks % 6, noise.data(), nullptr);
                               fx->processWithKey (l.data(), r.data(), noise.data(), noise.data(), 256);
                               (void) fx->latencySamples();
                               (void) fx->innerExtraKeySource (blocks % 6, 0);
                               if (! testkit::allFinite (l))
                                   finite = false;
                               ++blocks;
                           } });

    start.arrive_and_wait();
    // Kinds with look-ahead and key inputs first, so Live and the key routing meet new effects.
    const int kinds[] = { kindExpander, kindLimiter, kindDeEsser, 9, 11, kindVoiceDenoise, 14, 20, 12, 6, 7, 15 };
    int step = 0;
    for (int kind : kinds)
    {
        model.setSlotKind (3 + step % 3, kind);
        model.setKindBypassed (kind, false);
        model.setKindKeySource (kind, step % 3);
        model.setLive (step % 2 == 0);
        model.setDynamicEq (step % 2 == 1);
        model.setKindParamValue (kindGate, lookaheadIndexOf (*fx->getCore().createdEffect (kindGate)), 2.0f + (float) step);
        fx->setStateValue (fx->stateValueCount() - 760 + 256 + 7 * kind, 3.0);
        fx->ensureNow(); // what the 40 ms timer does
        fx->remapInnerKeySources ([] (int id)
                                  { return id; });
        fx->forEachInnerEffect ([] (InsertEffect& e, const InsertEffect::ParamSetter& set)
                                { set (0, e.getParam (0)); });
        (void) model.inputLevelDb();
        ++step;
    }
    done = true;
    audio.join();

    EXPECT_TRUE (finite.load());
    for (int kind : kinds)
        EXPECT_TRUE (fx->getCore().isCreated (kind)) << kind;
}
