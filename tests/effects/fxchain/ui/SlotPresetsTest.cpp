// Slot presets in a temporary home: stepping through Default and the saved
// presets, Default, cleaned names shared with the effect's own window, the
// Replace question, failures of delete and rename, and Show in File Manager.

#include "FxChainUiFixture.h"

#include "ui/controls/EffectPresets.h"

using namespace ChannelStrip;
using namespace fxchaintest;

namespace
{
// The editor is built over the base fixture's fx. As a member of the derived type it is destroyed
// first, so it never outlives the effect it shows. The raw pointers are borrowed and are set again
// in SetUp for each test.
struct Presets : EditorFixture
{
    std::unique_ptr<StripContent> editor;
    SlotPanel* slot = nullptr;
    InsertEffect* comp = nullptr;

    void SetUp() override
    {
        // Must run before the lookups below: the chain creates the effects its slots ask for only
        // after a block has been processed and the message thread has ticked.
        settle();
        editor = makeEditor();
        slot = editor->panels[2]; // the default chain's Compressor
        comp = editor->getModel().kindEffect (kindCompressor);
        ASSERT_NE (comp, nullptr);
        // Worked out again for each test, once the fixture's temporary home is in place.
        EffectPresets::presetRoot = EffectPresets::defaultRoot();
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT can leave an alert open. exitModalState takes the
        // front one out of the modal stack at once, so the loop reaches the next and ends. The
        // callbacks come later through the message loop, so they are pumped while the editor still
        // exists.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
        testkit::pumpFor (20);
    }
    void savePreset (const juce::String& name, float firstValue)
    {
        EffectPreset p;
        // Presets saved this way differ from the current settings in parameter 0 only, so that
        // parameter tells which one was loaded.
        for (int i = 0; i < comp->numParams(); ++i)
            p.values.push_back (i == 0 ? firstValue : comp->getParam (i));
        ASSERT_TRUE (EffectPresets::save ("Compressor", comp->typeCode(), name, p).isEmpty());
    }
    /** The alert window in front, once it shows. */
    juce::AlertWindow* modalAlert()
    {
        juce::AlertWindow* w = nullptr;
        // The cast gives null both for no modal component and for one that is not an alert. The
        // result can still be null if the pump gives up, so callers check it.
        testkit::pumpUntil ([&]
                            {
            w = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
            return w != nullptr; });
        return w;
    }
    // The alert's callback arrives through the message loop, hence the pump after closing. A
    // failed ASSERT here leaves only this helper, not the test that called it.
    void answer (int result)
    {
        auto* w = modalAlert();
        ASSERT_NE (w, nullptr);
        w->exitModalState (result);
        testkit::pumpFor (30);
    }
};
} // namespace

TEST_F (Presets, stepsWrapThroughDefault)
{
    const auto* info = comp->paramInfo (0);
    savePreset ("A", info->min);
    savePreset ("B", info->max);
    savePreset ("C", info->min);
    // The empty name stands for Default. It comes after the last saved preset and before the
    // first, so the fifth step is back at A.
    const char* forward[] = { "A", "B", "C", "", "A" };
    for (const char* expected : forward)
    {
        slot->stepPreset (+1);
        EXPECT_EQ (slot->presetName, expected);
    }
    EXPECT_EQ (slot->presetButton.getButtonText(), "A");
    slot->stepPreset (+1); // B
    // Only B holds the maximum, so this proves the step loaded the values and did not just change
    // the name.
    EXPECT_EQ (comp->getParam (0), info->max);
    // Clearing the name puts the slot at Default without loading anything; one step back from
    // there must wrap to the last preset.
    slot->presetName.clear();
    slot->stepPreset (-1);
    EXPECT_EQ (slot->presetName, "C");
    EXPECT_EQ (lastAnnouncement(), "Compressor preset C");
}

TEST_F (Presets, defaultResetsAllButTheKey)
{
    const int key = comp->keyParamIndex();
    comp->setParamClamped (key, 1.0f);
    comp->setParamClamped (0, comp->paramInfo (0)->max);
    slot->presetName = "X";
    slot->applyPresetChoice (1, {}, "Compressor");
    EXPECT_EQ (comp->getParam (key), 1.0f);
    // The default is limited to the parameter's range before comparing, because a set value is
    // clamped too.
    EXPECT_EQ (comp->getParam (0), juce::jlimit (comp->paramInfo (0)->min, comp->paramInfo (0)->max, comp->paramInfo (0)->def));
    EXPECT_TRUE (slot->presetName.isEmpty());
    EXPECT_EQ (slot->presetButton.getButtonText(), "Preset");
}

