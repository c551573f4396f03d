// Load kit and Save kit after their choosers: the save question and its three
// answers, the warnings of a failed load or save, the remote-help gate, and
// the key check of a pad's key learn.

#include "pads/ui/PadKitChoosers.h"
#include "control/LearnHost.h"
#include "document/RemoteHelpGate.h"
#include "pads/PadSampleLoading.h"
#include "pads/ui/PadKeyConflict.h"
#include "tests/pads/ui/PadUiFixture.h"

using PadKitChoosersTest = PadUiFixture;

// Saves one kit under three different names, so that files written for one answer cannot satisfy
// or spoil the checks of the next.
TEST_F (PadKitChoosersTest, theSaveQuestionsAnswersSaveWithOrWithoutSamples)
{
    ASSERT_TRUE (loadPadSample (pads, 0, tone ("src/Kick.wav")));
    struct Case
    {
        int answer;
        const char* chosen;
        bool kitWritten, samplesCopied;
    };
    const Case cases[] = {
        { 1, "Drums.txt", true, true },
        { 2, "Plain", true, false },
        { 0, "Cancelled", false, false },
    };
    for (const auto& c : cases)
    {
        const auto chosen = home.root().getChildFile (c.chosen);
        // The kit's extension replaces the one typed: Drums.txt is saved as Drums.zantumixkit, and
        // Plain gains the extension. The question and the samples folder go by this final name.
        const auto kit = chosen.withFileExtension ("zantumixkit");
        PadKitUi::askAndSave (pads, chosen, *parent);
        auto* box = modalBox();
        ASSERT_NE (box, nullptr) << c.chosen;
        EXPECT_EQ (box->getName(), "Save kit");
        EXPECT_EQ (messageOf (*box), PadKitUi::saveQuestion (kit));
        EXPECT_TRUE (messageOf (*box).contains ("A folder \"" + kit.getFileNameWithoutExtension() + " Samples\" is made"));
        answer (*box, c.answer);
        EXPECT_EQ (kit.existsAsFile(), c.kitWritten) << c.chosen;
        EXPECT_EQ (home.root().getChildFile (kit.getFileNameWithoutExtension() + " Samples/Kick.wav").existsAsFile(), c.samplesCopied)
            << c.chosen;
    }

    // A failed save says why.
    home.root().getChildFile ("Stuck Samples").replaceWithText ("in the way");
    // A plain file already has the name of the samples folder, so the folder cannot be made and
    // answer 1, which copies samples, fails.
    PadKitUi::askAndSave (pads, home.root().getChildFile ("Stuck.zantumixkit"), *parent);
    auto* box = modalBox();
    ASSERT_NE (box, nullptr);
    answer (*box, 1);
    auto* warning = modalBox();
    ASSERT_NE (warning, nullptr);
    EXPECT_EQ (warning->getName(), "Save kit");
    EXPECT_TRUE (messageOf (*warning).startsWith ("Could not create the folder "));
}

TEST_F (PadKitChoosersTest, aFailedLoadWarnsAndKeepsTheKit)
{
    ASSERT_TRUE (loadPadSample (pads, 3, tone ("Keep.wav")));
    const auto bad = home.root().getChildFile ("Bad.zantumixkit");
    // An array that is never closed is no valid JSON, so the load has to stop before it touches
    // the pads.
    bad.replaceWithText ("[1, 2");
    int loaded = 0;
    // The stale entry proves that the callback ran and replaced the list: the list is empty at the
    // end only if the good load passed an empty one.
    juce::StringArray unread { "stale" };
    const auto count = [&] (const juce::StringArray& refusals)
    {
        ++loaded;
        unread = refusals;
    };
    EXPECT_FALSE (PadKitUi::loadChosenKit (pads, bad, parent.get(), count));
    auto* warning = modalBox();
    ASSERT_NE (warning, nullptr);
    EXPECT_EQ (warning->getName(), "Load kit");
    EXPECT_EQ (messageOf (*warning), "Bad.zantumixkit is not a sample pad kit.");
    EXPECT_NE (pads.pads[3].sample.load(), nullptr);
    EXPECT_EQ (loaded, 0);
    answer (*warning, 0);

    const auto good = home.root().getChildFile ("Good.zantumixkit");
    // The relative path is found because the kit and Keep.wav lie in the same folder. The kit
    // names just one pad, so loading it also empties pad 3: a load replaces the kit and does not
    // merge into it.
    good.replaceWithText (R"({"pads": [{"path": "Keep.wav", "keyV2": true}]})");
    EXPECT_TRUE (PadKitUi::loadChosenKit (pads, good, parent.get(), count));
    EXPECT_EQ (loaded, 1);
    EXPECT_TRUE (unread.isEmpty());
    EXPECT_NE (pads.pads[0].sample.load(), nullptr);
    EXPECT_EQ (pads.pads[3].sample.load(), nullptr);
}

TEST_F (PadKitChoosersTest, theGateStopsBothKitChoosers)
{
    auto& gate = OrvixLinkHelp::gate();
    int told = 0;
    // The gate closes on these values together: help is on, the supporter has control, and the
    // last remote input was just now.
    gate.on = true;
    gate.control = true;
    gate.lastRemoteInputMs = OrvixLinkHelp::Gate::nowMs();
    gate.fileDialogHook = [&told]
    { ++told; };
    std::unique_ptr<juce::FileChooser> slot;
    PadKitUi::loadKit (slot, pads, *parent, nullptr);
    PadKitUi::saveKit (slot, pads, *parent);
    EXPECT_EQ (slot, nullptr);
    // Each chooser reports to the hook once, and the slot stays null because no chooser was
    // created.
    EXPECT_EQ (told, 2);
    gate = {};
}

namespace
{
// Answers for the program's key commands: P belongs to a pad, Z to a command id that has no known
// name, and other keys to nothing.
struct KeyOwners : LearnHost
{
    juce::String commandForKeyHook (const LearnKeyPress& key) override
    {
        if (key.keyCode == 'P')
            return "pad.3";
        if (key.keyCode == 'Z')
            return "no.such.command";
        return {};
    }
};
} // namespace

TEST_F (PadKitChoosersTest, aKeyOfACommandIsRefusedWithAWarningAndPadKeysAreFree)
{
    KeyOwners owners;
    // The host is a local object, so it must be uninstalled before the test returns.
    LearnHost::install (&owners);
    EXPECT_FALSE (padKeyConflict ('P'));
    EXPECT_FALSE (padKeyConflict ('Q'));
    // Neither a pad's key nor a free key may open a box. Checking here also makes sure that the
    // box found below comes from Z.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_TRUE (padKeyConflict ('Z'));
    auto* warning = modalBox();
    ASSERT_NE (warning, nullptr);
    EXPECT_EQ (warning->getName(), "Shortcut already used");
    // The id no.such.command has no title to show, so the text falls back to a question mark.
    EXPECT_EQ (messageOf (*warning), "This key is used by the command \"?\" (Setup > Key Commands).\nChoose another key.");
    LearnHost::uninstall (&owners);
}
