// The preset box's dialogs in a temporary home: the saved name's file form,
// the folder by strip type, the replace question, the parts mask, renaming
// onto a name that exists, and a delete into the trash that strips beside
// fall back from.

#include "StripFixture.h"

#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"
#include "ui/strip/PresetPartsChooser.h"
#include "ui/strip/StripInternals.h"

namespace
{
// Runs the preset dialogs on real files under a temporary data folder, and answers their modal
// boxes from the test.
struct PresetDialogs : StripFixture
{
    void SetUp() override
    {
        StripFixture::SetUp();
        // The last mask outlives a test, and one test saves with another value, so it is set both
        // before and after.
        PresetParts::lastMask = 63;
    }
    void TearDown() override
    {
        // Open boxes go first, while the strips they belong to still exist. Then the strips leave
        // the parent, before the base fixture is torn down.
        closeModal (0);
        parent.removeAllChildren();
        StripFixture::TearDown();
        PresetParts::lastMask = 63;
    }

    /** The modal box or dialog on top, if any. */
    static juce::AlertWindow* modal()
    {
        auto* manager = juce::ModalComponentManager::getInstance();
        // Index 0 is the topmost modal component. One that is not an AlertWindow gives null, which
        // also ends the loop in closeModal.
        return manager->getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (0)) : nullptr;
    }

    // Answers the top box with `result` and dismisses whatever boxes follow with 0, so one answer
    // cannot also confirm a later question. The pump is needed because a modal result is delivered
    // on a later message, not inside exitModalState.
    static void closeModal (int result)
    {
        while (auto* w = modal())
        {
            w->exitModalState (result);
            testkit::pumpFor (10);
            result = 0;
        }
    }

    // Puts the strip under the common parent, so that strips made in one test are siblings and a
    // change in one can reach the others.
    ChannelStrip& besideOthers (ChannelStrip::ChannelType type)
    {
        auto& s = make (type, (int) strips.size() + 1);
        parent.addAndMakeVisible (s);
        return s;
    }

    testkit::TempDataFolder temp;
    juce::Component parent;
};
} // namespace

TEST_F (PresetDialogs, aSavedNameTakesItsFileFormInTheFolderOfItsType)
{
    auto& audio = besideOthers (ChannelStrip::Audio);
    auto& instrument = besideOthers (ChannelStrip::Instrument);
    // The outer spaces and the slash are dropped, so " a/b " is stored, and shown in the box, as
    // "ab".
    StripInternals::of (audio).presetDialogs.finishSavePreset (" a/b ", 63);
    EXPECT_TRUE (StripPresets::presetFolder (false).getChildFile ("ab.plist").existsAsFile());
    EXPECT_EQ (StripInternals::of (audio).presetBox.getText(), "ab");
    StripInternals::of (instrument).presetDialogs.finishSavePreset ("Keys", 63);
    EXPECT_TRUE (StripPresets::presetFolder (true).getChildFile ("Keys.plist").existsAsFile());
    EXPECT_FALSE (StripPresets::presetFolder (false).getChildFile ("Keys.plist").exists());

    // None of these leaves a usable name: the count stays at 1, the ab.plist saved above.
    for (const auto* refused : { "??", "   ", ".hidden" })
    {
        StripInternals::of (audio).presetDialogs.finishSavePreset (refused, 63);
        EXPECT_EQ (StripPresets::presetFolder (false).findChildFiles (juce::File::findFiles, false).size(), 1) << refused;
    }
}

TEST_F (PresetDialogs, anExistingNameAsksBeforeItIsReplaced)
{
    auto& s = besideOthers (ChannelStrip::Audio);
    StripInternals::of (s).presetDialogs.finishSavePreset ("Lead", 63);
    const auto file = StripPresets::presetFolder (false).getChildFile ("Lead.plist");
    // Marker text in place of the real preset, so that any write to the file shows.
    file.replaceWithText ("old");
    StripInternals::of (s).presetDialogs.finishSavePreset ("Lead", 1);
    // The chosen mask is remembered as soon as the save is asked for, before the question is
    // answered.
    EXPECT_EQ (PresetParts::lastMask, 1u);
    auto* box = modal();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Replace Preset");
    EXPECT_EQ (file.loadFileAsString(), "old"); // nothing written before the answer
    closeModal (1);
    EXPECT_NE (file.loadFileAsString(), "old");
    EXPECT_EQ (StripInternals::of (s).presets.presetPartsMask, 63); // back after the save
}