TEST_F (Presets, aSavedNameIsCleanedAndSharedWithTheEffectsOwnWindow)
{
    slot->askPresetName ("Compressor");
    auto* w = modalAlert();
    ASSERT_NE (w, nullptr);
    // The outer spaces and the colon are dropped, which leaves "mypreset" as the file name and the
    // announced name.
    w->getTextEditor ("name")->setText (" my:preset ");
    w->exitModalState (1);
    testkit::pumpFor (30);
    const auto file = EffectPresets::fileFor ("Compressor", "mypreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileName(), "mypreset.zantufxpreset");
    auto json = juce::JSON::parse (file.loadFileAsString());
    EXPECT_EQ ((int) json["type"], 4);
    EXPECT_EQ (json["values"].size(), comp->numParams());
    EXPECT_TRUE (EffectPresets::listNames ("Compressor", 4).contains ("mypreset"));
    EXPECT_EQ (lastAnnouncement(), "Preset mypreset saved");

    // The same name again: Cancel at Replace writes nothing.
    const auto before = file.loadFileAsString();
    // Moves a parameter away from what was saved, so an overwrite would show up as different file
    // text.
    comp->setParamClamped (0, comp->paramInfo (0)->max);
    slot->askPresetName ("Compressor");
    w = modalAlert();
    ASSERT_NE (w, nullptr);
    w->getTextEditor ("name")->setText ("mypreset");
    w->exitModalState (1);
    testkit::pumpFor (30);
    answer (0);
    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST_F (Presets, aDeleteOrRenameThatFailsWarnsAndAnnouncesNothing)
{
    // The tests may run as root, where a read-only folder stops nothing: a
    // preset path that is a folder with a file in it cannot be deleted, and
    // a preset removed meanwhile cannot be renamed.
    const auto blocked = EffectPresets::fileFor ("Compressor", "A");
    ASSERT_TRUE (blocked.getChildFile ("inside").create().wasOk());
    const auto count = sink.entries.size();

    slot->deletePreset ("Compressor", "A");
    // Confirms the delete question. The failure then opens a second alert, which modalAlert waits
    // for separately.
    answer (1);
    auto* warning = modalAlert();
    ASSERT_NE (warning, nullptr) << "a failed delete is reported";
    EXPECT_EQ (warning->getName(), "Delete Preset");
    warning->exitModalState (0);
    testkit::pumpFor (20);
    EXPECT_TRUE (blocked.isDirectory());

    slot->askRenamePreset ("Compressor", "Gone");
    auto* w = modalAlert();
    ASSERT_NE (w, nullptr);
    w->getTextEditor ("name")->setText ("B");
    w->exitModalState (1);
    testkit::pumpFor (30);
    warning = modalAlert();
    ASSERT_NE (warning, nullptr) << "a failed rename is reported";
    EXPECT_EQ (warning->getName(), "Rename Preset");
    warning->exitModalState (0);
    testkit::pumpFor (20);

    EXPECT_EQ (sink.entries.size(), count);
    // exists() also catches a folder of that name, not only a file.
    EXPECT_FALSE (EffectPresets::fileFor ("Compressor", "B").exists());
}

TEST_F (Presets, showInFinderHandsTheFolderToTheLauncher)
{
    juce::StringArray seen;
    SlotPanel::revealLauncher = [&] (const juce::StringArray& argv)
    {
        seen = argv;
        return true;
    };
    slot->applyPresetChoice (4, {}, "Compressor");
    // The hook is shared by all panels and captures a local by reference. It is cleared before the
    // first ASSERT, so an early return cannot leave it pointing at a dead variable.
    SlotPanel::revealLauncher = nullptr;
    ASSERT_FALSE (seen.isEmpty());
    EXPECT_EQ (seen[0], "xdg-open");
    EXPECT_TRUE (seen.joinIntoString (" ").contains ("Plug-In Presets/Compressor")) << seen.joinIntoString (" ");
    EXPECT_TRUE (EffectPresets::folderFor ("Compressor").isDirectory());
}