TEST_F (PresetDialogs, theSaveDialogStartsWithTheChannelNameAndSaves)
{
    auto& s = besideOthers (ChannelStrip::Audio);
    s.setChannelName ("Vocals");
    StripInternals::of (s).presets.refreshPresetList ({});
    StripInternals::of (s).presetDialogs.showSavePresetDialog();
    auto* dialog = StripPresetDialogs::lastPresetDialog.getComponent();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Vocals");
    // The outer spaces are trimmed on saving, while the one between the words is kept.
    dialog->getTextEditor ("name")->setText (" Lead Vox ");
    closeModal (1);
    EXPECT_TRUE (StripPresets::presetFolder (false).getChildFile ("Lead Vox.plist").existsAsFile());
    EXPECT_EQ (StripInternals::of (s).presetBox.getText(), "Lead Vox");
}

TEST_F (PresetDialogs, renamingOntoANameThatExistsMovesNothing)
{
    auto& s = besideOthers (ChannelStrip::Audio);
    auto& other = besideOthers (ChannelStrip::Aux);
    StripInternals::of (s).presetDialogs.finishSavePreset ("One", 63);
    StripInternals::of (s).presetDialogs.finishSavePreset ("Two", 63);
    // The second strip shows "One" from the start, so the end of the test can tell whether it
    // follows the rename. Its type differs, but it lists the same folder.
    StripInternals::of (other).presets.refreshPresetList ("One");
    const auto folder = StripPresets::presetFolder (false);

    StripInternals::of (s).presetDialogs.renamePreset ("One", "Two");
    auto* box = modal();
    ASSERT_NE (box, nullptr);
    // A single button: the box only informs and offers no way to replace "Two".
    EXPECT_EQ (box->getNumButtons(), 1);
    closeModal (0);
    EXPECT_TRUE (folder.getChildFile ("One.plist").existsAsFile());

    // Trimmed, this is the current name, so it must not be taken for a clash with its own file.
    StripInternals::of (s).presetDialogs.renamePreset ("One", "  One  "); // unchanged
    EXPECT_EQ (modal(), nullptr);
    StripInternals::of (s).presetDialogs.renamePreset ("One", "Three");
    EXPECT_FALSE (folder.getChildFile ("One.plist").exists());
    EXPECT_TRUE (folder.getChildFile ("Three.plist").existsAsFile());
    EXPECT_EQ (StripInternals::of (other).presetBox.getText(), "Three"); // followed the rename
}

TEST_F (PresetDialogs, aDeletedPresetLeavesTheStripsThatShowedIt)
{
    auto& s = besideOthers (ChannelStrip::Audio);
    auto& other = besideOthers (ChannelStrip::Audio);
    StripInternals::of (s).presetDialogs.finishSavePreset ("Gone", 63);
    // The strip beside has to show the preset before the delete, or its fall back to "Default"
    // would prove nothing.
    StripInternals::of (other).presets.refreshPresetList ("Gone");
    StripInternals::of (s).presetDialogs.confirmAndDeletePreset ("Gone");
    ASSERT_NE (modal(), nullptr);
    EXPECT_EQ (modal()->getName(), "Delete Preset");
    closeModal (1);
    EXPECT_FALSE (StripPresets::presetFolder (false).getChildFile ("Gone.plist").exists());
    // In the desktop's trash, with where it came from.
    const auto trash = temp.home().getChildFile (".local/share/Trash");
    // The desktop trash keeps a pair for each item: the file itself under files, and under info a
    // record of the path it came from.
    EXPECT_TRUE (trash.getChildFile ("files/Gone.plist").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("info/Gone.plist.trashinfo").loadFileAsString().contains ("/Presets/Gone.plist"));
    EXPECT_EQ (StripInternals::of (other).presetBox.getText(), "Default");
    // Called directly, without the question. A file that no longer exists must not stop the
    // strip's own box from returning to "Default".
    StripInternals::of (s).presetDialogs.deletePreset ("Gone"); // already gone: only the lists refresh
    EXPECT_EQ (StripInternals::of (s).presetBox.getText(), "Default");
}
